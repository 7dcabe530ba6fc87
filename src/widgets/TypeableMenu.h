#pragma once

#include <QMenu>
#include <QPoint>

// A popup menu that narrows its entries as the user types letters: an entry stays when its text,
// without spaces and ignoring case, contains what was typed. Backspace takes a letter back.
class TypeableMenu : public QMenu
{
    Q_OBJECT

public:
    // The typed text is kept without its spaces.
    TypeableMenu(const QPoint &position, const QString &title, QWidget *parent, const QString &typed);
    ~TypeableMenu() override;

    QString typedText() const { return m_typed; }
    // Shows the matching entries and makes the best of them active: the current one when it still
    // shows, else the first that starts with the typed text, else the first shown.
    void applyFilter();

public slots:
    // Keeps the active entry at the position the menu was opened at.
    void onSizeChanged();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QPoint m_position;
    QString m_typed;
};
