#pragma once

#include "panels/PanelDialogs.h"

// The panels' exploration tools as the program has them: the Characters view and the keys and
// duplicates dialogs of explore/, which the panels cannot include themselves.
class ExplorePanelDialogs : public PanelDialogs
{
public:
    QWidget *createCharsWidget(QWidget *parent, Node *node) override;
    void setCharsWidgetFont(QWidget *charsWidget, const QFont &font) override;
    void activateCharsWidget(QWidget *charsWidget) override;
    bool exploreKeys(QWidget *parent, Node *top, Node *bottom, KeysChoice *choice) override;
    bool exploreDuplicates(QWidget *parent, const Dataset &dataset, int closeness, DuplicatesChoice *choice) override;
};
