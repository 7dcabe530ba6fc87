#pragma once

#include <QString>
#include <QStringView>

#include <vector>

// The one empty text that every interned empty text shares.
const QString &sharedEmptyString();

// Lets equal texts share one storage. An open-addressing set keyed by the text's characters, so
// that a reader can look a field up before it allocates a QString for it.
class StringPool
{
public:
    StringPool() = default;

    // Makes text share the storage of an equal pooled text, adding it when new.
    void intern(QString &text);
    // The pooled text equal to the characters, added when new; empty characters give the shared
    // empty text.
    QString intern(QStringView characters);
    void clear();

    int size() const { return m_count; }
    bool isEmpty() const { return m_count == 0; }
    bool contains(const QString &text) const;

private:
    // The hash and length sit beside the text so that a probe reads one slot and touches the
    // text's characters only when both match.
    struct Slot
    {
        uint hash = 0;
        int length = -1; // -1: free
        QString text;
    };

    int find(QStringView characters, uint hash) const;
    void insertAt(int slot, const QString &text, uint hash);
    void grow();

    std::vector<Slot> m_slots;
    int m_count = 0;
};
