/*
 * Tests header labels for panel sections: their coloured border, their chevron, their plain-text
 * titles, and closing and opening by click. Several checks render a label or chevron into an image
 * and measure pixels with small helpers. The click test instead watches the visibility of the
 * widgets attached to a header, and the last test collects Qt's warnings during a paint.
 */
#include "testmain.h"

#include <QSignalSpy>

#include "widgets/HeaderLabel.h"

namespace {

// Allows each channel to be off by up to 23, so that slightly blended edge pixels still count as
// the border colour.
bool isNear(const QColor &a, const QColor &b)
{
    return qAbs(a.red() - b.red()) < 24 && qAbs(a.green() - b.green()) < 24 && qAbs(a.blue() - b.blue()) < 24;
}

// How many pixels from the left edge, half-way down, show the border colour.
int borderPixels(const QImage &image, const QColor &border)
{
    int count = 0;
    while (count < image.width() && isNear(image.pixelColor(count, image.height() / 2), border))
        ++count;
    return count;
}

int opaquePixels(const QImage &image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            count += qAlpha(image.pixel(x, y)) > 0;
    }
    return count;
}

} // namespace

class TstHeaderLabel : public QObject
{
    Q_OBJECT

private slots:
    void borderAndChevronFollowTheHeight_data();
    void borderAndChevronFollowTheHeight();
    void chevronShowsTheState();
    void borderComesWithAValidColour();
    void textIsPlainWithOneLeadingSpace();
    void clicksCloseAndOpenTheSection();
    void longTitlesLetThePanelShrink();
    void squeezedHeaderPaintsWithoutComplaint();
};

void TstHeaderLabel::borderAndChevronFollowTheHeight_data()
{
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("border");
    QTest::addColumn<int>("chevron");
    // The rows fit a border of height / 4 and a chevron of height - 2 rounded down to an even
    // number: 23 gives 23 / 4 = 5, and 21, which becomes 20.
    QTest::newRow("24") << 24 << 6 << 22;
    QTest::newRow("23") << 23 << 5 << 20;
    QTest::newRow("30") << 30 << 7 << 28;
}

void TstHeaderLabel::borderAndChevronFollowTheHeight()
{
    QFETCH(int, height);
    QFETCH(int, border);
    QFETCH(int, chevron);
    const QColor red(220, 0, 0);
    CollapsibleHeaderLabel header(QStringLiteral("Options"), Qt::white, Qt::black, red);
    header.setFixedSize(200, height);
    QCOMPARE(header.borderWidth(), border);
    QCOMPARE(header.chevronSize(), chevron);

    // The pen straddles the edge: half of it lies inside the widget.
    const QImage image = header.grab().toImage();
    // For a height of 24 the border is 6, so about 3 pixels lie inside; one pixel of slack covers
    // smoothing at the edge.
    QVERIFY(qAbs(borderPixels(image, red) - border / 2) <= 1);
    QCOMPARE(CollapsibleHeaderLabel::chevronPixmap(chevron, true, true).size(), QSize(chevron, chevron));
}

void TstHeaderLabel::chevronShowsTheState()
{
    const QImage open = CollapsibleHeaderLabel::chevronPixmap(22, true, true).toImage();
    const QImage closed = CollapsibleHeaderLabel::chevronPixmap(22, false, true).toImage();
    QVERIFY(opaquePixels(open) > 20);
    QVERIFY(opaquePixels(closed) > 20);
    QVERIFY(open != closed);
    // A "v" is wider than tall and a ">" taller than wide.
    const auto extent = [](const QImage &image) {
        // Starts as a null rectangle, which |= ignores, so the result is the smallest box around
        // the pixels that are more than half opaque.
        QRect box;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (qAlpha(image.pixel(x, y)) > 128)
                    box |= QRect(x, y, 1, 1);
            }
        }
        return box;
    };
    QVERIFY(extent(open).width() > extent(open).height());
    QVERIFY(extent(closed).height() > extent(closed).width());

    // Grey 108 on light backgrounds, 154 on dark ones.
    const auto darkest = [](const QImage &image) {
        int value = 255;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (qAlpha(image.pixel(x, y)) == 255)
                    value = qMin(value, qGray(image.pixel(x, y)));
            }
        }
        return value;
    };
    QCOMPARE(darkest(open), 108);
    QCOMPARE(darkest(CollapsibleHeaderLabel::chevronPixmap(22, true, false).toImage()), 154);
}

void TstHeaderLabel::borderComesWithAValidColour()
{
    HeaderLabel header(QStringLiteral("Input"), QColor(40, 40, 40), Qt::white, QColor());
    header.setFixedSize(200, 24);
    const QColor blue(0, 0, 230);
    // An invalid colour means no border; setting a valid one later turns it on at the same height.
    QCOMPARE(header.borderWidth(), 0);
    QCOMPARE(borderPixels(header.grab().toImage(), blue), 0);
    header.setColors(QColor(40, 40, 40), Qt::white, blue);
    QCOMPARE(header.borderWidth(), 6);
    QVERIFY(qAbs(borderPixels(header.grab().toImage(), blue) - 3) <= 1);
    // 40 is 0x28, hence #282828.
    QVERIFY(header.styleSheet().contains(QStringLiteral("background: #282828; color: #ffffff;")));
}

// Titles carry item names, the user's own text, which must not turn into markup.
void TstHeaderLabel::textIsPlainWithOneLeadingSpace()
{
    HeaderLabel header(QStringLiteral("<b>Sales</b>"), Qt::white, Qt::black, QColor());
    QCOMPARE(header.textFormat(), Qt::PlainText);
    QCOMPARE(header.text(), QStringLiteral(" <b>Sales</b>"));
    // Stands for the title as it would look with the tags taken as markup; the header must be
    // clearly wider because it draws them as text.
    HeaderLabel bold(QStringLiteral("Sales"), Qt::white, Qt::black, QColor());
    QVERIFY(header.sizeHint().width() > bold.sizeHint().width() + 10);
}

void TstHeaderLabel::clicksCloseAndOpenTheSection()
{
    QWidget panel;
    auto *header = new CollapsibleHeaderLabel(QStringLiteral("Row"), Qt::white, Qt::black, QColor(), &panel);
    auto *first = new QWidget(&panel);
    auto *second = new QWidget(&panel);
    header->addWidget(first);
    header->addWidget(second);
    // Without a shown panel isVisible() would be false for both widgets, whether the section is
    // open or closed.
    panel.show();
    QVERIFY(header->isOpen());
    QSignalSpy opened(header, &CollapsibleHeaderLabel::opened);

    QTest::mouseClick(header, Qt::LeftButton);
    QVERIFY(!header->isOpen());
    QVERIFY(!first->isVisible());
    QVERIFY(!second->isVisible());
    QCOMPARE(opened.count(), 0);

    delete second; // a widget that went away is skipped
    QTest::mouseClick(header, Qt::LeftButton);
    QVERIFY(header->isOpen());
    QVERIFY(first->isVisible());
    QCOMPARE(opened.count(), 1);
}

void TstHeaderLabel::longTitlesLetThePanelShrink()
{
    HeaderLabel header(QString(200, QLatin1Char('W')), Qt::white, Qt::black, QColor());
    // 200 wide letters would need far more than 250 pixels, so the minimum is capped there, while
    // a short title keeps its own smaller one.
    QCOMPARE(header.minimumSizeHint().width(), 250);
    HeaderLabel shortOne(QStringLiteral("Sort"), Qt::white, Qt::black, QColor());
    QVERIFY(shortOne.minimumSizeHint().width() < 250);
    QCOMPARE(header.sizePolicy().horizontalStretch(), 1);
}

// Layouts can squeeze a header below its margins for a moment while a window first settles; a
// paint then must not ask the style for a frame with a negative size (Qt warns on the terminal).
void TstHeaderLabel::squeezedHeaderPaintsWithoutComplaint()
{
    CollapsibleHeaderLabel header(QStringLiteral("Input"), Qt::white, Qt::black, QColor(220, 0, 0));
    // Margins of 3 at top and bottom need 6 pixels, so a height of 3 leaves -3 for the contents.
    header.setFixedSize(248, 3);
    // The program's style sheet pads headers; margins set after polishing stand for it here.
    header.ensurePolished();
    header.setContentsMargins(3, 3, 3, 3);
    // Static because a message handler must be a plain function pointer: the lambda can capture
    // nothing, yet may use a static local.
    static QStringList warnings;
    warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext &, const QString &text) {
            if (type == QtWarningMsg)
                warnings.append(text);
        });
    header.grab();
    // Put back before the comparison, which returns from the function when it fails and would
    // leave the handler installed.
    qInstallMessageHandler(previous);
    QCOMPARE(warnings, QStringList());
}

MIROVANE_TEST_MAIN(TstHeaderLabel)
#include "tst_headerlabel.moc"
