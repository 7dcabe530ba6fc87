#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

// The compound file that holds an xls workbook: a small file system of storages and streams inside
// one file. Read whole into memory; written back with every stream it held, so that the parts of a
// workbook file other than its workbook stream survive a load and save.
class CompoundFile
{
public:
    struct Entry
    {
        QString name;
        bool storage = false;
        QByteArray clsid; // 16 bytes or empty
        quint32 stateBits = 0;
        QByteArray data; // streams: the bytes the file holds of it
        bool whole = true; // streams: the file holds all the bytes the directory says it has
        std::vector<Entry> children; // storages and the root
    };

    // What reading takes: the storages and streams with their data, or their names alone.
    enum Contents { Everything, NamesOnly };
    // False with error set when the bytes are not a readable compound file.
    bool read(const QByteArray &bytes, QString *error, Contents contents = Everything);
    // The file's bytes: 512-byte sectors, small streams in the mini stream.
    QByteArray write() const;

    // Whether the file ends before something its header, allocation table or directory places in
    // it: a file cut short. Its streams then hold what the file has of them (Entry::whole).
    bool endsEarly() const { return m_endsEarly; }
    // Whether the file holds all of its directory: when it ends within it, the entries after the
    // cut are lost, and with them what they name.
    bool directoryWhole() const { return m_directoryWhole; }
    // Whether the file holds all the bytes of every stream it names.
    bool streamsWhole() const;
    // Whether it is a workbook encrypted with a password: its package in a stream, encrypted, and
    // how to decrypt it in another.
    bool holdsEncryptedPackage();

    Entry &root() { return m_root; }
    const Entry &root() const { return m_root; }
    // A stream directly below the root, by name ignoring case; null when there is none.
    Entry *stream(const QString &name);
    // Adds the stream below the root, or replaces the data of the one of that name.
    void setStream(const QString &name, const QByteArray &data);

private:
    Entry m_root;
    bool m_endsEarly = false;
    bool m_directoryWhole = true;
};
