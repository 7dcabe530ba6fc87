#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

class QLineEdit;
class QToolButton;

// A cell of the batch table: a path field with a browse button. Input cells may name Excel sheets
// in square brackets after the path ("book.xlsx[Sheet1, Data*]") and use wildcards.
class BatchPathCell : public QWidget
{
    Q_OBJECT

public:
    enum Mode { Read = 0, Write = 2 };

    BatchPathCell(const QString &path, Mode mode, QWidget *parent = nullptr);

    // The text as typed, with any part in square brackets.
    QString rawPath() const;
    // The path without the part in square brackets.
    QString path() const;
    void setPath(const QString &path);
    // The text between the square brackets; empty when there is none.
    QString sheetName() const;
    Mode mode() const { return m_mode; }
    QLineEdit *lineEdit() const { return m_edit; }

signals:
    void pathChanged();

private:
    void browse();

    Mode m_mode;
    QLineEdit *m_edit = nullptr;
    QToolButton *m_button = nullptr;
};
