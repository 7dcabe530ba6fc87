/*
 * Shows three ways to split a row as radio buttons with their settings, and converts between these
 * controls and a RowSplitter. SplitRowsWidget holds the form: setValue() fills it, splitter()
 * reads it back, and the slots adapt captions, highlights and enabled states.
 * SplitRowsParameterWidget ties the form to a parameter: changed() commits the value, and
 * updateFromParameter() reloads the form with signals blocked. The start column list must be
 * filled before setValue() runs, because its entries are matched by position to 1-based column
 * numbers.
 */
#include "panels/editors/SplitRowsParameterWidget.h"

#include "data/SignalsBlocker.h"
#include "panels/editors/OperatorComboBoxDelegate.h"
#include "transform/FilterOperator.h"
#include "transform/Parameter.h"
#include "widgets/ColumnComboDelegate.h"
#include "widgets/HighlightEmptyLineEdit.h"
#include "widgets/InterfaceHelpers.h"
#include "widgets/NodeColumnComboBox.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

SplitRowsWidget::SplitRowsWidget(QWidget *parent) : QWidget(parent)
{
    setWindowTitle(tr("Form"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(1, 1, 1, 1);
    m_form = new QWidget(this);
    outer->addWidget(m_form);
    auto *layout = new QVBoxLayout(m_form);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(new QLabel(tr("Split each row:"), m_form));

    auto *first = new QHBoxLayout;
    first->setSpacing(2);
    // The three radio buttons share m_form as parent, which makes them mutually exclusive without
    // a button group.
    m_matchingColNameRadioButton = new QRadioButton(tr("before each column where name"), m_form);
    m_matchingColNameRadioButton->setToolTip(
        tr("Split the row before each column where the column header name matches the criteria."));
    m_matchOperationComboBox = new QComboBox(m_form);
    m_matchOperationComboBox->setToolTip(tr("Match type."));
    // The operator code doubles as the combo's index in setValue() and operatorCode(), so
    // filterOperators(false) has to list the codes as 0, 1, 2 and so on.
    for (int code : filterOperators(false))
        m_matchOperationComboBox->addItem(filterOperatorName(code, true));
    m_matchOperationComboBox->setFixedWidth(fontMetrics().horizontalAdvance(QStringLiteral("xxxxxxx")) + 1);
    installOperatorDelegate(m_matchOperationComboBox);
    installWheelFilter(m_matchOperationComboBox);
    m_matchValueEdit = new HighlightEmptyLineEdit(m_form);
    m_matchValueEdit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_matchValueEdit->setToolTip(tr("Match value."));
    first->addWidget(m_matchingColNameRadioButton);
    first->addWidget(m_matchOperationComboBox);
    first->addWidget(m_matchValueEdit);
    layout->addLayout(first);

    auto *second = new QHBoxLayout;
    second->setSpacing(2);
    m_everyNColsRadioButton = new QRadioButton(m_form);
    m_everyNColsRadioButton->setToolTip(tr("Specify how many times to split row, where to start and how many columns "
                                           "each time. Any splits after the end of the row are ignored."));
    m_timesSpinBox = new QSpinBox(m_form);
    m_timesSpinBox->setRange(1, 9999);
    m_timesSpinBox->setValue(1);
    m_timesSpinBox->setSuffix(tr(" times"));
    m_timesSpinBox->setToolTip(tr("Split each row this many times. E.g. if you split each row 2 times, then you will "
                                  "have 3 times as many rows."));
    m_startingLabel = new QLabel(tr("starting before"), m_form);
    m_startColComboBox = new NodeColumnComboBox(m_form);
    m_startColComboBox->setToolTip(tr("Make first split before this column.."));
    m_everyLabel = new QLabel(tr("then every"), m_form);
    m_everySpinBox = new QSpinBox(m_form);
    m_everySpinBox->setRange(1, 9999);
    m_everySpinBox->setSuffix(tr(" column"));
    m_everySpinBox->setToolTip(tr("How many columns apart to repeat the split."));
    installWheelFilter(m_timesSpinBox);
    installWheelFilter(m_everySpinBox);
    second->addWidget(m_everyNColsRadioButton);
    second->addWidget(m_timesSpinBox);
    second->addWidget(m_startingLabel);
    second->addWidget(m_startColComboBox);
    second->addWidget(m_everyLabel);
    second->addWidget(m_everySpinBox);
    layout->addLayout(second);

    auto *third = new QHBoxLayout;
    third->setSpacing(2);
    third->setContentsMargins(0, 0, 0, 0);
    m_autoByColNameRadioButton = new QRadioButton(tr("automatically using repeated column names"), m_form);
    m_autoByColNameRadioButton->setToolTip(tr("Make a guess where to split rows based on the first repeated column name."));
    third->addWidget(m_autoByColNameRadioButton);
    third->addStretch();
    layout->addLayout(third);

    setTabOrder(m_matchingColNameRadioButton, m_matchOperationComboBox);
    setTabOrder(m_matchOperationComboBox, m_matchValueEdit);
    setTabOrder(m_matchValueEdit, m_everyNColsRadioButton);
    setTabOrder(m_everyNColsRadioButton, m_timesSpinBox);
    setTabOrder(m_timesSpinBox, m_startColComboBox);
    setTabOrder(m_startColComboBox, m_everySpinBox);
    setTabOrder(m_everySpinBox, m_autoByColNameRadioButton);

    // The default choice is made before the signals are connected, so updateAll() is needed to set
    // the captions, highlights and enabled states.
    m_matchingColNameRadioButton->setChecked(true);
    m_matchOperationComboBox->setCurrentIndex(int(FilterOperator::EqualTo));
    updateAll();

    for (QRadioButton *button : {m_matchingColNameRadioButton, m_everyNColsRadioButton, m_autoByColNameRadioButton})
        connect(button, &QRadioButton::toggled, this, &SplitRowsWidget::onRadioSelectionChanged);
    // Qt calls slots in the order of connection, so suffixes and enabled states are updated before
    // changed() goes out for the same edit.
    connect(m_timesSpinBox, QOverload<int>::of(&QSpinBox::valueChanged), this, &SplitRowsWidget::onTimesChanged);
    connect(m_everySpinBox, QOverload<int>::of(&QSpinBox::valueChanged), this, &SplitRowsWidget::onSpacingChanged);
    connect(m_matchOperationComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &SplitRowsWidget::onOperatorChanged);
    connect(m_timesSpinBox, QOverload<int>::of(&QSpinBox::valueChanged), this, &SplitRowsWidget::changed);
    connect(m_everySpinBox, QOverload<int>::of(&QSpinBox::valueChanged), this, &SplitRowsWidget::changed);
    connect(m_matchOperationComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &SplitRowsWidget::changed);
    connect(m_startColComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &SplitRowsWidget::changed);
    // textEdited reports typing only, so the setText() in setValue() does not count as an edit.
    connect(m_matchValueEdit, &QLineEdit::textEdited, this, &SplitRowsWidget::changed);
}

// Fills the controls from a splitter. The ids are kept with their numbers so that startColumn()
// can turn the chosen entry back into an id. The spin boxes clamp to 1 to 9999, so a stored times
// of 0 is shown, and later read back, as 1.
void SplitRowsWidget::setValue(const RowSplitter &splitter, const QHash<ColumnId, int> &columnNumbers)
{
    m_columnNumbers = columnNumbers;
    QRadioButton *choice = splitter.mode == RowSplitter::AutoByRepeatedName ? m_autoByColNameRadioButton
                           : splitter.mode == RowSplitter::EveryNColumns    ? m_everyNColsRadioButton
                                                                            : m_matchingColNameRadioButton;
    choice->setChecked(true);
    m_timesSpinBox->setValue(splitter.times);
    m_everySpinBox->setValue(splitter.spacing);
    // Entry 0 means no start column and entry n is column n: a start column with number 3 selects
    // entry 3. A null or unknown id, or a number past the end of the list, falls back to entry 0.
    const int number = splitter.startColumn.isNull() ? 0 : columnNumbers.value(splitter.startColumn, 0);
    m_startColComboBox->setCurrentIndex(number < m_startColComboBox->count() ? number : 0);
    if (splitter.matchOperator >= 0 && splitter.matchOperator < m_matchOperationComboBox->count())
        m_matchOperationComboBox->setCurrentIndex(splitter.matchOperator);
    m_matchValueEdit->setText(splitter.matchValue);
    // Called outright because the caller may have blocked the controls' signals, in which case the
    // slots have not run.
    updateAll();
}

int SplitRowsWidget::mode() const
{
    if (m_autoByColNameRadioButton->isChecked())
        return RowSplitter::AutoByRepeatedName;
    if (m_everyNColsRadioButton->isChecked())
        return RowSplitter::EveryNColumns;
    return RowSplitter::BeforeMatchingName;
}

int SplitRowsWidget::times() const
{
    return m_timesSpinBox->value();
}

int SplitRowsWidget::every() const
{
    return m_everySpinBox->value();
}

// Finds the id by a linear search through the stored numbers, since the hash is keyed by id.
// Number 0, the none entry, and -1, which a combo without a choice reports, both give a null id.
ColumnId SplitRowsWidget::columnIdForNumber(int number) const
{
    if (number <= 0)
        return ColumnId();
    for (auto it = m_columnNumbers.constBegin(); it != m_columnNumbers.constEnd(); ++it) {
        if (it.value() == number)
            return it.key();
    }
    return ColumnId();
}

ColumnId SplitRowsWidget::startColumn() const
{
    return columnIdForNumber(m_startColComboBox->currentIndex());
}

int SplitRowsWidget::operatorCode() const
{
    return int(filterOperatorFromInt(m_matchOperationComboBox->currentIndex()));
}

QString SplitRowsWidget::matchValue() const
{
    return m_matchValueEdit->text();
}

RowSplitter SplitRowsWidget::splitter() const
{
    RowSplitter value;
    value.mode = mode();
    value.times = times();
    value.spacing = every();
    value.startColumn = startColumn();
    value.matchOperator = operatorCode();
    value.matchValue = matchValue();
    return value;
}

bool SplitRowsWidget::isPopupOpen() const
{
    return (m_matchOperationComboBox->view() && m_matchOperationComboBox->view()->isVisible())
           || (m_startColComboBox->view() && m_startColComboBox->view()->isVisible());
}

// Enables just the controls that the chosen mode uses. The match value is also off for operators
// that test for emptiness, and the spacing is off when times is 1, as there is no second split for
// it to place.
void SplitRowsWidget::updateEnabledStates()
{
    const bool byName = m_matchingColNameRadioButton->isChecked();
    const bool everyN = m_everyNColsRadioButton->isChecked();
    m_matchOperationComboBox->setEnabled(byName);
    m_matchValueEdit->setEnabled(byName && !isEmptinessOperator(m_matchOperationComboBox->currentIndex()));
    m_timesSpinBox->setEnabled(everyN);
    m_startColComboBox->setEnabled(everyN);
    m_everySpinBox->setEnabled(everyN && m_timesSpinBox->value() > 1);
}

// Runs for the button that goes off as well as the one that goes on, so one change of mode emits
// changed() twice. The highlights for an empty match value and a missing start column are limited
// to the mode that uses them.
void SplitRowsWidget::onRadioSelectionChanged()
{
    m_matchValueEdit->setHighlightEmpty(m_matchingColNameRadioButton->isChecked());
    m_matchValueEdit->update();
    m_startColComboBox->setHighlightNoneSelected(m_everyNColsRadioButton->isChecked());
    m_startColComboBox->update();
    updateEnabledStates();
    emit changed();
}

void SplitRowsWidget::onTimesChanged()
{
    const bool one = m_timesSpinBox->value() == 1;
    m_timesSpinBox->setSuffix(one ? tr(" time") : tr(" times"));
    m_startingLabel->setText(one ? tr("before") : tr("starting before"));
    updateEnabledStates();
}

void SplitRowsWidget::onSpacingChanged()
{
    m_everySpinBox->setSuffix(m_everySpinBox->value() == 1 ? tr(" column") : tr(" columns"));
}

void SplitRowsWidget::onOperatorChanged()
{
    updateEnabledStates();
}

// Emits changed() through onRadioSelectionChanged(), so a caller that only loads a value has to
// block this widget's signals.
void SplitRowsWidget::updateAll()
{
    onRadioSelectionChanged();
    onTimesChanged();
    onSpacingChanged();
    updateEnabledStates();
}

SplitRowsParameterWidget::SplitRowsParameterWidget(QWidget *parent, Parameter *parameter)
    : SplitRowsWidget(parent), ParameterWidget(parameter)
{
    m_startColComboBox->setItemDelegate(new ColumnComboDelegate(m_startColComboBox));
    updateFromParameter();
    connect(this, &SplitRowsWidget::changed, this, [this] { commitValue(); });
}

void SplitRowsParameterWidget::updateFromParameter()
{
    Parameter *p = parameter();
    if (!p)
        return;
    const bool pending = applyPendingValue();
    SignalsBlocker blocker;
    blocker.add(this);
    // Blocking the children keeps the slots from running on a half-loaded form; setValue() ends
    // with updateAll(), which does their work. The changed() emitted on that path is stopped by
    // the block on this widget.
    for (QObject *child : m_form->findChildren<QObject *>())
        blocker.add(child);
    QStringList names;
    QStringList samples;
    QHash<ColumnId, int> numbers;
    // Without columns the map stays empty, so the start column is shown as none while the other
    // settings still appear.
    if (!pending && sourceColumns(&names, &samples))
        numbers = p->columnNumbersById();
    // The added entry moves the first column to index 1, so an index in the list equals the column
    // number. The samples get an empty text to stay in step with the names.
    names.prepend(tr("<None selected>"));
    samples.prepend(QString());
    m_startColComboBox->setItems(names, samples, 0);
    setValue(p->rowSplitterValue(), numbers);
    // Without the source's columns every choice would write the start column as none.
    m_form->setEnabled(canEditColumns());
}

QVariant SplitRowsParameterWidget::value() const
{
    return rowSplitterToVariant(splitter());
}
