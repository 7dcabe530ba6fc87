#pragma once

#include <QDialog>
#include <QList>
#include <QPlainTextEdit>
#include <QStringList>
#include <QWidget>

class QComboBox;
class QDialogButtonBox;
class QLabel;
class QPushButton;
class QTableWidget;
class QToolButton;

// The "Columns" option of a fixed-width input: widths guessed by the reader or given by the user, with
// "…" to edit the user's widths.
class FixedWidthAutoManualWidget : public QWidget
{
    Q_OBJECT

public:
    FixedWidthAutoManualWidget(QWidget *parent, bool automatic);

    int mode() const;
    bool isAutomatic() const;

    QComboBox *combo() const { return m_combo; }
    QToolButton *editButton() const { return m_editButton; }

signals:
    void comboChanged();
    void manualEditClicked();

private slots:
    void onComboChanged();

private:
    QComboBox *m_combo = nullptr;
    QToolButton *m_editButton = nullptr;
};

// The input's own text in a fixed-pitch font under a ruler of character positions, with the column
// boundaries drawn over it and the selected columns shaded; a click picks the column under it.
class FixedWidthPreviewWidget : public QPlainTextEdit
{
    Q_OBJECT

public:
    explicit FixedWidthPreviewWidget(QWidget *parent = nullptr);

    void setLines(const QStringList &lines);
    void setColumnWidths(const QList<int> &widths);
    void setSelectedColumns(const QList<int> &columns);

    int rulerLineCount() const { return m_rulerLines; }
    qreal charWidth() const { return m_charWidth; }
    // The column whose span holds the viewport x position (a boundary belongs to the left column);
    // -1 right of the last column.
    int columnAt(int viewportX) const;

signals:
    void colClicked(int colIndex, bool shift);

private slots:
    void onScrolled();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    int m_longestLine = 0;
    QList<int> m_widths;
    QList<int> m_selected;
    int m_rulerLines = 0;
    qreal m_charWidth = 1;
    qreal m_lineHeight = 1;
};

// The user's column widths in a table of spin boxes, with merge, split, insert and delete, shown on the
// input's first lines as they would be cut.
class FixedWidthManualDialog : public QDialog
{
    Q_OBJECT

public:
    FixedWidthManualDialog(QWidget *parent, const QList<int> &widths, const QStringList &previewLines);
    ~FixedWidthManualDialog() override;

    int columnWidth(int row) const;
    QList<int> widths() const;
    QList<int> selectedColumns() const;
    void setWidths(const QList<int> &widths);
    // Selects whole rows (the dialog's own way after an edit and on a preview click).
    void selectColumns(const QList<int> &rows);

    QTableWidget *table() const { return m_tableWidget; }
    FixedWidthPreviewWidget *preview() const { return m_previewWidget; }
    QLabel *countLabel() const { return m_columnsCountLabel; }
    QPushButton *mergeButton() const { return m_mergeButton; }
    QPushButton *splitButton() const { return m_splitButton; }
    QPushButton *insertLeftButton() const { return m_insertLeftButton; }
    QPushButton *insertRightButton() const { return m_insertRightButton; }
    QPushButton *deleteButton() const { return m_deleteButton; }
    QDialogButtonBox *buttonBox() const { return m_buttonBox; }

public slots:
    void onColWidthChange();
    void onMergeClicked();
    void onSplitClicked();
    void onInsertLeftClicked();
    void onInsertRightClicked();
    void onDeleteClicked();
    void onSelectionChanged();
    void onEnableButtons();
    void onPreviewColClicked(int col, bool shift);
    void onHelpRequested();

private:
    void rebuild(const QList<int> &widths, const QList<int> &select);

    QTableWidget *m_tableWidget = nullptr;
    QDialogButtonBox *m_actionsButtonBox = nullptr;
    QLabel *m_columnsCountLabel = nullptr;
    FixedWidthPreviewWidget *m_previewWidget = nullptr;
    QDialogButtonBox *m_buttonBox = nullptr;
    QPushButton *m_mergeButton = nullptr;
    QPushButton *m_splitButton = nullptr;
    QPushButton *m_insertLeftButton = nullptr;
    QPushButton *m_insertRightButton = nullptr;
    QPushButton *m_deleteButton = nullptr;
};
