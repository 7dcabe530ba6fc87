#pragma once

#include <QMainWindow>
#include <QString>

class QAction;

// The program's main window.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    // Whether Run > Auto Run is checked.
    bool isAutoRun() const;
    // The path of the open document, absolute with native separators; empty for a new document.
    QString documentPath() const;
    void setDocumentPath(const QString &path);

    QAction *autoRunAction() const;

private:
    QAction *m_autoRunAction = nullptr;
    QString m_documentPath;
};
