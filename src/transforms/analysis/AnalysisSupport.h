#pragma once

#include <QString>
#include <QStringList>

class Dataset;
class Transform;

// Pieces the analysis kinds share.
namespace AnalysisSupport {

// "+ %1 %2" with the number of problems left unlisted and "other" or "others".
QString othersLine(qint64 rest);

// Problems of one run: every problem is counted, the first `listed` are kept as lines, and the
// rest is summed up in one closing line.
class ProblemList
{
public:
    explicit ProblemList(int listed) : m_listed(listed) {}

    // Counts a problem; true when its line should be kept (the caller then builds it).
    bool count()
    {
        ++m_count;
        return m_lines.size() < m_listed;
    }
    void add(const QString &line) { m_lines.append(line); }
    // Counts a problem and keeps its line while there is room.
    void report(const QString &line)
    {
        if (count())
            add(line);
    }
    // Adds the problems a list of later rows counted, keeping its lines while there is room.
    void append(const ProblemList &later)
    {
        m_count += later.m_count;
        for (const QString &line : later.m_lines) {
            if (m_lines.size() < m_listed)
                m_lines.append(line);
        }
    }
    // The kept lines and, when some problems were left out, the "+ n others" line.
    QStringList lines() const;
    // Appends lines() to the transform's warnings.
    void appendTo(Transform &transform) const;

private:
    int m_listed;
    qint64 m_count = 0;
    QStringList m_lines;
};

// Emits progress before every 1000th row (row 0 included): from + row / rowCount * span.
void reportRow(Transform &transform, int row, int rowCount, double from = 0.0, double span = 1.0);

// "Count %1" with the column's name trimmed, or the text of New_Name when the automatic name is
// switched off.
QString countColumnName(const Transform &transform, const QString &columnName);

} // namespace AnalysisSupport
