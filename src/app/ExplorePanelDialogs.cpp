/*
 * Passes the panels' requests on to the widgets and dialogs of explore/. A choice struct carries
 * values both ways: it fills the dialog and is overwritten only when the dialog is accepted, so
 * cancelling leaves the caller's choice as it was.
 */
#include "app/ExplorePanelDialogs.h"

#include "explore/CharsWidget.h"
#include "explore/ExploreDuplicatesDialog.h"
#include "explore/ExploreKeysDialog.h"

QWidget *ExplorePanelDialogs::createCharsWidget(QWidget *parent, Node *node)
{
    return CharsWidget::create(parent, node);
}

void ExplorePanelDialogs::setCharsWidgetFont(QWidget *charsWidget, const QFont &font)
{
    // The panels hold the view as a plain QWidget. Null or a widget of another class fails the
    // cast, and the call does nothing.
    if (auto *chars = qobject_cast<CharsWidget *>(charsWidget))
        chars->setTableFont(font);
}

void ExplorePanelDialogs::activateCharsWidget(QWidget *charsWidget)
{
    if (auto *chars = qobject_cast<CharsWidget *>(charsWidget))
        chars->setActive(true);
}

bool ExplorePanelDialogs::exploreKeys(QWidget *parent, Node *top, Node *bottom, KeysChoice *choice)
{
    // The dialog counts "<None selected>" as entry 0; the choice counts columns from 0.
    ExploreKeysDialog dialog(parent, top, choice->topColumn + 1, bottom, choice->bottomColumn + 1,
                             choice->caseSensitive);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Undoes the shift made on the way in: entry 3 becomes column 2, and entry 0 becomes -1, which
    // the + 1 above turns back into entry 0 next time.
    choice->topColumn = dialog.topKeyColumnIndex() - 1;
    choice->bottomColumn = dialog.bottomKeyColumnIndex() - 1;
    choice->caseSensitive = dialog.caseSensitive();
    return true;
}

bool ExplorePanelDialogs::exploreDuplicates(QWidget *parent, const Dataset &dataset, int closeness,
                                            DuplicatesChoice *choice)
{
    // The dialog keeps its key columns 1-based.
    QList<int> keys;
    keys.reserve(choice->keyColumns.size());
    for (int column : qAsConst(choice->keyColumns))
        keys.append(column + 1);
    ExploreDuplicatesDialog dialog(parent, dataset, keys, closeness, choice->caseSensitive, choice->ignoreSpaces,
                                   choice->ignorePunctuation);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Emptied first because the checked columns replace the old keys instead of adding to them:
    // checked 1 and 4 are stored as 0 and 3.
    choice->keyColumns.clear();
    const QList<int> checked = dialog.checkedColumns();
    for (int column : checked)
        choice->keyColumns.append(column - 1);
    choice->matchType = dialog.matchTypeIndex();
    choice->fuzziness = dialog.fuzziness();
    choice->caseSensitive = dialog.caseSensitive();
    choice->ignoreSpaces = dialog.ignoreSpaces();
    choice->ignorePunctuation = dialog.ignorePunctuation();
    return true;
}
