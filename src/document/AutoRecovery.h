#pragma once

#include <QString>

#include <functional>

class BatchSettings;
class GraphScene;

// The auto-recovery document: a copy of the open document kept while the user edits, offered at
// the next start when the program ended without closing the window. It lives in the user's state
// folder (it must outlive a logout or reboot), is written atomically with mode 0600 and is only
// ever read or replaced when it is the user's own regular file.

// The copy's path ("<state folder>/MRVAutoRecovery.transform"); empty when the state folder is not
// usable.
QString autoRecoveryPath();
// Whether the path names the recovery document.
bool isAutoRecoveryPath(const QString &path);
// Seconds since the copy was last written; -1 when there is none (or none of the user's own).
qint64 secondsSinceAutoRecoverySave();
// Whether a copy exists that may be offered: a regular file (not a link) owned by the user.
bool autoRecoveryFileUsable();
// Deletes the copy; no error when it is missing.
void removeAutoRecoveryFile();
// Writes the document as the copy (atomically, mode 0600). False with the reason on failure, also
// when the existing copy belongs to someone else.
bool writeAutoRecoveryFile(const GraphScene &scene, const QString &notes, const BatchSettings &batch, bool autoRun,
                           QString *errorMessage);

// How many processes of this program run, this one included.
int runningInstanceCount();
// Replaces the way running processes are counted (tests); an empty function restores it.
void setRunningInstanceCounter(std::function<int()> counter);

// "59 second(s)", "2 minute(s)", "60 minute(s)", "2 hour(s)", "3 day(s)".
QString durationText(qint64 seconds);
