/*
 * Tests what the chart item does with its output file in a real, visible window. One test types a
 * path into the item's panel, changes the image type by keyboard and checks both the question
 * asked and the path kept. The other writes one document into two folders, lets the window run the
 * first and a console process the second, and compares the two images pixel by pixel. Both start
 * from the same sales example, which is copied into a temporary folder so that the original stays
 * untouched.
 */
#include "app/MainWindow.h"
#include "canvas/GraphPane.h"
#include "canvas/ItemPane.h"
#include "charts/ChartNode.h"
#include "graph/GraphScene.h"
#include "panels/ChartItemWidget.h"
#include "settings/Settings.h"
#include "widgets/BrowseImageFileWidget.h"
#include "widgets/HighlightEmptyLineEdit.h"

#include "BoxCatcher.h"
#include "ExampleWindow.h"
#include "e2e/CliRun.h"
#include "testmain.h"

#include <QComboBox>
#include <QImage>
#include <QTabBar>
#include <QTabWidget>

// The chart item's file in the real window: the question the image type asks about the file's
// extension, and the image the window writes, which must be the console's to the pixel.
class TstChartWindowFiles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void imageTypeAsksOnlyAboutAnImageExtension_data();
    void imageTypeAsksOnlyAboutAnImageExtension();
    void windowAndConsoleWriteTheSameImage_data();
    void windowAndConsoleWriteTheSameImage();
};

namespace {

// Returns the first chart in the scene, or null when there is none, which the caller must check.
ChartNode *chartOf(MainWindow &window)
{
    for (Node *node : window.scene()->nodes()) {
        if (auto *chart = qobject_cast<ChartNode *>(node))
            return chart;
    }
    return nullptr;
}

// Finds the tab by its visible text and clicks its middle with the mouse, as a user would. Nothing
// is clicked when no tab has that text.
void clickTab(QTabWidget *tabs, const QString &text)
{
    QTabBar *bar = tabs->tabBar();
    for (int i = 0; i < bar->count(); ++i) {
        if (bar->tabText(i) == text)
            QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(i).center());
    }
}

// The example document with its chart element replaced by one of these attributes, writing
// "chart.png" beside the document at 800 x 600.
QByteArray exampleWithChart(const QString &attributes)
{
    QFile file(examplesFolder().filePath(QStringLiteral("sales_by_region.transform")));
    // An empty document is returned when the example cannot be read.
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    QString text = QString::fromUtf8(file.readAll());
    const int start = text.indexOf(QLatin1String("<chart "));
    // The search for "/>" starts at the chart element, and the 2 added takes in those two
    // characters, so the whole element is replaced.
    const int end = text.indexOf(QLatin1String("/>"), start) + 2;
    // Only the template is searched for %1. The attributes may contain percent escapes such as
    // %24, and these pass through a single arg() call unchanged.
    text.replace(start, end - start,
                 QStringLiteral("<chart id=\"2\" pos_v12=\"350175\" write_file=\"1\" path=\"chart.png\" alias=\"chart\" "
                                "chart_image_type=\"0\" chart_image_width=\"800\" chart_image_height=\"600\" %1/>")
                     .arg(attributes));
    return text.toUtf8();
}

// Counts the pixels that differ. Images of different size give -1, which keeps the loops inside
// both images and can never pass for the 0 a caller hopes for.
int differingPixels(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return -1;
    int count = 0;
    for (int y = 0; y < a.height(); ++y) {
        // The comparison is a bool, so it adds 1 for a differing pixel and 0 for an equal one.
        for (int x = 0; x < a.width(); ++x)
            count += a.pixel(x, y) != b.pixel(x, y);
    }
    return count;
}

} // namespace

void TstChartWindowFiles::initTestCase()
{
    Settings::current()->setOpenAutoRun(AutoRunOnOpen::LeaveAutoRunEnabled);
    // A window takes the desktop's interface font, which is rarely the one a console run finds
    // (this one is what a desktop without settings of its own gives).
    QApplication::setFont(QFont(QStringLiteral("Sans Serif"), 9));
}

void TstChartWindowFiles::imageTypeAsksOnlyAboutAnImageExtension_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("questions");
    QTest::addColumn<QString>("kept");
    const QStringList question{QStringLiteral("Change file extension to 'pdf'?")};
    // The answer is Yes even where no question is expected, so a box shown by mistake would appear
    // in the texts and could change the extension too.
    QTest::newRow("txt: no question") << "chart.txt" << int(QMessageBox::Yes) << QStringList() << "chart.txt";
    QTest::newRow("no extension: no question") << "chart" << int(QMessageBox::Yes) << QStringList() << "chart";
    QTest::newRow("png: Yes changes the extension") << "chart.png" << int(QMessageBox::Yes) << question << "chart.pdf";
    QTest::newRow("png: No keeps it") << "chart.png" << int(QMessageBox::No) << question << "chart.png";
}

// PDF is chosen in the panel's Type box, after a file was typed into its File field.
void TstChartWindowFiles::imageTypeAsksOnlyAboutAnImageExtension()
{
    QFETCH(QString, typed);
    QFETCH(int, answer);
    QFETCH(QStringList, questions);
    QFETCH(QString, kept);
    // Declared before the window, so the folder is removed after the window is gone.
    QTemporaryDir dir;
    MainWindow window;
    QVERIFY(showExampleDocument(window, dir.path(), QStringLiteral("sales_by_region.transform")));
    ChartNode *chart = chartOf(window);
    QVERIFY(chart);
    // Clicking the item brings up its panel in the item pane, which is read next.
    clickItemOnCanvas(window, chart);
    auto *panel = qobject_cast<ChartItemWidget *>(window.itemPane()->panelWidget());
    QVERIFY(panel);
    clickTab(panel->optionPages(), QStringLiteral("Output"));
    auto *field = panel->findChild<BrowseImageFileWidget *>();
    auto *type = panel->findChild<QComboBox *>(QStringLiteral("imageTypeCombo"));
    QVERIFY(field && type);
    QVERIFY(type->isVisible() && type->isEnabled());
    // The type has to start as PNG, or choosing PDF below might not be a change.
    QCOMPARE(type->currentText(), QStringLiteral("PNG"));

    HighlightEmptyLineEdit *edit = field->pathEdit();
    QTest::mouseClick(edit, Qt::LeftButton);
    // Selects the old path so that typing replaces it.
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, dir.filePath(typed));
    // Return commits the text, and the chart must hold the path before the type is changed.
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(chart->path(), dir.filePath(typed));

    // Has to exist before the type changes, because it answers the box that the change may open.
    BoxCatcher boxes{QMessageBox::StandardButton(answer)};
    type->setFocus();
    // End moves to the last entry of the list, which is PDF.
    QTest::keyClick(type, Qt::Key_End);
    QCOMPARE(type->currentText(), QStringLiteral("PDF"));
    QCOMPARE(boxes.texts, questions);
    // The type changes whatever the answer; No only keeps the path, so "chart.png" can stay with a
    // PDF type.
    QCOMPARE(chart->imageType(), ImageType::Pdf);
    QCOMPARE(chart->path(), dir.filePath(kept));
    QCOMPARE(field->pathEdit()->text(), dir.filePath(kept));
}

void TstChartWindowFiles::windowAndConsoleWriteTheSameImage_data()
{
    QTest::addColumn<QString>("chart");
    QTest::newRow("bars with a custom title")
        << "chart_type=\"5\" chart_x_column=\"1*3\" chart_y_columns=\"1*8\" chart_title_option=\"1\" "
           "chart_custom_title=\"%24%28Y%29%20by%20%24%28X%29\"";
    QTest::newRow("faceted lines in the dark chart theme")
        << "chart_type=\"2\" chart_x_column=\"1*6\" chart_y_columns=\"1*7^1*8\" chart_layout=\"1\" "
           "chart_facets_across=\"2\" chart_theme=\"6\"";
    QTest::newRow("horizontal bars with a legend")
        << "chart_type=\"6\" chart_x_column=\"1*3\" chart_y_columns=\"1*6^1*8\"";
    QTest::newRow("scatter without a title")
        << "chart_type=\"1\" chart_x_column=\"1*6\" chart_y_columns=\"1*7\" chart_title_option=\"2\"";
}

// The same document gives the same image whether the window writes it or a console run does.
void TstChartWindowFiles::windowAndConsoleWriteTheSameImage()
{
    QFETCH(QString, chart);
    QTemporaryDir dir;
    QVERIFY(copyExamples(dir.path()));
    const QByteArray document = exampleWithChart(chart);
    QVERIFY(writeFile(dir.filePath(QStringLiteral("doc.transform")), document));
    // The console run gets a folder with its own document and data, because "chart.png" is written
    // beside the document and the two runs would otherwise overwrite each other.
    const QString consoleDir = dir.filePath(QStringLiteral("console"));
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("console")));
    QVERIFY(writeFile(consoleDir + QStringLiteral("/doc.transform"), document));
    QVERIFY(QFile::copy(dir.filePath(QStringLiteral("sales.csv")), consoleDir + QStringLiteral("/sales.csv")));

    MainWindow window;
    window.resize(1400, 900);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(window.documents()->openDocument(dir.filePath(QStringLiteral("doc.transform"))));
    const QString windowImage = dir.filePath(QStringLiteral("chart.png"));
    // Removes an image that opening the document may have written already, so the one awaited
    // below comes from the run triggered here.
    QFile::remove(windowImage);
    window.actions()->runEverythingAction()->trigger();
    // The run may go on after trigger() returns, so the test waits up to a minute for the file.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(windowImage), 60000);

    const CliResult result = runMirovane({QStringLiteral("-cli"), QStringLiteral("doc.transform")}, consoleDir,
                                         dir.filePath(QStringLiteral("config")));
    QCOMPARE(result.exitCode, 0);
    const QImage fromWindow(windowImage);
    const QImage fromConsole(consoleDir + QStringLiteral("/chart.png"));
    // An image that failed to load has size 0 x 0, so these checks also catch a missing or
    // unreadable file before the pixels are compared.
    QCOMPARE(fromWindow.size(), QSize(800, 600));
    QCOMPARE(fromConsole.size(), QSize(800, 600));
    QCOMPARE(differingPixels(fromWindow, fromConsole), 0);
}

MIROVANE_TEST_MAIN(TstChartWindowFiles)
#include "tst_chartwindowfiles.moc"
