#include "transforms/format/TransformDecode.h"

#include "data/Dataset.h"
#include "data/TextHelpers.h"
#include "transform/Parameter.h"
#include "transforms/support/FormatSupport.h"
#include "transforms/support/RewrittenRows.h"

#include <QByteArray>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QUrl>

namespace {

// The keys of the options, as documents and saved defaults store them: never change one.
namespace key {
constexpr char Columns[] = "Columns";
constexpr char Decode[] = "Decode";
} // namespace key

// Cell text is not trusted: a linked style sheet or image in it must not make the program read a
// local file (an endless device or a named pipe would exhaust memory or hang the run).
class NoResourceDocument : public QTextDocument
{
protected:
    QVariant loadResource(int, const QUrl &) override { return QVariant(); }
};

QString fromBase64(const QString &text)
{
    const QByteArray bytes = QByteArray::fromBase64(text.toUtf8());
    // Read as text up to the first zero byte.
    return QString::fromUtf8(bytes.constData(), int(qstrnlen(bytes.constData(), uint(bytes.size()))));
}

// Whether an ASCII character stays as it is in URL encoding: letters, digits and "-._~".
bool isUnreservedInUrl(char16_t c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.'
           || c == '_' || c == '~';
}

// The URL encoding of the text, as QUrl::toPercentEncoding gives it: every byte of its UTF-8 other
// than an unreserved character as '%' and two upper-case hexadecimal digits. A text of ASCII alone
// (most cells) is encoded straight into the new text, made once at its size, and a text with
// nothing to encode is handed back as it is; any other goes through UTF-8.
QString toUrlEncoding(const QString &value)
{
    const int size = value.size();
    const char16_t *const text = reinterpret_cast<const char16_t *>(value.constData());
    int encoded = 0;
    for (int i = 0; i < size; ++i) {
        const char16_t c = text[i];
        if (c >= 0x80)
            return QString::fromLatin1(QUrl::toPercentEncoding(value));
        encoded += isUnreservedInUrl(c) ? 0 : 1;
    }
    if (encoded == 0)
        return value;
    static const char hexDigits[] = "0123456789ABCDEF";
    QString result(size + 2 * encoded, Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(result.data());
    for (int i = 0; i < size; ++i) {
        const char16_t c = text[i];
        if (isUnreservedInUrl(c)) {
            *out++ = c;
        } else {
            *out++ = u'%';
            *out++ = char16_t(hexDigits[c >> 4]);
            *out++ = char16_t(hexDigits[c & 0xf]);
        }
    }
    return result;
}

// A cell's text converted as the option at conversion says, for every conversion but rich text
// (5), which a document of the calling thread reads.
QString decoded(int conversion, const QString &value)
{
    switch (conversion) {
    case 1:
        return fromBase64(value);
    case 2:
        return QString::fromLatin1(value.toUtf8().toBase64());
    case 3:
        return QUrl::fromPercentEncoding(value.toUtf8());
    case 4:
        return toUrlEncoding(value);
    case 6:
        return value.toHtmlEscaped();
    case 7:
        return unescapeXml(value);
    default:
        return escapeXml(value);
    }
}

} // namespace

QSet<QString> TransformDecode::keywords() const
{
    QSet<QString> words = Transform::keywords();
    for (const char *word : {"decodes", "base64", "urls", "escaped", "escaping", "xml", "html",
                             "encodes", "encodings", "decodings"})
        words.insert(QLatin1String(word));
    return words;
}

QStringList TransformDecode::conversionNames()
{
    return {QStringLiteral("<select>"),
            QStringLiteral("From Base64 encoding"),
            QStringLiteral("To Base64 encoding"),
            QStringLiteral("From URL encoding"),
            QStringLiteral("To URL encoding"),
            QStringLiteral("From escaped HTML"),
            QStringLiteral("To escaped HTML"),
            QStringLiteral("From escaped XML"),
            QStringLiteral("To escaped XML")};
}

void TransformDecode::createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults)
{
    Transform::createParameters(inputs, useSavedDefaults);
    addParameter(FormatSupport::makeColumnsParameter(inputs));

    const QStringList names = conversionNames();
    auto *decode = new Parameter(ParameterKind::Selection, QLatin1String(key::Decode),
                                 QStringLiteral("Change"), names.first(), names);
    decode->setChoiceRequired(true);
    decode->setToolTip(QStringLiteral("Select how to decode/encode the data."));
    applySavedDefault(useSavedDefaults, decode);
    addParameter(decode);
}

// Rich text is read by a document of the calling thread alone, through one cache: no part of
// the rows made on the cores can.
Dataset TransformDecode::executeRefused(const QList<DataNode *> &inputs)
{
    Dataset out;
    const Parameter *columnsParameter = parameter(key::Columns);
    const Parameter *decodeParameter = parameter(key::Decode);
    MIROVANE_CHECK(columnsParameter && decodeParameter && decodeParameter->selectedIndex() == 5, return out);
    out = inputs.first()->takeDataset();
    const QList<ColumnIndex> columns = FormatSupport::selectedColumns(columnsParameter, out);
    if (columns.isEmpty()) {
        setResultMessage(QStringLiteral("No changes"));
        return out;
    }
    NoResourceDocument resources;
    // Rich-text parsing is costly; equal cells share one conversion.
    QHash<QString, QString> htmlCache;
    auto convert = [&](const QString &value) -> QString {
        const auto found = htmlCache.constFind(value);
        if (found != htmlCache.constEnd())
            return *found;
        if (htmlCache.size() >= 100000)
            htmlCache.clear();
        const QString text = QTextDocumentFragment::fromHtml(value, &resources).toPlainText();
        htmlCache.insert(value, text);
        return text;
    };
    qint64 changed = 0;
    qint64 unchanged = 0;
    FormatSupport::rewriteCells(*this, out, columns, convert, changed, unchanged, false);
    setResultMessage(FormatSupport::changedMessage(changed, unchanged));
    return out;
}


std::shared_ptr<RowMaker> TransformDecode::maker() const
{
    const Parameter *columns = parameter(key::Columns);
    const Parameter *decode = parameter(key::Decode);
    // Rich text is read by a document of the calling thread alone (executeRefused).
    if (!columns || !decode || decode->selectedIndex() == 5)
        return nullptr;
    const int conversion = decode->selectedIndex();
    auto convert = [conversion](const QString &value) { return decoded(conversion, value); };
    return std::make_shared<RewrittenRows<decltype(convert)>>(
        *columns, convert, conversion <= 0 || conversion > 8);
}
