#pragma once

#include "io/WriteOptions.h"
#include "settings/IoOptions.h"

#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVector>

class Dataset;
class QTextStream;

// Writes the table as XML: the root path (options.xmlRoot, dotted: a.b nests b inside a) holds one
// element per row named by the row path (options.xmlRow); dotted column names nest, and a last name
// part starting with "_" makes an attribute. The xmlAboveRoot lines go before the outermost element,
// the xmlBelowRoot lines just inside it. An empty table still gets its root element.
// Characters the codec lacks are written as character references. warnings, when given, receives
// the columns whose values held characters XML cannot hold (control characters), left out.
void writeXml(QTextStream &stream, const Dataset &dataset, const WriteOptions &options,
              QStringList *warnings = nullptr);

// XML escaping of a name or value; unless raw, every leading "!" is then removed and every
// space becomes "-". Characters that XML 1.0 does not allow are dropped.
QString cleanElementName(const QString &text, bool raw);
// Whether XML 1.0 allows the character in a document (not the control characters but tab, LF
// and CR, nor U+FFFE and U+FFFF).
bool isXmlCharacter(QChar c);
// Where an escaped text goes: HTML escapes & " < > as entities; XML also ' and CR (as a character
// reference, which a reader would read as a line feed), and an XML attribute LF and tab too (which a
// reader would read as spaces).
enum class MarkupPlace { HtmlText, XmlText, XmlAttribute };
// Appends the text escaped for its place, without the characters XML 1.0 forbids (which HTML cannot
// hold either); gives whether any was left out.
bool appendMarkupEscaped(QString &out, QStringView text, MarkupPlace place);
QString xmlEscaped(QStringView text);
// Appends the text without the characters XML forbids (which HTML cannot hold either); gives
// whether any was dropped.
bool appendWithoutControls(QString &out, QStringView text);
// The comment as an XML or HTML comment, "<!--" to "-->", that holds the text as typed and always
// parses: every "--" is broken by a space, as is a last "-" (and, in HTML, a first ">" or "->"),
// and the characters XML forbids are left out.
QString markupComment(const QString &comment, bool html);
// The warning about the columns whose control characters were left out of a file of the format,
// added where leftOut flags any (by position in names).
void addLeftOutWarning(QStringList *warnings, const QString &format, const QStringList &names,
                       const QVector<bool> &leftOut);
