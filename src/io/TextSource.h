#pragma once

#include <QByteArray>
#include <QString>
#include <QTextCodec>

#include <functional>
#include <memory>
#include <optional>

class QIODevice;

// The text of an input, read in large chunks from a file or taken from a string. UTF-8 files
// are handed out as raw bytes, so the delimited parser can split and intern them before any
// decoding; every other encoding (and any caller that asks) gets decoded UTF-16 chunks.
// A chunk never ends with a carriage return unless the text does, so a CR LF pair is never split.
// The encoding an XML declaration at the start of head names: none where head opens with no
// declaration or the declaration names no encoding, an empty name where it is malformed there.
std::optional<QByteArray> xmlDeclaredEncoding(const QByteArray &head);

class TextSource
{
public:
    // Text already in memory (clipboard text).
    explicit TextSource(const QString &text);
    // A file: detectUnicode selects UTF-8, or the encoding that a byte-order mark names; else
    // codec decodes (null: the system's default codec).
    TextSource(QIODevice *device, QTextCodec *codec, bool detectUnicode);
    // A file whose encoding is to be guessed: a byte-order mark decides; else, for XML, the
    // encoding its declaration names (a document in UTF-16 without a mark is told by its first
    // characters); else UTF-8 while its bytes are UTF-8, and Windows-1252 once a byte is not
    // (every byte then reads as a character of its own). The start of the file is looked at here;
    // the rest as it is read: whoever reads it whole here is told at once, and a reader handed
    // the bytes checks them (checksUtf8) and switches the source when they are not. Folded text
    // (vCard) is told only by its bytes once unfolded (decode): a fold may fall inside a
    // character.
    enum class Guess { Text, Xml, Folded };
    TextSource(QIODevice *device, Guess guess);
    ~TextSource();
    TextSource(const TextSource &) = delete;
    TextSource &operator=(const TextSource &) = delete;

    // Decode UTF-8 too rather than hand out bytes.
    void setDecodeAlways(bool decode) { m_decodeAlways = decode; }
    // For a document that nothing may follow (JSON, XML): what the decoding still holds at the end
    // (an odd last byte of UTF-16) is told as replaced but not put at the end of the text, where
    // its U+FFFD could only stand after the document and make it one that no reader takes.
    void setLeavesOutUnfinishedEnd(bool leave) { m_leavesOutUnfinishedEnd = leave; }
    bool isBytes() const;
    // Read from a file (or another device), not handed over as a string.
    bool isFile() const { return m_device != nullptr; }

    // Back to the first character (after any byte-order mark).
    void rewind();
    bool next(QByteArray &chunk);
    bool next(QString &chunk);
    // Bytes only: reads up to maxBytes of the next chunk straight into dest, which has room for
    // one byte more (a carriage return held back from the chunk before comes first), so that a
    // caller that cuts the text into pieces of its own copies nothing. The count; 0 at the end.
    int readInto(char *dest, int maxBytes);
    // Up to n characters from the start; rewinds first and after.
    QString sample(int n);
    // The whole text. A file is read and decoded a piece at a time, `between` called after each
    // piece (a caller's report, which may end the read by throwing), so that a large file does not
    // keep the caller from its reports until it is all read.
    QString readAll(const std::function<void()> &between = {});
    // The whole text as UTF-8: the file's own bytes when it is UTF-8, else decoded and encoded.
    QByteArray readAllUtf8(const std::function<void()> &between = {});

    // Whether line ends, blanks and ASCII letters are bytes of their own in the text's encoding,
    // so that the bytes of a file can be worked on before they are decoded.
    bool asciiAsBytes() const;
    // The whole text's bytes as the file holds them, past any byte-order mark.
    QByteArray readAllBytes(const std::function<void()> &between = {});
    // Bytes of the whole text (readAllBytes, perhaps changed, still in the file's encoding)
    // decoded as the text is: for a guess, as UTF-8 when they are UTF-8 and else as Windows-1252
    // (the source switching); otherwise in the encoding that decided, the bytes it does not hold
    // tallied (replaced: the first as a byte of bytes where they are read as UTF-8, else as a
    // character of the text).
    QString decode(const QByteArray &bytes, const std::function<void()> &between = {});
    bool decodesAsUtf8() const { return !m_codec; }

    // Character count for progress: bytes, halved for 16-bit and quartered for 32-bit encodings.
    qint64 totalLength() const { return m_totalLength; }
    qint64 consumed() const { return m_consumed; }
    QString codecName() const;

    // Whether the bytes handed out are still to be checked as UTF-8 by their reader.
    bool checksUtf8() const { return m_mayBeWindows1252 && !m_codec; }
    // The bytes were found not to be UTF-8: the text is read as Windows-1252 from now on (and
    // from its start again after a rewind).
    void switchToWindows1252();

    // What a guess found: whether the file is read as Windows-1252 because it is not UTF-8, and
    // whether an XML declaration chose the encoding.
    bool readAsWindows1252() const { return m_notUtf8; }
    bool readByDeclaration() const { return m_byDeclaration; }
    // An XML declaration names an encoding that no codec bears (the XML reader refuses the file).
    bool declaresUnknownEncoding() const { return m_declaresUnknown; }

    // The bytes that the encoding which decided the text (a byte-order mark, an XML declaration,
    // the encoding named) does not hold, each read as U+FFFD, over the last read of the whole
    // text: how many, and where the first stands in the text as it was handed out (a byte, or a
    // character once decoded). A guess replaces none.
    struct Replaced
    {
        qint64 count = 0;
        qint64 at = -1;
    };
    const Replaced &replaced() const { return m_replaced; }
    // Whether a reader handed the bytes counts those that are not UTF-8 and tells them here.
    bool countsUtf8Faults() const { return isBytes() && decided(); }
    void tellReplaced(const Replaced &replaced) { m_replaced = replaced; }
    // The line (from 1) that the byte or character at `at` of the text as handed out stands on:
    // the text is read again up to there, line ends counted as the parsers end rows (LF, CR LF, a
    // CR alone). Rewinds before and after.
    qint64 lineAt(qint64 at);

#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
    // Fuzz builds: chunk boundaries fall inside small inputs too, and no input pays for a chunk
    // buffer far larger than itself.
    static constexpr int chunkBytes = 64;
#else
    static constexpr int chunkBytes = 1 << 20;
#endif

private:
    // The start past any UTF-8 byte-order mark, and the length for progress, once the codec is
    // chosen.
    void settle(const QByteArray &head);
    // The codec an XML declaration at the start names, the encoding of a document in UTF-16
    // without a mark, or null (none, UTF-8, or a name no codec bears, which the XML reader
    // refuses).
    static QTextCodec *declaredCodec(const QByteArray &head);

    // Bytes read whole that were not UTF-8, decoded as Windows-1252 a piece at a time.
    QString decodeWhole(const QByteArray &bytes, const std::function<void()> &between);
    // Whether an encoding decided the text rather than a guess.
    bool decided() const { return m_device && !m_mayBeWindows1252; }
    // Bytes decoded: the text, and the U+FFFD the decoding made in it (how many, and where the
    // first stands where that is known).
    struct Piece
    {
        QString text;
        int made = 0;
        int firstMade = -1;
    };
    // The next bytes decoded, the codec's state carried from piece to piece. In UTF-16 a
    // surrogate without its other half reads as U+FFFD; a high one that ends the piece waits for
    // the next.
    Piece decodePiece(const char *bytes, int size);
    void replaceLoneSurrogates(Piece &piece);
    // At the end of the bytes, what the decoding still holds (in UTF-16 an odd last byte, or a
    // high surrogate that nothing followed), each read as U+FFFD.
    Piece finishDecoding();
    // Counts the replacement characters of a decoded piece, to be handed out after count
    // characters of the text: those of a decoding that held the bytes of the piece (the codecs of
    // the Unicode encodings say how many they made, other encodings hold no U+FFFD of their own),
    // the first at firstMade where that is known.
    void tallyReplaced(const QString &piece, qint64 before, int madeByCodec, int firstMade);
    // Bytes in memory that decide as UTF-8: those that are not tallied.
    void tallyUtf8(const QByteArray &bytes);
    // The rest of a UTF-8 file's bytes, read a piece at a time.
    QByteArray readRestOfBytes(const std::function<void()> &between);

    QIODevice *m_device = nullptr;
    QString m_text;
    QTextCodec *m_codec = nullptr; // null: UTF-8 bytes
    std::unique_ptr<QTextCodec::ConverterState> m_state;
    char16_t m_heldHigh = 0;
    qint64 m_start = 0;
    qint64 m_textPos = 0;
    qint64 m_totalLength = 0;
    qint64 m_consumed = 0;
    QByteArray m_carry;
    QString m_carryText;
    bool m_decodeAlways = false;
    bool m_leavesOutUnfinishedEnd = false;
    bool m_mayBeWindows1252 = false;
    bool m_notUtf8 = false;
    bool m_byDeclaration = false;
    bool m_declaresUnknown = false;
    // The tally of the read going on, and of the last that reached the end.
    Replaced m_replacing;
    Replaced m_replaced;
    qint64 m_charsOut = 0;
};
