/*
 * Each constructor here fills a combo box with enum values kept as item data, selects the starting
 * choice, and then connects the slots. A later change of the combo box runs onComboChanged, which
 * shows or hides the second control and then emits the widget's signal; a change in the second
 * control emits the signal alone. The getters read straight from the controls, so there is no
 * second copy of the state to keep in step.
 */
#include "panels/ChartOptionWidgets.h"

#include "settings/Options.h"
#include "widgets/DelayedEditLineEdit.h"
#include "widgets/InterfaceHelpers.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>

#include <limits>

namespace {

// Passing the widget to the constructor installs the layout on it and makes the widget its owner,
// so call this once per widget, before controls are added.
QHBoxLayout *choiceValueLayout(QWidget *widget)
{
    auto *layout = new QHBoxLayout(widget);
    layout->setSpacing(4);
    layout->setContentsMargins(1, 1, 1, 1);
    return layout;
}

} // namespace

ChartLabelFormatWidget::ChartLabelFormatWidget(QWidget *parent, NumberFormatLetter format, int precision)
    : QWidget(parent)
{
    QHBoxLayout *layout = choiceValueLayout(this);
    m_formatCombo = new QComboBox(this);
    // The letter travels as an int in the item data, so format() depends on neither the order nor
    // the text of the entries.
    for (NumberFormatLetter letter : numberFormatLetters())
        m_formatCombo->addItem(numberFormatLetterName(letter), int(letter));
    // Selected before the connect below: onComboChanged would call updateVisibility while
    // m_precisionLabel and m_precisionSpinBox are still null.
    selectComboData(m_formatCombo, int(format));
    m_formatCombo->setToolTip(
        tr("Set the label format:\ne=exponent e.g.: 1.230e+06\nE=exponent, e.g.: 1.230E+06\nf=floating point, e.g.: "
           "1230000.000\ng=most concise of e or f\nG=most concise of E or f\ni=integer, e.g. 1230000\n\nClick the ? "
           "button for more details."));
    installWheelFilter(m_formatCombo);
    connect(m_formatCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ChartLabelFormatWidget::onComboChanged);
    layout->addWidget(m_formatCombo, 1);

    m_precisionLabel = new QLabel(tr("Precision:"), this);
    layout->addWidget(m_precisionLabel, 0);

    m_precisionSpinBox = new QSpinBox(this);
    // The spin box clamps to this range, so a precision of 0 is held as 1 and 15 as 10, and
    // precision() returns the clamped number.
    m_precisionSpinBox->setRange(1, 10);
    m_precisionSpinBox->setValue(precision);
    m_precisionSpinBox->setToolTip(tr("Set the label precision.\n\nClick the ? button for more details."));
    connect(m_precisionSpinBox, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &ChartLabelFormatWidget::onPrecisionChanged);
    layout->addWidget(m_precisionSpinBox, 1);
    // Runs last because it needs the label and the spin box to exist.
    updateVisibility();
}

ChartLabelFormatWidget::~ChartLabelFormatWidget() = default;

NumberFormatLetter ChartLabelFormatWidget::format() const
{
    // With nothing selected, currentData() is an invalid QVariant, and toInt() turns that into 0.
    return enumFromInt<NumberFormatLetter>(m_formatCombo->currentData().toInt());
}

int ChartLabelFormatWidget::precision() const
{
    return m_precisionSpinBox->value();
}

// Hiding does not reset the number: after f with 3 and a switch to i, precision() still returns 3,
// so callers must look at format() first.
void ChartLabelFormatWidget::updateVisibility()
{
    const NumberFormatLetter letter = format();
    const bool withPrecision = letter != NumberFormatLetter::Automatic && letter != NumberFormatLetter::i;
    m_precisionLabel->setVisible(withPrecision);
    m_precisionSpinBox->setVisible(withPrecision);
}

void ChartLabelFormatWidget::onComboChanged()
{
    // Done before the signal, so a receiver finds the controls already matching the new letter.
    updateVisibility();
    emit valueChanged();
}

void ChartLabelFormatWidget::onPrecisionChanged()
{
    emit valueChanged();
}

ChartRangeWidget::ChartRangeWidget(QWidget *parent, AutoCustomChoice option, double value, const QString &toolTip)
    : QWidget(parent)
{
    QHBoxLayout *layout = choiceValueLayout(this);
    m_optionCombo = new QComboBox(this);
    for (ChartRangeOption choice : chartRangeOptions())
        m_optionCombo->addItem(chartRangeOptionName(choice), int(choice));
    selectComboData(m_optionCombo, int(option));
    m_optionCombo->setToolTip(toolTip);
    installWheelFilter(m_optionCombo);
    connect(m_optionCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ChartRangeWidget::onComboChanged);
    layout->addWidget(m_optionCombo, 0);

    m_valueSpinBox = new QDoubleSpinBox(this);
    // A new QDoubleSpinBox accepts 0 to 99.99, which would clamp axis limits such as -5 or 1000;
    // the range is widened before the value is set.
    m_valueSpinBox->setRange(-std::numeric_limits<double>::max(), std::numeric_limits<double>::max());
    m_valueSpinBox->setValue(value);
    m_valueSpinBox->setToolTip(tr("Set custom value."));
    m_valueSpinBox->hide();
    connect(m_valueSpinBox, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &ChartRangeWidget::onValueChanged);
    layout->addWidget(m_valueSpinBox, 1);
    // The this-> is needed because the constructor's parameter hides the method of the same name.
    // Asking the combo box makes the visibility follow what was really selected.
    m_valueSpinBox->setVisible(this->option() == AutoCustomChoice::Custom);
}

ChartRangeWidget::~ChartRangeWidget() = default;

AutoCustomChoice ChartRangeWidget::option() const
{
    return enumFromInt<AutoCustomChoice>(m_optionCombo->currentData().toInt());
}

double ChartRangeWidget::value() const
{
    return m_valueSpinBox->value();
}

void ChartRangeWidget::onComboChanged()
{
    // The signal also follows a switch to Automatic, when value() still returns the hidden number;
    // receivers must test option() before using it.
    m_valueSpinBox->setVisible(option() == AutoCustomChoice::Custom);
    emit valueChanged();
}

void ChartRangeWidget::onValueChanged()
{
    emit valueChanged();
}

ChartTitleWidget::ChartTitleWidget(QWidget *parent, AxisTitleMode option, const QString &text, const QString &toolTip)
    : QWidget(parent)
{
    QHBoxLayout *layout = choiceValueLayout(this);
    m_optionCombo = new QComboBox(this);
    for (AxisTitleMode mode : chartTitleOptions())
        m_optionCombo->addItem(chartTitleOptionName(mode), int(mode));
    selectComboData(m_optionCombo, int(option));
    m_optionCombo->setToolTip(toolTip);
    installWheelFilter(m_optionCombo);
    connect(m_optionCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ChartTitleWidget::onComboChanged);
    layout->addWidget(m_optionCombo, 0);

    m_textEdit = new DelayedEditLineEdit(this);
    m_textEdit->setText(text);
    m_textEdit->setToolTip(toolTip);
    m_textEdit->hide();
    connect(m_textEdit, &DelayedEditLineEdit::delayedEditTextChanged, this, &ChartTitleWidget::onTextChanged);
    layout->addWidget(m_textEdit, 1);
    // As in ChartRangeWidget, the parameter hides the method, hence this->.
    m_textEdit->setVisible(this->option() == AxisTitleMode::Custom);
}

ChartTitleWidget::~ChartTitleWidget() = default;

AxisTitleMode ChartTitleWidget::option() const
{
    return enumFromInt<AxisTitleMode>(m_optionCombo->currentData().toInt());
}

QString ChartTitleWidget::text() const
{
    return m_textEdit->text();
}

void ChartTitleWidget::onComboChanged()
{
    // With Custom and the text "Speed", a switch to Hidden emits titleChanged while text() still
    // returns "Speed", so option() decides whether the text counts.
    m_textEdit->setVisible(option() == AxisTitleMode::Custom);
    emit titleChanged();
}

void ChartTitleWidget::onTextChanged()
{
    emit titleChanged();
}
