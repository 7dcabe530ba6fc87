#pragma once

#include "data/CellView.h"

#include <QDate>
#include <QLocale>
#include <QList>
#include <QString>
#include <QStringList>

// The operations of the Calculate kind. The ids are internal: documents and the "Operation"
// option hold the stored text, so the ids may never be written anywhere.
namespace CalculateOperation {
enum Id : int {
    Add = 0,
    Subtract = 1,
    Multiply = 2,
    Divide = 3,
    Power = 4,
    Abs = 5,
    Ceiling = 6,
    Floor = 7,
    Round = 8,
    Sign = 9,
    Increment = 10,
    Decrement = 11,
    DayOfWeek = 12,
    DayOfMonth = 13,
    DayOfYear = 14,
    Month = 15,
    Year = 16,
    MSecsToDateTime = 17,
    DateTimeToMSecs = 18,
    Length = 19,
    Log10 = 20,
    Ln = 21,
    Modulus = 22,
    WeekOfYear = 23,
    DateToJulianDay = 24,
    LevDistance = 25,
    Maximum = 26,
    Minimum = 27,
    Or = 28,
    And = 29,
    Xor = 30,
    Log2 = 31,
    IndexOf = 32,
    LastIndexOf = 33,
    JulianDayToDate = 34,
    Quarter = 35,
    WordCount = 36,
    DaysInMonth = 37,
    DaysInYear = 38,
    Occurrences = 39,
    MSecsToTime = 40,
    TimeToMSecs = 41,
    AndBitwise = 42,
    OrBitwise = 43,
    XorBitwise = 44
};
constexpr int count = 45;
} // namespace CalculateOperation

// The stored text of an id; empty outside 0 to 44.
QString calculateOperationName(int id);
// The stored texts in menu order (the choices of the "Operation" option).
QStringList calculateOperationNames();
// The first id in menu order whose stored text equals the text exactly; Add when none does.
int calculateOperationFromName(const QString &text);
bool isBinaryCalculateOperation(int id);
// The symbol operations give their sign ("+", "%"), the others their stored text.
QString calculateOperationSymbol(int id);

// Why a value could not be used in a row. Each reason has its cell text and its two message
// forms (for a constant and for a column value).
enum class CalculateFailureKind {
    IsoDateTimeExpected,
    MSecsIntegerExpected,
    MSecsSinceEpochExpected,
    TimeExpected,
    TimeIntegerExpected,
    TimeOutOfRange,
    JulianIntegerExpected,
    JulianDaysExpected,
    JulianOutOfRange,
    InvalidOnDate,
    DateExpected,
    NumberExpected,
    NotAboveZero,
    DaysIntegerExpected,
    IntegerExpected,
    BooleanExpected,
    NumberExpectedForOperation,
    InvalidOnTwoDates,
    InvalidOnDateAndNumber,
    DivideByZero,
    ModulusByZero
};

struct CalculateFailure
{
    CalculateFailureKind kind = CalculateFailureKind::NumberExpected;
    // 0 for value 1, 1 for value 2: whose text and column the message names.
    int value = 0;
};

// The outcome of one row: the cell text and up to two failures (one per value).
struct CalculateRowResult
{
    QString text;
    int failureCount = 0;
    CalculateFailure failures[2];

    bool succeeded() const { return failureCount == 0; }
};

// One value of a calculation as the run sees it: a column read row by row or a constant, and the
// date format it is read with (empty: not a date).
struct CalculateValue
{
    bool isConstant = false;
    QString constant;
    QString dateFormat;
    // The display name of a column value's column, for messages.
    QString columnName;
};

// The row step of Calculate: turns the cells of one or two values into the cell text. A cell is
// read through its view, from its characters where they are: numbers, truth values, dates and
// times without a copy of its text, whatever holds the cell (a QString, a compact row's slot or
// store). Readings of a constant are made once, not per row.
class CalculateEvaluator
{
public:
    CalculateEvaluator(int operation, const CalculateValue &value1, const CalculateValue &value2);

    // The cells of the two values (a constant's seen through CellView::of); v2 is ignored for
    // operations of one value.
    void evaluate(const CellView &v1, const CellView &v2, CalculateRowResult &result) const;
    // The message of a failure; text is the value's text as read, row the 1-based row number.
    QString failureMessage(const CalculateFailure &failure, const QString &text, int row) const;

    static QString failureCellText(CalculateFailureKind kind);

private:
    // A value's readings. A constant computes them once; a column value reads its text afresh.
    class Operand
    {
    public:
        void fix(const QString &text, const QString &dateFormat);
        void setDateFormat(const QString &format) { m_dateFormat = format; }
        const QString &dateFormat() const { return m_dateFormat; }
        bool hasDate() const { return !m_dateFormat.isEmpty(); }

        double number(const CellView &cell, bool *ok) const;
        qint64 wholeNumber(const CellView &cell, bool *ok) const; // currency symbols removed
        qint64 wholeCount(const CellView &cell, bool *ok) const;  // no currency removal
        int integer(const CellView &cell, bool *ok) const;
        bool boolean(const CellView &cell, bool *ok) const;
        QDate date(const CellView &cell) const;

    private:
        bool sharedNumber(const CellView &cell, int &value) const;

        // The default locale when the run began, held so that threads reading numbers at once
        // share no count of references on it.
        QLocale m_locale;
        bool m_plainDigits = m_locale.zeroDigit() == QLatin1Char('0');
        QString m_dateFormat;
        bool m_fixed = false;
        double m_number = 0;
        bool m_numberOk = false;
        qint64 m_whole = 0;
        bool m_wholeOk = false;
        qint64 m_count = 0;
        bool m_countOk = false;
        int m_integer = 0;
        bool m_integerOk = false;
        bool m_boolean = false;
        bool m_booleanOk = false;
        QDate m_date;
    };

    void evaluateUnary(const CellView &v, CalculateRowResult &result) const;
    void evaluateBinary(const CellView &v1, const CellView &v2, CalculateRowResult &result) const;
    void evaluateUnaryDate(const CellView &v, CalculateRowResult &result) const;
    void evaluateUnaryNumber(const CellView &v, CalculateRowResult &result) const;
    bool readIntegers(const CellView &v1, const CellView &v2, int &a, int &b, CalculateRowResult &result) const;

    // As Operand::m_locale, for the texts of results.
    QLocale m_locale;
    int m_operation;
    bool m_binary;
    CalculateValue m_values[2];
    Operand m_operands[2];
};
