/*
 * Checks that preferences survive a move between the native store and a portable ini file, and
 * that a failed move leaves the store in use as it was. Every test gets its own temporary folder:
 * init() sends native storage there and installs a fresh Settings object, and cleanup() puts
 * another in its place before the folder goes. The tests change a store, call the Application
 * functions, then look at Settings::current(), which the whole process shares, and at the files on
 * disk.
 */
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "app/Application.h"
#include "settings/Settings.h"
#include "testmain.h"

// Moving the preferences between the native store and the portable ini file.
class TstSettingsStore : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void copySettingsCopiesRawValues();
    void switchToPortableAndBack();
    void unwritableIniKeepsTheCurrentStore();
    void failedNativeWriteKeepsTheIni();

private:
    void fillStore(Settings *settings);
    void setNativeFolder(const QString &folder);

    // Created anew for each test, so no store starts with keys from an earlier one; deleting it
    // removes the folder and its contents.
    QTemporaryDir *m_dir = nullptr;
    QString m_ini;
};

void TstSettingsStore::init()
{
    m_dir = new QTemporaryDir;
    QVERIFY(m_dir->isValid());
    // Has to precede new Settings() below: QSettings::setPath() has no effect on QSettings objects
    // that already exist.
    setNativeFolder(m_dir->filePath(QStringLiteral("native")));
    m_ini = m_dir->filePath(QStringLiteral("mirovane.ini"));
    Settings::setCurrent(new Settings());
}

void TstSettingsStore::cleanup()
{
    // Replaces whichever store the test left in use, native or ini, while the folder still exists.
    Settings::setCurrent(new Settings(m_dir->filePath(QStringLiteral("after.ini"))));
    delete m_dir;
    m_dir = nullptr;
}

void TstSettingsStore::setNativeFolder(const QString &folder)
{
    // Both formats are redirected, so a user-scope store opened in either one stays inside the
    // test's folder.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder);
}

void TstSettingsStore::fillStore(Settings *settings)
{
    settings->setColorScheme(ColorScheme::Candy);
    settings->setFlag(QStringLiteral("tip_drilldown"));
    settings->setInputOptionDefault(Medium::File, FileType::DelimitedText, QStringLiteral("tsv"),
                                    QStringLiteral("delimiter"), 4);
    // The length is explicit because the data ends in a zero byte: 2 control bytes + 8 letters + 1
    // zero = 11. Without it the array would stop before that zero.
    settings->setValue(QStringLiteral("batch_window_geometry"), QByteArray("\x01\x02geometry\x00", 11));
    settings->setValue(QStringLiteral("recent_docs"), QStringList{QStringLiteral("/a.transform")});
    settings->setDataFont(QFont(QStringLiteral("Serif"), 11));
    settings->setLocale(QLocale(QStringLiteral("en_GB")));
    // 2^40 does not fit in 32 bits, so a store that narrowed the counter would be noticed. The
    // cast comes first because shifting a plain int that far is undefined.
    settings->setTotalRowsProcessed(quint64(1) << 40);
}

void TstSettingsStore::copySettingsCopiesRawValues()
{
    Settings from(m_dir->filePath(QStringLiteral("from.ini")));
    Settings to(m_dir->filePath(QStringLiteral("to.ini")));
    fillStore(&from);
    // A value read through the cache only is not copied: the caches take no part.
    from.cachedValue(QStringLiteral("only_cached"), 5);
    Application::copySettings(from, to);
    // Equal key lists come first; only then does comparing the values key by key cover both stores
    // completely.
    QCOMPARE(to.allKeys(), from.allKeys());
    for (const QString &key : from.allKeys())
        QCOMPARE(to.value(key), from.value(key));
    QVERIFY(!to.contains(QStringLiteral("only_cached")));
}

void TstSettingsStore::switchToPortableAndBack()
{
    Settings *native = Settings::current();
    QCOMPARE(native->storage(), SettingsStorage::Native);
    fillStore(native);
    // Taken before the switch replaces the current store; the native pointer is not used after it.
    const QStringList keys = native->allKeys();

    QVERIFY(Application::switchToPortableSettings(m_ini));
    Settings *portable = Settings::current();
    QCOMPARE(portable->storage(), SettingsStorage::PortableIni);
    QCOMPARE(portable->colorScheme(), ColorScheme::Candy);
    portable->sync();
    {
        // A separate QSettings reads the ini after sync(), bypassing the Settings class. The block
        // closes it before the switch back removes the file.
        QSettings ini(m_ini, QSettings::IniFormat);
        QCOMPARE(ini.allKeys(), keys);
        QCOMPARE(ini.value(QStringLiteral("batch_window_geometry")).toByteArray(),
                 QByteArray("\x01\x02geometry\x00", 11));
        QCOMPARE(ini.value(QStringLiteral("defaults/inputs/Delimited text/tsv/delimiter")).toInt(), 4);
        QCOMPARE(ini.value(QStringLiteral("total_rows_processed")).toULongLong(), quint64(1) << 40);
    }

    // Set in the portable store only. Finding 7.5 after the switch back shows that the ini's
    // values were copied, not that the old native store was merely reopened.
    portable->setProcessingDelay(7.5);
    QVERIFY(Application::switchToNativeSettings(m_ini));
    QVERIFY(!QFile::exists(m_ini));
    Settings *back = Settings::current();
    QCOMPARE(back->storage(), SettingsStorage::Native);
    QCOMPARE(back->processingDelay(), 7.5);
    QCOMPARE(back->dataFont().family(), QStringLiteral("Serif"));
    QCOMPARE(back->locale().name(), QStringLiteral("en_GB"));
    QVERIFY(back->flag(QStringLiteral("tip_drilldown")));
    QCOMPARE(back->value(QStringLiteral("recent_docs")).toStringList(), QStringList{"/a.transform"});
}

void TstSettingsStore::unwritableIniKeepsTheCurrentStore()
{
    // A regular file where the ini file's folder should be: nothing can be created below it.
    const QString blocker = m_dir->filePath(QStringLiteral("blocker"));
    {
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    Settings *before = Settings::current();
    before->setShowComments(false);
    QVERIFY(!Application::switchToPortableSettings(blocker + QStringLiteral("/mirovane.ini")));
    // Compares pointers: the very same object must stay current, not an equal replacement.
    QCOMPARE(Settings::current(), before);
    QVERIFY(!Settings::current()->showComments());
}

void TstSettingsStore::failedNativeWriteKeepsTheIni()
{
    // This switch has to succeed while the native folder is still usable; the folder is blocked
    // only afterwards.
    QVERIFY(Application::switchToPortableSettings(m_ini));
    Settings *portable = Settings::current();
    portable->setShowChanges(true);
    portable->sync();
    QVERIFY(QFile::exists(m_ini));

    const QString blocker = m_dir->filePath(QStringLiteral("blocker"));
    {
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // Affects the native store opened by the next switch, not the portable one already open.
    // init() sets a usable folder again for the next test.
    setNativeFolder(blocker + QStringLiteral("/config"));
    // The native store cannot be written, so the ini file stays the store in use.
    QVERIFY(!Application::switchToNativeSettings(m_ini));
    QVERIFY(QFile::exists(m_ini));
    QCOMPARE(Settings::current(), portable);
    QVERIFY(Settings::current()->showChanges());
}

MIROVANE_TEST_GUILESS_MAIN(TstSettingsStore)
#include "tst_settingsstore.moc"
