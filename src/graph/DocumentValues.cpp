// The attribute texts of a ".transform" document: each kind of value (text, numbers, colours,
// points, lists) written percent-encoded and read back, from a DOM element and a DocumentTree
// element alike, a missing or unusable attribute giving the default.
#include "graph/DocumentValues.h"

#include "data/ColorText.h"
#include "data/TextHelpers.h"

#include <QLocale>

#include <cmath>

namespace {

const QChar unitSeparator(0x1F);
// The reader parses with the raw separators swapped for this private-use character.
const QChar parsedSeparator(0xE01F);

// Undoes the swap on a parsed value. Both presentAttribute overloads run it before their callers
// split or percent-decode, so the code below only has to look for U+001F, and a U+E01F that
// appears through decoding is left as it is.
QString restoredSeparators(QString text)
{
    if (text.contains(parsedSeparator))
        text.replace(parsedSeparator, unitSeparator);
    return text;
}

// The stored text of an attribute, looked up once; false when the element lacks it.
bool presentAttribute(const QDomElement &element, const QString &name, QString *text)
{
    // childValueOf passes a null element when no child has the tag; that counts as lacking the
    // attribute.
    if (element.isNull())
        return false;
    // A handle of the same element: the lookup is not marked const.
    const QDomAttr attribute = QDomElement(element).attributeNode(name);
    // Only a missing attribute gives false. One that is present but empty gives true with an empty
    // text, so a caller's default does not replace it.
    if (attribute.isNull())
        return false;
    *text = restoredSeparators(attribute.value());
    return true;
}

// The same contract for the compact tree. An element whose block of attributes was given up
// through release() answers as one without attributes, so the readers would return defaults for
// it: read an element before releasing it.
bool presentAttribute(const DocumentTree::Element &element, const QString &name, QString *text)
{
    if (!element.attribute(name, text))
        return false;
    *text = restoredSeparators(*text);
    return true;
}

QDomElement firstChildOf(const QDomNode &parent, const QString &tag)
{
    if (parent.isNull())
        return QDomElement();
    // The DOM keeps text and comments as nodes among the elements, so the walk passes over
    // whatever is not an element. Only direct children are looked at, and the first match in
    // document order wins.
    for (QDomNode child = parent.firstChild(); !child.isNull(); child = child.nextSibling()) {
        if (child.isElement() && child.toElement().tagName() == tag)
            return child.toElement();
    }
    return QDomElement();
}

DocumentTree::Element firstChildOf(const DocumentTree::Element &parent, const QString &tag)
{
    return parent.firstChildElement(tag);
}

// Leaves *value untouched on failure, which lets callers preload it with their default. Text that
// is empty, not decimal or outside the range of int fails: "3000000000" is refused, not wrapped.
bool parseInt(const QString &text, int *value)
{
    bool ok = false;
    const int parsed = text.toInt(&ok, 10);
    if (ok)
        *value = parsed;
    return ok;
}

// Like parseInt, writes *value only on success. The C locale keeps the decimal point a point
// whatever the user's language settings are, so a document reads the same on every machine.
bool parseReal(const QString &text, double *value)
{
    bool ok = false;
    const double parsed = QLocale::c().toDouble(text, &ok);
    // "inf" and "nan" parse, but no stored position, size or range can use them.
    if (!ok || !std::isfinite(parsed))
        return false;
    *value = parsed;
    return true;
}

} // namespace

// An infinite or NaN value comes out as "inf" or "nan", which parseReal refuses, so such a value
// reads back as the reader's default.
QString documentRealText(double value)
{
    // Shortest text that reads back as the same double.
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

// Every reader below reads a DOM element and an element of a DocumentTree alike.
namespace {

// The default is percent-decoded just as a stored text is, so a default holding a literal percent
// sign has to be passed encoded.
template <typename Element>
QString stringAttributeOf(const Element &element, const QString &name, const QString &defaultValue)
{
    QString text;
    return percentDecode(presentAttribute(element, name, &text) ? text : defaultValue);
}

// The text still percent-encoded, with its separators restored. stringListAttributeOf needs it in
// this form, as it must split before decoding. A missing and an empty attribute look the same
// here.
template <typename Element>
QString rawAttributeOf(const Element &element, const QString &name)
{
    QString text;
    return presentAttribute(element, name, &text) ? text : QString();
}

template <typename Element>
int intAttributeOf(const Element &element, const QString &name, int defaultValue)
{
    // Most attributes of most items are left at their default: no text is made for those.
    int value = defaultValue;
    QString text;
    if (presentAttribute(element, name, &text))
        parseInt(percentDecode(text), &value);
    return value;
}

// A missing attribute arrives as an empty text, which parseReal refuses, so missing, empty and
// unreadable values share one path to the default.
template <typename Element>
double realAttributeOf(const Element &element, const QString &name, double defaultValue)
{
    double value = defaultValue;
    parseReal(stringAttributeOf(element, name, QString()), &value);
    return value;
}

// Takes the first UTF-16 unit of the decoded text and ignores the rest. Unlike stringAttributeOf,
// an empty attribute gives the default.
template <typename Element>
QChar charAttributeOf(const Element &element, const QString &name, QChar defaultValue)
{
    const QString text = stringAttributeOf(element, name, QString());
    return text.isEmpty() ? defaultValue : text.at(0);
}

// The default takes the same way through textToColor as a stored text, so the result is always a
// colour that function made. For a stored text it cannot read, the outcome is its own answer and
// not defaultValue.
template <typename Element>
QColor colorAttributeOf(const Element &element, const QString &name, const QColor &defaultValue)
{
    QString text;
    return textToColor(presentAttribute(element, name, &text) ? percentDecode(text) : colorToText(defaultValue));
}

// An attribute that is present but empty counts as not there.
template <typename Element>
bool hasAttributeOf(const Element &element, const QString &name)
{
    QString text;
    return presentAttribute(element, name, &text) && !text.isEmpty();
}

template <typename Element>
QStringList stringListAttributeOf(const Element &element, const QString &name)
{
    const QString raw = rawAttributeOf(element, name);
    // Splitting an empty text would give a list of one empty item, so it is answered here with an
    // empty list.
    if (raw.isEmpty())
        return QStringList();
    // U+001F takes precedence: when the text has one, a '^' is an ordinary character of its item.
    // Without one, '^' is the separator, as setLegacyPointAttribute writes it, so "3^4" gives "3"
    // and "4". The split comes before decoding, so an encoded separator inside an item does not
    // divide it.
    const QStringList items = raw.contains(unitSeparator) ? raw.split(unitSeparator) : raw.split(QLatin1Char('^'));
    return percentDecodeList(items);
}

// Items that are not integers are dropped, not replaced: "1^x^3" gives 1 and 3. The result can be
// shorter than the stored list, so an index into it need not match the stored place.
template <typename Element>
QList<int> intListAttributeOf(const Element &element, const QString &name)
{
    QList<int> values;
    const QStringList items = stringListAttributeOf(element, name);
    values.reserve(items.size());
    for (const QString &item : items) {
        int value = 0;
        if (parseInt(item, &value))
            values.append(value);
    }
    return values;
}

template <typename Element>
QPointF pointAttributeOf(const Element &element, const QString &name, const QPointF &defaultValue)
{
    // Far beyond any canvas, yet small enough that the scene's placement, snapping and drawing
    // can round positions to ints; farther positions are ignored like unreadable ones.
    const double limit = 1e9;
    const QStringList items = stringListAttributeOf(element, name);
    double x = 0;
    double y = 0;
    // Both coordinates must be usable or neither is taken: "10^20" gives (10, 20), while "10",
    // "10^20^30" and "10^x" all give the default.
    if (items.size() == 2 && parseReal(items.at(0), &x) && parseReal(items.at(1), &y) && std::abs(x) <= limit
        && std::abs(y) <= limit)
        return QPointF(x, y);
    return defaultValue;
}

// A missing child and a child without a "value" attribute both give the decoded default. As
// addValueElement leaves the attribute out for an empty text, an empty text written there reads
// back as the default passed here.
template <typename Element>
QString childValueOf(const Element &parent, const QString &tag, const QString &defaultValue)
{
    const auto child = firstChildOf(parent, tag);
    QString text;
    if (!presentAttribute(child, QStringLiteral("value"), &text))
        return percentDecode(defaultValue);
    return percentDecode(text);
}

// The default travels as text through childValueOf, so it applies only when the child or its value
// is missing. A value that is there but not an integer gives 0, where intAttributeOf would keep
// the default.
template <typename Element>
int childIntValueOf(const Element &parent, const QString &tag, int defaultValue)
{
    int value = 0;
    parseInt(childValueOf(parent, tag, QString::number(defaultValue)), &value);
    return value;
}

} // namespace

// Defines the plain overloads for one kind of tree, each passing on to its template above. Node is
// the type of a parent: in the DOM that may be any node, such as the document itself, while
// DocumentTree uses its element type for both. In boolAttribute any integer but 0 is true, and a
// word such as "true" is no integer and gives the default. A line comment inside would swallow the
// continued lines after it.
#define MIROVANE_DOCUMENT_READERS(Element, Node)                                                                   \
    QString stringAttribute(const Element &element, const QString &name, const QString &defaultValue)           \
    {                                                                                                              \
        return stringAttributeOf(element, name, defaultValue);                                                     \
    }                                                                                                              \
    QString rawAttribute(const Element &element, const QString &name) { return rawAttributeOf(element, name); }    \
    int intAttribute(const Element &element, const QString &name, int defaultValue)                               \
    {                                                                                                              \
        return intAttributeOf(element, name, defaultValue);                                                        \
    }                                                                                                              \
    bool boolAttribute(const Element &element, const QString &name, bool defaultValue)                            \
    {                                                                                                              \
        return intAttributeOf(element, name, defaultValue ? 1 : 0) != 0;                                           \
    }                                                                                                              \
    double realAttribute(const Element &element, const QString &name, double defaultValue)                        \
    {                                                                                                              \
        return realAttributeOf(element, name, defaultValue);                                                       \
    }                                                                                                              \
    QChar charAttribute(const Element &element, const QString &name, QChar defaultValue)                          \
    {                                                                                                              \
        return charAttributeOf(element, name, defaultValue);                                                       \
    }                                                                                                              \
    QColor colorAttribute(const Element &element, const QString &name, const QColor &defaultValue)                \
    {                                                                                                              \
        return colorAttributeOf(element, name, defaultValue);                                                      \
    }                                                                                                              \
    bool hasAttribute(const Element &element, const QString &name) { return hasAttributeOf(element, name); }       \
    QStringList stringListAttribute(const Element &element, const QString &name)                                  \
    {                                                                                                              \
        return stringListAttributeOf(element, name);                                                               \
    }                                                                                                              \
    QList<int> intListAttribute(const Element &element, const QString &name)                                      \
    {                                                                                                              \
        return intListAttributeOf(element, name);                                                                  \
    }                                                                                                              \
    QPointF pointAttribute(const Element &element, const QString &name, const QPointF &defaultValue)              \
    {                                                                                                              \
        return pointAttributeOf(element, name, defaultValue);                                                      \
    }                                                                                                              \
    Element firstChildElement(const Node &parent, const QString &tag) { return firstChildOf(parent, tag); }        \
    QString childValue(const Node &parent, const QString &tag, const QString &defaultValue)                       \
    {                                                                                                              \
        return childValueOf(parent, tag, defaultValue);                                                            \
    }                                                                                                              \
    int childIntValue(const Node &parent, const QString &tag, int defaultValue)                                   \
    {                                                                                                              \
        return childIntValueOf(parent, tag, defaultValue);                                                         \
    }

// A further tree type needs its own presentAttribute and firstChildOf overloads, declared above
// the templates that call them, besides a line here.
MIROVANE_DOCUMENT_READERS(QDomElement, QDomNode)
MIROVANE_DOCUMENT_READERS(DocumentTree::Element, DocumentTree::Element)

#undef MIROVANE_DOCUMENT_READERS

void setStringAttribute(QDomElement &element, const QString &name, const QString &text, bool omitEmpty, bool encode)
{
    // Skipping writes nothing and removes nothing: a value the element already has stays.
    if (omitEmpty && text.isEmpty())
        return;
    // Without encoding the text is stored as given, yet stringAttribute still percent-decodes it
    // on reading; only rawAttribute hands it back undecoded.
    element.setAttribute(name, encode ? percentEncode(text) : text);
}

void setIntAttribute(QDomElement &element, const QString &name, int value)
{
    element.setAttribute(name, QString::number(value));
}

void setRealAttribute(QDomElement &element, const QString &name, double value)
{
    element.setAttribute(name, percentEncode(documentRealText(value)));
}

void setColorAttribute(QDomElement &element, const QString &name, const QColor &color)
{
    // An invalid colour is left out, so reading it falls back to the reader's default.
    if (!color.isValid())
        return;
    element.setAttribute(name, percentEncode(colorToText(color)));
}

void setStringListAttribute(QDomElement &element, const QString &name, const QStringList &texts)
{
    // The mirror of stringListAttributeOf: items are encoded one by one and then joined, as the
    // reader splits first and decodes after.
    const QString joined = joinWithUnitSeparator(percentEncodeList(texts));
    // Nothing is written for an empty joined text; the reader returns an empty list for a missing
    // attribute, so an empty list survives the round trip.
    if (!joined.isEmpty())
        element.setAttribute(name, joined);
}

void setIntListAttribute(QDomElement &element, const QString &name, const QList<int> &values)
{
    QStringList texts;
    texts.reserve(values.size());
    for (int value : values)
        texts.append(QString::number(value));
    setStringListAttribute(element, name, texts);
}

// Stored as a list of two, x first, which is the count and order pointAttributeOf expects. The
// range is not checked here: a coordinate beyond 1e9 either way is written, but reads back as the
// default.
void setPointAttribute(QDomElement &element, const QString &name, const QPointF &point)
{
    setStringListAttribute(element, name, {documentRealText(point.x()), documentRealText(point.y())});
}

void setLegacyPointAttribute(QDomElement &element, const QString &name, const QPointF &point)
{
    // The coordinates are encoded separately so that the '^' between them stays raw for the reader
    // to split at; (3, 4) becomes "3^4".
    const QString text = percentEncode(documentRealText(point.x())) + QLatin1Char('^')
        + percentEncode(documentRealText(point.y()));
    element.setAttribute(name, text);
}

QDomElement addValueElement(QDomDocument &document, QDomElement &parent, const QString &tag, const QString &text)
{
    // A DOM node is created by its document and stays outside the tree until appended. The handle
    // returned refers to that same node, so attributes a caller sets on it afterwards land in the
    // document.
    QDomElement child = document.createElement(tag);
    if (!text.isEmpty())
        child.setAttribute(QStringLiteral("value"), percentEncode(text));
    parent.appendChild(child);
    return child;
}

// The text of a number is never empty, so the "value" attribute is written for 0 too.
QDomElement addIntValueElement(QDomDocument &document, QDomElement &parent, const QString &tag, int value)
{
    return addValueElement(document, parent, tag, QString::number(value));
}
