#include "io/DataTableFile.h"

#include "data/Dataset.h"
#include "graph/Node.h"
#include "io/ExcelSheetWriter.h"
#include "io/JsonWriter.h"
#include "io/TextWriters.h"
#include "io/XmlWriter.h"
#include "settings/Colors.h"
#include "settings/Settings.h"

#include <QMessageBox>
#include <QSaveFile>
#include <QTextStream>

bool writeDatasetToFile(const Dataset &dataset, const QString &path, FileType fileType, QString *warning)
{
    if (path.isEmpty() || fileType == FileType::NoType)
        return false;
    if (isExcelFileType(fileType)) {
        ExcelFormatMap formats;
        for (int c = 0; c < dataset.columnCount(); ++c)
            formats.insert(c, ExcelCellFormat::Text);
        QString error;
        return writeExcelSheet(fileType, path, QStringLiteral("Mirovane"), false, false, dataset, formats,
                               DateFormatMap(), true, &error, nullptr);
    }

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QString codec = QStringLiteral("UTF-8");
    const LineEnding eol = LineEnding::Automatic;
    {
        QTextStream stream(&file);
        switch (fileType) {
        case FileType::Json: {
            JsonTypeMap strings;
            for (int c = 0; c < dataset.columnCount(); ++c)
                strings.insert(c, JsonValueType::String);
            int issues = 0;
            writeJson(stream, dataset, strings, false, codec, 2, true, eol, &issues, nullptr, nullptr);
            break;
        }
        case FileType::Xml:
            writeXml(stream, dataset, true, codec, QString(), QStringLiteral("root"), QString(),
                     QStringLiteral("record"), 2, defaultFileComment(), true, eol, nullptr);
            break;
        case FileType::VCard:
            writeVCard(stream, dataset, true, codec, eol, nullptr);
            break;
        case FileType::Yaml:
            writeYaml(stream, dataset, true, codec, 2, defaultFileComment(), eol, nullptr);
            break;
        case FileType::Html:
            writeHtml(stream, dataset, true, codec, 2, path, defaultFileComment(), eol, true, true, nullptr);
            break;
        case FileType::Markdown:
            writeMarkdown(stream, dataset, true, codec, defaultFileComment(), eol, true, nullptr);
            break;
        default:
            writeDelimited(stream, dataset, true, codec, defaultDelimiterForFile(path), QChar(),
                           OutputQuoting(defaultQuotingForFile(path)), eol, true, warning, nullptr);
        }
        stream.flush();
        if (stream.status() != QTextStream::Ok)
            return false;
    }
    return file.commit();
}

bool writeDataTableToFile(QWidget *parent, const Node *node, const QString &path)
{
    if (path.isEmpty() || !node)
        return false;
    Settings *settings = Settings::current();
    if (!settings)
        return false;
    const FileType type = settings->outputFormatForExtension(parent, path, FileType::NoType, true);
    if (type == FileType::NoType)
        return false;
    QString warning;
    if (!writeDatasetToFile(node->dataset(), path, type, &warning))
        return false;
    if (!warning.isEmpty())
        QMessageBox::warning(parent, QStringLiteral("Mirovane"), warning, QMessageBox::Ok);
    return true;
}
