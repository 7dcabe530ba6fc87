/*
 * Supplies the fallback fills and borders, matches relationship types across the format's two
 * forms, decodes part bytes to text, and cuts an element's source out of that text unchanged.
 */
#include "io/workbook/XlsxParts.h"

#include <QTextCodec>

namespace XlsxParts {

QString OffsetReader::rawElement()
{
    // Copied first because skipElement() calls next(), which overwrites m_start with each token.
    const qint64 start = m_start;
    skipElement(*this);
    if (m_reader.tokenType() == QXmlStreamReader::Invalid)
        return QString();
    return m_text.mid(int(start), int(m_reader.characterOffset() - start));
}

QStringList defaultFills()
{
    // Order matters: a cell format's fillId is an index into this list, so 0 is none and 1 is
    // gray125.
    return QStringList() << QStringLiteral("<fill><patternFill patternType=\"none\"/></fill>")
                         << QStringLiteral("<fill><patternFill patternType=\"gray125\"/></fill>");
}

QStringList defaultBorders()
{
    return QStringList() << QStringLiteral("<border><left/><right/><top/><bottom/><diagonal/></border>");
}

namespace {

const QLatin1String TransitionalTypes("http://schemas.openxmlformats.org/officeDocument/2006/relationships/");
const QLatin1String StrictTypes("http://purl.oclc.org/ooxml/officeDocument/relationships/");

} // namespace

bool isRelationshipType(const QString &type, const char *transitional)
{
    const QLatin1String name(transitional);
    if (type == name)
        return true;
    // Only the endings are compared: "styles" after the Strict prefix matches StylesType. A name
    // without the transitional prefix matches only exactly.
    return name.startsWith(TransitionalTypes) && type.startsWith(StrictTypes)
        && QStringView(type).mid(StrictTypes.size()) == name.mid(TransitionalTypes.size());
}

bool isStrictRelationshipType(const QString &type)
{
    return type.startsWith(StrictTypes);
}

QString partText(const QByteArray &bytes)
{
    // isUtf16() requires a byte-order mark, from which codecForUtfText() picks the byte order.
    QString text = isUtf16(bytes) ? QTextCodec::codecForUtfText(bytes)->toUnicode(bytes) : QString::fromUtf8(bytes);
    if (!text.isEmpty() && text.front() == QChar(0xFEFF))
        text.remove(0, 1);
    return text;
}

} // namespace XlsxParts
