#pragma once

#include <QLocale>
#include <QString>

// The figures of the selected cells of a result table, as the status bar shows them: how many cells,
// how many are empty, how many hold numbers, and the sum, average, smallest and largest number.
class CellStatistics
{
public:
    // Above this many cells only the count is given; the cells are not read.
    static constexpr qint64 maxReadCells = 100000;

    explicit CellStatistics(qint64 selectedCells);

    // Whether the cells are to be read (between 2 and maxReadCells of them).
    bool wantsCells() const { return m_selected >= 2 && m_selected <= maxReadCells; }
    void add(const QString &text);
    // "Selected: 4 Empty: 1 Numeric: 2 Sum: 3 Average: 1.5 Min: 1 Max: 2", cut to 100 characters;
    // empty for fewer than two cells.
    QString text() const;

private:
    qint64 m_selected = 0;
    qint64 m_empty = 0;
    qint64 m_numeric = 0;
    double m_sum = 0;
    double m_min = 0;
    double m_max = 0;
    QLocale m_locale;
};
