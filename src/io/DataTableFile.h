#pragma once

#include "settings/FileType.h"

#include <QString>

class Dataset;
class Node;
class QWidget;

// Writes a table to a file of the given type with fixed settings (UTF-8, CR LF, a header, a
// byte-order mark except for JSON; delimited text takes its delimiter and quoting from the suffix;
// Excel writes every column as text into a new workbook with the sheet "Mirovane"). The file is
// replaced only once it was written whole. warning, when given, receives the delimited writer's
// text about replaced characters. Returns false when nothing was written.
bool writeDatasetToFile(const Dataset &dataset, const QString &path, FileType fileType, QString *warning);

// The panels' export of a node's table: the type comes from the path's extension (the user is
// asked when the extension has none), the delimited writer's warning is shown in a box over parent.
// False for an empty path, no node, no type or a failed write.
bool writeDataTableToFile(QWidget *parent, const Node *node, const QString &path);
