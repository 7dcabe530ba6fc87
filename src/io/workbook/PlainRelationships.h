#pragma once

#include <QString>
#include <QVector>

// The relationships part of a package in the plain form that writers produce: an optional XML
// declaration, a Relationships element with at most a default namespace, and self-closing
// Relationship elements whose attributes hold no line breaks, no references other than the five
// predefined ones and nothing unusual, with only white space around them. Read straight from the
// text, it costs a fraction of a general XML reader: a sheet may link hundreds of thousands of
// cells, each with a relationship. Any other form is left to the XML reader, which also judges
// whether it is well formed.
namespace PlainRelationships {

struct Entry
{
    QString id;
    QString type;
    QString target;
    QString targetMode;
};

// The entries in the order of the text; false (entries undefined) when the text is not in the
// plain form.
bool read(const QString &xml, QVector<Entry> *entries);

} // namespace PlainRelationships
