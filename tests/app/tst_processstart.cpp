#include "app/ProcessStart.h"
#include "data/Conversion.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QTimeZone>
#include <QtTest>

#include <ctime>

#include "testmain.h"

namespace {

// What the program shows and reads of local dates and times: instants in local time (around the
// changes of summer time of many zones, and far from now), midnights as instants, dates read
// through a format and the name of the system's zone.
QStringList localTimeTexts()
{
    QStringList texts{QString::fromLatin1(QTimeZone::systemTimeZoneId())};
    const QLocale locale(QLocale::English, QLocale::UnitedStates);
    for (const qint64 seconds : {0LL, 954633600LL, 972784800LL, 1300000000LL, 1521939600LL, 1540688400LL,
                                 1600000000LL, 2000000000LL, -1000000000LL}) {
        const QDateTime local = QDateTime::fromSecsSinceEpoch(seconds);
        texts.append(local.toString(Qt::ISODate) + QLatin1Char(' ') + QString::number(local.offsetFromUtc()));
        texts.append(locale.toString(local, QStringLiteral("d MMMM yyyy HH:mm:ss")));
    }
    for (const char *text : {"2018-03-25", "2018-10-28", "2000-01-01", "1969-12-31", "2023-02-29"}) {
        const QDate date = parseDate(QLatin1String(text), QStringLiteral("yyyy-MM-dd"));
        texts.append(date.toString(Qt::ISODate) + QLatin1Char(' ')
                     + QString::number(date.startOfDay().toSecsSinceEpoch()));
        texts.append(locale.toDateTime(QLatin1String(text), QStringLiteral("yyyy-MM-dd")).toString(Qt::ISODate));
    }
    return texts;
}

// The environment's TZ as it was, put back at the end of each test.
class SavedTimeZone
{
public:
    SavedTimeZone() : m_set(qEnvironmentVariableIsSet("TZ")), m_value(qgetenv("TZ")) {}
    ~SavedTimeZone()
    {
        if (m_set)
            qputenv("TZ", m_value);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    bool m_set;
    QByteArray m_value;
};

} // namespace

class TstProcessStart : public QObject
{
    Q_OBJECT

private slots:
    // With TZ unset the system's zone file is named in it, and every local date and time reads
    // and shows exactly as before.
    void localTimesUnchangedWhenTheZoneFileIsNamed()
    {
        if (!QFileInfo::exists(QStringLiteral("/etc/localtime")))
            QSKIP("no /etc/localtime on this machine");
        const SavedTimeZone saved;
        qunsetenv("TZ");
        tzset();
        const QStringList before = localTimeTexts();

        QVERIFY(useSystemTimeZoneFile());
        QCOMPARE(qgetenv("TZ"), QByteArray(":/etc/localtime"));
        QCOMPARE(localTimeTexts(), before);
    }

    // A zone the environment names, even as empty (universal time), is left as it is.
    void zoneOfTheEnvironmentKept_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::newRow("named zone") << QByteArray("Europe/Berlin");
        QTest::newRow("empty") << QByteArray("");
        QTest::newRow("zone file") << QByteArray(":/etc/localtime");
    }

    void zoneOfTheEnvironmentKept()
    {
        QFETCH(QByteArray, zone);
        const SavedTimeZone saved;
        qputenv("TZ", zone);
        tzset();
        const QStringList before = localTimeTexts();

        QVERIFY(!useSystemTimeZoneFile());
        QCOMPARE(qgetenv("TZ"), zone);
        QCOMPARE(localTimeTexts(), before);
    }
};

MIROVANE_TEST_GUILESS_MAIN(TstProcessStart)
#include "tst_processstart.moc"
