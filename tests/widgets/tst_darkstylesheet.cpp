/*
 * Checks the dark Qt style sheet stored in the resources: one test decodes the images it refers
 * to, the other compares a button's look with what the sheet should give it. Both read the text
 * through one static helper, which gives an empty string if the resource cannot be opened, so the
 * first test checks for that before parsing.
 */
#include "testmain.h"

#include <QFile>
#include <QImageReader>
#include <QPushButton>
#include <QRegularExpression>

class TstDarkStyleSheet : public QObject
{
    Q_OBJECT

private slots:
    void everyUrlResolvesToAnImage();
    void sheetAppliesToWidgets();

private:
    static QString sheet();
};

QString TstDarkStyleSheet::sheet()
{
    QFile file(QStringLiteral(":/qdarkstyle/style.qss"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    return QString::fromUtf8(file.readAll());
}

void TstDarkStyleSheet::everyUrlResolvesToAnImage()
{
    const QString text = sheet();
    QVERIFY2(!text.isEmpty(), "the dark style sheet is not among the resources");
    // The theme code names it without the slash; Qt reads both forms.
    QVERIFY(QFile::exists(QStringLiteral(":qdarkstyle/style.qss")));
    // Captures the path with or without quotes: url(":/a/b.png") and url(:/a/b.png) both give
    // :/a/b.png.
    static const QRegularExpression url(QStringLiteral("url\\(\\s*[\"']?([^\"')]+)[\"']?\\s*\\)"));
    QSet<QString> urls;
    QRegularExpressionMatchIterator matches = url.globalMatch(text);
    while (matches.hasNext())
        urls.insert(matches.next().captured(1));
    QVERIFY(urls.size() > 10);
    QStringList broken;
    for (const QString &path : qAsConst(urls)) {
        // Qt takes both ":/x" and ":x" for a resource.
        const QString resource = path.startsWith(QLatin1String(":/")) ? path : QStringLiteral(":/") + path.mid(1);
        // Decoding the image, not just finding the file, also catches damaged data or a missing
        // format plugin.
        if (!path.startsWith(QLatin1Char(':')) || QImageReader(resource).read().isNull())
            broken << path;
    }
    broken.sort();
    QVERIFY2(broken.isEmpty(), qPrintable(broken.join(QStringLiteral(", "))));
}

void TstDarkStyleSheet::sheetAppliesToWidgets()
{
    QPushButton button(QStringLiteral("OK"));
    const QColor before = button.palette().color(QPalette::ButtonText);
    button.setStyleSheet(sheet());
    // Polishing applies the sheet now, so the size hint and palette read below already reflect it.
    button.ensurePolished();
    QImage image(button.sizeHint(), QImage::Format_ARGB32);
    button.resize(button.sizeHint());
    button.render(&image);
    // The sheet draws light text on a dark button.
    QVERIFY(button.palette().color(QPalette::ButtonText) != before);
    QVERIFY(image.pixelColor(image.width() / 2, 2).lightness() < 128);
}

MIROVANE_TEST_MAIN(TstDarkStyleSheet)
#include "tst_darkstylesheet.moc"
