#pragma once

#include "data/CompactSlot.h"
#include "data/Dataset.h"
#include "data/TableAccess.h"

#include <QMetaType>
#include <QTest>
#include <QStringList>

// For tests of compact cells: how a slot holds its cell, and tables made of texts.

// A slot's form, the empty cell told apart from the inline texts.
enum Form { Empty, Number, Inline, Reference };
Q_DECLARE_METATYPE(Form)

inline Form formOf(quint32 slot)
{
    if (slot == CompactSlot::Empty)
        return Empty;
    switch (CompactSlot::form(slot)) {
    case CompactSlot::Number:
        return Number;
    case CompactSlot::Inline:
        return Inline;
    default:
        return Reference;
    }
}

// Columns "text" and "form", and a row for each form of slot and each limit between forms: numbers
// at and past the slot's range, texts short enough to be held inline and just too long, characters
// the inline form cannot hold, texts longer than a chunk of the store.
inline void addSlotFormRows()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Form>("form");
    QTest::newRow("empty") << QString() << Empty;
    QTest::newRow("zero") << QStringLiteral("0") << Number;
    QTest::newRow("digit") << QStringLiteral("7") << Number;
    QTest::newRow("negative") << QStringLiteral("-1") << Number;
    QTest::newRow("largest") << QStringLiteral("536870911") << Number;
    QTest::newRow("past the largest") << QStringLiteral("536870912") << Reference;
    QTest::newRow("smallest") << QStringLiteral("-536870912") << Number;
    QTest::newRow("past the smallest") << QStringLiteral("-536870913") << Reference;
    QTest::newRow("beyond int") << QStringLiteral("2147483648") << Reference;
    QTest::newRow("eleven digits") << QStringLiteral("99999999999") << Reference;
    QTest::newRow("leading zero") << QStringLiteral("0123") << Inline;
    QTest::newRow("two zeros") << QStringLiteral("00") << Inline;
    QTest::newRow("long leading zero") << QStringLiteral("000123456") << Reference;
    QTest::newRow("minus zero") << QStringLiteral("-0") << Inline;
    QTest::newRow("minus alone") << QStringLiteral("-") << Inline;
    QTest::newRow("two minus") << QStringLiteral("--5") << Inline;
    QTest::newRow("plus") << QStringLiteral("+5") << Inline;
    QTest::newRow("exponent") << QStringLiteral("1e3") << Inline;
    QTest::newRow("decimal") << QStringLiteral("1.50") << Inline;
    QTest::newRow("long decimal") << QStringLiteral("12345.678") << Reference;
    QTest::newRow("space before") << QStringLiteral(" 7") << Inline;
    QTest::newRow("space after") << QStringLiteral("7 ") << Inline;
    QTest::newRow("space") << QStringLiteral(" ") << Inline;
    QTest::newRow("four letters") << QStringLiteral("abcd") << Inline;
    QTest::newRow("five letters") << QStringLiteral("abcde") << Reference;
    QTest::newRow("control character") << QStringLiteral("\t\x7f") << Inline;
    QTest::newRow("nul character") << QString(QChar(0)) << Reference;
    QTest::newRow("latin-1") << QStringLiteral("\u00e9") << Reference;
    QTest::newRow("arabic-indic digits") << QStringLiteral("\u0661\u0662") << Reference;
    QTest::newRow("non latin-1") << QStringLiteral("\u4e2d\u6587") << Reference;
    QTest::newRow("surrogate pair") << QString::fromUtf8("\xf0\x9f\x98\x80") << Reference;
    QTest::newRow("lone surrogate") << QString(QChar(0xd800)) << Reference;
    QTest::newRow("odd length") << QStringLiteral("abcdefg") << Reference;
    QTest::newRow("very long") << QString(300000, QLatin1Char('x')) + QStringLiteral("y") << Reference;
    QTest::newRow("longer than a chunk") << QString(700001, QChar(0x4e2d)) << Reference;
}

// A table of columns columns holding the rows (each cut or filled to them).
inline Dataset compactTable(int columns, const QList<QStringList> &rows)
{
    Dataset table;
    table.setColumnCount(columns);
    for (const QStringList &row : rows)
        table.appendRow(row, true);
    return table;
}

