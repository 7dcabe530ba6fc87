/*
 * Shows one of two combos: the plain one, which holds the current column, and a filter combo for
 * typing, created on first use. Checking the button enters filtering; unchecking it, or the filter
 * combo's finished signal, calls endFiltering, which copies a choice back and swaps the combos.
 * The names and samples are kept so that the filter combo can be filled later. Its entries leave
 * out the "no column" entry, so its indexes are one lower when there is one.
 */
#include "widgets/SingleColumnFilteredWidget.h"

#include "data/SignalsBlocker.h"
#include "widgets/ColumnComboBox.h"
#include "widgets/CompleterComboBox.h"
#include "widgets/InterfaceHelpers.h"
#include "widgets/ThemedIcons.h"

#include <QAbstractItemView>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

SingleColumnFilteredWidget::SingleColumnFilteredWidget(QWidget *parent, bool narrow) : QWidget(parent)
{
    m_filterButton = new QToolButton(this);
    m_filterButton->setCheckable(true);
    setThemedIcon(m_filterButton, QStringLiteral("filter@2x.png"));
    m_filterButton->setToolTip(tr("Click this button and start typing to filter by column name."));
    setFocusProxy(m_filterButton);
    m_combo = new ColumnComboBox(this);
    installWheelFilter(m_combo);
    if (narrow) {
        m_combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        m_combo->setAttribute(Qt::WA_MacSmallSize);
    }
    auto *layout = new QHBoxLayout(this);
    layout->setSpacing(2);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(m_filterButton);
    layout->addWidget(m_combo);

    connect(m_combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &SingleColumnFilteredWidget::currentIndexChanged);
    connect(m_filterButton, &QToolButton::toggled, this, &SingleColumnFilteredWidget::onToggled);
}

SingleColumnFilteredWidget::~SingleColumnFilteredWidget() = default;

void SingleColumnFilteredWidget::setItems(const QStringList &names, const QStringList &samples, int currentIndex)
{
    SignalsBlocker blocker;
    // Refilling emits no currentIndexChanged, neither from the combo nor forwarded by this widget.
    blocker.add(this);
    blocker.add(m_combo);
    // One name more than samples marks a leading "no column" entry: 4 names with 3 samples set the
    // flag, and the empty sample put in front makes both lists 4 long.
    m_hasNoColumnEntry = names.size() == samples.size() + 1;
    m_names = names;
    m_samples = samples;
    if (m_hasNoColumnEntry)
        m_samples.prepend(QString());
    m_combo->setItems(m_names, m_samples, currentIndex);
    if (m_filterCombo)
        fillFilterCombo();
}

CompleterComboBox *SingleColumnFilteredWidget::filterComboBox()
{
    if (!m_filterCombo) {
        m_filterCombo = new CompleterComboBox(this);
        m_filterCombo->setToolTip(tr("Type to see filtered columns, select the desired column and press Return."));
        m_filterCombo->hide();
        static_cast<QHBoxLayout *>(layout())->addWidget(m_filterCombo);
        connect(m_filterCombo, &CompleterComboBox::finished, this, &SingleColumnFilteredWidget::onCompleterFinished);
        fillFilterCombo();
    }
    return m_filterCombo;
}

void SingleColumnFilteredWidget::fillFilterCombo()
{
    SignalsBlocker blocker;
    blocker.add(m_filterCombo);
    // The same entries without the "no column" one, up to the shorter of the two lists.
    const int first = m_hasNoColumnEntry ? 1 : 0;
    const int n = std::min(m_names.size(), m_samples.size());
    m_filterCombo->clear();
    for (int i = first; i < n; ++i) {
        m_filterCombo->addItem(m_names.at(i));
        if (!m_samples.at(i).isEmpty())
            m_filterCombo->setItemData(m_filterCombo->count() - 1, m_samples.at(i), Qt::UserRole);
    }
    // Here -1 means nothing chosen, which endFiltering relies on to leave the main combo alone.
    m_filterCombo->setCurrentIndex(-1);
    m_filterCombo->hide();
}

int SingleColumnFilteredWidget::currentIndex() const
{
    return m_combo->currentIndex();
}

QString SingleColumnFilteredWidget::itemText(int index) const
{
    return m_combo->itemText(index);
}

int SingleColumnFilteredWidget::count() const
{
    return m_combo->count();
}

void SingleColumnFilteredWidget::setCurrentIndexOrFirst(int index)
{
    // An index out of range, -1 included, falls back to entry 0; an empty combo is left as it is.
    if (index >= 0 && index < m_combo->count())
        m_combo->setCurrentIndex(index);
    else if (m_combo->count() > 0)
        m_combo->setCurrentIndex(0);
}

void SingleColumnFilteredWidget::setHighlightNoneSelected(bool highlight)
{
    m_combo->setHighlightNoneSelected(highlight);
    m_combo->update();
}

void SingleColumnFilteredWidget::setComboToolTip(const QString &text)
{
    m_combo->setToolTip(text);
}

bool SingleColumnFilteredWidget::isPopupOpen() const
{
    // Filtering counts as an open popup, even while no list is showing.
    return m_filterButton->isChecked() || isComboPopupVisible();
}

bool SingleColumnFilteredWidget::isComboPopupVisible() const
{
    return m_combo->view() && m_combo->view()->isVisible();
}

void SingleColumnFilteredWidget::onToggled(bool on)
{
    if (!on) {
        endFiltering();
        return;
    }
    CompleterComboBox *filter = filterComboBox();
    m_combo->hide();
    const int index = m_combo->currentIndex();
    QString text;
    // The "no column" entry is not a name to search for, so the filter starts empty for it.
    if (!(m_hasNoColumnEntry && index == 0) && index >= 0)
        text = m_combo->itemText(index);
    {
        SignalsBlocker blocker;
        blocker.add(filter);
        // Reset before the text is set, since changing the index of an editable combo rewrites its
        // line edit.
        filter->setCurrentIndex(-1);
        filter->lineEdit()->setText(text);
    }
    if (!text.isEmpty())
        filter->lineEdit()->selectAll();
    filter->show();
    filter->setFocus(Qt::OtherFocusReason);
}

void SingleColumnFilteredWidget::onCompleterFinished()
{
    endFiltering();
    // Unchecking runs onToggled(false) and so endFiltering a second time; the index then already
    // matches, so no second change is made.
    if (m_filterButton->isChecked())
        m_filterButton->setChecked(false);
}

void SingleColumnFilteredWidget::endFiltering()
{
    if (!m_filterCombo)
        return;
    const int chosen = m_filterCombo->currentIndex();
    if (chosen != -1) {
        // With a "no column" entry, choice 2 in the filter combo is entry 3 in the main one.
        const int index = chosen + (m_hasNoColumnEntry ? 1 : 0);
        if (index != m_combo->currentIndex())
            m_combo->setCurrentIndex(index);
    }
    m_filterCombo->hide();
    m_combo->show();
    m_combo->setFocus(Qt::OtherFocusReason);
}
