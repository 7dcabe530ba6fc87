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
// Every root, record, element and attribute name is an XML name (without a colon) that the
// encoding holds: formed as always (every leading "!" left out, each space a "-"), then each
// character a name may not hold becomes "_", and "_" goes before an empty name, a first character
// that may not start one and a name starting with "xml"; a name so changed that meets another
// name of its kind beside it takes "_2", "_3" ... after it. Characters the codec lacks are written
// as character references in values. warnings, when given, receives the names written otherwise
// than given (with their columns), the columns whose values held characters XML cannot hold
// (control characters), left out, and the lone surrogates written as U+FFFD.
void writeXml(QTextStream &stream, const Dataset &dataset, const WriteOptions &options,
              QStringList *warnings = nullptr);

// Whether the character is written into XML and HTML: not the control characters but tab, LF and
// CR (DEL and U+0080 to U+009F among them, which XML 1.0 allows but XML 1.1 and HTML do not, and
// which readers show as other characters), nor U+FFFE and U+FFFF.
bool isXmlCharacter(QChar c);
// Where an escaped text goes: HTML escapes & " < > as entities; XML also ' and CR (as a character
// reference, which a reader would read as a line feed), and an XML attribute LF and tab too (which a
// reader would read as spaces).
enum class MarkupPlace { HtmlText, XmlText, XmlAttribute };
// Appends the text escaped for its place, without the characters isXmlCharacter refuses; gives
// whether any was left out.
bool appendMarkupEscaped(QString &out, QStringView text, MarkupPlace place);
// Appends the text without the characters isXmlCharacter refuses; gives whether any was dropped.
bool appendWithoutControls(QString &out, QStringView text);
// The comment as an XML or HTML comment, "<!--" to "-->", that holds the text as typed and always
// parses: every "--" is broken by a space, as is a last "-" (and, in HTML, a first ">" or "->"),
// and the characters isXmlCharacter refuses are left out.
QString markupComment(const QString &comment, bool html);
// The warning about the columns whose control characters were left out of a file of the format,
// added where leftOut flags any (by position in names).
void addLeftOutWarning(QStringList *warnings, const QString &format, const QStringList &names,
                       const QVector<bool> &leftOut);
