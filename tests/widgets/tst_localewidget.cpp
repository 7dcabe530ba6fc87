/*
 * Checks the pair of combo boxes that choose a language and a country, and the button that resets
 * them. The tests set a locale from code or act as the user would, then read the locale back and
 * count the changed signals. Choices in the combo boxes are reported, while setLocale() and the
 * default button stay silent. The second argument of setLocale() picks the flavour: true for the
 * default locale of new files, false for the current file.
 */
#include "widgets/LocaleWidget.h"

#include "settings/Settings.h"
#include "testmain.h"

#include <QComboBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>

class TstLocaleWidget : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        // Keeps the locale that a test stores away from the user's own settings.
        Settings::setCurrent(new Settings(m_dir.filePath(QStringLiteral("settings.ini"))));
    }

    void shownLocaleComesBack_data()
    {
        QTest::addColumn<QString>("name");
        // The rows include countries that are not the main one of their language, such as de_CH,
        // so a widget that kept only the language would fail.
        QTest::newRow("German/Germany") << "de_DE";
        QTest::newRow("German/Switzerland") << "de_CH";
        QTest::newRow("English/United Kingdom") << "en_GB";
        QTest::newRow("French/Canada") << "fr_CA";
        QTest::newRow("Japanese/Japan") << "ja_JP";
    }

    void shownLocaleComesBack()
    {
        QFETCH(QString, name);
        LocaleWidget widget;
        QSignalSpy changed(&widget, &LocaleWidget::changed);
        widget.setLocale(QLocale(name), true);
        QCOMPARE(widget.locale().name(), name);
        QCOMPARE(widget.languageCombo()->currentText(), QLocale::languageToString(QLocale(name).language()));
        QCOMPARE(changed.count(), 0);
    }

    // A person picking another language sees its countries and its own country chosen.
    void languageChoiceFillsItsCountries()
    {
        LocaleWidget widget;
        widget.setLocale(QLocale(QStringLiteral("en_US")), false);
        QSignalSpy changed(&widget, &LocaleWidget::changed);
        widget.languageCombo()->setCurrentText(QStringLiteral("German"));
        // Only a lower bound, as picking a language also changes the country list. The country
        // choice below must give exactly one signal.
        QVERIFY(changed.count() >= 1);
        QCOMPARE(widget.countryCombo()->currentText(), QStringLiteral("Germany"));
        QVERIFY(widget.countryCombo()->findText(QStringLiteral("Austria")) >= 0);
        // The old list is replaced, not extended, so a country of English is gone.
        QCOMPARE(widget.countryCombo()->findText(QStringLiteral("United States")), -1);
        QCOMPARE(widget.locale().name(), QStringLiteral("de_DE"));

        changed.clear();
        widget.countryCombo()->setCurrentText(QStringLiteral("Austria"));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(widget.locale().name(), QStringLiteral("de_AT"));
    }

    // "Default" restores a different locale in each flavour, and says nothing.
    void defaultButtonRestoresItsFlavoursLocale()
    {
        // Differs from the ja_JP shown before the click, so the reset is visible.
        Settings::current()->setLocale(QLocale(QStringLiteral("fr_FR")));
        LocaleWidget widget;
        QSignalSpy changed(&widget, &LocaleWidget::changed);

        widget.setLocale(QLocale(QStringLiteral("ja_JP")), false);
        QTest::mouseClick(widget.defaultButton(), Qt::LeftButton);
        QCOMPARE(widget.locale().name(), QStringLiteral("fr_FR"));
        QCOMPARE(widget.defaultButton()->toolTip(), QStringLiteral("Set to the 'Default locale' from 'Preferences'."));
        QVERIFY(widget.languageCombo()->toolTip().startsWith(
            QStringLiteral("Set the language locale for the current .transform file.")));

        // The same widget switches flavour here, and with it the tooltips and the source of the
        // default: now the system, no longer the settings.
        widget.setLocale(QLocale(QStringLiteral("ja_JP")), true);
        QTest::mouseClick(widget.defaultButton(), Qt::LeftButton);
        const QLocale system = QLocale::system();
        QCOMPARE(widget.locale().language(), system.language());
        QCOMPARE(widget.defaultButton()->toolTip(), QStringLiteral("Set the default locale from the operating system."));
        QVERIFY(widget.countryCombo()->toolTip().startsWith(
            QStringLiteral("Choose the default country locale for new .transform files.")));
        QCOMPARE(changed.count(), 0);
    }
};

MIROVANE_TEST_MAIN(TstLocaleWidget)
#include "tst_localewidget.moc"
