#include "transform/ParameterValues.h"

#include <QUrl>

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
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

QString decode(const QString &text)
{
    if (!text.contains(QLatin1Char('%')))
        return text;
    return QString::fromUtf8(QByteArray::fromPercentEncoding(text.toUtf8()));
}

QStringList split(const QString &text)
{
    const QChar separator = text.contains(QChar(0x1F)) ? QChar(0x1F) : QLatin1Char('^');
    return text.split(separator);
}

QString join(const QStringList &elements)
{
    return elements.join(QChar(0x1F));
}

} // namespace ParameterText
