#pragma once

#include <QString>

// The per-user folder for state that must outlive a logout or a reboot (the auto-recovery
// document): "$XDG_STATE_HOME/mirovane", else "~/.local/state/mirovane". It is created with mode
// 0700 when missing. Empty when the folder found there is not the user's own real directory with
// mode 0700: nothing is then read from or written to it.
QString userStateFolder();
