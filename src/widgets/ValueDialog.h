#pragma once

#include <QDialog>
#include <QPointer>

class QAbstractItemModel;
class QDialogButtonBox;
class QHBoxLayout;
class QModelIndex;
class QPlainTextEdit;
class QToolButton;

// Shows the whole text of one cell of a data view, read-only, with invisible characters made
// visible on request; the user can copy it and step to the neighbouring cells. Stepping does not
// move the view's current cell.
//
// The dialog reads the stored text of a cell from the model's Qt::UserRole and a column's name from
// the horizontal header's Qt::UserRole, and takes the display role where a model does not answer
// them; a data view that shows whitespace as symbols must answer them, or the copy and the character
// count would take the symbols. The row and column counts are asked anew each time: when a re-run
// shrinks the table under the open dialog, it moves to the nearest remaining cell.
class ValueDialog : public QDialog
{
    Q_OBJECT

public:
    ValueDialog(QWidget *parent, QAbstractItemModel *model, const QModelIndex &index);
    ~ValueDialog() override;

    int row() const { return m_row; }
    int column() const { return m_column; }
    // The cell's text as stored.
    QString value() const { return m_value; }

public slots:
    void onCopy();
    void onPopulateText();
    void onScrollXLeft();
    void onScrollLeft();
    void onScrollRight();
    void onScrollXRight();
    void onScrollTop();
    void onScrollUp();
    void onScrollDown();
    void onScrollBottom();
    void onUpdateDataScrollButtons();

private:
    void createWidgets();
    // The buttons take their themed icons, which follow the theme from then on (rethemeIcons).
    void setButtonIcons();
    void moveTo(int row, int column);
    int rowCount() const;
    int columnCount() const;

    QHBoxLayout *m_buttonLayout = nullptr;
    QToolButton *m_copyButton = nullptr;
    QToolButton *m_showWhitespaceButton = nullptr;
    QToolButton *m_scrollXLeftButton = nullptr;
    QToolButton *m_scrollLeftButton = nullptr;
    QToolButton *m_scrollRightButton = nullptr;
    QToolButton *m_scrollXRightButton = nullptr;
    QToolButton *m_scrollTopButton = nullptr;
    QToolButton *m_scrollUpButton = nullptr;
    QToolButton *m_scrollDownButton = nullptr;
    QToolButton *m_scrollBottomButton = nullptr;
    QPlainTextEdit *m_textEdit = nullptr;
    QDialogButtonBox *m_buttonBox = nullptr;

    QPointer<QAbstractItemModel> m_model;
    int m_row = 0;
    int m_column = 0;
    QString m_value;
};
