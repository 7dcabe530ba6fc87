// Renders an SVG drawing made of layers into an animated GIF, for the animations among the program's
// images (Qt plays GIF but cannot write it).
//
//   mirovane_gifanim --svg <drawing.svg> --out <file.gif> --frame <layer,layer,...:centiseconds> ...
//
// Every group whose id begins with "layer-" is hidden unless the frame names it; the rest of the
// drawing shows in every frame. The animation loops for ever.

#include <QByteArray>
#include <QColor>
#include <QCoreApplication>
#include <QDomDocument>
#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QSet>
#include <QStringList>
#include <QSvgRenderer>
#include <QVector>

#include <cstdio>

namespace {

// One --frame argument: the full ids of the layers to show, "layer-" included, and how long the
// picture stays. main sets the delay from the argument, so the default does not reach the file.
struct Frame
{
    QSet<QString> layers;
    int centiseconds = 100;
};

// 216 colours of the even cube and 40 greys, enough for flat drawings with smoothed edges.
QVector<QRgb> palette()
{
    QVector<QRgb> colors;
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b)
                colors.append(qRgb(r * 51, g * 51, b * 51));
    // The greys run from 0 to 249 in steps of 6 or 7; white comes from the cube's last entry.
    // Together with the cube this makes exactly 256 colours, the number the GIF header in main
    // announces and the most an 8-bit pixel can index.
    for (int i = 0; i < 40; ++i) {
        const int v = (i * 255 + 20) / 40;
        colors.append(qRgb(v, v, v));
    }
    return colors;
}

// Searches the whole palette by weighted squared distance, green counting most and blue least, and
// remembers the answer for each pixel colour. The cache holds bare indexes, so it must not be
// shared between different palettes.
int nearest(const QVector<QRgb> &colors, QRgb pixel, QHash<QRgb, int> &cache)
{
    const auto found = cache.constFind(pixel);
    if (found != cache.constEnd())
        return found.value();
    int best = 0;
    int bestDistance = INT_MAX;
    for (int i = 0; i < colors.size(); ++i) {
        const int dr = qRed(colors[i]) - qRed(pixel);
        const int dg = qGreen(colors[i]) - qGreen(pixel);
        const int db = qBlue(colors[i]) - qBlue(pixel);
        const int distance = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
        // The strict comparison keeps the first of equal entries: (51, 51, 51) is both cube entry
        // 43 and grey entry 224, and 43 is chosen.
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    cache.insert(pixel, best);
    return best;
}

// Packs codes of varying width into bytes, lowest bits first, as GIF requires. Writing 256 and
// then 257 in 9 bits each gives the bytes 00 and 03 and leaves two bits, which finish turns into
// 02.
class BitWriter
{
public:
    void write(int code, int bits)
    {
        // At most 7 bits wait here between calls, so a 12-bit code needs 19 of the 32 bits. The
        // code must fit in the given width, or its upper bits would run into the next code.
        m_buffer |= quint32(code) << m_count;
        m_count += bits;
        while (m_count >= 8) {
            m_bytes.append(char(m_buffer & 0xFF));
            m_buffer >>= 8;
            m_count -= 8;
        }
    }
    // Pads the last byte with zero bits. It does not reset the writer, so call it once, after the
    // last code.
    QByteArray finish()
    {
        if (m_count > 0)
            m_bytes.append(char(m_buffer & 0xFF));
        return m_bytes;
    }

private:
    QByteArray m_bytes;
    quint32 m_buffer = 0;
    int m_count = 0;
};

// LZW as GIF wants it, with 8-bit pixels.
QByteArray compress(const QByteArray &pixels)
{
    const int clearCode = 256;
    const int endCode = 257;
    BitWriter out;
    QHash<quint32, int> dictionary;
    int codeSize = 9;
    int nextCode = 258;
    out.write(clearCode, codeSize);
    // The first pixel starts the first match, so pixels must not be empty. The pixels 5 5 5 5 come
    // out as the codes 256, 5, 258, 5, 257.
    int current = quint8(pixels.at(0));
    for (int i = 1; i < pixels.size(); ++i) {
        const int value = quint8(pixels.at(i));
        // The key joins the code of the sequence matched so far with the next pixel. Codes stay
        // below 4096, so it takes at most 20 bits.
        const quint32 key = quint32(current) << 8 | quint32(value);
        const auto found = dictionary.constFind(key);
        if (found != dictionary.constEnd()) {
            current = found.value();
            continue;
        }
        out.write(current, codeSize);
        dictionary.insert(key, nextCode);
        // The width grows when code 512, 1024 or 2048 is assigned, not one code sooner, because a
        // decoder adds its entries one code later than this loop.
        if (nextCode >= (1 << codeSize))
            ++codeSize;
        ++nextCode;
        // GIF codes have at most 12 bits, so the dictionary starts afresh before they run out. The
        // clear code still goes out in the old width; the reader returns to 9 bits after it.
        if (nextCode == 4095) {
            out.write(clearCode, codeSize);
            dictionary.clear();
            codeSize = 9;
            nextCode = 258;
        }
        current = value;
    }
    out.write(current, codeSize);
    out.write(endCode, codeSize);
    return out.finish();
}

// Low byte first: 300 becomes 2C 01. Values must lie between 0 and 65535, since just the lower 16
// bits are kept.
void appendWord(QByteArray &data, int value)
{
    data.append(char(value & 0xFF));
    data.append(char((value >> 8) & 0xFF));
}

QImage renderFrame(const QDomDocument &drawing, const Frame &frame)
{
    // QDomDocument copies share their nodes, so a deep clone is needed; otherwise layers hidden
    // for one frame would stay hidden in the next.
    QDomDocument copy = drawing.cloneNode(true).toDocument();
    const QDomNodeList groups = copy.elementsByTagName(QStringLiteral("g"));
    for (int i = 0; i < groups.size(); ++i) {
        QDomElement group = groups.at(i).toElement();
        const QString id = group.attribute(QStringLiteral("id"));
        if (id.startsWith(QLatin1String("layer-")) && !frame.layers.contains(id))
            group.setAttribute(QStringLiteral("display"), QStringLiteral("none"));
    }
    QSvgRenderer renderer(copy.toByteArray());
    const QSize size = renderer.defaultSize();
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // White shows wherever the drawing paints nothing, so each frame is opaque and covers the one
    // before it.
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    renderer.render(&painter);
    painter.end();
    // main reads the scan lines as QRgb, which needs this 32-bit format without premultiplied
    // alpha.
    return image.convertToFormat(QImage::Format_RGB32);
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QString svgPath;
    QString outPath;
    QVector<Frame> frames;
    const QStringList args = app.arguments();
    // Arguments are taken in pairs. --frame may be repeated, and its order is the playing order.
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--svg")) {
            svgPath = args[i + 1];
        } else if (args[i] == QLatin1String("--out")) {
            outPath = args[i + 1];
        } else if (args[i] == QLatin1String("--frame")) {
            const QString spec = args[i + 1];
            Frame frame;
            // The last colon splits off the delay, and something must stand before it.
            // "layer-a,layer-b:50" shows two layers for half a second; ",:50" names none and shows
            // just the parts outside the layers.
            const int colon = spec.lastIndexOf(QLatin1Char(':'));
            bool ok = colon > 0;
            if (ok)
                frame.centiseconds = spec.mid(colon + 1).toInt(&ok);
            if (!ok) {
                std::fprintf(stderr, "bad frame: %s\n", qPrintable(spec));
                return 1;
            }
            for (const QString &layer : spec.left(colon).split(QLatin1Char(','), Qt::SkipEmptyParts))
                frame.layers.insert(layer.trimmed());
            frames.append(frame);
        } else {
            std::fprintf(stderr, "unknown option: %s\n", qPrintable(args[i]));
            return 1;
        }
    }
    QFile svgFile(svgPath);
    QDomDocument drawing;
    if (!svgFile.open(QIODevice::ReadOnly) || !drawing.setContent(&svgFile) || frames.isEmpty() || outPath.isEmpty()) {
        std::fprintf(stderr, "usage: mirovane_gifanim --svg <drawing.svg> --out <file.gif> --frame <layers:cs> ...\n");
        return 1;
    }

    const QVector<QRgb> colors = palette();
    QHash<QRgb, int> cache;
    QByteArray gif("GIF89a");
    QSize size;
    // The frames are collected apart from the header because the picture size, which the header
    // needs, is known only after the first one is rendered.
    QByteArray body;
    for (const Frame &frame : qAsConst(frames)) {
        const QImage image = renderFrame(drawing, frame);
        if (size.isEmpty())
            size = image.size();
        QByteArray pixels;
        pixels.reserve(image.width() * image.height());
        for (int y = 0; y < image.height(); ++y) {
            const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x)
                pixels.append(char(nearest(colors, line[x], cache)));
        }
        // Graphic control: keep the frame in place, the delay in hundredths of a second.
        body.append("\x21\xF9\x04\x04", 4);
        appendWord(body, frame.centiseconds);
        // The length is given explicitly because zero bytes would end a C string at once.
        body.append("\x00\x00", 2);
        body.append('\x2C');
        appendWord(body, 0);
        appendWord(body, 0);
        appendWord(body, image.width());
        appendWord(body, image.height());
        body.append('\x00');
        // Announces 8-bit pixels to the LZW decoder. It has to agree with compress, whose clear
        // code is 256 and whose first codes are 9 bits wide.
        body.append('\x08');
        const QByteArray data = compress(pixels);
        // GIF data travels in blocks of at most 255 bytes, each after its length: 600 bytes become
        // 255, 255 and 90. The zero after the loop ends the chain.
        for (int at = 0; at < data.size(); at += 255) {
            const QByteArray block = data.mid(at, 255);
            body.append(char(block.size()));
            body.append(block);
        }
        body.append('\x00');
    }
    appendWord(gif, size.width());
    appendWord(gif, size.height());
    gif.append('\xF7');
    gif.append('\x00');
    gif.append('\x00');
    for (QRgb color : colors) {
        gif.append(char(qRed(color)));
        gif.append(char(qGreen(color)));
        gif.append(char(qBlue(color)));
    }
    // The looping extension, with a repeat count of 0 for endless play. Its 19 bytes are 3 of
    // introduction, 11 of name and 5 of data.
    gif.append("\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00", 19);
    gif.append(body);
    gif.append('\x3B');

    QFile out(outPath);
    if (!out.open(QIODevice::WriteOnly) || out.write(gif) != gif.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(outPath));
        return 1;
    }
    return 0;
}
