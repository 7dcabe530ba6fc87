/*
 * Runs the settings store against ini files in a temporary folder: defaults, the read cache, keys
 * that go past it, typed round trips and the handling of damaged values. initTestCase redirects
 * the user's settings paths and fixes the theme probe to light; init then puts a new file name in
 * m_ini before each test call. A second Settings on the same path starts with an empty cache, and
 * the tests use this to tell stored values from remembered ones. Where content must exist
 * beforehand, it is written with a plain QSettings or copied from a fixture before the Settings
 * object is built.
 */
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "data/ColorText.h"
#include "settings/Settings.h"
#include "testmain.h"

// The store, its read cache and the typed keys, each test on an ini file of its own in a temporary
// folder.
class TstSettings : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls this once before the tests, and init before each test function call, which
    // includes each row of a table.
    void initTestCase();
    void init();

    void absentKeyKeepsFirstDefault();
    void cachedKeyIgnoresChangesBehindTheCache();
    void directKeysBypassTheCache_data();
    void directKeysBypassTheCache();
    void hasKeyAfterCachedRead();
    void flagsAreSetOnceAlsoAfterReopening();
    void sessionsCountUp();
    void installPageShownOncePerVersion();
    void autoUpdateIntervalDays_data();
    void autoUpdateIntervalDays();
    void defaults_data();
    void defaults();
    void dateFormatDefaultsPerLocale_data();
    void dateFormatDefaultsPerLocale();
    void dateFormatsSkipEmptyLines();
    void colorSchemeIsCorrected_data();
    void colorSchemeIsCorrected();
    void colorSchemeDefaultFollowsSystemTheme();
    void coloursRoundTripAsText();
    void splitterWidths();
    void intListsRoundTrip();
    void rowCounterIs64Bit();
    void lastUpdatedCheckIsIsoText();
    void fontsAndLocaleRoundTrip();
    void firstStartLocaleWritesNumbersAsLaterStarts();
    void defaultBlockedExtensions();
    void legacyFileReadsWithoutCrashing();
    void withoutApplicationAScratchStoreIsUsed();

private:
    QString iniPath(const QString &name) const;

    // Removes the folder with its ini files when the test object is destroyed, so the stores
    // opened by the tests have to be gone by then.
    QTemporaryDir m_dir;
    // Not reset between tests, which keeps the names apart: case1.ini, case2.ini and so on. Two
    // rows of one table therefore do not see each other's values.
    int m_counter = 0;
    QString m_ini;
};

void TstSettings::initTestCase()
{
    // Without the folder the paths below would point elsewhere. A failure here makes QtTest skip
    // the test functions.
    QVERIFY(m_dir.isValid());
    // Must happen before a store is opened, since Qt applies a new path to later QSettings objects
    // only. Both formats are redirected so that a store opened without a file name lands in the
    // temporary folder. Qt ignores the call for the native format on Windows and macOS.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.filePath(QStringLiteral("native")));
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir.filePath(QStringLiteral("native")));
    // The default colour scheme asks this probe. A fixed answer keeps the results independent of
    // the desktop the tests run on.
    setDarkThemeProbe([] { return false; });
}

void TstSettings::init()
{
    // This only picks a name. The file comes into being when a test writes to it, so a test that
    // starts with Settings(m_ini) sees an empty store.
    m_ini = iniPath(QStringLiteral("case%1.ini").arg(++m_counter));
}

QString TstSettings::iniPath(const QString &name) const
{
    return m_dir.filePath(name);
}

void TstSettings::absentKeyKeepsFirstDefault()
{
    Settings settings(m_ini);
    // The first read puts its default in the cache. The second read finds 1 there and ignores its
    // own default 2.
    QCOMPARE(settings.cachedValue(QStringLiteral("absent"), 1).toInt(), 1);
    QCOMPARE(settings.cachedValue(QStringLiteral("absent"), 2).toInt(), 1);
    // hasKey also answers for keys that are only in the cache, while contains looks at the store.
    QVERIFY(settings.hasKey(QStringLiteral("absent")));
    // The default is not written to the store.
    QVERIFY(!settings.contains(QStringLiteral("absent")));
    // The argument is the default for a missing key, and it is cached in the same way: 3 wins over
    // the later 1.
    QCOMPARE(settings.itemSummarySortCol(3), 3);
    QCOMPARE(settings.itemSummarySortCol(1), 3);
}

void TstSettings::cachedKeyIgnoresChangesBehindTheCache()
{
    Settings settings(m_ini);
    // The typed setter updates the cache together with the store, so the getter sees 3.5 at once.
    settings.setProcessingDelay(3.5);
    QCOMPARE(settings.processingDelay(), 3.5);
    // setValue changes the store alone, so the cached 3.5 stays visible in this object until a new
    // one reads 9.0.
    settings.setValue(QStringLiteral("processing_delay"), 9.0);
    QCOMPARE(settings.processingDelay(), 3.5);

    Settings reopened(m_ini);
    QCOMPARE(reopened.processingDelay(), 9.0);
}

void TstSettings::directKeysBypassTheCache_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QVariant>("expected");

    // The stored values differ from the defaults, for instance 2 against 0 for the theme and 5
    // against 0 for the sessions, so a stale read cannot pass.
    QTest::newRow("ui_theme") << "ui_theme" << QVariant(2) << QVariant(2);
    QTest::newRow("sessions") << "sessions" << QVariant(5) << QVariant(5);
    QTest::newRow("beep_after_processing") << "beep_after_processing" << QVariant(true) << QVariant(true);
    QTest::newRow("toolbar_icon_size") << "toolbar_icon_size" << QVariant(2) << QVariant(2);
    QTest::newRow("default_output_extension") << "default_output_extension" << QVariant("tsv") << QVariant("tsv");
    QTest::newRow("log_pane_shown") << "log_pane_shown" << QVariant(true) << QVariant(true);
}

void TstSettings::directKeysBypassTheCache()
{
    QFETCH(QString, key);
    QFETCH(QVariant, stored);
    QFETCH(QVariant, expected);

    Settings settings(m_ini);
    // Read once (a cached read would now be fixed), then change the store directly.
    const auto read = [&]() -> QVariant {
        // Each branch calls the typed getter of its key, because the test is about the getters and
        // not about value().
        if (key == QLatin1String("ui_theme"))
            return int(settings.uiTheme());
        if (key == QLatin1String("sessions"))
            return settings.sessions();
        if (key == QLatin1String("beep_after_processing"))
            return settings.beepAfterProcessing();
        if (key == QLatin1String("toolbar_icon_size"))
            return int(settings.toolbarIconSize());
        if (key == QLatin1String("default_output_extension"))
            return settings.defaultOutputExtension();
        // Reached by log_pane_shown and by a key without a branch above, so a new row needs a
        // branch of its own.
        return settings.logPaneShown();
    };
    const QVariant before = read();
    // Guards the test itself: if the first read already gave the expected value, the last
    // comparison would pass even with a cached getter.
    QVERIFY(before != expected);
    settings.setValue(key, stored);
    QCOMPARE(read(), expected);
}

void TstSettings::hasKeyAfterCachedRead()
{
    {
        // The scope ends before Settings is opened, and the QSettings destructor writes pending
        // changes to the file.
        QSettings raw(m_ini, QSettings::IniFormat);
        raw.setValue(QStringLiteral("stored"), 7);
    }
    Settings settings(m_ini);
    // No cached read came first, so a missing key is reported as missing; compare
    // absentKeyKeepsFirstDefault, where the read makes it known.
    QVERIFY(!settings.hasKey(QStringLiteral("missing")));
    QVERIFY(settings.hasKey(QStringLiteral("stored")));
    QCOMPARE(settings.cachedValue(QStringLiteral("stored"), 1).toInt(), 7);
}

void TstSettings::flagsAreSetOnceAlsoAfterReopening()
{
    {
        Settings settings(m_ini);
        // flag() must not set anything, or the next line would already see true.
        QVERIFY(!settings.flag(QStringLiteral("tip_input_button")));
        // Returns the state before the call: false the first time, true from then on.
        QVERIFY(!settings.testAndSetFlag(QStringLiteral("tip_input_button")));
        QVERIFY(settings.testAndSetFlag(QStringLiteral("tip_input_button")));
    }
    Settings reopened(m_ini);
    // True in a new object shows that the flag went to the store and not just to the cache. The
    // next line shows that flags are kept apart by key.
    QVERIFY(reopened.testAndSetFlag(QStringLiteral("tip_input_button")));
    QVERIFY(!reopened.testAndSetFlag(QStringLiteral("warn_javascript_decimal")));
}

void TstSettings::sessionsCountUp()
{
    {
        Settings settings(m_ini);
        QCOMPARE(settings.sessions(), 0);
        // Two calls on one object must add up to 2. With a count remembered from the read above,
        // both would write 1.
        settings.incrementSessions();
        settings.incrementSessions();
    }
    Settings reopened(m_ini);
    QCOMPARE(reopened.sessions(), 2);
}

void TstSettings::installPageShownOncePerVersion()
{
    Settings settings(m_ini);
    QVERIFY(settings.showInstallPage());
    QVERIFY(!settings.showInstallPage());
    // The key ends in the version, so it is looked up by its fixed part and the test holds for
    // later versions.
    const QStringList keys = settings.allKeys().filter(QStringLiteral("show_install_page_v"));
    QCOMPARE(keys.size(), 1);
    // The first call stores false under that key, which is what makes the second call answer no.
    QCOMPARE(settings.value(keys.first()).toBool(), false);
    // Another version has a key of its own.
    settings.remove(keys.first());
    // Removing the key leaves the store as a version not seen before would find it. An answer
    // remembered from the earlier calls would fail here.
    QVERIFY(settings.showInstallPage());
}

void TstSettings::autoUpdateIntervalDays_data()
{
    QTest::addColumn<int>("interval");
    QTest::addColumn<int>("days");
    QTest::newRow("daily") << 0 << 1;
    QTest::newRow("weekly") << 1 << 7;
    QTest::newRow("monthly") << 2 << 30;
    // 0 stands for no interval at all. Numbers outside the list, such as -1, get it too and do not
    // fall back to daily.
    QTest::newRow("never") << 3 << 0;
    QTest::newRow("negative") << -1 << 0;
}

void TstSettings::autoUpdateIntervalDays()
{
    QFETCH(int, interval);
    QFETCH(int, days);
    // The :: selects the free function, as the slot of the same name would hide it.
    QCOMPARE(::autoUpdateIntervalDays(interval), days);
}

void TstSettings::defaults_data()
{
    // QVariant columns let one table hold numbers, flags, colours and lists. The getters' results
    // are copied into the rows, so they outlive the store, which is destroyed when this function
    // returns. Enums are cast to int to match the type on the expected side.
    QTest::addColumn<QVariant>("actual");
    QTest::addColumn<QVariant>("expected");

    // Built inside the data function on a fresh store each time.
    const QString ini = iniPath(QStringLiteral("defaults.ini"));
    // The name is fixed and not counted like m_ini, so a file left there would otherwise supply
    // stored values in place of defaults.
    QFile::remove(ini);
    Settings s(ini);
    QTest::newRow("open_previous_at_start") << QVariant(int(s.openPreviousAtStart())) << QVariant(2);
    QTest::newRow("open_auto_run") << QVariant(int(s.openAutoRun())) << QVariant(1);
    QTest::newRow("show_center_pane_tips") << QVariant(s.showCenterPaneTips()) << QVariant(2);
    QTest::newRow("show_comments") << QVariant(s.showComments()) << QVariant(true);
    QTest::newRow("show_changes") << QVariant(s.showChanges()) << QVariant(false);
    QTest::newRow("toolbar_icon_size") << QVariant(int(s.toolbarIconSize())) << QVariant(1);
    QTest::newRow("ui_theme") << QVariant(int(s.uiTheme())) << QVariant(0);
    QTest::newRow("data_font_vertical_padding") << QVariant(s.dataFontVerticalPadding()) << QVariant(10);
    QTest::newRow("use_native_file_dialogs") << QVariant(s.useNativeFileDialogs()) << QVariant(true);
    QTest::newRow("processing_delay") << QVariant(s.processingDelay()) << QVariant(2.0);
    QTest::newRow("max_memory_usage") << QVariant(s.maxMemoryUsage()) << QVariant(4.0);
    QTest::newRow("optimize_for") << QVariant(int(s.optimizeFor())) << QVariant(0);
    QTest::newRow("total_next_exp_rows_to_notify") << QVariant(s.totalNextExpRowsToNotify()) << QVariant(6);
    // With nothing stored the date is invalid, so validity is compared and not a date.
    QTest::newRow("total_rows_processed_start_date") << QVariant(s.totalRowsProcessedStartDate().isValid())
                                                     << QVariant(false);
    QTest::newRow("custom_connection_thickness") << QVariant(s.customConnectionThickness()) << QVariant(2.0);
    QTest::newRow("changed_data_color") << QVariant(s.changedDataColor()) << QVariant(QColor(77, 138, 255));
    QTest::newRow("verify_fail_error_color") << QVariant(s.verifyFailErrorColor()) << QVariant(QColor(231, 64, 91));
    QTest::newRow("verify_fail_warning_color") << QVariant(s.verifyFailWarningColor())
                                               << QVariant(QColor(234, 143, 6));
    QTest::newRow("verify_fail_info_color") << QVariant(s.verifyFailInfoColor()) << QVariant(QColor(237, 180, 5));
    QTest::newRow("mouse_wheel_sensitivity") << QVariant(s.mouseWheelSensitivity()) << QVariant(5);
    QTest::newRow("sample_combo_index") << QVariant(s.sampleComboIndex()) << QVariant(1);
    QTest::newRow("num_col_frequences") << QVariant(s.numColFrequencies()) << QVariant(20);
    QTest::newRow("item_summary_sort_order") << QVariant(s.itemSummarySortOrder()) << QVariant(1);
    QTest::newRow("find_in_names") << QVariant(s.findInNames()) << QVariant(true);
    QTest::newRow("find_case_senstive") << QVariant(s.findCaseSensitive()) << QVariant(false);
    QTest::newRow("batch_show_tips") << QVariant(s.batchShowTips()) << QVariant(true);
    QTest::newRow("default_export_extension") << QVariant(s.defaultExportExtension()) << QVariant("csv");
    QTest::newRow("auto_update_interval") << QVariant(s.autoUpdateInterval()) << QVariant(1);
    QVariantList widths;
    // Copied to a QVariantList, which QVariant can compare entry by entry.
    for (int width : s.splitterWidths())
        widths.append(width);
    QTest::newRow("splitter widths") << QVariant(widths) << QVariant(QVariantList{100, 600, 300});
    // 1 is the portable ini file, matching the explicit path this store was opened with.
    QTest::newRow("storage") << QVariant(int(s.storage())) << QVariant(1);
}

void TstSettings::defaults()
{
    QFETCH(QVariant, actual);
    QFETCH(QVariant, expected);
    QCOMPARE(actual, expected);
}

void TstSettings::dateFormatDefaultsPerLocale_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QStringList>("expected");

    const QStringList dayFirst = Settings::defaultDateFormatsDayFirst().split('\n');
    const QStringList monthFirst = Settings::defaultDateFormatsMonthFirst().split('\n');
    // The short format of the locale goes in front of the 12 day-first formats, making 13 entries.
    QTest::newRow("en_GB puts its short format first") << "en_GB" << QStringList{"dd/MM/yyyy"} + dayFirst;
    // Nothing is put in front for this locale; the list already holds M/d/yy at index 3, as
    // checked below.
    QTest::newRow("en_US keeps the month-first list") << "en_US" << monthFirst;
}

void TstSettings::dateFormatDefaultsPerLocale()
{
    QFETCH(QString, locale);
    QFETCH(QStringList, expected);

    Settings settings(m_ini);
    // Set before dateFormats() is called, because the default list is built from the store's
    // locale.
    settings.setLocale(QLocale(locale));
    QCOMPARE(settings.dateFormats(), expected);
    QCOMPARE(settings.firstDateFormat(), expected.first());
    // The expected lists come from the same static functions, so a few literal entries are checked
    // as well. Without them a damaged list would match itself.
    QCOMPARE(Settings::defaultDateFormatsDayFirst().split('\n').size(), 12);
    QCOMPARE(Settings::defaultDateFormatsDayFirst().split('\n').first(), QStringLiteral("d/M/yyyy"));
    QCOMPARE(Settings::defaultDateFormatsMonthFirst().split('\n').at(3), QStringLiteral("M/d/yy"));
}

void TstSettings::dateFormatsSkipEmptyLines()
{
    Settings settings(m_ini);
    // Splitting at the line breaks gives five pieces, three of them empty; the two formats remain
    // in their order.
    settings.setDateFormats(QStringLiteral("\nd/M/yyyy\n\nyyyy-M-d\n"));
    QCOMPARE(settings.dateFormats(), (QStringList{"d/M/yyyy", "yyyy-M-d"}));
    // An empty text counts as a stored value. The locale's formats do not come back, and
    // firstDateFormat has to cope with an empty list.
    settings.setDateFormats(QString());
    QCOMPARE(settings.firstDateFormat(), QString());
}

void TstSettings::colorSchemeIsCorrected_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("expected");
    QTest::newRow("11") << QVariant(11) << 1;
    QTest::newRow("-1") << QVariant(-1) << 1;
    QTest::newRow("10") << QVariant(10) << 10;
    QTest::newRow("0") << QVariant(0) << 0;
    // A number stored as text is converted first and then checked against the range, so "12"
    // becomes 1 just like the number 11.
    QTest::newRow("text 12") << QVariant("12") << 1;
}

void TstSettings::colorSchemeIsCorrected()
{
    QFETCH(QVariant, stored);
    QFETCH(int, expected);
    {
        // Written past the typed setter so that invalid numbers get into the store, and closed
        // before Settings reads them.
        QSettings raw(m_ini, QSettings::IniFormat);
        raw.setValue(QStringLiteral("color_scheme"), stored);
    }
    Settings settings(m_ini);
    QCOMPARE(int(settings.colorScheme()), expected);
}

void TstSettings::colorSchemeDefaultFollowsSystemTheme()
{
    {
        Settings settings(m_ini);
        QCOMPARE(settings.colorScheme(), ColorScheme::Modern);
    }
    setDarkThemeProbe([] { return true; });
    // A file of its own, so that nothing stored or cached by the first object can answer in place
    // of the probe.
    Settings dark(iniPath(QStringLiteral("dark.ini")));
    // The scheme is read while the dark probe is in place but compared after the light one is
    // back. A failing QCOMPARE returns at once and would otherwise leave later tests with a dark
    // theme.
    const ColorScheme scheme = dark.colorScheme();
    setDarkThemeProbe([] { return false; });
    QCOMPARE(scheme, ColorScheme::Dark);
}

void TstSettings::coloursRoundTripAsText()
{
    {
        Settings settings(m_ini);
        settings.setChangedDataColor(QColor(1, 2, 3, 40));
        settings.setCustomColor(ColorRole::InputBox, QColor(10, 20, 30));
        // The channels are stored as decimal numbers joined by the character 0x1F. The literal is
        // cut into pieces because a hex escape swallows all hex digits after it: "\x1f20" would be
        // read as one oversized character.
        QCOMPARE(settings.value(QStringLiteral("custom_color_input_box")).toString(),
                 QStringLiteral("10\x1f" "20\x1f" "30"));
    }
    Settings reopened(m_ini);
    QCOMPARE(reopened.changedDataColor(), QColor(1, 2, 3)); // alpha is not stored
    QCOMPARE(reopened.customColor(ColorRole::InputBox, QString()), QColor(10, 20, 30));
    // Nothing is stored for this role, so the default passed as text is converted to a colour. For
    // the input box above, the stored colour wins over the empty default.
    QCOMPARE(reopened.customColor(ColorRole::Arrow, colorToText(QColor(5, 6, 7))), QColor(5, 6, 7));
    QCOMPARE(Settings::customColorKey(ColorRole::Shadow), QStringLiteral("custom_color_shadow"));
}

void TstSettings::splitterWidths()
{
    Settings settings(m_ini);
    // Missing widths are filled in by position from the defaults 100, 600, 300, so one stored
    // width gives 150, 600, 300.
    settings.setSplitterWidths({150});
    QCOMPARE(settings.splitterWidths(), (QList<int>{150, 600, 300}));

    Settings other(iniPath(QStringLiteral("splitter.ini")));
    // One zero spoils the whole list. The result is empty and not repaired with defaults, so
    // callers have to expect a list without entries.
    other.setSplitterWidths({100, 0, 300});
    QCOMPARE(other.splitterWidths(), QList<int>());
}

void TstSettings::intListsRoundTrip()
{
    {
        Settings settings(m_ini);
        // Unlike the splitter widths, a missing column order gives an empty list and not a
        // default.
        QCOMPARE(settings.itemSummaryColOrder(), QList<int>());
        settings.setItemSummaryColOrder({3, 1, 2});
        settings.setItemSummaryColWidths({50});
    }
    Settings reopened(m_ini);
    QCOMPARE(reopened.itemSummaryColOrder(), (QList<int>{3, 1, 2}));
    // A list with one entry has to come back as a list too.
    QCOMPARE(reopened.itemSummaryColWidths(), QList<int>{50});
}

void TstSettings::rowCounterIs64Bit()
{
    // 2 to the power of 40 plus 7 is 1099511627783. Cut to 32 bits it would read back as 7, so the
    // comparison catches a narrowing on either way.
    const quint64 big = (quint64(1) << 40) + 7;
    {
        Settings settings(m_ini);
        QCOMPARE(settings.totalRowsProcessed(), quint64(0));
        settings.setTotalRowsProcessed(big);
    }
    Settings reopened(m_ini);
    QCOMPARE(reopened.totalRowsProcessed(), big);
}

void TstSettings::lastUpdatedCheckIsIsoText()
{
    Settings settings(m_ini);
    QVERIFY(!settings.lastUpdatedCheck().isValid());
    settings.setLastUpdatedCheck(QDate(2024, 3, 5));
    QCOMPARE(settings.value(QStringLiteral("last_updated_check")).toString(), QStringLiteral("2024-03-05"));
    QCOMPARE(settings.lastUpdatedCheck(), QDate(2024, 3, 5));
    // Text that is not an ISO date gives an invalid date. The direct write is seen at once, so
    // this getter does not answer from a cached value.
    settings.setValue(QStringLiteral("last_updated_check"), QStringLiteral("yesterday"));
    QVERIFY(!settings.lastUpdatedCheck().isValid());
}

void TstSettings::fontsAndLocaleRoundTrip()
{
    QFont font(QStringLiteral("Serif"), 13);
    {
        Settings settings(m_ini);
        settings.setLocale(QLocale(QStringLiteral("de_DE")));
        settings.setDataFont(font);
    }
    Settings reopened(m_ini);
    QCOMPARE(reopened.locale().name(), QStringLiteral("de_DE"));
    // family() returns the requested name, so the test does not depend on which fonts are
    // installed.
    QCOMPARE(reopened.dataFont().family(), QStringLiteral("Serif"));
    QCOMPARE(reopened.dataFont().pointSize(), 13);
}

// The locale of the first start is stored by its name, and every later start reads it back from
// that name: the first start must write numbers as the locale of its name does, or a chart or a
// table written at the first start differs from later ones. (Within one process the store hands
// back the value it was given, so a reopened store would not show the difference.)
void TstSettings::firstStartLocaleWritesNumbersAsLaterStarts()
{
    Settings settings(m_ini);
    // Nothing is stored yet, so this call takes the first-start path.
    const QLocale firstStart = settings.locale();
    QCOMPARE(firstStart.name(), QLocale::system().name());
    // The system locale can carry the user's own separators, which a locale built from the name
    // lacks. 60000 shows a difference in grouping, and 1234.5 below also one in the decimal point.
    QCOMPARE(firstStart.toString(60000), QLocale(firstStart.name()).toString(60000));
    QCOMPARE(firstStart.toString(1234.5, 'f', 1), QLocale(firstStart.name()).toString(1234.5, 'f', 1));
}

void TstSettings::defaultBlockedExtensions()
{
    const QStringList list = Settings::defaultBlockedExtensions().split(',');
    QCOMPARE(list.size(), 27);
    QCOMPARE(list.first(), QStringLiteral("7z"));
    QCOMPARE(list.at(1), QStringLiteral("arj"));
    QCOMPARE(list.last(), QStringLiteral("zsh"));
    // The list is split at the commas without trimming, so a blank would become part of an
    // extension.
    QVERIFY(!Settings::defaultBlockedExtensions().contains(' '));
    Settings settings(m_ini);
    // Whole paths are accepted, and the case of the suffix does not matter.
    QVERIFY(settings.isInputExtensionBlocked(QStringLiteral("/tmp/run.EXE")));
    QVERIFY(settings.isOutputExtensionBlocked(QStringLiteral("/tmp/archive.tar.zip")));
    QVERIFY(!settings.isOutputExtensionBlocked(QStringLiteral("/tmp/out.csv")));
}

void TstSettings::legacyFileReadsWithoutCrashing()
{
    // QFile::copy does not overwrite and fails if the target exists.
    QFile::remove(m_ini);
    QVERIFY(QFile::copy(QStringLiteral(MIROVANE_FIXTURES "/settings/legacy.ini"), m_ini));
    // The copy takes over the permissions of the fixture. If that is read-only, the store could
    // not write to its file without this.
    QFile::setPermissions(m_ini, QFile::ReadOwner | QFile::WriteOwner);
    Settings settings(m_ini);
    QCOMPARE(settings.colorScheme(), ColorScheme::Modern);
    // The line with two blanks stays: only lines of length zero are dropped, and nothing is
    // trimmed.
    QCOMPARE(settings.dateFormats(), (QStringList{"d/M/yyyy", "  ", "yyyy-M-d"}));
    QCOMPARE(settings.splitterWidths(), QList<int>());
    // The colour comes back invalid instead of as the default, so code that paints with it has to
    // check isValid().
    QVERIFY(!settings.changedDataColor().isValid());
    QVERIFY(!settings.verifyFailErrorColor().isValid());
    // The defaults 2.0 and, on the next line, 20 stand in for missing keys. They do not replace
    // what this file gives, which reads as 0.
    QCOMPARE(settings.processingDelay(), 0.0);
    QCOMPARE(settings.numColFrequencies(), 0);
    QCOMPARE(settings.itemSummaryColOrder(), (QList<int>{3, 0, 1}));
    QCOMPARE(int(settings.uiTheme()), 0);
    QCOMPARE(settings.sessions(), 0);
    QVERIFY(settings.isInputExtensionBlocked(QStringLiteral("a.exe")));
    QVERIFY(settings.isInputExtensionBlocked(QStringLiteral("a.BAT")));
    QVERIFY(!settings.isInputExtensionBlocked(QStringLiteral("a.csv")));
    // A name without a suffix is let through.
    QVERIFY(!settings.isInputExtensionBlocked(QStringLiteral("noextension")));
    // The maps come out equal to the built-in ones, so the old file does not leave the program
    // without known extensions.
    QCOMPARE(settings.inputFileExtensions(), defaultInputExtensionMap());
    QCOMPARE(settings.outputFileExtensions(), defaultOutputExtensionMap());
    QCOMPARE(settings.totalRowsProcessed(), quint64(0));
    QVERIFY(!settings.totalRowsProcessedStartDate().isValid());
    QVERIFY(!settings.lastUpdatedCheck().isValid());
    // 9 comes back as it is: this getter makes no range correction, unlike colorScheme(). Code
    // that switches on the result needs a default branch.
    QCOMPARE(int(settings.openPreviousAtStart()), 9);
    // These two calls only have to return; their results are not compared.
    settings.locale();
    settings.dataFont();
    QVERIFY(!settings.contains(QStringLiteral("not_there")));
    // A key that no typed getter here asks for stays readable through value().
    QCOMPARE(settings.value(QStringLiteral("unknown_key")).toString(), QStringLiteral("whatever"));
}

void TstSettings::withoutApplicationAScratchStoreIsUsed()
{
    // Runs without an Application never touch the user's own store.
    Settings *scratch = Settings::current();
    // A second call returns the same object, so what one caller writes is seen by the next. The
    // test does not delete it.
    QCOMPARE(Settings::current(), scratch);
    // Has to come before the flag is set below, which writes a key to the store.
    QVERIFY(scratch->allKeys().isEmpty());
    // The native folder is where initTestCase sent the user's settings, so a file name under it
    // would mean that the user's store had been opened.
    QVERIFY(!scratch->fileName().startsWith(m_dir.filePath(QStringLiteral("native"))));
    // The scratch store takes flags like a normal one and starts with none of them set.
    QVERIFY(!scratch->testAndSetFlag(QStringLiteral("tip_input_button")));
}

MIROVANE_TEST_GUILESS_MAIN(TstSettings)
#include "tst_settings.moc"
