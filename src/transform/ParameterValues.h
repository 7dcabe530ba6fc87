#pragma once

#include <QLocale>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>

// The type id of an option value kept in a variant as itself, registered with its equality on
// first use: options compare their values, as undo and the check for edits do.
template <typename Value>
int keptValueTypeId()
{
    static const int id = [] {
        const int type = qRegisterMetaType<Value>();
        QMetaType::registerEqualsComparator<Value>();
        return type;
    }();
    return id;
}

// The variant's locale when it holds a valid one, else the default locale.
QLocale localeFromVariant(const QVariant &variant);
// The value's text when the options hold it (exact match), else the first option, else empty.
QString selectedOptionText(const QVariant &value, const QVariant &options);

// Element-wise text form of option values in documents.
namespace ParameterText {

// Every UTF-8 byte outside letters, digits, "-", ".", "_" and "~" as "%XX".
QString encode(const QString &text);
QString decode(const QString &text);
// Split at U+001F when the text holds one, else at "^" (older documents); empty parts kept.
QStringList split(const QString &text);
QString join(const QStringList &elements);

// The elements of a stored text as split() finds them and decode() reads them, without a copy of
// each: a stored option may hold millions. Reading them in order walks the text once; asking for
// an earlier element walks it again from the start.
class Elements
{
public:
    explicit Elements(const QString &text);
    int size() const { return m_size; }
    QString text(int index);
    // The element as stored, before decoding.
    QStringRef raw(int index) { return find(index); }
    // As decode(text(index)).toInt(ok) reads it.
    int toInt(int index, bool *ok = nullptr);

private:
    QStringRef find(int index);

    const QString &m_text;
    QChar m_separator;
    int m_size;
    int m_index = 0;
    int m_start = 0;
    // Where the element at m_index ends, once found; -1 before.
    int m_end = -1;
};

} // namespace ParameterText
