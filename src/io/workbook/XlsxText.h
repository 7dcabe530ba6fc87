#pragma once

#include <QByteArray>
#include <QString>

// Text helpers of the xlsx package code: escaping, the escapes of characters XML cannot hold,
// and A1-style cell references.
class XlsxText
{
public:
    // Escapes for element text or attribute values (quotes included). Characters XML 1.0 cannot
    // hold are written as the package's _xHHHH_ escapes, and a literal "_x" that would read as one
    // is escaped itself, so every text reads back unchanged.
    static void appendEscaped(QByteArray &out, const QString &text);
    static QString escaped(const QString &text);
    // Turns _xHHHH_ escapes back into characters.
    static QString unescapeCodes(const QString &text);
    static bool needsSpacePreserved(const QString &text);

    // "A1" style references; false for a malformed one. Rows and columns 0-based.
    static bool parseCellRef(const QStringRef &ref, int *row, int *column);
    static bool parseCellRef(const QString &ref, int *row, int *column);
    // The same for bytes, as cell data of a sheet holds them (taken as Latin-1).
    static bool parseCellRef(const char *ref, int size, int *row, int *column);
    static void appendColumnName(QByteArray &out, int column);
    static QString cellRef(int row, int column);
    static QString rangeRef(int firstRow, int firstColumn, int lastRow, int lastColumn);

    static void appendInt(QByteArray &out, qint64 value);
    static void appendDouble(QByteArray &out, double value);
    static QString numberText(double value);

    // Raw writers for hot loops; the caller guarantees room (32 bytes for numbers, 8 for columns).
    static char *writeDouble(char *p, double value);
    static char *writeInt(char *p, qint64 value);
    static char *writeColumnName(char *p, int column);
};
