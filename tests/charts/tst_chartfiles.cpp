/*
 * Writes charts to PNG, JPEG and PDF files and checks the bytes, the sizes, the messages and what
 * is left on disk after a failure. Most tests take a ready chart from chartOf(), give it a path in
 * the temporary folder and run it. chartOf() replaces the fixture it made before, so the pointer
 * from an earlier call must not be used any more. Settings live in an ini file in the same folder
 * for the whole class.
 */
#include "charts/ChartTestSupport.h"

#include "data/SystemInfo.h"
#include "io/InputNode.h"
#include "settings/Settings.h"

#include "testmain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace chart_test;

namespace {

// A file that cannot be opened gives an empty array, which fails the comparison with any expected
// bytes.
QByteArray head(const QString &path, int bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.read(bytes);
}

// Messages name files by absolute path with the platform's separators, so expected texts have to
// be put in the same form.
QString shown(const QString &path)
{
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

// pdfinfo's "Key: value" lines.
QMap<QString, QString> pdfInfo(const QString &path)
{
    QProcess process;
    process.start(QStringLiteral("pdfinfo"), {path});
    // If the tool does not start or does not finish in 30 seconds, the map holds whatever was
    // printed, possibly nothing; the comparisons then fail on empty values.
    process.waitForFinished(30000);
    QMap<QString, QString> info;
    const QStringList lines = QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        // The line is split at its first colon, so a value with colons in it stays whole.
        const int colon = line.indexOf(QLatin1Char(':'));
        if (colon > 0)
            info.insert(line.left(colon), line.mid(colon + 1).trimmed());
    }
    return info;
}

bool isMostlyWhite(const QImage &image)
{
    int coloured = 0;
    // Looks at every fourth pixel both ways: 320 x 200 gives 80 x 50 = 4000 samples. With fewer
    // than 50 of them not white, the picture counts as blank.
    for (int y = 0; y < image.height(); y += 4) {
        for (int x = 0; x < image.width(); x += 4) {
            if (image.pixel(x, y) != qRgb(255, 255, 255))
                ++coloured;
        }
    }
    return coloured < 50;
}

} // namespace

class TstChartFiles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void fileTypes_data();
    void fileTypes();
    void createdThenOverwrote();
    void unwritableFolder();
    void oldFileStaysWhenNothingIsWritten();
    void pdfPage();
    void pdfGuards();
    void imageGuards_data();
    void imageGuards();
    void pathVariables();
    void blockedExtensions_data();
    void blockedExtensions();
    void batchPath();

private:
    Fixture *chartOf(int rows);
    QTemporaryDir m_dir;
    // Owns the current chart's scene. Declared after the folder, it is destroyed before the folder
    // is removed.
    std::unique_ptr<Fixture> m_fixture;
};

void TstChartFiles::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // A settings file of their own keeps these tests independent of the preferences of whoever
    // runs them.
    Settings::setCurrent(new Settings(m_dir.filePath(QStringLiteral("files.ini"))));
}

void TstChartFiles::cleanupTestCase()
{
    // The chart goes before the settings, so that no chart is left alive without them.
    m_fixture.reset();
    Settings::setCurrent(nullptr);
}

void TstChartFiles::init()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // Each test and data row starts without the chart of the one before.
    m_fixture.reset();
}

// Row r holds r, r * r % 7 and r % 3, so row 4 is 4, 2, 1. X rises and all cells are numbers, so
// the data itself causes no warnings and a test can compare the full list. The returned pointer
// stays owned by m_fixture.
Fixture *TstChartFiles::chartOf(int rows)
{
    QList<QStringList> data;
    for (int r = 0; r < rows; ++r)
        data.append({QString::number(r), QString::number(r * r % 7), QString::number(r % 3)});
    m_fixture = std::make_unique<Fixture>(table({"X", "A", "B"}, data));
    m_fixture->choose(ChartType::Line, "X", {"A", "B"});
    m_fixture->chart->setImageSize(QSize(320, 200));
    m_fixture->chart->setWriteToFile(true);
    return m_fixture.get();
}

void TstChartFiles::fileTypes_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("magic");
    // Holds "%1" where the path belongs, since the folder's name is known only when the test runs.
    // Empty means no warning.
    QTest::addColumn<QString>("extensionWarning");

    const QByteArray png("\x89PNG", 4);
    const QByteArray jpeg("\xff\xd8\xff", 3);
    QTest::newRow("PNG as .png") << 0 << "a.png" << png << "";
    // The image type alone decides what is written; a name that says otherwise brings a warning
    // and no change.
    QTest::newRow("PNG as .jpg") << 0 << "a.jpg" << png << "'%1' extension is 'jpg' but image type is PNG";
    // An extension that stands for no image type is accepted without a word, and so is none at
    // all.
    QTest::newRow("PNG as .txt") << 0 << "a.txt" << png << "";
    QTest::newRow("PNG without extension") << 0 << "a" << png << "";
    // Case does not matter when the extension is compared with the type.
    QTest::newRow("JPEG as .JPEG") << 1 << "a.JPEG" << jpeg << "";
    QTest::newRow("JPEG as .pdf") << 1 << "a.pdf" << jpeg << "'%1' extension is 'pdf' but image type is JPEG";
    QTest::newRow("PDF as .png") << 2 << "a.png" << QByteArray("%PDF") << "'%1' extension is 'png' but image type is PDF";
    // 7 is none of the known types. The chart falls back to PNG, and the warning names PNG as
    // well.
    QTest::newRow("unknown type writes PNG") << 7 << "a.jpg" << png << "'%1' extension is 'jpg' but image type is PNG";
}

void TstChartFiles::fileTypes()
{
    QFETCH(int, type);
    QFETCH(QString, name);
    QFETCH(QByteArray, magic);
    QFETCH(QString, extensionWarning);

    Fixture *f = chartOf(20);
    const QString path = m_dir.filePath(name);
    // Several rows share a name, such as a.png. Without this the run would report "Overwrote" and
    // not "Created".
    QFile::remove(path);
    f->chart->setImageType(ImageType(type));
    f->chart->setPath(path);
    QCOMPARE(f->run(), NodeStatus::UpToDate);
    QCOMPARE(head(path, magic.size()), magic);
    // The mismatch is only a warning: the run above still had to end up to date.
    QCOMPARE(f->chart->warnings(), extensionWarning.isEmpty() ? QStringList() : QStringList{extensionWarning.arg(shown(path))});
    QVERIFY(f->chart->infoMessages().contains(QStringLiteral("Created file '%1'").arg(shown(path))));
    QCOMPARE(f->chart->writtenPath(), QDir::toNativeSeparators(path));
    QCOMPARE(f->chart->displayName(), QDir::toNativeSeparators(path));
    // A PDF is laid out by page and not by pixel size, so only the image types are read back. The
    // type 7 row takes this branch too.
    if (type != 2) {
        const QImage image(path);
        QCOMPARE(image.size(), QSize(320, 200));
        QVERIFY(!isMostlyWhite(image));
    }
}

void TstChartFiles::createdThenOverwrote()
{
    Fixture *f = chartOf(20);
    const QString path = m_dir.filePath("twice.png");
    QFile::remove(path);
    f->chart->setPath(path);
    QCOMPARE(f->run(), NodeStatus::UpToDate);
    QCOMPARE(f->chart->infoMessages().last(), QStringLiteral("Created file '%1'").arg(shown(path)));
    // Nothing has changed since the first run; what differs is that the file now exists. The
    // messages start afresh, so "Created" is gone from the list.
    QCOMPARE(f->run(), NodeStatus::UpToDate);
    QCOMPARE(f->chart->infoMessages().last(), QStringLiteral("Overwrote file '%1'").arg(shown(path)));
    // The file's build repeats the item's messages; each is kept once.
    QCOMPARE(f->chart->infoMessages(), QStringList({"X axis interpreted as Numeric",
                                                    QStringLiteral("Overwrote file '%1'").arg(shown(path))}));
}

void TstChartFiles::unwritableFolder()
{
    Fixture *f = chartOf(20);
    // Root may write anywhere; a folder that does not exist cannot be written by anyone.
    const QString path = m_dir.filePath("missing/folder/chart.png");
    f->chart->setPath(path);
    // A file that cannot be written makes the chart fail, while bad cells or a wrong extension do
    // not.
    QCOMPARE(f->run(), NodeStatus::Error);
    QCOMPARE(f->chart->warnings(), QStringList{QStringLiteral("Unable to write to file '%1'").arg(shown(path))});
    QVERIFY(!QFileInfo::exists(path));
    // The path that was tried is kept even though the write failed.
    QCOMPARE(f->chart->writtenPath(), QDir::toNativeSeparators(path));
}

void TstChartFiles::oldFileStaysWhenNothingIsWritten()
{
    const QString path = m_dir.filePath("kept.png");
    const QByteArray old("an older chart");
    {
        // The inner block closes the file, so the old bytes are on disk before the chart runs.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(old);
    }
    // A build over its limit writes nothing.
    Fixture *f = chartOf(10001);
    f->chart->setPath(path);
    QCOMPARE(f->run(), NodeStatus::Error);
    QCOMPARE(head(path, 100), old);
    // Nor does a chart without series.
    f = chartOf(3);
    f->chart->setPath(path);
    // No item in the scene has this column, so the chart gets no series. That is no error, yet the
    // file must stay as it was.
    f->chart->setYColumns({ColumnId(99, 1)});
    QCOMPARE(f->run(), NodeStatus::UpToDate);
    QCOMPARE(head(path, 100), old);
    // A write that fails before the file is complete leaves the old one.
    f = chartOf(3);
    f->chart->setPath(path);
    // A width of 0 is refused when the file is written, not when it is set.
    f->chart->setImageSize(QSize(0, 10));
    QCOMPARE(f->run(), NodeStatus::Error);
    QCOMPARE(head(path, 100), old);
    // The pattern also matches hidden files and names with something after ".png". Finding just
    // one entry shows that no half-written copy was left beside the old file.
    QVERIFY(QDir(m_dir.path()).entryList({"kept.png*"}, QDir::Files | QDir::Hidden).size() == 1);
}

void TstChartFiles::pdfPage()
{
    // The page can only be read back with an outside tool, so the test is skipped without it.
    if (QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty())
        QSKIP("pdfinfo is not installed (scripts/deps installs poppler-utils)");
    Fixture *f = chartOf(50);
    const QString path = m_dir.filePath("page.pdf");
    f->chart->setImageType(ImageType::Pdf);
    f->chart->setPdfPageSize(PageSize::A4);
    f->chart->setPdfOrientation(PageOrientation::Landscape);
    f->chart->setPath(path);
    QCOMPARE(f->run(), NodeStatus::UpToDate);
    const QMap<QString, QString> info = pdfInfo(path);
    QCOMPARE(info.value("Creator"), QStringLiteral("Mirovane %1").arg(versionText()));
    QVERIFY(info.value("Creator").startsWith("Mirovane v"));
    QCOMPARE(info.value("Pages"), QString("1"));
    // A4 on its side: 297 mm / 25.4 x 72 is about 842 points and 210 mm about 595.
    QCOMPARE(info.value("Page size"), QString("842 x 595 pts (A4)"));
    // Also holds when pdfinfo prints no title line at all, as the map then gives an empty text.
    QVERIFY(info.value("Title").isEmpty());
}

void TstChartFiles::pdfGuards()
{
    // A resolution below 1 cannot lay a page out: no file, with a reason.
    Fixture *f = chartOf(10);
    const QString path = m_dir.filePath("guard.pdf");
    QFile::remove(path);
    f->chart->setImageType(ImageType::Pdf);
    f->chart->setPdfResolution(0);
    f->chart->setPath(path);
    QCOMPARE(f->run(), NodeStatus::Error);
    // The reason comes first and the general message about the file after it.
    QCOMPARE(f->chart->warnings(), (QStringList{"PDF resolution 0 is not supported",
                                                QStringLiteral("Unable to write to file '%1'").arg(shown(path))}));
    QVERIFY(!QFileInfo::exists(path));
    // The setter keeps the value as given; it is the run that refuses it.
    QCOMPARE(f->chart->pdfResolution(), 0);

    // A page far larger than a widget can be is laid out smaller and scaled to fit.
    f->chart->setPdfResolution(2400);
    // At 2400 dots per inch an A0 page is about 79,000 by 112,000 dots. The scaling must not show
    // in the page itself, which stays 2384 x 3370 points.
    f->chart->setPdfPageSize(PageSize::A0);
    QCOMPARE(f->run(), NodeStatus::UpToDate);
    QVERIFY(QFileInfo(path).size() > 0);
    if (!QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty())
        QCOMPARE(pdfInfo(path).value("Page size"), QString("2384 x 3370 pts (A0)"));
}

void TstChartFiles::imageGuards_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("supported");
    QTest::newRow("zero width") << QSize(0, 100) << false;
    QTest::newRow("negative height") << QSize(100, -5) << false;
    QTest::newRow("one pixel") << QSize(1, 1) << true;
    QTest::newRow("too wide") << QSize(16385, 10) << false;
    QTest::newRow("widest") << QSize(16384, 10) << true;
    // The number of pixels has a limit apart from the one per side. 8193 x 8192 is 67,117,056,
    // just over the 67,108,864 of the largest allowed picture, 16384 x 4096, though both sides are
    // well below 16384.
    QTest::newRow("too many pixels") << QSize(8193, 8192) << false;
    QTest::newRow("as many pixels as allowed") << QSize(16384, 4096) << true;
}

void TstChartFiles::imageGuards()
{
    QFETCH(QSize, size);
    QFETCH(bool, supported);
    // The rule is checked for all sizes here, before the largest one leaves the test.
    QCOMPARE(ChartNode::isImageSizeSupported(size), supported);
    if (supported && qint64(size.width()) * size.height() > 1000000)
        return; // drawing it is the benchmark's business
    Fixture *f = chartOf(10);
    const QString path = m_dir.filePath("guard.png");
    QFile::remove(path);
    f->chart->setImageSize(size);
    f->chart->setPath(path);
    QCOMPARE(f->run(), supported ? NodeStatus::UpToDate : NodeStatus::Error);
    // The chart keeps an unsupported size unchanged and does not clip it to the limits.
    QCOMPARE(f->chart->imageSize(), size);
    if (supported) {
        QCOMPARE(QImage(path).size(), size);
        return;
    }
    QCOMPARE(f->chart->warnings(),
             (QStringList{QStringLiteral("Image size %1 x %2 is not supported").arg(size.width()).arg(size.height()),
                          QStringLiteral("Unable to write to file '%1'").arg(shown(path))}));
    // Rendering follows the same rule as writing: an unsupported size gives a null image.
    QVERIFY(f->chart->renderImage().isNull());
}

void TstChartFiles::pathVariables()
{
    // Supplies the document's path, from which {transformfname} takes its value.
    TestHost host;
    host.document = m_dir.filePath("sales report.transform");
    Fixture *f = chartOf(10);
    auto *input = new InputNode(0, "/data/sales.csv", QString(), "in1");
    auto *odd = new InputNode(0, "/data/a:b..c.csv", QString(), "in2");
    // The one-argument form takes the table's text and has no file name; its alias has to be set
    // afterwards.
    auto *clipboard = new InputNode(0, QStringLiteral("a,b\n1,2"));
    clipboard->setAlias("in3");
    // The inputs are added but not connected to the chart, so aliases are looked up in the whole
    // scene and not just upstream.
    f->scene.addNode(input);
    f->scene.addNode(odd);
    f->scene.addNode(clipboard);

    QString path = m_dir.path() + "/{in1}.png";
    // Changes the string in place. "/data/sales.csv" gives "sales", without its folder and its
    // extension.
    f->chart->expandPathVariables(path);
    QCOMPARE(path, m_dir.filePath("sales.png"));
    // Values from file names cannot leave the folder or make a new one.
    path = m_dir.path() + "/{in2}_{transformfname}.png";
    f->chart->expandPathVariables(path);
    // In "a:b..c" the colon and both dots become underscores, a_b__c, while the space in "sales
    // report" may stay.
    QCOMPARE(path, m_dir.filePath("a_b__c_sales report.png"));
    // A clipboard input has no file to name.
    path = m_dir.path() + "/{in3}.png";
    f->chart->expandPathVariables(path);
    // A placeholder without a value stays in the path as typed.
    QCOMPARE(path, m_dir.path() + "/{in3}.png");

    f->chart->setPath(m_dir.path() + "/{in1}_chart.png");
    QCOMPARE(f->run(), NodeStatus::UpToDate);
    QVERIFY(QFileInfo::exists(m_dir.filePath("sales_chart.png")));
    QCOMPARE(f->chart->writtenPath(), QDir::toNativeSeparators(m_dir.filePath("sales_chart.png")));
    // The stored path keeps its placeholder, so the next run expands it anew; only writtenPath()
    // holds the result.
    QCOMPARE(f->chart->path(), m_dir.path() + "/{in1}_chart.png");
}

void TstChartFiles::blockedExtensions_data()
{
    QTest::addColumn<QString>("inputFile");
    QTest::addColumn<QString>("chartPath");
    QTest::addColumn<QString>("written");
    QTest::addColumn<bool>("blocked");
    // The default list blocks png and jpg for table outputs; a chart writes those all the same.
    QTest::newRow("png under the default list") << "/data/s.csv" << "{in1}.png" << "s.png" << false;
    QTest::newRow("jpeg under the default list") << "/data/s.csv" << "{in1}.jpeg" << "s.jpeg" << false;
    QTest::newRow("a typed blocked extension") << "/data/s.csv" << "chart.exe" << "chart.exe" << true;
    // Taking ".csv" off "evil.exe.csv" leaves "evil.exe". The typed path has no extension, so this
    // is caught only if the check comes after the placeholders are filled in.
    QTest::newRow("an extension made by a placeholder") << "/data/evil.exe.csv" << "{in1}" << "evil.exe" << true;
}

void TstChartFiles::blockedExtensions()
{
    QFETCH(QString, inputFile);
    QFETCH(QString, chartPath);
    QFETCH(QString, written);
    QFETCH(bool, blocked);

    Fixture *f = chartOf(10);
    f->scene.addNode(new InputNode(0, inputFile, QString(), "in1"));
    const QString path = m_dir.filePath(written);
    QFile::remove(path);
    f->chart->setPath(m_dir.path() + "/" + chartPath);
    QCOMPARE(f->run(), blocked ? NodeStatus::Error : NodeStatus::UpToDate);
    // A blocked chart must leave no file behind, besides reporting the error.
    QCOMPARE(QFileInfo::exists(path), !blocked);
    if (blocked)
        QCOMPARE(f->chart->warnings(),
                 (QStringList{QStringLiteral("The extension for this file is blocked in 'Preferences>Output "
                                             "Extensions':\n%1").arg(path),
                              QStringLiteral("Unable to write to file '%1'").arg(shown(path))}));
}

void TstChartFiles::batchPath()
{
    GraphScene scene;
    auto *in1 = new InputNode(0, "/data/a.csv", QString(), "in1");
    // Built without a Fixture, as this test needs real inputs upstream and does not run the chart.
    auto *chart = new ChartNode;
    scene.addNode(in1);
    scene.addNode(chart);
    scene.addConnection(in1, chart);
    chart->setPath("out/chart.png");
    // The alias of the one upstream input goes before the extension, so that each input file gets
    // a chart file of its own.
    QCOMPARE(chart->batchOutputPath(true), QString("out/chart_{in1}.png"));
    QCOMPARE(chart->batchOutputPath(false), QString("out/chart.png"));
    chart->setPath("out/{date}.png");
    // A path that already has a placeholder is left to the user.
    QCOMPARE(chart->batchOutputPath(true), QString("out/{date}.png"));
    chart->setPath("out/chart");
    // Without an extension the path is left alone too.
    QCOMPARE(chart->batchOutputPath(true), QString("out/chart"));

    // More than three upstream inputs: unchanged.
    chart->setPath("out/chart.png");
    Node *feed = in1;
    // Builds a chain: join2 takes in1 and in2, join3 takes join2 and in3, join4 takes join3 and
    // in4. So joinN has N inputs upstream.
    for (int i = 2; i <= 4; ++i) {
        auto *input = new InputNode(0, QStringLiteral("/data/%1.csv").arg(i), QString(), QStringLiteral("in%1").arg(i));
        auto *fake = new FakeNode(QStringLiteral("join%1").arg(i), Node::TransformType, 2);
        scene.addNode(input);
        scene.addNode(fake);
        scene.addConnection(feed, fake);
        scene.addConnection(input, fake);
        feed = fake;
        if (i == 3) {
            // The chart is cut from its old source first, so that it is fed by the new end of the
            // chain alone.
            chart->deleteConnections(Node::Incoming);
            scene.addConnection(feed, chart);
            QCOMPARE(upstreamOfType(chart, Node::InputType, false).size(), 3);
            // Three inputs are still named in the path. Just the start is compared, which leaves
            // the order of the aliases open.
            QVERIFY(chart->batchOutputPath(true).startsWith("out/chart_{in"));
        }
    }
    chart->deleteConnections(Node::Incoming);
    scene.addConnection(feed, chart);
    // One input more crosses the limit, and the path comes back as set.
    QCOMPARE(upstreamOfType(chart, Node::InputType, false).size(), 4);
    QCOMPARE(chart->batchOutputPath(true), QString("out/chart.png"));
}

MIROVANE_TEST_MAIN(TstChartFiles)
#include "tst_chartfiles.moc"
#include "graph/NodeLinks.h"
