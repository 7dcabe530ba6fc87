#pragma once

#include <QDateTime>
#include <QDialog>
#include <QStringList>

class QComboBox;
class QDialogButtonBox;
class QTreeWidget;

// File > Open Recent: the recently used documents that still exist, newest first, with a filter by
// age and the choice of what to open at start.
class OpenRecentDialog : public QDialog
{
    Q_OBJECT

public:
    OpenRecentDialog(QWidget *parent, const QStringList &paths, const QString &currentPath);
    ~OpenRecentDialog() override;

    // The full path of the selected row; empty when none is selected.
    QString selectedPath() const;
    QTreeWidget *listView() const { return m_listView; }
    QComboBox *filterCombo() const { return m_lastModifiedCombo; }

    // Whether a file last modified at the time is listed under the filter (0 all, 1 the last 30 days,
    // 2 the last 7 days), counting whole days up to now.
    static bool passesFilter(int filter, const QDateTime &lastModified, const QDateTime &now);

public slots:
    void onChangeDateFilter();
    void updateButtonStatus();

private:
    QStringList m_paths;
    QString m_currentPath;
    QTreeWidget *m_listView = nullptr;
    QComboBox *m_lastModifiedCombo = nullptr;
    QComboBox *m_startOpenComboBox = nullptr;
    QDialogButtonBox *m_buttonBox = nullptr;
};
