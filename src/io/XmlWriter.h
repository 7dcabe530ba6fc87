#pragma once

#include "io/WriteOptions.h"
#include "settings/IoOptions.h"

#include <QString>
#include <QStringView>

class Dataset;
class QTextStream;

// Writes the table as XML: the root path (options.xmlRoot, dotted: a.b nests b inside a) holds one
// element per row named by the row path (options.xmlRow); dotted column names nest, and a last name
// part starting with "_" makes an attribute. The xmlAboveRoot lines go before the outermost element,
// the xmlBelowRoot lines just inside it. An empty table still gets its root element.
void writeXml(QTextStream &stream, const Dataset &dataset, const WriteOptions &options);

// XML escaping of a name or value; unless raw, every leading "!" is then removed and every
// space becomes "-". Characters that XML 1.0 does not allow are dropped.
QString cleanElementName(const QString &text, bool raw);
// Escapes & " ' < > as entities and drops the characters XML 1.0 forbids.
void appendXmlEscaped(QString &out, QStringView text);
QString xmlEscaped(QStringView text);
