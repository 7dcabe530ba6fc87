#pragma once

#include "widgets/TableWidgetWithBorders.h"

class QMenu;

// The read-only table in which the exploration dialogs list values: the data font, columns stretched
// over the width, a height that follows the rows, a placeholder while empty, and copying of the
// selected cells as comma-separated text and as an HTML table.
class ValuesTableWidget : public TableWidgetWithBorders
{
    Q_OBJECT

public:
    explicit ValuesTableWidget(QWidget *parent = nullptr);

    // Painted centred while the table has no rows; the caller repaints.
    void setPlaceholderText(const QString &text) { m_placeholderText = text; }
    QString placeholderText() const { return m_placeholderText; }

    QSize sizeHint() const override;

    // The selection's text (values quoted as in comma-separated files, rows joined by CR LF) and HTML
    // (values escaped), with or without the header row.
    void selectionTexts(bool withHeader, QString *text, QString *html) const;
    // The copy menu; the caller owns it.
    QMenu *createCopyMenu();

public slots:
    void onCopySelectedWithHeader();
    void onCopySelectedWithoutHeader();
    void onHorizontalHeaderRightClicked(const QPoint &pos);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void copySelected(bool withHeader);

    QString m_placeholderText;
};
