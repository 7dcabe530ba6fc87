/*
 * Gives every dialog call a do-nothing default, so a panel can use current() without a null test.
 * The installed object is held as a bare pointer, so setCurrent(nullptr) has to come before its
 * destruction.
 */
#include "panels/PanelDialogs.h"

namespace {
PanelDialogs defaultDialogs;
PanelDialogs *currentDialogs = nullptr;
} // namespace

PanelDialogs::~PanelDialogs() = default;

QWidget *PanelDialogs::createCharsWidget(QWidget *, Node *)
{
    return nullptr;
}

void PanelDialogs::setCharsWidgetFont(QWidget *, const QFont &) {}

void PanelDialogs::activateCharsWidget(QWidget *) {}

bool PanelDialogs::exploreKeys(QWidget *, Node *, Node *, KeysChoice *)
{
    return false;
}

bool PanelDialogs::exploreDuplicates(QWidget *, const Dataset &, int, DuplicatesChoice *)
{
    return false;
}

PanelDialogs *PanelDialogs::current()
{
    return currentDialogs ? currentDialogs : &defaultDialogs;
}

void PanelDialogs::setCurrent(PanelDialogs *dialogs)
{
    currentDialogs = dialogs;
}
