#pragma once

#include "data/Dataset.h"
#include "data/RowPrefetch.h"
#include "data/TableAccess.h"
#include "io/WriteProgress.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QTextCodec>

#include <memory>

class QIODevice;
class QSaveFile;
class QTextStream;

// Collects the text of many rows and hands it to the stream in large pieces, so that the
// stream encodes in bulk instead of once per value. Every writer goes through one.
//
// A character that the codec cannot encode is written as "?" and counted (encodingWarning tells
// of them), or, for markup that knows character references, written as one ("&#x20AC;"). So is
// one whose bytes a reader would read as another character: bytes the codec itself reads
// otherwise, an ASCII byte of another character (the DOS code pages and Shift_JIS write DEL as the
// byte 0x1C), and the controls U+0080 to U+009F where the encoding's bytes 0x80 to 0x9F are not
// those controls (their byte is then nothing, or another character, to its readers). A surrogate
// that is not half of a pair is no character and no encoding holds it: it is written as U+FFFD (or
// as what stands for a character the codec lacks) and counted too.
class WriterBuffer
{
public:
    WriterBuffer(QTextStream &stream, bool bom, const QString &codecName);
    ~WriterBuffer();

    WriterBuffer(const WriterBuffer &) = delete;
    WriterBuffer &operator=(const WriterBuffer &) = delete;

    QString &text() { return m_text; }
    void append(const QString &s) { m_text += s; }
    void append(QStringView s) { m_text += s; }
    void append(QChar c) { m_text += c; }
    void appendSpaces(int n);
    // Hands the collected text on once it has grown large; call between rows.
    void flushIfFull()
    {
        if (m_text.size() >= FlushSize)
            flush();
    }
    // Hands everything on and flushes the stream. A file replaced whole (a QSaveFile) is then made
    // to stay on the disk: its sync's failure fails the stream (the old file is to stay), and the
    // file's error text names it and gives the system's reason.
    void finish();

    // The device that UTF-8 goes to directly (the byte-order mark already written), or null when the
    // text goes through the stream. writeBytes hands already encoded text to it, after any text
    // collected so far; a failed write shows in the stream's status at finish.
    QIODevice *directDevice() const { return m_codec ? nullptr : m_device; }
    void writeBytes(const char *data, qint64 size);

    // Characters the codec lacks are written as character references from now on (XML, HTML).
    void setCharacterReferences(bool on) { m_references = on; }
    // The text as it will be written where the codec lacks some of its characters: each of them a
    // "?" (counted here, and left alone when it is handed on). For writers whose format gives a
    // "?" a meaning of its own. Characters for which escaped says true are left as they are: the
    // writer writes them as escapes of ASCII. The view is of text or of scratch.
    QStringView asEncoded(QStringView text, QString &scratch, bool (*escaped)(ushort) = nullptr);
    // The same text, without counting anything: what will be written, for measuring it.
    QStringView asWritten(QStringView text, QString &scratch);
    // Whether the codec writes the character (one unit, or a pair of surrogates) as it is.
    bool holds(QStringView character);
    // Counts surrogates that are not half of a pair, replaced by the writer in text it encoded
    // itself (writeBytes), for encodingWarning.
    void noteLoneSurrogates(qint64 count) { m_loneSurrogates += count; }
    // The one warning about the characters replaced: those the codec lacks, written as "?", and
    // the lone surrogates (after finish, all of them); empty when there were none.
    QString encodingWarning() const;
    // Adds encodingWarning to warnings, when there is one and warnings are asked for.
    void appendEncodingWarning(QStringList *warnings) const;

    // A file replaced whole (written directly) is sent to the disk in steps of this many bytes
    // while it is written (tests set a smaller step). After every step that reached the disk, what
    // is there is also made to stay there (its data and what the file system records of where it
    // lies), so that the sync before the file takes the old one's place has little left to do.
    // These syncs run on a thread of their own, one after the other, while the writing goes on: a
    // sync waits for the disk to empty its cache, and the writing waiting with it would leave the
    // disk idle once it is done.
    static qint64 diskStep();
    static void setDiskStep(qint64 bytes);
    // From now on every sync of a file replaced whole fails with this error number (0: none
    // does), as the disk would report it: for tests, where a disk's failure cannot be had.
    static void setFailingSyncs(int error);

    // Makes a whole file about to take another's place stay on the disk first (its handle open,
    // its bytes written to it), for the writers that write a file whole on their own. Gives the
    // error text of a failure of the disk's own (EIO, ENOSPC, EDQUOT), naming the file and the
    // system's reason; empty where the file is on the disk, or where it cannot be synced at all
    // (not a file on a disk), as the text writers do.
    static QString syncWholeFile(int handle, const QString &path);
    // The same for a file closed already, opened again by its path for the sync; the error text
    // names target, the file it is to replace.
    static QString syncWholeFile(const QString &path, const QString &target);

private:
    class Syncs;
    void flush();
    // Whether the codec writes the character (a pair of surrogates: the one it makes) so that it
    // reads back as itself.
    bool canEncode(const QChar *c, int units);
    bool readsBack(QStringView character);
    // Finds the characters of ASCII that the codec writes as other bytes.
    void findAsciiLacked();
    // The first character from p on that is not printable ASCII the codec writes as itself (p where
    // the codec lacks some of them).
    const QChar *skipHeldAscii(const QChar *p, const QChar *end) const;
    // Appends what stands for a lone surrogate, counted unless told otherwise.
    void appendLoneReplacement(QString &out, bool references, bool counted);
    // Where the text holds characters the codec lacks, gives true and the text with each of them
    // replaced by a character reference, or by "?" (counted unless told otherwise); characters for
    // which escaped says true are kept.
    bool replaceLacking(QStringView text, QString &replaced, bool references, bool counted = true,
                        bool (*escaped)(ushort) = nullptr);
    QByteArray encodeUtf32(const QString &text);
    void writeToDevice(const char *data, qint64 size);
    // A failed sync of the file, where the data may not have reached the disk.
    void syncFailed(int error);
    void finish(bool durable);
    // Has the file's data made to stay on the disk up to `settled`, on the syncs' thread.
    void syncOnTheWay(qint64 settled);

    static constexpr int FlushSize = 1 << 16;
    QTextStream &m_stream;
    // UTF-8 onto a device is encoded here and written straight to the device, sparing the stream's
    // own copy of every piece; other codecs go through the stream.
    QIODevice *m_device = nullptr;
    bool m_failed = false;
    QString m_text;
    // The UTF-8 of a piece written directly, and its room.
    std::unique_ptr<char[]> m_utf8;
    size_t m_utf8Room = 0;
    // Codecs other than UTF-8 onto a device are encoded here too, their state kept from piece to
    // piece; m_codec is null where the text goes through the stream. Characters beyond ASCII are
    // checked (a codec of all Unicode needs no check) against what the codec was found to encode,
    // by character: 0 not asked yet, 1 encoded, 2 not.
    QTextCodec *m_codec = nullptr;
    std::unique_ptr<QTextCodec::ConverterState> m_state;
    bool m_checkEncodable = false;
    bool m_utf32 = false;
    bool m_utf32BigEndian = false;
    bool m_utf32Mark = false;
    bool m_references = false;
    qint64 m_replacedCharacters = 0;
    qint64 m_loneSurrogates = 0;
    bool m_loneAsQuestionMark = false; // the codec lacks U+FFFD, and knows no references
    QByteArray m_encodable;
    QHash<uint, bool> m_encodableBeyond;
    // The characters of ASCII that the codec writes as other bytes (Shift_JIS and the DOS code
    // pages turn DEL, U+001A and U+001C around), by character, and whether there are any.
    char m_asciiLacked[0x80] = {};
    bool m_anyAsciiLacked = false;
    // Whether the codec writes ASCII as ASCII, and the controls U+0080 to U+009F as the bytes
    // that a reader of it reads as them.
    bool m_asciiBased = false;
    bool m_holdsC1 = false;
    bool m_holdsPrintableAscii = false;
    // A file replaced whole is forced to the disk before it takes the old one's place: what was
    // written is sent to the disk while the rest is made, so that the wait at the end is short.
    // The file's descriptor (-1: none, or not such a file), how far it is sent on its way, how
    // far it is written, and how far it is on the disk and out of the cache.
    int m_syncedHandle = -1;
    qint64 m_sentToDisk = 0;
    qint64 m_writtenBytes = 0;
    qint64 m_leftCache = 0;
    qint64 m_lastSynced = 0;
    // The file replaced whole that the text goes to (by the stream or directly), null for any
    // other device; whether it is on the disk as written so far, and the error of the first of its
    // syncs that failed (0: none).
    QSaveFile *m_replaced = nullptr;
    bool m_durable = false;
    int m_syncError = 0;
    // The thread of the syncs on the way (null until the first; also where none could be had:
    // then this thread syncs, fewer times).
    std::unique_ptr<Syncs> m_syncs;
    bool m_noSyncThread = false;
};

// Replaces each surrogate of the text that is not half of a pair (no character, which no encoding
// holds) by replacement; gives how many there were. A text without one is left as it is, its data
// shared still.
int replaceLoneSurrogates(QString &text, QChar replacement = QChar(QChar::ReplacementCharacter));
// The part of a warning that tells of lone surrogates replaced, "" for none: "N lone
// surrogate(s) ... were written as <replacement>".
QString loneSurrogatesText(qint64 count, const QString &writtenAs = QStringLiteral("U+FFFD"));

// Progress of the dataset writers: one report every 1000 rows, from 0 to 1.
void reportWriterProgress(const WriteProgress &progress, int row, int rowCount);

// Hands the dataset's rows in order to writeRow, reporting progress and asking early for the
// memory of the rows to come.
template <typename WriteRow>
void forEachRow(const Dataset &dataset, const WriteProgress &progress, WriteRow writeRow)
{
    const int rows = dataset.rowCount();
    for (int r = 0; r < rows; ++r) {
        reportWriterProgress(progress, r, rows);
        prefetchRows(dataset, r);
        writeRow(rowView(dataset, RowIndex(r)));
    }
}
