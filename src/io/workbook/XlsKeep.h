#pragma once

#include "io/workbook/CompoundFile.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

// What an xls file holds beyond the book and sheet objects, kept when it is loaded so that saving
// writes it back as it was: the records this program does not model, byte for byte, in their
// order around the ones it writes itself, and the formulas' tokens as read.
namespace Xls {

// Where the writer puts what it writes itself among the kept records.
enum Marker {
    RawRecords = 0,
    // Workbook globals, in their order in a new file.
    GlobalsBof,
    GlobalsDefaults, // code page, window, date system of a new file
    DateMode,
    Fonts,
    Formats,
    Xfs,
    Styles,
    Sheets,
    Externs,
    SharedStrings,
    GlobalsEof,
    // A worksheet, in its order in a new file.
    SheetBof,
    DefaultColumnWidth,
    ColumnInfos,
    Dimensions,
    Cells,
    Window,
    Merges,
    Links,
    SheetEof,
};

struct Piece
{
    int marker = RawRecords;
    QByteArray records; // whole records, headers included, for RawRecords
};
using Layout = QVector<Piece>;

struct BookKeep
{
    Layout globals;
    QVector<QByteArray> styleXfs; // XF record bodies of the cell styles, in order
    // The tables that references to other sheets go through: SUPBOOK records (each with the
    // EXTERNNAME and CRN records after it, whole) and the sheet ranges of EXTERNSHEET.
    QVector<QByteArray> supbooks;
    int internalSupbook = -1;
    struct SheetRange
    {
        quint16 supbook = 0;
        quint16 first = 0;
        quint16 last = 0;
    };
    QVector<SheetRange> sheetRanges;
    QStringList names; // defined names, by index - 1
    CompoundFile container; // the file's other streams and storages
};

struct SheetKeep
{
    Layout layout;
    struct Formula
    {
        QString text; // as decompiled; the tokens are used only while the cell still holds it
        QByteArray tokens; // the FORMULA body from its option flags on
        QByteArray following; // SHRFMLA, ARRAY or TABLE records that belong to the cell, whole
    };
    QHash<quint64, Formula> formulas; // key: row << 16 | column
    // The formatting runs of rich texts (four bytes a run: character, font), while the cell
    // still holds the text it was read with.
    QHash<quint64, QByteArray> richTexts;
};

} // namespace Xls
