#pragma once

#include "io/TableWriter.h"
#include "settings/FileType.h"

#include <QString>

class Dataset;
class Node;
class QWidget;

// Writes a table to a file of the given type with fixed settings (UTF-8, CR LF, a header, a
// byte-order mark except for JSON; delimited text takes its delimiter and quoting from the suffix;
// Excel writes every column as text into a new workbook with the sheet "Mirovane"). The file is
// replaced only once it was written whole. The result's warnings hold the delimited writer's text
// about replaced characters. Fails, writing nothing, for an empty path or no type.
WriteResult writeDatasetToFile(const Dataset &dataset, const QString &path, FileType fileType);

// The panels' export of a node's table: the type comes from the path's extension (the user is
// asked over parent when the extension has none). Fails for an empty path, no node, no type or a
// failed write; the caller shows the outcome.
WriteResult writeDataTableToFile(QWidget *parent, const Node *node, const QString &path);
