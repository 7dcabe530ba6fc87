/*
 * Checks the free helper functions behind the widgets: theme icons, colours, file dialog filters,
 * clipboard text, window geometry, combo boxes, wheel handling, column widths and painted hints.
 * Most tests call one helper and compare its result. The painting helpers run inside small widgets
 * whose grabbed image is examined pixel by pixel. The tests share one Settings object and one dark
 * theme probe, both set in initTestCase(), so a test that changes either puts it back before it
 * ends. Geometry tests save from one window and restore into another through a common key.
 */
#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QMimeData>
#include <QPainter>

#include <functional>
#include <QScreen>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <QtTest>

#include "data/ColorText.h"
#include "settings/Settings.h"
#include "testmain.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QTimer>
#include "widgets/InterfaceHelpers.h"

namespace {

// Runs the frame helper inside a paint event, because Qt allows painting on a widget only there.
class FramedWidget : public QWidget
{
protected:
    void paintEvent(QPaintEvent *) override { paintWarningFrame(this); }
};

// Shows the message helper's output on a plain white ground, so that whatever is not white must
// come from the helper.
class HintWidget : public QWidget
{
public:
    QString text;
    bool bubble = false;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // White is the reference colour of the pixel counts in centeredMessage().
        painter.fillRect(rect(), Qt::white);
        // Qt allows one active painter per widget, so this one ends before the widget is handed to
        // the helper.
        painter.end();
        paintCenteredMessage(this, text, bubble);
    }
};

// Visits each pixel of the image and counts those that pass the test. The counts are compared with
// zero or with each other, so they don't depend on the exact shapes of the font.
int countPixels(const QImage &image, const std::function<bool(QColor)> &test)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += test(image.pixelColor(x, y)) ? 1 : 0;
    return count;
}

} // namespace

class TstInterfaceHelpers : public QObject
{
    Q_OBJECT

private slots:
    // Declared first, but Qt Test still runs initTestCase() before it.
    void boxesShowTextAsItIs();
    void initTestCase();
    void cleanupTestCase();

    void themeFollowsSettingAndSystem_data();
    void themeFollowsSettingAndSystem();
    void contrastingColours_data();
    void contrastingColours();
    void lighterColours_data();
    void lighterColours();
    void saveDialogSuffix_data();
    void saveDialogSuffix();
    void filterForPath();
    void fileDialogOptionsFollowSetting();
    void clipboardCsv_data();
    void clipboardCsv();
    void localeNames();
    void oversizeGeometryIsCappedAndCentred();
    void fittingGeometryStaysWhereStored();
    void missingGeometryAdjustsSize();
    void selectComboData();
    void wheelNeedsFocus();
    void columnsResizedToText();
    void messageFont();
    void warningFramePaintsAtTwoPixels();
    void centeredMessage();

private:
    // Holds the settings file of this run. The folder is removed when the test object goes, so
    // nothing is left in the user's own settings.
    QTemporaryDir m_dir;
};

// A path or cell value that looks like markup reads as it is, and the pressed button comes back.
void TstInterfaceHelpers::boxesShowTextAsItIs()
{
    // Starts as a value other than the expected PlainText, so the comparison fails if the timer
    // never reads a box.
    Qt::TextFormat format = Qt::AutoText;
    QString shown;
    QTimer timer;
    // The warning box blocks its caller until it is answered, so the answer has to come from a
    // timer started beforehand. The timer repeats: a tick that finds no message box open returns
    // and the next one tries again.
    connect(&timer, &QTimer::timeout, this, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        format = box->textFormat();
        // Read before the click, since the click closes the box.
        shown = box->text();
        box->button(QMessageBox::No)->click();
    });
    timer.start(10);
    const QString text = QStringLiteral("File '<b>a</b>.csv' not found.");
    QCOMPARE(showWarningBox(nullptr, text, QMessageBox::Yes | QMessageBox::No), QMessageBox::No);
    QCOMPARE(format, Qt::PlainText);
    QCOMPARE(shown, text);
}

void TstInterfaceHelpers::initTestCase()
{
    QVERIFY(m_dir.isValid());
    Settings::setCurrent(new Settings(m_dir.filePath(QStringLiteral("helpers.ini"))));
    // A fixed light system keeps the results the same on a dark desktop.
    setDarkThemeProbe([] { return false; });
}

void TstInterfaceHelpers::cleanupTestCase()
{
    setDarkThemeProbe({});
}

void TstInterfaceHelpers::themeFollowsSettingAndSystem_data()
{
    QTest::addColumn<int>("setting");
    QTest::addColumn<bool>("systemDark");
    QTest::addColumn<QString>("path");
    QTest::newRow("automatic light") << 0 << false << ":/icons/light/search.png";
    QTest::newRow("automatic dark") << 0 << true << ":/icons/dark/search.png";
    // The two fixed settings are paired with the opposite system state, so a path that followed
    // the system would fail here.
    QTest::newRow("light") << 1 << true << ":/icons/light/search.png";
    QTest::newRow("dark") << 2 << false << ":/icons/dark/search.png";
    // 7 is expected to act like setting 0: with a dark system it gives the dark icon.
    QTest::newRow("unknown is automatic") << 7 << true << ":/icons/dark/search.png";
}

void TstInterfaceHelpers::themeFollowsSettingAndSystem()
{
    QFETCH(int, setting);
    QFETCH(bool, systemDark);
    QFETCH(QString, path);
    // Goes through enumFromInt() rather than a cast, since one row passes a number outside the
    // named themes.
    Settings::current()->setUiTheme(enumFromInt<UiTheme>(setting));
    setDarkThemeProbe([systemDark] { return systemDark; });
    QCOMPARE(themedIconPath(QStringLiteral("search.png")), path);
    // Later tests use the same probe and settings, so both return to the state set up by
    // initTestCase().
    setDarkThemeProbe([] { return false; });
    Settings::current()->setUiTheme(UiTheme::Automatic);
}

void TstInterfaceHelpers::contrastingColours_data()
{
    QTest::addColumn<QColor>("background");
    QTest::addColumn<QColor>("text");
    QTest::addColumn<QColor>("greyText");
    QTest::addColumn<bool>("light");
    QTest::newRow("black") << QColor(Qt::black) << QColor(Qt::white) << QColor(208, 208, 208) << false;
    QTest::newRow("white") << QColor(Qt::white) << QColor(Qt::black) << QColor(64, 64, 64) << true;
    // Full green counts as light while full red below counts as dark, so the three channels do not
    // weigh the same.
    QTest::newRow("green") << QColor(0, 255, 0) << QColor(Qt::black) << QColor(64, 64, 64) << true;
    QTest::newRow("red") << QColor(255, 0, 0) << QColor(Qt::white) << QColor(208, 208, 208) << false;
    // Pins the middle of the range: 128 on each channel gets black text, and 64 as the grey text.
    QTest::newRow("mid grey is light")
        << QColor(128, 128, 128) << QColor(Qt::black) << QColor(64, 64, 64) << true;
}

void TstInterfaceHelpers::contrastingColours()
{
    QFETCH(QColor, background);
    QFETCH(QColor, text);
    QFETCH(QColor, greyText);
    QFETCH(bool, light);
    QCOMPARE(contrastingTextColor(background, false), text);
    // The second argument asks for the softened text colour, 208 on dark backgrounds and 64 on
    // light ones.
    QCOMPARE(contrastingTextColor(background, true), greyText);
    QCOMPARE(isLightColor(background), light);
}

void TstInterfaceHelpers::lighterColours_data()
{
    QTest::addColumn<QColor>("color");
    QTest::addColumn<QColor>("expected");
    // Thirty is added to each channel, 0 to 30, and the alpha of 100 is left alone.
    QTest::newRow("black keeps alpha") << QColor(0, 0, 0, 100) << QColor(30, 30, 30, 100);
    QTest::newRow("mid grey") << QColor(128, 128, 128) << QColor(158, 158, 158);
    // Close to the top the step shrinks: 250 becomes 252, neither 280 nor a clamped 255. White has
    // no room left and stays as it is.
    QTest::newRow("near white") << QColor(250, 250, 250) << QColor(252, 252, 252);
    QTest::newRow("white") << QColor(255, 255, 255) << QColor(255, 255, 255);
}

void TstInterfaceHelpers::lighterColours()
{
    QFETCH(QColor, color);
    QFETCH(QColor, expected);
    QCOMPARE(lighterColor(color), expected);
}

void TstInterfaceHelpers::saveDialogSuffix_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("expected");
    QTest::newRow("typed name") << "/a/out"
                                << "Summary data (*.csv)"
                                << "/a/out.csv";
    // The dot already typed is reused, so the result has one dot and not two.
    QTest::newRow("trailing dot") << "/a/out."
                                  << "Summary data (*.csv)"
                                  << "/a/out.csv";
    QTest::newRow("typed extension kept") << "/a/out.txt"
                                          << "Summary data (*.csv)"
                                          << "/a/out.txt";
    // Without a pattern in brackets there is no suffix to take, and the path comes back unchanged.
    QTest::newRow("no pattern") << "/a/out"
                                << "All Files"
                                << "/a/out";
    // An empty path stands for a cancelled dialog. Adding a suffix would turn it into the path
    // ".csv".
    QTest::newRow("cancelled") << ""
                               << "Summary data (*.csv)"
                               << "";
}

void TstInterfaceHelpers::saveDialogSuffix()
{
    QFETCH(QString, path);
    QFETCH(QString, filter);
    QFETCH(QString, expected);
    QCOMPARE(appendFilterSuffix(path, filter), expected);
}

void TstInterfaceHelpers::filterForPath()
{
    const QString filters = QStringLiteral("Excel file (*.xlsx);;Summary data (*.csv);;All Files (*.*)");
    // Matching ignores case, and the whole filter entry is returned, not just its pattern.
    QCOMPARE(fileDialogFilterFor(QStringLiteral("/a/report.CSV"), filters),
             QStringLiteral("Summary data (*.csv)"));
    // The catch-all *.* does not count as a match, so an extension without its own filter gives an
    // empty string.
    QCOMPARE(fileDialogFilterFor(QStringLiteral("/a/report.json"), filters), QString());
}

void TstInterfaceHelpers::fileDialogOptionsFollowSetting()
{
    // Relies on native dialogs being on in a fresh settings file, so no earlier test may leave the
    // setting off.
    QVERIFY(!(fileDialogOptions() & QFileDialog::DontUseNativeDialog));
    Settings::current()->setUseNativeFileDialogs(false);
    QVERIFY(fileDialogOptions(QFileDialog::ShowDirsOnly) & QFileDialog::DontUseNativeDialog);
    // The caller's own options survive next to the one added from the setting.
    QVERIFY(fileDialogOptions(QFileDialog::ShowDirsOnly) & QFileDialog::ShowDirsOnly);
    Settings::current()->setUseNativeFileDialogs(true);
}

void TstInterfaceHelpers::clipboardCsv_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("plain");
    QTest::addColumn<QString>("expected");
    // The length of 9 is given because the data holds a zero byte: four bytes of CSV, the zero and
    // four of junk. Without it QByteArray would stop at the zero, and the row would not test the
    // cut. The plain text is present too, so the row also shows that CSV wins.
    QTest::newRow("windows csv up to zero")
        << "application/x-qt-windows-mime;value=\"Csv\"" << QByteArray("a,b\n\0junk", 9) << "a\tb"
        << "a,b\n";
    // The bytes c3 a9 are one character in UTF-8, so a reading in Latin-1 would give two and fail.
    QTest::newRow("text/csv") << "text/csv" << QByteArray("x,\xc3\xa9") << ""
                              << QString::fromUtf8("x,\xc3\xa9");
    QTest::newRow("plain only") << "" << QByteArray() << "a\tb"
                                << "a\tb";
    QTest::newRow("nothing") << "" << QByteArray() << ""
                             << "";
}

void TstInterfaceHelpers::clipboardCsv()
{
    QFETCH(QString, format);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, plain);
    QFETCH(QString, expected);
    QMimeData data;
    // A format or text that is empty in the row is left out of the mime data altogether, so the
    // helper meets its real absence.
    if (!format.isEmpty())
        data.setData(format, bytes);
    if (!plain.isEmpty())
        data.setText(plain);
    QCOMPARE(clipboardCsvText(&data), expected);
    QCOMPARE(clipboardCsvText(nullptr), QString());
}

void TstInterfaceHelpers::localeNames()
{
    // The map holds only countries that go with the language passed in, which is why France is
    // missing for English.
    const QMap<QString, QLocale::Country> countries = localeCountryNames(QLocale::English);
    QCOMPARE(countries.value(QStringLiteral("United Kingdom")), QLocale::UnitedKingdom);
    QVERIFY(!countries.contains(QStringLiteral("France")));
    QCOMPARE(localeLanguageNames().value(QStringLiteral("German")), QLocale::German);
    QCOMPARE(localeDisplayName(QLocale(QLocale::English, QLocale::UnitedStates)),
             QStringLiteral("English/United States"));
}

void TstInterfaceHelpers::oversizeGeometryIsCappedAndCentred()
{
    QWidget window;
    const QRect available = window.screen()->availableGeometry();
    // Twice the available area in both directions, so the restored window has to be cut down
    // whatever the screen.
    window.setGeometry(available.left(), available.top(), available.width() * 2, available.height() * 2);
    saveWidgetGeometry(&window, QStringLiteral("test_window_geometry"));

    QWidget restored;
    restoreWidgetGeometry(&restored, QStringLiteral("test_window_geometry"));
    // Each side is capped at 95 percent and truncated. An available area of 1000 by 800 gives 950
    // by 760, placed 25 pixels from its left and 20 from its top.
    const QSize cap(int(available.width() * 0.95), int(available.height() * 0.95));
    QCOMPARE(restored.maximumSize(), cap);
    QCOMPARE(restored.size(), cap);
    // Counted from the corner of the available area, which need not be at zero when a panel or
    // another screen lies before it.
    QCOMPARE(restored.pos(), QPoint(available.left() + (available.width() - cap.width()) / 2,
                                    available.top() + (available.height() - cap.height()) / 2));
}

void TstInterfaceHelpers::fittingGeometryStaysWhereStored()
{
    QWidget window;
    window.setGeometry(40, 30, 200, 100);
    saveWidgetGeometry(&window, QStringLiteral("fitting_window_geometry"));
    QWidget restored;
    restoreWidgetGeometry(&restored, QStringLiteral("fitting_window_geometry"));
    QCOMPARE(restored.geometry(), QRect(40, 30, 200, 100));
    // A window that fits keeps Qt's default maximum, so the user can still enlarge it freely.
    QCOMPARE(restored.maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
}

void TstInterfaceHelpers::missingGeometryAdjustsSize()
{
    QComboBox box;
    box.addItem(QStringLiteral("a fairly long entry for the size"));
    // Far from the size hint, so the match below can only come from the restore call.
    box.resize(10, 10);
    restoreWidgetGeometry(&box, QStringLiteral("never_stored_geometry"), true);
    QCOMPARE(box.size(), box.sizeHint());
    // There is no result to compare: the test is that a null widget is accepted and the call
    // returns.
    restoreWidgetGeometry(nullptr, QStringLiteral("never_stored_geometry"), true);
}

void TstInterfaceHelpers::selectComboData()
{
    // The leading :: is needed, because inside the class the plain name means this test slot.
    QCOMPARE(::selectComboData(nullptr, 1), -1);
    QComboBox box;
    QCOMPARE(::selectComboData(&box, 1), -1);
    box.addItem(QStringLiteral("one"), QStringLiteral("One"));
    box.addItem(QStringLiteral("two"), QStringLiteral("Two"));
    box.addItem(QStringLiteral("three"), QStringLiteral("Three"));
    // The search goes by item data, not by the visible text, and it also selects the entry it
    // finds.
    QCOMPARE(::selectComboData(&box, QStringLiteral("Three")), 2);
    QCOMPARE(box.currentIndex(), 2);
    // "three" is the text of an entry but the data is "Three", so nothing matches. The selection
    // then falls back from 2 to the first entry instead of staying.
    QCOMPARE(::selectComboData(&box, QStringLiteral("three")), -1);
    QCOMPARE(box.currentIndex(), 0);
}

void TstInterfaceHelpers::wheelNeedsFocus()
{
    QWidget panel;
    auto *spin = new QSpinBox(&panel);
    spin->setRange(0, 100);
    spin->setValue(50);
    installWheelFilter(spin);
    QCOMPARE(spin->focusPolicy(), Qt::StrongFocus);

    // Sends one wheel notch of 120 upwards straight to the spin box and tells whether it was
    // accepted.
    const auto wheel = [spin] {
        QWheelEvent event(QPointF(5, 5), spin->mapToGlobal(QPoint(5, 5)), QPoint(), QPoint(0, 120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(spin, &event);
        return event.isAccepted();
    };
    QVERIFY(!wheel());
    QCOMPARE(spin->value(), 50);

    // The panel is never shown and gets no real focus, so the focus events that the filter reacts
    // to are sent by hand.
    QFocusEvent focusIn(QEvent::FocusIn);
    QApplication::sendEvent(spin, &focusIn);
    QCOMPARE(spin->focusPolicy(), Qt::WheelFocus);
    // With focus one notch is one step, from 50 to 51.
    wheel();
    QCOMPARE(spin->value(), 51);

    QFocusEvent focusOut(QEvent::FocusOut);
    QApplication::sendEvent(spin, &focusOut);
    QCOMPARE(spin->focusPolicy(), Qt::StrongFocus);
}

void TstInterfaceHelpers::columnsResizedToText()
{
    QTableWidget table(3, 2);
    // Lowers the header's own minimum, which could otherwise widen a column and hide the helper's
    // lower limit.
    table.horizontalHeader()->setMinimumSectionSize(1);
    table.setItem(0, 0, new QTableWidgetItem(QStringLiteral("a")));
    table.setItem(0, 1, new QTableWidgetItem(QString(500, 'W')));
    table.setItem(2, 0, new QTableWidgetItem(QString(500, 'W'))); // beyond maxRows
    resizeTableColumnsToText(&table, 2);
    // One letter is narrower than the lower limit, so the column gets 30. If the third row were
    // measured, it would be 300. Row 1 has no items, so empty cells are met as well.
    QCOMPARE(table.columnWidth(0), 30);
    // Five hundred letters would need far more, and the width stops at 300.
    QCOMPARE(table.columnWidth(1), 300);
    QTableWidget empty;
    // A table without rows or columns must be accepted.
    resizeTableColumnsToText(&empty, 10);
}

void TstInterfaceHelpers::messageFont()
{
    QWidget widget;
    QFont small = widget.font();
    small.setPointSize(8);
    widget.setFont(small);
    QCOMPARE(messageFontFor(&widget).pointSize(), 12);
    QFont pixels = widget.font();
    // A font sized in pixels reports a point size of -1, so it also ends up at the minimum of 12.
    pixels.setPixelSize(10);
    widget.setFont(pixels);
    QCOMPARE(messageFontFor(&widget).pointSize(), 12);
    QFont large = widget.font();
    // A size above the minimum is kept, not reduced to 12.
    large.setPointSize(14);
    widget.setFont(large);
    QCOMPARE(messageFontFor(&widget).pointSize(), 14);
}

void TstInterfaceHelpers::warningFramePaintsAtTwoPixels()
{
    FramedWidget widget;
    widget.resize(40, 30);
    // grab() runs the paint event into a pixmap, so the widget need not be shown.
    const QImage image = widget.grab().toImage();
    // Samples the corner, the top edge and the left edge of the frame. The pixels at (1, 1)
    // outside and (10, 10) inside must not have its colour.
    QCOMPARE(image.pixelColor(2, 2), QColor(QStringLiteral("#fc3300")));
    QCOMPARE(image.pixelColor(20, 2), QColor(QStringLiteral("#fc3300")));
    QCOMPARE(image.pixelColor(2, 20), QColor(QStringLiteral("#fc3300")));
    QVERIFY(image.pixelColor(1, 1) != QColor(QStringLiteral("#fc3300")));
    QVERIFY(image.pixelColor(10, 10) != QColor(QStringLiteral("#fc3300")));
}

void TstInterfaceHelpers::centeredMessage()
{
    HintWidget widget;
    // At a width of 300 the outer tenth is 30 pixels. The check further down looks at the 29
    // columns on the left.
    widget.resize(300, 120);
    // An empty text paints nothing at all.
    QCOMPARE(countPixels(widget.grab().toImage(), [](QColor c) { return c != Qt::white; }), 0);

    widget.text = QStringLiteral("No columns");
    const QImage plain = widget.grab().toImage();
    QVERIFY(countPixels(plain, [](QColor c) { return c != Qt::white; }) > 0);
    // Nothing is painted in the outer tenth of the widget.
    QCOMPARE(countPixels(plain.copy(0, 0, 29, 120), [](QColor c) { return c != Qt::white; }), 0);

    widget.bubble = true;
    const QImage bubble = widget.grab().toImage();
    // The bubble is light grey, centred, and leaves the corners white.
    QVERIFY(bubble.pixelColor(150, 60) != QColor(Qt::white) || bubble.pixelColor(150, 55) != QColor(Qt::white));
    QCOMPARE(bubble.pixelColor(2, 2), QColor(Qt::white));
    // The same text is drawn in both images, so the bubble behind it has to add pixels.
    QVERIFY(countPixels(bubble, [](QColor c) { return c != Qt::white; })
            > countPixels(plain, [](QColor c) { return c != Qt::white; }));
}

// The moc file is included after the class because a Q_OBJECT class declared in a .cpp file needs
// its generated code in the same file.
MIROVANE_TEST_MAIN(TstInterfaceHelpers)
#include "tst_interfacehelpers.moc"
