#pragma once

#include "io/workbook/XlsxPackage.h"

#include <QByteArray>
#include <QString>
#include <QVector>

class Workbook;
class WorkbookFont;
class WorkbookFormat;
class Worksheet;

// Writes a workbook back into its xlsx package: the sheets that changed or are new, the shared
// strings, the styles and the workbook part are generated around what the reader kept of them,
// and every other part is copied unchanged. A writer holds no state of its own.
class XlsxWriter
{
public:
    explicit XlsxWriter(XlsxPackage &package);

    // Writes the file beside path and puts it in its place once it is whole and on the disk; the
    // file written then becomes the package behind the book.
    bool save(const QString &path);

    // The font element of a font in a styles part whose elements take the prefix (with its ":").
    static QByteArray fontElement(const WorkbookFont &font, const QString &prefix);
    // What a cell format element of the package's styles holds of a format beyond its number
    // format and font: the same for two formats that look alike there.
    static QByteArray xfForm(const XlsxPackage &package, const WorkbookFormat &format);

private:
    using Child = XlsxPackage::Child;
    using Relationship = XlsxPackage::Relationship;
    using SplitXml = XlsxPackage::SplitXml;

    QByteArray writeWorkbookXml() const;
    QByteArray writeStyles();
    QByteArray writeSharedStrings();
    QByteArray writeSheet(Worksheet *sheet, const QString &partName, QVector<Relationship> *rels);

    XlsxPackage &m_package;
    Workbook *m_book;
};
