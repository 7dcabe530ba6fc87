/*
 * Turns option values to and from the variants and text that documents keep. Elements are encoded
 * before they are joined, and split before they are decoded, so an encoded separator inside an
 * element is never taken for a boundary. Elements reads the same text piece by piece, through one
 * cursor that find() moves and that text(), raw() and toInt() share.
 */
#include "transform/ParameterValues.h"

#include "data/HexDigit.h"
#include "data/TextHelpers.h"

QLocale localeFromVariant(const QVariant &variant)
{
    if (!variant.isValid() || variant.isNull())
        return QLocale();
    if (variant.type() == QVariant::Locale)
        return variant.toLocale();
    const QString name = variant.toString();
    return name.isEmpty() ? QLocale() : QLocale(name);
}

QString selectedOptionText(const QVariant &value, const QVariant &options)
{
    const QStringList texts = options.toStringList();
    const QString text = value.toString();
    if (texts.contains(text))
        return text;
    return texts.value(0);
}

namespace ParameterText {

QString encode(const QString &text)
{
    return percentEncode(text);
}

// Only "%" followed by two hexadecimal digits is an escape; any other "%" stays as it is, so a
// hand-edited document cannot make characters disappear.
QString decode(const QString &text)
{
    if (!text.contains(QLatin1Char('%')))
        return text;
    const QByteArray bytes = text.toUtf8();
    QByteArray decoded;
    decoded.reserve(bytes.size());
    for (int i = 0; i < bytes.size(); ++i) {
        // The bound keeps both digits inside the text: a final "%4" is copied as it stands.
        if (bytes.at(i) == '%' && i + 2 < bytes.size()) {
            const int high = hexDigitValue(bytes.at(i + 1));
            const int low = hexDigitValue(bytes.at(i + 2));
            if (high >= 0 && low >= 0) {
                decoded.append(char(high * 16 + low));
                i += 2;
                continue;
            }
        }
        decoded.append(bytes.at(i));
    }
    // With its length: a decoded "%00" must not end the text.
    return QString::fromUtf8(decoded.constData(), decoded.size());
}

QStringList split(const QString &text)
{
    return splitAtUnitSeparator(text);
}

QString join(const QStringList &elements)
{
    return joinWithUnitSeparator(elements);
}

// Keeps a reference, so the string passed in must outlive this object and stay unchanged. An empty
// text counts as one empty element.
Elements::Elements(const QString &text)
    : m_text(text), m_separator(text.contains(QChar(0x1F)) ? QChar(0x1F) : QChar(QLatin1Char('^'))),
      m_size(text.count(m_separator) + 1)
{
}

QStringRef Elements::find(int index)
{
    if (index < m_index) {
        m_index = 0;
        m_start = 0;
        m_end = -1;
    }
    // The index must be below size(): with no separator left, indexOf gives -1 and the start would
    // wrap to 0. For "a^bc^d" and index 2, m_start goes 0, 2, 5, and the end becomes the text's
    // size, 6.
    for (; m_index < index; ++m_index) {
        m_start = (m_end >= 0 ? m_end : m_text.indexOf(m_separator, m_start)) + 1;
        m_end = -1;
    }
    if (m_end < 0) {
        m_end = m_text.indexOf(m_separator, m_start);
        if (m_end < 0)
            m_end = m_text.size();
    }
    return m_text.midRef(m_start, m_end - m_start);
}

QString Elements::text(int index)
{
    return decode(find(index).toString());
}

int Elements::toInt(int index, bool *ok)
{
    const QStringRef element = find(index);
    // Most elements are a few digits, read here without the general parser.
    if (!element.isEmpty() && element.size() < 10) {
        // Nine digits reach at most 999999999, which fits an int, so the sum cannot overflow. A
        // sign, a space or a "%" sets -1 and leaves the element to the general parser below.
        int value = 0;
        for (const QChar c : element) {
            const ushort u = c.unicode();
            if (u < '0' || u > '9') {
                value = -1;
                break;
            }
            value = value * 10 + (u - '0');
        }
        if (value >= 0) {
            if (ok)
                *ok = true;
            return value;
        }
    }
    return element.contains(QLatin1Char('%')) ? decode(element.toString()).toInt(ok) : element.toInt(ok);
}

} // namespace ParameterText
