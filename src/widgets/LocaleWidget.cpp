/*
 * Edits a locale through two dependent combo boxes: the chosen language decides which countries
 * are on offer. The combos show names, and two maps turn the current names back into the values
 * from which locale() builds its result. A language picked by the user refills the countries and
 * then reports the change, while setLocale does the same refill silently. The flag for new
 * documents is kept between calls, since it selects both the tool tips and the source of the
 * default.
 */
#include "widgets/LocaleWidget.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "data/SignalsBlocker.h"
#include "settings/Settings.h"
#include "widgets/InterfaceHelpers.h"

LocaleWidget::LocaleWidget(QWidget *parent)
    : QWidget(parent)
    , m_languageCombo(new QComboBox(this))
    , m_countryCombo(new QComboBox(this))
    , m_defaultButton(new QPushButton(tr("Default"), this))
    , m_languages(localeLanguageNames())
{
    m_languageCombo->setObjectName(QStringLiteral("m_languageComboBox"));
    m_countryCombo->setObjectName(QStringLiteral("m_countryComboBox"));
    m_defaultButton->setObjectName(QStringLiteral("m_defaultButton"));

    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(4);
    layout->setContentsMargins(1, 1, 1, 1);
    auto *row = new QHBoxLayout;
    row->addWidget(m_languageCombo, 1);
    row->addWidget(m_countryCombo, 1);
    row->addWidget(m_defaultButton);
    layout->addLayout(row);

    // Both names get the same room, whatever their lengths.
    for (QComboBox *combo : {m_languageCombo, m_countryCombo}) {
        // The width follows from twelve characters rather than from the longest entry, so
        // refilling the countries for another language does not shift the layout.
        combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        combo->setMinimumContentsLength(12);
        combo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    installWheelFilter(m_languageCombo);
    installWheelFilter(m_countryCombo);
    m_languageCombo->addItems(m_languages.keys());
    // Filling an empty combo selects its first entry. Undoing that leaves no language chosen until
    // setLocale is called, and locale() meanwhile reports "any" for both parts.
    m_languageCombo->setCurrentIndex(-1);
    setToolTips();

    connect(m_languageCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &LocaleWidget::onLanguageChanged);
    connect(m_countryCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &LocaleWidget::onCountryChanged);
    connect(m_defaultButton, &QPushButton::clicked, this, &LocaleWidget::onDefault);
}

void LocaleWidget::setLocale(const QLocale &locale, bool forNewDocuments)
{
    // Blocking this widget holds back changed(). Blocking the combos keeps onLanguageChanged from
    // running, which is why the countries are refilled by hand below.
    SignalsBlocker blocker;
    blocker.add(this);
    blocker.add(m_languageCombo);
    blocker.add(m_countryCombo);
    m_languageCombo->setCurrentIndex(m_languageCombo->findText(QLocale::languageToString(locale.language()),
                                                                Qt::MatchExactly | Qt::MatchCaseSensitive));
    // Must come between the two selections: the country can only be found in the list of the new
    // language. The refill preselects that language's usual country, which the next statement
    // replaces.
    refillCountries();
    // A country missing from the list gives index -1, so the combo shows nothing and locale()
    // falls back to "any".
    m_countryCombo->setCurrentIndex(m_countryCombo->findText(QLocale::countryToString(locale.country()),
                                                              Qt::MatchExactly | Qt::MatchCaseSensitive));
    // Set before the tool tips are renewed, because setToolTips reads it.
    m_forNewDocuments = forNewDocuments;
    setToolTips();
}

QLocale LocaleWidget::locale() const
{
    const QLocale::Language language = m_languages.value(m_languageCombo->currentText(), QLocale::AnyLanguage);
    const QLocale::Country country = m_countries.value(m_countryCombo->currentText(), QLocale::AnyCountry);
    return QLocale(language, country);
}

QLocale LocaleWidget::defaultLocale() const
{
    // Read at the time of the call, so a preference changed in the meantime takes effect on the
    // next use of the button.
    return m_forNewDocuments ? QLocale::system() : Settings::current()->locale();
}

void LocaleWidget::refillCountries()
{
    const QLocale::Language language = m_languages.value(m_languageCombo->currentText(), QLocale::AnyLanguage);
    // The map and the combo are replaced together; locale() looks the shown name up in this map
    // and would miss it if the two differed.
    m_countries = localeCountryNames(language);
    // Clearing and filling move the current index several times. Unblocked, onCountryChanged would
    // emit changed() for half-filled states; this way a language change is reported once, by
    // onLanguageChanged.
    const QSignalBlocker blocker(m_countryCombo);
    m_countryCombo->clear();
    m_countryCombo->addItems(m_countries.keys());
    // A QLocale made from a language alone carries that language's default country: German, for
    // example, selects Germany.
    m_countryCombo->setCurrentIndex(m_countryCombo->findText(QLocale::countryToString(QLocale(language).country()),
                                                              Qt::MatchExactly | Qt::MatchCaseSensitive));
}

void LocaleWidget::setToolTips()
{
    const QString effect = tr("\nThe locale affects how numbers and dates are %1\n(e.g. whether the decimal separator "
                              "is a Dot or a Comma).\nIt does not change the language of the user interface, "
                              "which is English only.");
    if (m_forNewDocuments) {
        m_languageCombo->setToolTip(tr("Choose the default language locale for new .transform files.")
                                    + effect.arg(tr("interpreted")));
        m_countryCombo->setToolTip(tr("Choose the default country locale for new .transform files.")
                                   + effect.arg(tr("displayed")));
        m_defaultButton->setToolTip(tr("Set the default locale from the operating system."));
    } else {
        m_languageCombo->setToolTip(tr("Set the language locale for the current .transform file.")
                                    + effect.arg(tr("interpreted")));
        m_countryCombo->setToolTip(tr("Set the country locale for the current .transform file.")
                                   + effect.arg(tr("displayed")));
        m_defaultButton->setToolTip(tr("Set to the 'Default locale' from 'Preferences'."));
    }
}

void LocaleWidget::onLanguageChanged()
{
    refillCountries();
    emit changed();
}

void LocaleWidget::onCountryChanged()
{
    emit changed();
}

void LocaleWidget::onDefault()
{
    // Handing the current mode back keeps the tool tips and the source of the default as they
    // were.
    setLocale(defaultLocale(), m_forNewDocuments);
}
