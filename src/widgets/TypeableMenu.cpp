/*
 * Key presses edit m_typed, and applyFilter() hides the entries that do not contain it and picks
 * an active one. It then queues onSizeChanged(), which shifts the menu so that this entry lies at
 * the opening point. The constructor only stores its text, so applyFilter() has to be called for
 * it to take effect.
 */
#include "widgets/TypeableMenu.h"

#include <QKeyEvent>
#include <QTimer>

TypeableMenu::TypeableMenu(const QPoint &position, const QString &title, QWidget *parent, const QString &typed)
    : QMenu(title, parent), m_position(position), m_typed(typed)
{
    // Entry texts are compared without spaces too; one left here could never match.
    m_typed.remove(QLatin1Char(' '));
}

TypeableMenu::~TypeableMenu() = default;

void TypeableMenu::applyFilter()
{
    const QString typed = m_typed.toLower();
    const QList<QAction *> entries = actions();
    if (typed.isEmpty()) {
        for (QAction *entry : entries)
            entry->setVisible(true);
        setActiveAction(nullptr);
    } else {
        QAction *firstStarting = nullptr;
        QAction *firstShown = nullptr;
        for (QAction *entry : entries) {
            const QString text = entry->text().toLower().remove(QLatin1Char(' '));
            const bool shown = text.contains(typed);
            entry->setVisible(shown);
            if (!shown)
                continue;
            if (!firstShown)
                firstShown = entry;
            if (!firstStarting && text.startsWith(typed))
                firstStarting = entry;
        }
        const QAction *active = activeAction();
        // With nothing active, typing "co" over "Discount" and "Column" activates "Column", though
        // "Discount" is shown first.
        if (!active || !active->isVisible()) {
            if (QAction *next = firstStarting ? firstStarting : firstShown)
                setActiveAction(next);
        }
    }
    // The menu resizes once it has laid out the remaining entries.
    QTimer::singleShot(0, this, &TypeableMenu::onSizeChanged);
}

void TypeableMenu::onSizeChanged()
{
    QPoint position = m_position;
    QAction *active = activeAction();
    // An active entry 66 pixels down a menu opened at y = 200 moves the menu to y = 134.
    if (active)
        position.ry() -= actionGeometry(active).top();
    move(position);
    setActiveAction(active);
}

void TypeableMenu::keyPressEvent(QKeyEvent *event)
{
    QMenu::keyPressEvent(event);
    // Shift is let through, and as letters are stored from the key code, Shift+C adds "c".
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return;
    const int key = event->key();
    if (key >= Qt::Key_A && key <= Qt::Key_Z) {
        m_typed.append(QLatin1Char(char('a' + (key - Qt::Key_A))));
        applyFilter();
    } else if ((key == Qt::Key_Backspace || key == Qt::Key_Delete) && !m_typed.isEmpty()) {
        m_typed.chop(1);
        applyFilter();
    }
}
