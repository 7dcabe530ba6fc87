/*
 * Turns a workbook file into a list of worksheet names picked through the current Prompter. The
 * path is checked first, then the book is created and loaded, and each failure along the way shows
 * a warning and gives an empty list. Worksheets that hold cells become labels showing their size,
 * and the labels chosen are mapped back to plain names. The prompt appears only when at least two
 * sheets qualify.
 */
#include "io/ExcelSheetChooser.h"

#include "graph/BusyIndicator.h"
#include "io/ExcelSheetReader.h"
#include "io/workbook/Workbook.h"
#include "io/workbook/Worksheet.h"
#include "settings/Prompter.h"

#include <QDebug>
#include <QFileInfo>

namespace ExcelSheetChooser {

QStringList chooseExcelSheets(QWidget *parent, int fileType, const QString &path, bool single,
                              const QString &labelSuffix, const QString &preselectedSheet)
{
    const QFileInfo info(path);
    if (!info.exists()) {
        Prompter::current()->showWarning(parent, QStringLiteral("File '%1' not found.").arg(path));
        return {};
    }
    if (info.size() == 0) {
        Prompter::current()->showWarning(parent, QStringLiteral("Unable to open Excel document '%1' as size is 0.").arg(path));
        return {};
    }
    std::unique_ptr<Workbook> book = ExcelSheetReader::createWorkbook(fileType, path);
    if (!book) {
        Prompter::current()->showWarning(parent, QStringLiteral("Unable to open Excel document '%1'.").arg(path));
        return {};
    }
    // Declared outside the block so that the busy scope ends before a warning can open.
    bool loaded;
    {
        BusyIndicator::Scope busy;
        loaded = book->load(path);
    }
    if (!loaded) {
        const QString error = QString::fromUtf8(book->lastErrorText());
        if (!error.isEmpty())
            qDebug().noquote() << "Error=" + error;
        Prompter::current()->showWarning(parent, QStringLiteral("Unable to get sheets from '%1'.").arg(path)
                                                     + book->lastErrorLine());
        return {};
    }

    // Filled in step, so that one index means the same sheet in both lists; a sheet skipped below
    // must be missing from both.
    QStringList entries;
    QStringList names;
    {
        BusyIndicator::Scope busy;
        for (int i = 0; i < book->sheetCount(); ++i) {
            // Kind and name are tested first, so sheetAt is not called for a sheet that could not
            // be listed anyway.
            if (book->sheetKind(i) != Workbook::WorksheetKind || book->sheetName(i).isEmpty())
                continue;
            Worksheet *sheet = book->sheetAt(i);
            if (!sheet || sheet->endRow() <= 0 || sheet->endColumn() <= 0)
                continue;
            names.append(book->sheetName(i));
            // Sizes count from the first used column and row: first column 2 and end column 5 show
            // as 3 cols.
            entries.append(QStringLiteral("%1 (%2 cols x %3 rows)")
                               .arg(book->sheetName(i))
                               .arg(sheet->endColumn() - sheet->firstUsedColumn())
                               .arg(sheet->endRow() - sheet->firstUsedRow()));
        }
    }
    if (entries.isEmpty()) {
        Prompter::current()->showWarning(parent, QStringLiteral("Can't import any sheets. The spreadsheet may be empty or the sheets might "
                                              "be too large to import - check you don't have thousands of empty rows "
                                              "or columns."));
        return {};
    }
    // A lone sheet is returned unasked, even when preselectedSheet names another.
    if (entries.size() == 1)
        return names;
    // The sheet named before, whatever the case it was named in.
    int preselected = -1;
    for (int i = 0; i < names.size() && preselected < 0 && !preselectedSheet.isEmpty(); ++i) {
        if (names.at(i).compare(preselectedSheet, Qt::CaseInsensitive) == 0)
            preselected = i;
    }
    // Several sheets may be chosen when single is false, and then no preselection is passed on
    // (-1).
    const QStringList chosen =
        Prompter::current()->chooseWorksheets(parent, entries, labelSuffix, single, single ? preselected : -1);
    QStringList result;
    for (const QString &entry : chosen) {
        // The prompt answers with labels, not names; one that matches no entry is dropped.
        const int index = entries.indexOf(entry);
        if (index >= 0)
            result.append(names.at(index));
    }
    return result;
}

} // namespace ExcelSheetChooser
