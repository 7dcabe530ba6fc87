#pragma once

#include <QLineEdit>
#include <QPixmap>

class QToolButton;

// The search box of lists and tables: a search icon at the left, a clear button at the right and a
// grey hint while the box is empty and unfocused. Escape clears it.
class FilterEdit : public QLineEdit
{
    Q_OBJECT

public:
    // small asks for the small control size where the platform has one.
    FilterEdit(QWidget *parent, const QString &hint, bool small);
    ~FilterEdit() override;

    void setPlaceholder(const QString &hint);
    QString placeholder() const { return m_hint; }
    QToolButton *clearButton() const { return m_clearButton; }

public slots:
    void updateCloseButton(const QString &text);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    friend void styleSearchLineEdit(FilterEdit *box);

    QString m_hint;
    int m_offset = 0;
    QPixmap m_searchPixmap;
    QPixmap m_clearPixmap;
    QToolButton *m_clearButton = nullptr;
    bool m_small = false;
};

// Icons and style sheet of the current theme; called again when the theme changes.
void styleSearchLineEdit(FilterEdit *box);
