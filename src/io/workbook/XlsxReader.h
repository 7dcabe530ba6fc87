#pragma once

#include "io/workbook/XlsxPackage.h"

#include <QByteArray>
#include <QString>
#include <QVector>

#include <functional>
#include <memory>

class Workbook;
class Worksheet;

// Reads the parts of an xlsx package into its workbook: the workbook part with its list of sheets,
// the styles and the shared strings on load, and a sheet when it is first asked for. What saving
// needs of the parts (their text around what the writer regenerates, the relationships a sheet
// keeps) is kept in the package. A reader holds no state of its own: one is made for each call.
class XlsxReader
{
public:
    explicit XlsxReader(XlsxPackage &package);

    // After the package's entries and content types are read: finds the workbook part through
    // the package's relationships and reads it, its styles and its shared strings.
    bool readBook();
    // Reads the sheet at index of the book's list; a sheet too big for memory fails with a message.
    bool loadSheet(int index);

private:
    using Relationship = XlsxPackage::Relationship;
    using RelationshipSink = XlsxPackage::RelationshipSink;
    using SplitXml = XlsxPackage::SplitXml;

    bool readWorkbook(const QString &partName);
    bool readStyles(const QString &partName);
    bool readSharedStrings(const QString &partName);
    // Says how many bytes of the part just read are not UTF-8, of which part of the book.
    void tellNotUtf8(const QString &partName, const QString &where);
    // Appends the texts of the shared strings as the part is inflated; false when the part must
    // be read whole (the texts appended are then to be taken back).
    bool readSharedStringsInPieces(const QString &partName);
    bool readSheet(int index);
    // Reads the cell table of a sheet's part into sheet as the part is inflated, leaving in rest
    // the part with an empty table in its place, as the whole part's reading leaves it; false when
    // the part must be read whole (the sheet and the workbook's texts are then to be put back).
    // A sheet read with a taker has the rest read here too, a piece at a time (restRead): its
    // links go to the taker, the split holds the part before the cells, and the workbook's texts
    // go once the cells are taken.
    bool readSheetCellsInPieces(const QString &partName, Worksheet *sheet, QByteArray *rest,
                                const std::function<QString(const QString &)> &targetOf, SplitXml *split,
                                bool *restRead);
    // The parts of a worksheet outside its cell table, from the plain scanner: false, with the
    // sheet left as it was, when the part is not plain.
    template <typename TargetOf>
    bool readPlainSheetRest(const QByteArray &rest, Worksheet *sheet, const TargetOf &targetOf, SplitXml *split);
    // Columns, default sizes, merged ranges and links from a top-level child of a worksheet; true
    // when the child's text is to be kept. Merged ranges and links are always written from the
    // sheet's own lists, also once they are empty: a sheet whose last link was removed must not
    // get its old links back.
    template <typename Reader, typename TargetOf>
    static bool readSheetChild(Reader &r, const QString &name, Worksheet *sheet, const TargetOf &targetOf);
    // Keeps the sheet, its parts outside the cells and the relationships it keeps (kept).
    void finishSheet(int index, std::unique_ptr<Worksheet> sheet, SplitXml &split, const QVector<Relationship> &kept);

    XlsxPackage &m_package;
    Workbook *m_book;
};
