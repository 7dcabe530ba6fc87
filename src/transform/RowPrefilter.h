#pragma once

#include <QLocale>
#include <QString>

#include <memory>
#include <vector>

// A test of a row that an input applies while it reads, on behalf of the one transform that reads
// its table, to leave out rows that transform is sure to drop: a row the test refuses never has
// its texts made. The transform then runs as ever over the rows that come through, so the test
// may let through rows the transform drops, never the reverse.
class RowPrefilter
{
public:
    virtual ~RowPrefilter() = default;

    // The 0-based positions of the values the test reads, ascending, each once.
    const std::vector<int> &columns() const { return m_columns; }
    // Positions beyond a table's columns read otherwise than empty values: rows are tested only
    // where the first row (of each part of a read in parts) has at least this many values.
    int width() const { return m_columns.empty() ? 0 : m_columns.back() + 1; }

    // The texts of a row's values, as the table would hold them (empty past the row's last
    // value), by place in columns(): each is made when first asked for.
    class Texts
    {
    public:
        virtual const QString &text(int place) const = 0;

    protected:
        ~Texts() = default;
    };

    // Whether the row may be kept, given its texts and the locale that numbers are read in (the
    // default one, held by the calling thread). Called on several threads at once.
    virtual bool mayKeep(const Texts &texts, const QLocale &locale) const = 0;

protected:
    explicit RowPrefilter(std::vector<int> columns) : m_columns(std::move(columns)) {}

private:
    std::vector<int> m_columns;
};

// A kind that can give the one input it reads a test of rows to apply while that input reads,
// when it alone reads the input's table and nothing looks at that table afterwards. A kind
// implements it only when it takes part.
class PrefiltersRows
{
public:
    virtual ~PrefiltersRows() = default;
    // The test input number `input` may apply; null when the options give none. The input
    // numbers its columns by position: its column n is (inputId, n).
    virtual std::shared_ptr<const RowPrefilter> rowPrefilter(int input, int inputId) const = 0;
};
