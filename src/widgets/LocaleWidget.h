#pragma once

#include <QLocale>
#include <QMap>
#include <QString>
#include <QWidget>

class QComboBox;
class QPushButton;

// Picks the locale that reads and writes numbers and dates, as a language and a country. It edits
// either the default locale of new documents (the preferences) or the locale of the open document;
// the two differ in their tool tips and in what "Default" restores.
class LocaleWidget : public QWidget
{
    Q_OBJECT

public:
    explicit LocaleWidget(QWidget *parent = nullptr);

    // Shows the locale without emitting changed().
    void setLocale(const QLocale &locale, bool forNewDocuments);
    // The chosen language and country; a name missing from the lists gives "any".
    QLocale locale() const;
    // What "Default" restores: the system locale for new documents, else the preferred locale.
    QLocale defaultLocale() const;

    QComboBox *languageCombo() const { return m_languageCombo; }
    QComboBox *countryCombo() const { return m_countryCombo; }
    QPushButton *defaultButton() const { return m_defaultButton; }

signals:
    // The user picked another language or country.
    void changed();

private slots:
    void onLanguageChanged();
    void onCountryChanged();
    void onDefault();

private:
    void refillCountries();
    void setToolTips();

    QComboBox *m_languageCombo = nullptr;
    QComboBox *m_countryCombo = nullptr;
    QPushButton *m_defaultButton = nullptr;
    QMap<QString, QLocale::Language> m_languages;
    QMap<QString, QLocale::Country> m_countries;
    bool m_forNewDocuments = true;
};
