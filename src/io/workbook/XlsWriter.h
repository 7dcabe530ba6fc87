#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVector>

class Workbook;
class Worksheet;

// Writes a Workbook as an xls file: a BIFF8 workbook stream inside a compound file, with values,
// number formats, fonts, column widths, row heights, merged cells, hyperlinks and hidden rows and
// columns. Formulas cannot be compiled into the format's token form; they are written as their text.
class XlsWriter
{
public:
    explicit XlsWriter(Workbook *book);
    bool save(const QString &path);

    // The compound file holding one stream named "Workbook".
    static QByteArray compoundFile(const QByteArray &workbookStream);

private:
    QByteArray globals(const QVector<quint32> &sheetOffsets, int *boundSheetPatch);
    QByteArray sheetStream(Worksheet *sheet, bool selected);
    int fontRecordIndex(int fontIndex) const;

    Workbook *m_book;
    quint32 sstIndex(quint32 textIndex);

    QHash<QString, int> m_formatIds;
    quint32 m_textReferences = 0;
    // The string table holds only the texts cells use, in first-use order.
    QVector<qint32> m_sstIndex; // by workbook text index; -1 while unused
    QVector<quint32> m_sstTexts; // workbook text indexes
};
