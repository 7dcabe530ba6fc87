#pragma once

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>

// The batch part of an open document: cell texts of the batch table under (row, alias), and the
// batch log options. A plain value record; the batch dialog edits it, documents store it.
class BatchSettings
{
public:
    using Key = QPair<int, QString>;

    BatchSettings() = default;

    void clear();
    int rowCount() const { return m_rowCount; }
    bool isEmpty() const { return m_rowCount == 0; }
    QString value(const Key &key) const { return m_values.value(key); }
    QString value(int row, const QString &alias) const { return m_values.value(Key(row, alias)); }
    void setValue(const Key &key, const QString &text);
    void setValue(int row, const QString &alias, const QString &text) { setValue(Key(row, alias), text); }
    QList<Key> keys() const { return m_values.keys(); }

    void setLogging(bool verbose, bool loggingEnabled, const QString &logPath, bool logMode);
    bool verbose() const { return m_verbose; }
    bool loggingEnabled() const { return m_loggingEnabled; }
    QString logPath() const { return m_logPath; }
    bool logMode() const { return m_logMode; }

    bool operator==(const BatchSettings &other) const;
    bool operator!=(const BatchSettings &other) const { return !(*this == other); }

private:
    int m_rowCount = 0;
    QHash<Key, QString> m_values;
    bool m_verbose = false;
    bool m_loggingEnabled = false;
    QString m_logPath;
    bool m_logMode = false;
};
