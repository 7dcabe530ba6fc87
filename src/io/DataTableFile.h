#pragma once

#include "io/TableWriter.h"
#include "settings/FileType.h"

#include <QString>

class Dataset;

// Writes a table to a file of the given type with fixed settings (UTF-8, CR LF, a header, a
// byte-order mark except for JSON; delimited text takes its delimiter and quoting from the suffix;
// Excel writes every column as text into a new workbook with the sheet "Mirovane"). The file is
// replaced only once it was written whole. The result's warnings hold the delimited writer's text
// about replaced characters. Fails, writing nothing, for an empty path or no type.
WriteResult writeDatasetToFile(const Dataset &dataset, const QString &path, FileType fileType);
