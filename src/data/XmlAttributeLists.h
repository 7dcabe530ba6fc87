#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QVector>

#include <deque>
#include <vector>

// The stream reader compares every attribute of an element with every attribute before it, so an
// element of many attributes costs the square of their count (100,000 attributes: over a minute).
// Long attribute lists are therefore read here, in one pass with a hash for the repeated names,
// and blanked in the text handed to the stream reader: the list becomes spaces, its line breaks
// kept, so that the reader's lines, columns and character offsets stay what they were. The
// reader then meets the element without attributes and takes them from here.
//
// A list is taken only when it is plainly well-formed and means the same without a document type:
// its values refer to no entity other than the five predefined ones and characters, and the text
// declares no attribute lists (defaults and types would change the values). Anything else is left
// to the stream reader, which reports it as it always has.
namespace XmlAttributeLists {

// Lists shorter than this stay with the stream reader, whose cost for them is small.
constexpr int minimumCount = 64;

struct Attribute
{
    QString name;
    QString value;
};

struct Tag
{
    qint64 end = 0; // offset just past the tag's '>', where the stream reader reports the element
    QVector<Attribute> attributes; // in name order
    QString repeatedName; // the first name given twice, if any
};

// Takes the long attribute lists of the start tags out of text, in the order of the tags.
std::deque<Tag> take(QString &text, int minimum = minimumCount);

// Where units were cut out of a text: count units taken out just before offset at of the
// shortened text.
struct Cut
{
    qint64 at = 0;
    qint64 count = 0;
};

// The same as take, with the lists cut out of the text instead of blanked: the stream reader
// keeps the white space of a tag as it reads it, and would hold a copy of every blanked list for
// as long as it reads. The line breaks stay (and a space where a carriage return would otherwise
// join the line feed after it), so the reader counts the same lines; cuts receives where units
// went, in order, for its offsets and columns to be mapped back to the text as written.
std::deque<Tag> cut(QString &text, int minimum, std::vector<Cut> &cuts);

// The same for an 8-bit text whose values are not needed (only the structure is read): true when
// anything was blanked.
bool blank(QByteArray &bytes, int minimum = minimumCount);

// A long list taken out of a text for a parser that keeps every attribute it meets, where only a
// few names are ever asked for.
struct SetAside
{
    qint64 element = 0; // the ordinal of its element among the text's start tags, from 0
    QString tag; // the element's name
    QVector<Attribute> kept; // the wanted names, in the order given: a later one replaces an earlier
};

// Takes the long lists of an 8-bit (UTF-8) text out of it, keeping of each the attributes whose
// names are in wanted. A list stays when a name is not plain ASCII, or a wanted value holds a raw
// tab or line break (the parser keeps them, the scan gives spaces) or other characters than plain
// UTF-8 without references. startTags receives the count of all the text's start tags.
std::vector<SetAside> setAside(QByteArray &bytes, const QSet<QByteArray> &wanted, int minimum, qint64 *startTags);

// The pairs of attributes the stream reader compares for an element of count attributes: what an
// element costs it beyond its length. Readers count them for tests and benchmarks.
inline qint64 comparedPairs(int count)
{
    return qint64(count) * (count - 1) / 2;
}

// The stream reader's message for a name given twice in one tag.
QString repeatedNameError(const QString &name);

} // namespace XmlAttributeLists
