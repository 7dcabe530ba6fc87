#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// Cell formulas in the token form of xls files (reverse Polish tokens). The compiler knows
// numbers, strings, booleans, error values, cell and area references (relative, absolute, whole
// rows and columns, other sheets), the operators with the spreadsheet's precedence, parentheses
// and the built-in functions; the decompiler reads those back as the same text, and a few more
// tokens that other programs write.
namespace BiffFormula {

struct Context
{
    // Compiling: the index of the reference to that sheet (by name, ignoring case) in the book's
    // table of sheet references, made when missing; -1 when there is no such sheet.
    std::function<int(const QString &sheet)> sheetReference;
    // Decompiling: the sheet a reference index stands for; empty when unknown.
    std::function<QString(int reference)> sheetName;
    // Decompiling: a defined name by its 1-based index; empty when unknown.
    std::function<QString(int index)> definedName;
    // Decompiling a cell that shares the formula of another cell: the shared tokens, with the
    // data after them, for the cell at row and column; false when there is none.
    std::function<bool(int row, int column, QByteArray *tokens, QByteArray *extra)> sharedFormula;
};

// The expression without its "="; false when it is not a formula the compiler understands.
bool compile(const QString &expression, const Context &context, QByteArray *tokens);
// The formula of the cell at row and column as text without "="; false when a token is not
// understood or the tokens are damaged. extra is the data that follows the tokens in the record.
bool decompile(const QByteArray &tokens, const QByteArray &extra, int row, int column, const Context &context,
               QString *text);

// Column letters of a 0-based column: 0 is A, 26 is AA.
QString columnName(int column);

} // namespace BiffFormula
