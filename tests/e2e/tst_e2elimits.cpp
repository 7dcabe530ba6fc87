#include "e2e/CliRun.h"

#include "testmain.h"

using ParameterText::encode;

// Runs that would make a table or a value larger than the program can hold, or pass the memory
// limit, through the built program on the console: each ends as memory running out ends a run,
// with the reason and exit code 1, and no output file; the process lives to say so.
namespace {

// Standard error without the notes of a sanitized build's allocator, which tells of each size it
// refuses (as the program means it to: a refused size is memory running out).
QByteArray withoutAllocatorNotes(const QByteArray &err)
{
    QByteArray kept;
    for (const QByteArray &line : err.split('\n')) {
        if (!line.isEmpty() && !line.contains("WARNING: AddressSanitizer failed to allocate"))
            kept += line + '\n';
    }
    return kept;
}

} // namespace

class TstE2eLimits : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString path(const QString &name) const { return m_dir.filePath(name); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QByteArray numbers("n\n");
        for (int i = 0; i < 20000; ++i)
            numbers += QByteArray::number(i) + '\n';
        QVERIFY(writeFile(path(QStringLiteral("numbers.csv")), numbers));
        QVERIFY(writeFile(path(QStringLiteral("one.csv")), "x\na\n"));
        // Large enough to be read in parts whose rows the kinds below make as they come, "a" last.
        QByteArray late("x\n");
        late.reserve(30 << 20);
        for (int i = 0; i < 3000000; ++i)
            late += 'x' + QByteArray::number(i) + '\n';
        QVERIFY(writeFile(path(QStringLiteral("late.csv")), late + "a\n"));
    }

    void endsWithTheReason_data()
    {
        QTest::addColumn<QString>("typeName");
        QTest::addColumn<QStringList>("parameters");
        QTest::addColumn<int>("inputs");
        QTest::addColumn<QString>("input");
        // The memory limit, in GiB; 0 for the default.
        QTest::addColumn<double>("limit");

        const QChar sep(0x1F);
        const auto list = [sep](const QStringList &items) { return items.join(sep); };
        // 20,000 rows crossed with 20,000: more rows than one table can hold.
        QTest::newRow("a cross join past the largest table")
            << "Cross" << QStringList() << 2 << "numbers.csv" << 0.0;
        // The first term makes 100,000 'a', the second 10,000,000,000 units of them.
        const QString many = QString(100000, QLatin1Char('a'));
        QTest::newRow("a value past the longest text")
            << "Replace_Multi" << QStringList{"Columns", "1", "Replace", list({"0", "a", many, "0", "a", many})} << 1
            << "one.csv" << 0.0;
        QTest::newRow("a value past the longest text as the input reads")
            << "Replace_Multi" << QStringList{"Columns", "1", "Replace", list({"0", "a", many, "0", "a", many})} << 1
            << "late.csv" << 0.0;
        QTest::newRow("new rows past the memory limit")
            << "New_Rows"
            << QStringList{"Number_Const_Name", "999999999", "As_Name", encode("Copied row(s)"), "Location_Name",
                           encode("Below each row")}
            << 1 << "one.csv" << 0.25;
        // Each term doubles the value: the check of the limit comes while one value grows.
        QStringList doubling;
        for (int i = 0; i < 40; ++i)
            doubling << "0" << "a" << "aa";
        QTest::newRow("a value growing past the memory limit")
            << "Replace_Multi" << QStringList{"Columns", "1", "Replace", list(doubling)} << 1 << "one.csv" << 0.25;
    }

    void endsWithTheReason()
    {
        QFETCH(QString, typeName);
        QFETCH(QStringList, parameters);
        QFETCH(int, inputs);
        QFETCH(QString, input);
        QFETCH(double, limit);

        const QString config = path(QStringLiteral("config-") + QString::fromLatin1(QTest::currentDataTag()));
        QDir(config).mkpath(QStringLiteral("Kestrow"));
        if (limit > 0)
            QVERIFY(writeFile(config + QStringLiteral("/Kestrow/Mirovane.conf"),
                              "[General]\nmax_memory_usage=" + QByteArray::number(limit) + "\n"));
        QList<QPair<QString, QString>> stored;
        for (int i = 0; i + 1 < parameters.size(); i += 2)
            stored.append({parameters.at(i), parameters.at(i + 1)});
        DocumentBuilder doc;
        doc.inputsThroughKind(inputs, input, typeName, stored, QStringLiteral("out.csv"));
        QVERIFY(doc.save(path(QStringLiteral("limit.transform"))));
        QFile::remove(path(QStringLiteral("out.csv")));

        const CliResult result =
            runMirovane({QStringLiteral("-cli"), QStringLiteral("limit.transform")}, m_dir.path(), config);
        QVERIFY(result.finished);
        QCOMPARE(result.exitCode, 1);
        QCOMPARE(withoutAllocatorNotes(result.err),
                 errorLine(QStringLiteral("Maximum memory exceeded")) + errorLine(QStringLiteral("Aborted processing")));
        QVERIFY(!QFileInfo::exists(path(QStringLiteral("out.csv"))));
    }
};

MIROVANE_TEST_GUILESS_MAIN(TstE2eLimits)
#include "tst_e2elimits.moc"
