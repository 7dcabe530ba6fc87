// The editors of options shown in one control (choice, check box, text, integer, character, real,
// long text, label, date, locale): each fills its control from the option with its signals
// blocked, and writes every change the user makes into the option as one undo step.
#include "panels/editors/ScalarParameterWidgets.h"

#include "data/SignalsBlocker.h"
#include "transform/Parameter.h"
#include "widgets/HighlightEmptyLineEdit.h"
#include "widgets/InterfaceHelpers.h"

#include <QAbstractItemView>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QVBoxLayout>

// The order matters: a pending value is applied before fill reads the option, otherwise the
// control would show the older value. The blocker lives until the function returns, so signals
// sent while fill changes the control do not reach the commit handlers. Without an option the
// control stays as it is.
void ScalarParameterWidget::refillControl(QWidget *control, const std::function<void(const Parameter &)> &fill)
{
    Parameter *p = parameter();
    if (!p)
        return;
    applyPendingValue();
    SignalsBlocker blocker;
    blocker.add(control);
    fill(*p);
    if (!p->toolTip().isEmpty())
        control->setToolTip(p->toolTip());
}

// ---- Selection ------------------------------------------------------------------------------------

SelectionParameterWidget::SelectionParameterWidget(QWidget *parent, Parameter *parameter)
    : WarningFramed(parent), ScalarParameterWidget(parameter)
{
    // The width follows the minimum contents length, not the longest option text, so a long choice
    // cannot stretch the panel.
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    installWheelFilter(this);
    updateFromParameter();
    connect(this, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this] { commitValue(); });
}

void SelectionParameterWidget::updateFromParameter()
{
    refillControl(this, [this](const Parameter &p) {
        // Clearing a combo box and adding its first item both change the current index. Without
        // the block in refillControl each would commit a value the user never picked.
        clear();
        const QStringList options = p.options().toStringList();
        addItems(options);
        // A stored text that is not among the options gives indexOf -1, which max raises to 0:
        // with options A, B, C and a stored X the box shows A while the option still holds X. An
        // empty list is left at index -1.
        if (!options.isEmpty())
            setCurrentIndex(std::max(0, int(options.indexOf(p.stringValue()))));
    });
}

bool SelectionParameterWidget::isPopupOpen() const
{
    return view() && view()->isVisible();
}

QVariant SelectionParameterWidget::value() const
{
    // Index -1 means there are no entries or none is selected; it is reported as an empty string.
    return currentIndex() >= 0 ? currentText() : QString();
}

bool SelectionParameterWidget::wantsInput() const
{
    // When a choice is required, the first entry counts as not chosen yet, so such an option needs
    // a placeholder text at position 0.
    return parameter() && parameter()->choiceRequired() && currentIndex() == 0;
}

// ---- Bool -----------------------------------------------------------------------------------------

BoolParameterWidget::BoolParameterWidget(QWidget *parent, Parameter *parameter)
    : QCheckBox(parent), ScalarParameterWidget(parameter)
{
    // The label is part of the check box itself and is set once here; later refills only change
    // the check mark.
    if (parameter)
        setText(parameter->label());
    updateFromParameter();
    connect(this, &QCheckBox::toggled, this, [this] { commitValue(); });
}

void BoolParameterWidget::updateFromParameter()
{
    refillControl(this, [this](const Parameter &p) { setChecked(p.boolValue()); });
}

QVariant BoolParameterWidget::value() const
{
    return isChecked();
}

// The warning colour is looked at on each paint, so it follows both the check mark and the enabled
// state: a disabled box is never coloured. Options that do not ask for the highlight go straight
// to the normal paint.
void BoolParameterWidget::paintEvent(QPaintEvent *event)
{
    // A new style sheet repaints the box; this paint is then stale.
    if (parameter() && parameter()->highlightWhenChecked()
        && setWarningTextColor(this, QStringLiteral("BoolParameterWidget"), isEnabled() && isChecked()))
        return;
    QCheckBox::paintEvent(event);
}

// ---- Text -----------------------------------------------------------------------------------------

TextParameterWidget::TextParameterWidget(QWidget *parent, Parameter *parameter)
    : WarningFramed(parent), ScalarParameterWidget(parameter)
{
    if (parameter && parameter->isSecret())
        setEchoMode(QLineEdit::Password);
    updateFromParameter();
    // QLineEdit sends textEdited for typing but not for setText, so a refill would not commit even
    // without the signal block.
    connect(this, &QLineEdit::textEdited, this, [this] { commitValue(); });
}

void TextParameterWidget::updateFromParameter()
{
    refillControl(this, [this](const Parameter &p) { setText(p.stringValue()); });
}

QVariant TextParameterWidget::value() const
{
    return text();
}

bool TextParameterWidget::wantsInput() const
{
    // Only a truly empty field asks for input; a single space already counts as text.
    return parameter() && parameter()->textRequired() && text().isEmpty();
}

// ---- Int ------------------------------------------------------------------------------------------

IntParameterWidget::IntParameterWidget(QWidget *parent, Parameter *parameter)
    : WarningFramed(parent), ScalarParameterWidget(parameter)
{
    if (parameter) {
        // The range has to be set before updateFromParameter, because setValue clamps to it. Under
        // the default range of 0 to 99 a stored 500 would be shown as 99.
        setRange(parameter->intMinimum(), parameter->intMaximum());
        // Large values are set in larger steps; the step is chosen once, so it does not change
        // under the user's hands.
        setSingleStep(parameter->intValue() < 50 ? 1 : 10);
        setSuffix(parameter->suffix());
        // Qt shows this text in place of the number when the value equals the minimum; an empty
        // text turns that off.
        setSpecialValueText(parameter->specialValueText());
    }
    installWheelFilter(this);
    updateFromParameter();
    connect(this, QOverload<int>::of(&QSpinBox::valueChanged), this, [this] { commitValue(); });
}

void IntParameterWidget::updateFromParameter()
{
    // A stored value outside the range is shown clamped, and since signals are blocked the clamped
    // number is not written back to the option.
    refillControl(this, [this](const Parameter &p) { setValue(p.intValue()); });
}

QVariant IntParameterWidget::value() const
{
    // The qualified call is needed: this class's own value() hides the spin box's, so an
    // unqualified call would recurse.
    return QSpinBox::value();
}

bool IntParameterWidget::wantsInput() const
{
    return parameter() && parameter()->nonZeroRequired() && QSpinBox::value() == 0;
}

// ---- Char -----------------------------------------------------------------------------------------

CharParameterWidget::CharParameterWidget(QWidget *parent, Parameter *parameter)
    : QWidget(parent), ScalarParameterWidget(parameter)
{
    auto *layout = new QHBoxLayout(this);
    layout->setSpacing(4);
    layout->setContentsMargins(1, 1, 1, 1);
    m_combo = new QComboBox(this);
    m_combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // The positions are used as fixed numbers throughout this class: 0 is the zero character, 1
    // the space and 2 the free field. Reordering or adding entries means changing every test of
    // the index.
    m_combo->addItems({tr("Zeros"), tr("Spaces"), tr("<Other>")});
    installWheelFilter(m_combo);
    m_edit = new HighlightEmptyLineEdit(this);
    m_edit->setMaxLength(1);
    m_edit->setMaximumWidth(3 * QFontMetrics(font()).horizontalAdvance(QLatin1Char('X')));
    m_edit->setSelectAllOnKeyPress(true);
    m_edit->setToolTip(tr("Type any single character."));
    m_edit->hide();
    layout->addWidget(m_combo);
    layout->addWidget(m_edit);
    updateFromParameter();
    connect(m_edit, &QLineEdit::textEdited, this, &CharParameterWidget::onChanged);
    connect(m_combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &CharParameterWidget::onComboChanged);
}

// Does its own refill because three widgets must be silent at once: the combo box, the character
// field and the editor that holds them. The tooltip goes on the combo box, so the field keeps its
// own.
void CharParameterWidget::updateFromParameter()
{
    Parameter *p = parameter();
    if (!p)
        return;
    applyPendingValue();
    SignalsBlocker blocker;
    blocker.add(this);
    blocker.add(m_combo);
    blocker.add(m_edit);
    const QChar c = p->charValue();
    // '0' gives index 0 and a space index 1; any other character, such as 'x', and the null
    // character give 2.
    const int index = c == QLatin1Char('0') ? 0 : c == QLatin1Char(' ') ? 1 : 2;
    m_combo->setCurrentIndex(index);
    // A null character must become an empty string, since QString(c) would make a string of length
    // one holding it. The field is filled for '0' and space too, so switching to the third entry
    // starts from the current character.
    m_edit->setText(c.isNull() ? QString() : QString(c));
    m_edit->setVisible(index == 2);
    if (!p->toolTip().isEmpty())
        m_combo->setToolTip(p->toolTip());
}

bool CharParameterWidget::isPopupOpen() const
{
    return m_combo->view() && m_combo->view()->isVisible();
}

// The combo box decides first; the field's text counts only for the third entry, even though the
// hidden field may still hold a character.
QVariant CharParameterWidget::value() const
{
    switch (m_combo->currentIndex()) {
    case 0:
        return QChar(QLatin1Char('0'));
    case 1:
        return QChar(QLatin1Char(' '));
    default:
        break;
    }
    const QString text = m_edit->text();
    // An empty field stands for the null character, which updateFromParameter turns back into an
    // empty field.
    return text.isEmpty() ? QChar() : text.at(0);
}

// Selecting the text keeps the one-character field usable: it is full after one key, and only a
// selected character can be replaced by the next. Typing x and then y therefore leaves y. For the
// two fixed entries nothing happens.
void CharParameterWidget::focusField()
{
    if (m_combo->currentIndex() != 2)
        return;
    m_edit->selectAll();
    m_edit->setFocus();
}

void CharParameterWidget::onChanged()
{
    commitValue();
    focusField();
}

void CharParameterWidget::onComboChanged()
{
    // The field is shown or hidden first, so that it is already visible when focusField gives it
    // the focus.
    m_edit->setVisible(m_combo->currentIndex() == 2);
    commitValue();
    focusField();
}

// ---- Real -----------------------------------------------------------------------------------------

RealParameterWidget::RealParameterWidget(QWidget *parent, Parameter *parameter)
    : QDoubleSpinBox(parent), ScalarParameterWidget(parameter)
{
    // As with the integer editor, the range must be in place before the first refill, or the
    // default limits would clamp the stored value.
    if (parameter)
        setRange(parameter->realMinimum(), parameter->realMaximum());
    installWheelFilter(this);
    updateFromParameter();
    connect(this, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, [this] { commitValue(); });
}

void RealParameterWidget::updateFromParameter()
{
    // setValue also rounds to the number of decimals of the spin box; the blocked signals keep the
    // rounded number from replacing the stored one.
    refillControl(this, [this](const Parameter &p) { setValue(p.realValue()); });
}

QVariant RealParameterWidget::value() const
{
    return QDoubleSpinBox::value();
}

// ---- Long text ------------------------------------------------------------------------------------

LongTextParameterWidget::LongTextParameterWidget(QWidget *parent, Parameter *parameter)
    : WarningFramed(parent), ScalarParameterWidget(parameter)
{
    updateFromParameter();
    // QPlainTextEdit sends textChanged for setPlainText as well as for typing, so here the signal
    // block in refillControl is the only thing that stops a later refill from committing.
    connect(this, &QPlainTextEdit::textChanged, this, [this] { commitValue(); });
}

void LongTextParameterWidget::updateFromParameter()
{
    refillControl(this, [this](const Parameter &p) { setPlainText(p.stringValue()); });
}

QVariant LongTextParameterWidget::value() const
{
    return toPlainText();
}

bool LongTextParameterWidget::wantsInput() const
{
    return parameter() && parameter()->textRequired() && document()->isEmpty();
}

// ---- Label ----------------------------------------------------------------------------------------

LabelParameterWidget::LabelParameterWidget(QWidget *parent, Parameter *parameter)
    : QLabel(parent), ScalarParameterWidget(parameter)
{
    // No signal is connected, so the text only ever travels from the option to the label.
    updateFromParameter();
}

void LabelParameterWidget::updateFromParameter()
{
    Parameter *p = parameter();
    if (!p)
        return;
    SignalsBlocker blocker;
    blocker.add(this);
    setText(p->stringValue());
    if (!p->toolTip().isEmpty())
        setToolTip(p->toolTip());
}

QVariant LabelParameterWidget::value() const
{
    return text();
}

// ---- Date -----------------------------------------------------------------------------------------

DateParameterWidget::DateParameterWidget(QWidget *parent, Parameter *parameter)
    : QDateEdit(parent), ScalarParameterWidget(parameter)
{
    updateFromParameter();
    connect(this, &QDateEdit::dateChanged, this, [this] { commitValue(); });
}

void DateParameterWidget::updateFromParameter()
{
    // QDateEdit ignores an invalid date, so in that case the date shown before stays.
    refillControl(this, [this](const Parameter &p) { setDate(p.dateValue()); });
}

QVariant DateParameterWidget::value() const
{
    return date();
}

// ---- Locale ---------------------------------------------------------------------------------------

LocaleParameterWidget::LocaleParameterWidget(QWidget *parent, Parameter *parameter)
    : QWidget(parent), ScalarParameterWidget(parameter)
{
    // The map serves twice: its keys, which QMap keeps sorted, fill the combo box, and value()
    // looks the shown name up in it to get the language back.
    m_languages = localeLanguageNames();
    m_languageCombo = new QComboBox(this);
    m_countryCombo = new QComboBox(this);
    m_languageCombo->addItems(m_languages.keys());
    installWheelFilter(m_languageCombo);
    installWheelFilter(m_countryCombo);
    auto *layout = editorColumnLayout(this);
    auto *row = new QHBoxLayout;
    row->addWidget(m_languageCombo);
    row->addWidget(m_countryCombo);
    layout->addLayout(row);
    // The country box is still empty here; this first refill fills it for the stored language.
    updateFromParameter();
    connect(m_languageCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &LocaleParameterWidget::onLanguageChanged);
    connect(m_countryCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &LocaleParameterWidget::onCountryChanged);
}

void LocaleParameterWidget::updateFromParameter()
{
    Parameter *p = parameter();
    if (!p)
        return;
    applyPendingValue();
    SignalsBlocker blocker;
    blocker.add(this);
    blocker.add(m_languageCombo);
    blocker.add(m_countryCombo);
    const QLocale locale = p->localeValue();
    // The name must match exactly, case included. A language that is not listed gives -1 and
    // leaves the box without a selection.
    m_languageCombo->setCurrentIndex(m_languageCombo->findText(QLocale::languageToString(locale.language()),
                                                               Qt::MatchExactly | Qt::MatchCaseSensitive));
    // The country list depends on the language just selected, so it is rebuilt before the stored
    // country is looked up. It also selects the language's default country, which the next
    // statement replaces: for German in Austria, Germany is selected first and then Austria.
    refillCountries();
    m_countryCombo->setCurrentIndex(m_countryCombo->findText(QLocale::countryToString(locale.country()),
                                                             Qt::MatchExactly | Qt::MatchCaseSensitive));
    if (!p->toolTip().isEmpty())
        setToolTip(p->toolTip());
}

bool LocaleParameterWidget::isPopupOpen() const
{
    return (m_languageCombo->view() && m_languageCombo->view()->isVisible())
           || (m_countryCombo->view() && m_countryCombo->view()->isVisible());
}

QVariant LocaleParameterWidget::value() const
{
    // A name missing from its map, or an empty selection, falls back to AnyLanguage or AnyCountry,
    // so a QLocale is built in every case.
    const QLocale::Language language = m_languages.value(m_languageCombo->currentText(), QLocale::AnyLanguage);
    const QLocale::Country country = m_countries.value(m_countryCombo->currentText(), QLocale::AnyCountry);
    return QLocale(language, country);
}

// Replaces m_countries and the combo box entries together, since value() looks the shown name up
// in the map. It then selects the country QLocale assumes for the language alone.
void LocaleParameterWidget::refillCountries()
{
    const QLocale::Language language = m_languages.value(m_languageCombo->currentText(), QLocale::AnyLanguage);
    m_countries = localeCountryNames(language);
    // Clearing and refilling move the current index; unblocked, they would call onCountryChanged
    // and commit countries from a half-built list.
    SignalsBlocker blocker;
    blocker.add(m_countryCombo);
    m_countryCombo->clear();
    m_countryCombo->addItems(m_countries.keys());
    m_countryCombo->setCurrentIndex(m_countryCombo->findText(QLocale::countryToString(QLocale(language).country()),
                                                             Qt::MatchExactly | Qt::MatchCaseSensitive));
}

void LocaleParameterWidget::onLanguageChanged()
{
    // The countries are refilled before the commit, so changing German to French stores French
    // with France in one write, not French with the previous country.
    refillCountries();
    commitValue();
}

void LocaleParameterWidget::onCountryChanged()
{
    commitValue();
}
