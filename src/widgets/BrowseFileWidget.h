#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

class HighlightEmptyLineEdit;
class QToolButton;

// A file path field with a browse button, to choose a file to read (mode 0) or to write (mode 1). The
// text may name Excel sheets in brackets: path[sheet] or path[sheet1,sheet2]. What the user types or
// picks is checked (blocked input extensions, the type of an unknown extension, the sheets of a
// workbook, replacing an existing file); pathChanged() is emitted only for a new accepted path.
class BrowseFileWidget : public QWidget
{
    Q_OBJECT

public:
    enum Mode { Read = 0, Write = 1 };

    BrowseFileWidget(QWidget *parent, const QString &path, int mode, bool severalSheets);
    ~BrowseFileWidget() override;

    int mode() const { return m_mode; }
    // raw: the field's text; else the path before any bracket part.
    QString path(bool raw = false) const;
    QString sheetName() const;
    QStringList sheetNames() const;
    // Sets the field and the accepted path; emits nothing.
    void setPath(const QString &path);

    HighlightEmptyLineEdit *lineEdit() const { return m_edit; }
    QToolButton *browseButton() const { return m_button; }

signals:
    void pathChanged();

public slots:
    void onBrowseClicked();
    void onPathEdited();

private:
    HighlightEmptyLineEdit *m_edit = nullptr;
    QToolButton *m_button = nullptr;
    int m_mode = Read;
    bool m_severalSheets = false;
    QString m_lastText;
};
