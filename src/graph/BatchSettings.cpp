/*
 * Keeps the batch texts in a hash and a row count that only grows until clear() resets everything,
 * the log options included. The count is one more than the highest row set, so gaps count as rows.
 */
#include "graph/BatchSettings.h"

#include <limits>

void BatchSettings::clear()
{
    *this = BatchSettings();
}

void BatchSettings::setValue(const Key &key, const QString &text)
{
    // Empty text is stored too: it extends the count and makes the record unequal to one without
    // that key, though value() reads the same.
    m_values.insert(key, text);
    // A row near the top of the int range must not wrap the count around.
    if (key.first >= m_rowCount)
        m_rowCount = key.first == std::numeric_limits<int>::max() ? key.first : key.first + 1;
}

void BatchSettings::setLogging(bool verbose, bool loggingEnabled, const QString &logPath, bool logMode)
{
    m_verbose = verbose;
    m_loggingEnabled = loggingEnabled;
    m_logPath = logPath;
    m_logMode = logMode;
}

bool BatchSettings::operator==(const BatchSettings &other) const
{
    return m_rowCount == other.m_rowCount && m_values == other.m_values && m_verbose == other.m_verbose
        && m_loggingEnabled == other.m_loggingEnabled && m_logPath == other.m_logPath
        && m_logMode == other.m_logMode;
}
