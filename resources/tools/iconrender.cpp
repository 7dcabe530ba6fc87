// Renders the program's icons and images at build time from the icon map: breeze and breeze-dark
// icons for the two themed sets, our own SVG drawings for the program's own images. Writes the PNG
// files, a resource collection file naming them, and a depfile so that the build renders again only
// when the map, a drawing or a used theme icon changes. Any missing or unreadable source fails the
// run, and with it the build.

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QSvgRenderer>
#include <QTextStream>
#include <QXmlStreamWriter>

#include <cstdio>

namespace {

// One line of the map: the set it goes to, the resource file name, the canvas in logical pixels and
// where the picture comes from.
struct Entry {
    // Carried along so that failures found after the map is read, while a source is located or
    // rendered, can still name the line.
    int line = 0;
    QString set;    // themed, icons or images
    QString name;   // file name inside the set, e.g. "add-button@2x.png"
    // The ratio in the file name multiplies this: 24x24 under an "@2x" name gives a PNG of 48x48
    // pixels.
    QSize size;     // logical pixels
    QString source; // "breeze:<folder>/<size>/<icon>" or "drawn:<file>.svg"
    // Empty keeps the drawing's own colours; otherwise it is a colour that QColor can parse,
    // checked while the map is read.
    QString tint;   // replaces the theme's text colour
    // Factor on the drawing's design size, not on the canvas. The map reader refuses 0, negative
    // values and anything above 4.
    qreal scale = 1.0;
};

// One written PNG as the collection file lists it. The list has to be sorted by prefix before
// collectionText gets it.
struct Output {
    QString prefix; // resource prefix, e.g. "/icons/light"
    QString file;   // path relative to the output folder
};

// Ends the process with status 1. Callers put no return after it and carry on as if their check
// had passed, so it must not be changed to come back. The first error also ends the run, so later
// lines of the map go unchecked.
void fail(const QString &message)
{
    std::fprintf(stderr, "iconrender: %s\n", qPrintable(message));
    std::exit(1);
}

int pixelRatioOf(const QString &name)
{
    static const QRegularExpression suffix(QStringLiteral("@([1-9])x\\.[a-z]+$"));
    const QRegularExpressionMatch match = suffix.match(name);
    return match.hasMatch() ? match.captured(1).toInt() : 1;
}

// Accepts "24" for a square or "24x16" for width by height. The returned size means something only
// when ok is true, so the caller has to test that first.
QSize parseSize(const QString &text, bool *ok)
{
    const QStringList parts = text.split(QLatin1Char('x'));
    bool widthOk = false;
    // One part needs no height of its own, so this starts out true and the width is used twice.
    // With two parts the conversion below decides; with three, as in "1x2x3", it stays false and
    // the size is refused.
    bool heightOk = parts.size() == 1;
    const int width = parts.first().toInt(&widthOk);
    const int height = parts.size() == 2 ? parts.at(1).toInt(&heightOk) : width;
    *ok = widthOk && heightOk && parts.size() <= 2 && width > 0 && height > 0;
    return QSize(width, height);
}

// Turns the map into entries that are checked for form only: set, name, size and options. Whether
// the source has a known kind and exists is found out later, when main resolves it. Entries keep
// the order of the map.
QList<Entry> readMap(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        fail(QStringLiteral("cannot read the map %1").arg(path));
    QList<Entry> entries;
    QSet<QString> seen;
    QTextStream stream(&file);
    int lineNumber = 0;
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    while (!stream.atEnd()) {
        ++lineNumber;
        QString line = stream.readLine();
        // A comment starts at a '#' that begins a word, so that "tint=#da4453" stays whole.
        static const QRegularExpression comment(QStringLiteral("(^|\\s)#.*$"));
        line.remove(comment);
        const QStringList fields = line.split(blanks, Qt::SkipEmptyParts);
        // Blank lines and lines holding just a comment end up here. They have been counted
        // already, so the line numbers in messages match the file.
        if (fields.isEmpty())
            continue;
        const QString where = QStringLiteral("%1:%2").arg(path).arg(lineNumber);
        if (fields.size() < 4)
            fail(QStringLiteral("%1: expected <set> <name> <size> <source> [options]").arg(where));
        Entry entry;
        entry.line = lineNumber;
        entry.set = fields.at(0);
        entry.name = fields.at(1);
        bool ok = false;
        entry.size = parseSize(fields.at(2), &ok);
        if (!ok)
            fail(QStringLiteral("%1: bad size '%2'").arg(where, fields.at(2)));
        entry.source = fields.at(3);
        for (int i = 4; i < fields.size(); ++i) {
            const QString option = fields.at(i);
            if (option.startsWith(QLatin1String("tint="))) {
                entry.tint = option.mid(5);
                if (!QColor::isValidColor(entry.tint))
                    fail(QStringLiteral("%1: bad colour '%2'").arg(where, entry.tint));
            } else if (option.startsWith(QLatin1String("scale="))) {
                // For "scale=0.75" the text after the six characters of the key gives 0.75.
                entry.scale = option.mid(6).toDouble(&ok);
                if (!ok || entry.scale <= 0 || entry.scale > 4)
                    fail(QStringLiteral("%1: bad scale '%2'").arg(where, option));
            } else {
                fail(QStringLiteral("%1: unknown option '%2'").arg(where, option));
            }
        }
        if (entry.set != QLatin1String("themed") && entry.set != QLatin1String("icons")
            && entry.set != QLatin1String("images"))
            fail(QStringLiteral("%1: unknown set '%2'").arg(where, entry.set));
        // The name is appended to the set's folder and later becomes the resource alias, which
        // keeps only the last path part. A slash would therefore make the file on disk and the
        // resource name disagree.
        if (!entry.name.endsWith(QLatin1String(".png")) || entry.name.contains(QLatin1Char('/')))
            fail(QStringLiteral("%1: '%2' is not a plain .png file name").arg(where, entry.name));
        // Names must be unique within a set, because two equal ones would write the same PNG and
        // claim the same resource path. The same name in two sets is fine, as in "icons/logo.png"
        // and "images/logo.png".
        const QString key = entry.set + QLatin1Char('/') + entry.name;
        if (seen.contains(key))
            fail(QStringLiteral("%1: '%2' appears twice in set %3").arg(where, entry.name, entry.set));
        seen.insert(key);
        entries.append(entry);
    }
    if (entries.isEmpty())
        fail(QStringLiteral("the map %1 is empty").arg(path));
    return entries;
}

// Breeze draws in the colour of a CSS class; a tint swaps that colour for another.
QByteArray tinted(QByteArray svg, const QString &tint)
{
    // Without a tint the bytes go through untouched, with no decoding and encoding again.
    if (tint.isEmpty())
        return svg;
    // Brings each accepted spelling to the form "#rrggbb", so "red" becomes "#ff0000".
    const QString color = QColor(tint).name();
    QString text = QString::fromUtf8(svg);
    // Group 1 holds everything from the class name up to the colour value and is put back by the
    // replacement; excluding '}' keeps the match inside that one rule. With tint #da4453,
    // ".ColorScheme-Text { color:#232629; }" becomes ".ColorScheme-Text { color:#da4453; }". A
    // drawing without such a rule comes out unchanged.
    static const QRegularExpression textColor(
        QStringLiteral("(\\.ColorScheme-Text\\s*\\{[^}]*?color\\s*:\\s*)#[0-9a-fA-F]{3,8}"));
    text.replace(textColor, QStringLiteral("\\1") + color);
    return text.toUtf8();
}

// Draws one SVG centred on a transparent canvas of the entry's size times the ratio. The file is
// read and tinted in memory, so the source on disk is not altered.
QImage render(const QString &svgPath, const Entry &entry, int ratio)
{
    QFile file(svgPath);
    if (!file.open(QIODevice::ReadOnly))
        fail(QStringLiteral("line %1: cannot read %2").arg(entry.line).arg(svgPath));
    QSvgRenderer renderer(tinted(file.readAll(), entry.tint));
    if (!renderer.isValid())
        fail(QStringLiteral("line %1: %2 is not a valid SVG image").arg(entry.line).arg(svgPath));

    const QSize canvas = entry.size * ratio;
    // A picture is drawn at its own design size, so that a 22-pixel design keeps its pixel grid on
    // a 24-pixel canvas; one larger than the canvas is shrunk to fit.
    QSizeF drawn = QSizeF(renderer.defaultSize()) * ratio * entry.scale;
    // A drawing that reports no size of its own fills the whole canvas, whatever the scale says.
    if (drawn.isEmpty())
        drawn = canvas;
    // Shrinking keeps the proportions: a 32x16 design on a 16x16 canvas becomes 16x8. This also
    // caps a large scale at the edge of the canvas.
    if (drawn.width() > canvas.width() || drawn.height() > canvas.height())
        drawn.scale(canvas, Qt::KeepAspectRatio);
    // Splits the space left over evenly. For a 22-pixel design on a 24-pixel canvas at ratio 2,
    // the canvas is 48 and the drawing 44, so it starts at (48 - 44) / 2 = 2, a whole pixel.
    const QRectF target((canvas.width() - drawn.width()) / 2.0, (canvas.height() - drawn.height()) / 2.0,
                        drawn.width(), drawn.height());

    QImage image(canvas, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised memory, so without this the pixels the drawing leaves free
    // would show garbage.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    renderer.render(&painter, target);
    // Painting has to be finished before the image is handed out and the local painter goes away.
    painter.end();
    if (image.isNull())
        fail(QStringLiteral("line %1: rendering %2 failed").arg(entry.line).arg(svgPath));
    return image;
}

// Creates the folder if needed; if that does not work, opening the file fails and is reported.
// QSaveFile replaces the target only on commit, so a failed write leaves the earlier PNG in place.
void writeImage(const QImage &image, const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !image.save(&file, "PNG") || !file.commit())
        fail(QStringLiteral("cannot write %1").arg(path));
}

QString escapedForDepfile(QString path)
{
    // Has to come first: run later, it would double the backslashes that the next replacements put
    // in front of spaces and hashes.
    path.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    path.replace(QLatin1Char(' '), QLatin1String("\\ "));
    path.replace(QLatin1Char('#'), QLatin1String("\\#"));
    path.replace(QLatin1Char('$'), QLatin1String("$$"));
    return path;
}

// Replaces the file in one step on commit, as writeImage does, but does not create the folder,
// which must exist by then.
void writeText(const QString &path, const QByteArray &text)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit())
        fail(QStringLiteral("cannot write %1").arg(path));
}

// Builds the XML in memory, with one qresource element for each run of outputs that share a
// prefix.
QByteArray collectionText(const QList<Output> &outputs)
{
    QByteArray text;
    QXmlStreamWriter xml(&text);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("RCC"));
    QString prefix;
    bool open = false;
    for (const Output &output : outputs) {
        // The open flag covers the first output, when there is no earlier prefix to compare with
        // and no element to close.
        if (!open || output.prefix != prefix) {
            if (open)
                xml.writeEndElement();
            xml.writeStartElement(QStringLiteral("qresource"));
            xml.writeAttribute(QStringLiteral("prefix"), output.prefix);
            prefix = output.prefix;
            open = true;
        }
        xml.writeStartElement(QStringLiteral("file"));
        // The alias drops the folders, so a file stored as "light/add-button.png" under the prefix
        // "/icons/light" is reached as ":/icons/light/add-button.png" and not with "light" twice.
        xml.writeAttribute(QStringLiteral("alias"), QFileInfo(output.file).fileName());
        xml.writeCharacters(output.file);
        xml.writeEndElement();
    }
    if (open)
        xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    return text;
}

// Every rendered image side by side on the given background, to look at the whole set at once.
void writeSheet(const QList<QPair<QString, QImage>> &images, const QColor &background, const QString &path)
{
    // Each picture gets a box two cells wide and one high, 128x64 pixels, which leaves room for
    // its name; twelve of them make a sheet 1536 pixels wide.
    const int cell = 64;
    const int columns = 12;
    // Rounds up, so 13 images give (13 + 11) / 12 = 2 rows.
    const int rows = (images.size() + columns - 1) / columns;
    QImage sheet(columns * cell * 2, rows * cell, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(background);
    QPainter painter(&sheet);
    QFont font = painter.font();
    font.setPixelSize(9);
    painter.setFont(font);
    // The captions have to stand out from the background: a lightness of 240 gives black text, one
    // of 38 white.
    painter.setPen(background.lightness() > 128 ? Qt::black : Qt::white);
    for (int i = 0; i < images.size(); ++i) {
        const QRect box((i % columns) * cell * 2, (i / columns) * cell, cell * 2, cell);
        QImage image = images.at(i).second;
        // Twelve pixels at the bottom of the box stay free for the caption, so pictures taller
        // than 52 pixels are shrunk. Smaller ones are shown pixel for pixel.
        if (image.width() > cell * 2 || image.height() > cell - 12)
            image = image.scaled(cell * 2, cell - 12, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        painter.drawImage(box.x() + (box.width() - image.width()) / 2, box.y() + 2, image);
        painter.drawText(box.adjusted(1, 0, -1, -1), Qt::AlignBottom | Qt::AlignHCenter,
                         images.at(i).first.left(26));
    }
    painter.end();
    writeImage(sheet, path);
}

} // namespace

// Checks the options, reads the whole map, renders entry by entry and writes the collection,
// depfile and sheets last. Since an error exits at once, those last files change only after every
// image has been written.
int main(int argc, char *argv[])
{
    // Rendering needs no screen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The platform plugin is chosen while this object is built, so the variable above has to be
    // set before it. The captions on the sheets need the application object for their fonts.
    QGuiApplication app(argc, argv);

    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption mapOption(QStringLiteral("map"), QStringLiteral("The icon map."), QStringLiteral("file"));
    const QCommandLineOption lightOption(QStringLiteral("breeze"), QStringLiteral("The breeze theme folder."),
                                         QStringLiteral("folder"));
    const QCommandLineOption darkOption(QStringLiteral("breeze-dark"),
                                        QStringLiteral("The breeze-dark theme folder."), QStringLiteral("folder"));
    const QCommandLineOption drawnOption(QStringLiteral("drawn"), QStringLiteral("The folder of our own drawings."),
                                         QStringLiteral("folder"));
    const QCommandLineOption outOption(QStringLiteral("out"), QStringLiteral("The output folder."),
                                       QStringLiteral("folder"));
    const QCommandLineOption qrcOption(QStringLiteral("qrc"), QStringLiteral("The resource collection to write."),
                                       QStringLiteral("file"));
    const QCommandLineOption depfileOption(QStringLiteral("depfile"), QStringLiteral("The depfile to write."),
                                           QStringLiteral("file"));
    const QCommandLineOption sheetOption(QStringLiteral("sheet"),
                                         QStringLiteral("Also write light and dark contact sheets with this stem."),
                                         QStringLiteral("stem"));
    parser.addOptions({mapOption, lightOption, darkOption, drawnOption, outOption, qrcOption, depfileOption,
                       sheetOption});
    parser.process(app);
    // The depfile and the sheets are optional and therefore not in this list.
    for (const QCommandLineOption &required : {mapOption, lightOption, darkOption, drawnOption, outOption, qrcOption}) {
        if (!parser.isSet(required))
            fail(QStringLiteral("--%1 is required").arg(required.names().first()));
    }

    // Absolute paths make the names in the depfile independent of the folder the tool was started
    // in.
    const QString mapPath = QFileInfo(parser.value(mapOption)).absoluteFilePath();
    const QString outDir = QFileInfo(parser.value(outOption)).absoluteFilePath();
    const QString qrcPath = QFileInfo(parser.value(qrcOption)).absoluteFilePath();
    const QDir qrcDir = QFileInfo(qrcPath).absoluteDir();
    const QList<Entry> entries = readMap(mapPath);

    QStringList dependencies{mapPath};
    QList<Output> outputs;
    QList<QPair<QString, QImage>> lightSheet;
    QList<QPair<QString, QImage>> darkSheet;

    // Writes one image and records it for the collection. The recorded path is relative to the
    // folder of the collection file, because rcc looks files up from there.
    const auto store = [&](const QString &prefix, const QString &folder, const QString &name, const QImage &image) {
        const QString path = outDir + QLatin1Char('/') + folder + QLatin1Char('/') + name;
        writeImage(image, path);
        outputs.append({prefix, qrcDir.relativeFilePath(path)});
    };
    // Resolves "breeze:" and "drawn:" sources to an existing file and, as a side effect, adds it
    // to the dependencies. Rendering only paths that come from here keeps the depfile complete.
    // The theme matters for breeze sources alone; a drawing is the same file for light and dark.
    const auto sourcePath = [&](const Entry &entry, const QString &themeFolder) {
        const int colon = entry.source.indexOf(QLatin1Char(':'));
        const QString kind = entry.source.left(colon);
        const QString rest = entry.source.mid(colon + 1);
        QString path;
        if (kind == QLatin1String("breeze"))
            path = parser.value(themeFolder == QLatin1String("dark") ? darkOption : lightOption) + QLatin1Char('/')
                   + rest + QLatin1String(".svg");
        else if (kind == QLatin1String("drawn"))
            path = parser.value(drawnOption) + QLatin1Char('/') + rest;
        else
            fail(QStringLiteral("line %1: unknown source '%2'").arg(entry.line).arg(entry.source));
        path = QFileInfo(path).absoluteFilePath();
        if (!QFileInfo(path).isFile())
            fail(QStringLiteral("line %1: %2 not found (is breeze-icon-theme installed?)").arg(entry.line).arg(path));
        dependencies.append(path);
        return path;
    };

    for (const Entry &entry : entries) {
        const int ratio = pixelRatioOf(entry.name);
        if (entry.set == QLatin1String("themed")) {
            // A themed entry gives two PNGs of the same name, one under "/icons/light" and one
            // under "/icons/dark".
            for (const QString &theme : {QStringLiteral("light"), QStringLiteral("dark")}) {
                const QImage image = render(sourcePath(entry, theme), entry, ratio);
                store(QStringLiteral("/icons/") + theme, theme, entry.name, image);
                (theme == QLatin1String("light") ? lightSheet : darkSheet).append({entry.name, image});
            }
        } else {
            // Entries outside the themed set are rendered once, from the light theme if they are
            // breeze icons, and appear on both sheets.
            const QImage image = render(sourcePath(entry, QStringLiteral("light")), entry, ratio);
            store(QLatin1Char('/') + entry.set, entry.set, entry.name, image);
            lightSheet.append({entry.name, image});
            darkSheet.append({entry.name, image});
        }
    }

    // Themed entries arrive alternating between light and dark, which would open a new qresource
    // element at each switch. Sorting brings equal prefixes together, and the stable sort keeps
    // the map's order within each.
    std::stable_sort(outputs.begin(), outputs.end(),
                     [](const Output &a, const Output &b) { return a.prefix < b.prefix; });
    writeText(qrcPath, collectionText(outputs));

    if (parser.isSet(depfileOption)) {
        // A drawing used for both themes, or an icon listed at several sizes, has been added more
        // than once.
        dependencies.removeDuplicates();
        // The collection file is the only target of the rule; the PNGs are not named in it.
        QByteArray text = escapedForDepfile(qrcPath).toUtf8() + ':';
        for (const QString &dependency : qAsConst(dependencies))
            text += " \\\n  " + escapedForDepfile(dependency).toUtf8();
        writeText(parser.value(depfileOption), text + '\n');
    }
    if (parser.isSet(sheetOption)) {
        const QString stem = parser.value(sheetOption);
        writeSheet(lightSheet, QColor(239, 240, 241), stem + QLatin1String("-light.png"));
        writeSheet(darkSheet, QColor(35, 38, 41), stem + QLatin1String("-dark.png"));
    }
    return 0;
}
