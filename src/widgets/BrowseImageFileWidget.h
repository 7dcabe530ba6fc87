#pragma once

#include <QWidget>

class HighlightEmptyLineEdit;
class QToolButton;

// The path of the image file a chart is written to: a field and a "…" button that asks for a file.
// pathChanged says that the user chose or typed another path.
class BrowseImageFileWidget : public QWidget
{
    Q_OBJECT

public:
    BrowseImageFileWidget(QWidget *parent, const QString &path);

    QString path() const;
    // Emits nothing.
    void setPath(const QString &path);

    HighlightEmptyLineEdit *pathEdit() const { return m_pathEdit; }
    QToolButton *browseButton() const { return m_browseButton; }

    // Where the save dialog of an empty field starts: the folder the last output went to, else the
    // open document's folder, else the home folder (never the file system's root).
    static QString chartStartFolder();

signals:
    void pathChanged();

public slots:
    void onBrowseClicked();
    void onPathEdited();

private:
    HighlightEmptyLineEdit *m_pathEdit = nullptr;
    QToolButton *m_browseButton = nullptr;
    QString m_path;
};
