#pragma once

#include <QByteArray>
#include <QString>

// The open document held as a lock: a descriptor opened for reading and writing with an advisory
// write lock on the whole file, so that a second process cannot take the same document. Saving
// replaces the file atomically and moves the descriptor and its lock to the new file.
class DocumentHandle
{
public:
    DocumentHandle() = default;
    ~DocumentHandle();
    DocumentHandle(const DocumentHandle &) = delete;
    DocumentHandle &operator=(const DocumentHandle &) = delete;

    // Opens (creating when missing) and locks the file. False with a message when the file cannot be
    // opened or another process holds its lock; the handle then stays closed.
    bool open(const QString &path, QString *errorMessage);
    void close();
    bool isOpen() const { return m_fd >= 0; }
    int descriptor() const { return m_fd; }
    QString path() const { return m_path; }

    // Writes the bytes to a sibling temporary file, syncs it, renames it over the path and, when the
    // handle is open on that path, moves descriptor and lock to the new file. On failure the earlier
    // file is untouched and the message says why.
    bool replaceContents(const QString &path, const QByteArray &bytes, QString *errorMessage);

    // Whether another process holds the lock on the file (false when it cannot be opened).
    static bool isLockedElsewhere(const QString &path);

private:
    int m_fd = -1;
    QString m_path;
};
