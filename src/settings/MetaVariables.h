#pragma once

#include <QString>
#include <QStringList>

class Dataset;

// Variables "$(Name)" of an input's meta text: facts about the source file, the machine, the moment and
// the table read.

// "$(%1)" filled with the name.
QString metaVariable(const QString &name);
// The fifteen variables in code-unit order of their names; without the file variables unless asked.
QStringList metaVariables(bool withFileVariables);
// The meta text with its variables replaced; text that names no variable stays as it is.
QString substituteMetaVariables(const QString &metaText, const QString &filePath, const QString &sheetName,
                                const Dataset &data);
