#pragma once

#include <QList>

class Dataset;
class QFont;
class Node;
class QWidget;

// The exploration tools a panel opens: the Characters view and the keys and duplicates dialogs.
// They live beside the panels, so the application installs its own at start; without one a panel
// shows an empty Characters page and the explore buttons open nothing. Tests install recorders.
class PanelDialogs
{
public:
    struct KeysChoice
    {
        int topColumn = -1; // 0-based index into the top input's columns
        int bottomColumn = -1;
        bool caseSensitive = false;
    };
    struct DuplicatesChoice
    {
        QList<int> keyColumns; // 0-based
        int matchType = 0;
        int fuzziness = 0;
        bool caseSensitive = false;
        bool ignoreSpaces = false;
        bool ignorePunctuation = false;
    };

    virtual ~PanelDialogs();

    // The Characters view of the node's table, a child of parent; null for none.
    virtual QWidget *createCharsWidget(QWidget *parent, Node *node);
    // Gives the table of a view made by createCharsWidget the data font.
    virtual void setCharsWidgetFont(QWidget *charsWidget, const QFont &font);
    // The node's table changed: the view reads it again when shown.
    virtual void activateCharsWidget(QWidget *charsWidget);
    // Opens the keys dialog over the two inputs starting at choice; true when accepted, with choice
    // holding the user's picks.
    virtual bool exploreKeys(QWidget *parent, Node *top, Node *bottom, KeysChoice *choice);
    // Opens the duplicates dialog; closeness is what the dialog starts at (100 for exact matching).
    virtual bool exploreDuplicates(QWidget *parent, const Dataset &dataset, int closeness, DuplicatesChoice *choice);

    // Never null.
    static PanelDialogs *current();
    // Not owned; null restores the default.
    static void setCurrent(PanelDialogs *dialogs);
};
