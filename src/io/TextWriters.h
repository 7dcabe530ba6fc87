#pragma once

#include "data/DelimitedText.h"
#include "io/WriteProgress.h"
#include "settings/IoOptions.h"

#include <QChar>
#include <QString>
#include <QStringList>

class Dataset;
class QTextStream;

// Writers of a dataset to an open text stream, one format each. Each sets the stream's codec
// (an unknown codec name leaves it alone), asks for a byte-order mark when bom is set (only
// Unicode codecs write one), ends every line, the last one too, with the chosen line end and
// flushes the stream. The caller opens the file and judges the outcome of the write.
// progress may be empty.

// warning, when given, receives the text about replaced characters (quoting Never), else stays.
void writeDelimited(QTextStream &stream, const Dataset &dataset, bool bom, const QString &codecName,
                    Delimiter delimiter, QChar customDelimiter, OutputQuoting quoting,
                    LineEnding lineEnding, bool writeHeader, QString *warning, const WriteProgress &progress);
void writeHtml(QTextStream &stream, const Dataset &dataset, bool bom, const QString &codecName,
               int indentWidth, const QString &title, const QString &comment, LineEnding lineEnding,
               bool writeHeader, bool htmlEncode, const WriteProgress &progress);
void writeMarkdown(QTextStream &stream, const Dataset &dataset, bool bom, const QString &codecName,
                   const QString &comment, LineEnding lineEnding, bool writeHeader, const WriteProgress &progress);
void writePlainText(QTextStream &stream, const Dataset &dataset, bool bom, const QString &codecName,
                    LineEnding lineEnding, bool writeHeader, const WriteProgress &progress);
void writeYaml(QTextStream &stream, const Dataset &dataset, bool bom, const QString &codecName,
               int indentWidth, const QString &comment, LineEnding lineEnding, const WriteProgress &progress);
void writeVCard(QTextStream &stream, const Dataset &dataset, bool bom, const QString &codecName,
                LineEnding lineEnding, const WriteProgress &progress);

// The same with the quoting as its stored integer (0 as needed, 1 always, 2 never).
QString formatDelimitedRow(const QStringList &values, QChar delimiterCharacter, int quoting,
                           int *replacedCount = nullptr);
// Column names, with "value1", "value2" ... for a dataset without header.
QStringList defaultColumnNames(const Dataset &dataset);
QString yamlValue(const QString &text);
bool isUtfCodec(const QString &codecName);
