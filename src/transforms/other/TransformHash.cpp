// TransformHash: the cells of the chosen columns replaced by a one-way digest in lower-case hex,
// keyed (HMAC) by a secret where asked. Digests come from the system's cryptography library where
// it has the algorithm, else from QCryptographicHash, with one hashing object per range of rows.
#include "transforms/other/TransformHash.h"

#include "data/Dataset.h"
#include "transform/Parameter.h"
#include "transforms/support/FormatSupport.h"
#include "transforms/support/RewrittenRows.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

#include <openssl/evp.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>

namespace {

// The keys of the options, as documents and saved defaults store them: never change one.
namespace key {
constexpr char Hashing[] = "Hashing";
constexpr char Columns[] = "Columns";
constexpr char Secret[] = "Secret";
} // namespace key

const int hmacIndex = 9;

QStringList algorithmNames()
{
    return {QStringLiteral("<select>"), QStringLiteral("SHA1"),       QStringLiteral("SHA-256"),
            QStringLiteral("SHA-512"),  QStringLiteral("SHA3-256"),   QStringLiteral("SHA3-512"),
            QStringLiteral("Keccak-256"), QStringLiteral("Keccak-512"), QStringLiteral("MD5"),
            QStringLiteral("HMAC-MD5")};
}

QCryptographicHash::Algorithm algorithmAt(int index)
{
    static const QCryptographicHash::Algorithm algorithms[] = {
        QCryptographicHash::Md5,          QCryptographicHash::Sha1,
        QCryptographicHash::Sha256,       QCryptographicHash::Sha512,
        QCryptographicHash::RealSha3_256, QCryptographicHash::RealSha3_512,
        QCryptographicHash::Keccak_256,   QCryptographicHash::Keccak_512,
        QCryptographicHash::Md5};
    return algorithms[index];
}

// A key nobody can guess for items that are never given one: 128 bits from the system's source.
QString randomSecret()
{
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(words), sizeof(words)).toHex());
}

QByteArray hmacKeyBytes(const QString &key)
{
    if (key.size() <= 64)
        return key.toLatin1();
    return QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Md5);
}

// A cell's text as UTF-8 in buffer, which keeps its room from cell to cell: texts of ASCII alone
// (most cells) are written without a conversion of their own.
const QByteArray &utf8Of(QStringView value, QByteArray &buffer)
{
    const int size = int(value.size());
    const QChar *text = value.data();
    int i = 0;
    while (i < size && text[i].unicode() < 0x80)
        ++i;
    if (i < size) {
        buffer = value.toUtf8();
        return buffer;
    }
    buffer.resize(size);
    char *bytes = buffer.data();
    for (i = 0; i < size; ++i)
        bytes[i] = char(text[i].unicode());
    return buffer;
}

QString hexText(const unsigned char *digest, int size)
{
    // The two digits of every byte, written as one.
    struct Digits
    {
        char16_t pair[256][2];
        Digits()
        {
            const char digits[] = "0123456789abcdef";
            for (int byte = 0; byte < 256; ++byte) {
                pair[byte][0] = char16_t(digits[byte >> 4]);
                pair[byte][1] = char16_t(digits[byte & 0xf]);
            }
        }
    };
    static const Digits digits;
    QString text(size * 2, Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(text.data());
    for (int i = 0; i < size; ++i)
        std::memcpy(out + 2 * i, digits.pair[digest[i]], sizeof digits.pair[0]);
    return text;
}

// A digest of the system's cryptography library, for the algorithms it has (not the Keccak ones):
// the same digests as QCryptographicHash, quicker. The same calls as QCryptographicHash's.
class LibraryDigest
{
public:
    explicit LibraryDigest(const char *name)
        : m_algorithm(EVP_MD_fetch(nullptr, name, nullptr)), m_context(EVP_MD_CTX_new())
    {
    }
    ~LibraryDigest()
    {
        EVP_MD_CTX_free(m_context);
        EVP_MD_free(m_algorithm);
    }
    LibraryDigest(const LibraryDigest &) = delete;
    LibraryDigest &operator=(const LibraryDigest &) = delete;

    bool isValid() const { return m_algorithm && m_context; }
    void reset() { EVP_DigestInit_ex2(m_context, m_algorithm, nullptr); }
    void addData(const QByteArray &bytes) { EVP_DigestUpdate(m_context, bytes.constData(), size_t(bytes.size())); }
    // The digest's bytes written to out (room for EVP_MAX_MD_SIZE), their count returned.
    int resultInto(unsigned char *out)
    {
        unsigned int size = 0;
        EVP_DigestFinal_ex(m_context, out, &size);
        return int(size);
    }

private:
    EVP_MD *m_algorithm;
    EVP_MD_CTX *m_context;
};

// The library's name of an algorithm it has; null for the others.
const char *libraryName(QCryptographicHash::Algorithm algorithm)
{
    switch (algorithm) {
    case QCryptographicHash::Md5:
        return "MD5";
    case QCryptographicHash::Sha1:
        return "SHA1";
    case QCryptographicHash::Sha256:
        return "SHA256";
    case QCryptographicHash::Sha512:
        return "SHA512";
    case QCryptographicHash::RealSha3_256:
        return "SHA3-256";
    case QCryptographicHash::RealSha3_512:
        return "SHA3-512";
    default:
        return nullptr;
    }
}

// A digest's bytes written to out (room for EVP_MAX_MD_SIZE), their count returned: the library's
// without a block of their own per cell.
int resultInto(LibraryDigest &digest, unsigned char *out)
{
    return digest.resultInto(out);
}

template <typename QtDigest>
int resultInto(QtDigest &digest, unsigned char *out)
{
    const QByteArray bytes = digest.result();
    std::copy(bytes.cbegin(), bytes.cend(), reinterpret_cast<char *>(out));
    return bytes.size();
}

// The digest of each cell in lower-case hexadecimal. One per range of rows: a copy starts with a
// hashing object and a buffer of its own, which it then keeps for every cell instead of making
// them again.
template <typename Digest>
class CellDigest
{
public:
    explicit CellDigest(std::function<Digest *()> make) : m_make(std::move(make)) {}
    CellDigest(const CellDigest &other) : m_make(other.m_make) {}

    // The cell's characters where they are held: a compact cell's text is not made for it.
    QString operator()(QStringView value)
    {
        if (!m_digest)
            m_digest.reset(m_make());
        m_digest->reset();
        m_digest->addData(utf8Of(value, m_buffer));
        unsigned char digest[EVP_MAX_MD_SIZE];
        return hexText(digest, resultInto(*m_digest, digest));
    }

private:
    std::function<Digest *()> m_make;
    std::unique_ptr<Digest> m_digest;
    QByteArray m_buffer;
};

// The digest of a cell's characters by the algorithm at index (hmacIndex: keyed by secret, no
// text where there is no secret). Every cell is hashed on its own, a copy by a hash object of its
// own, so copies may hash on several threads.
std::function<QString(QStringView)> cellHashing(int index, const Parameter *secret)
{
    if (index == hmacIndex) {
        if (!secret)
            return [](QStringView) { return QString(); };
        const QByteArray keyBytes = hmacKeyBytes(secret->stringValue());
        return CellDigest<QMessageAuthenticationCode>(
            [keyBytes] { return new QMessageAuthenticationCode(QCryptographicHash::Md5, keyBytes); });
    }
    const QCryptographicHash::Algorithm algorithm = algorithmAt(index);
    const char *name = libraryName(algorithm);
    if (name && LibraryDigest(name).isValid())
        return CellDigest<LibraryDigest>([name] { return new LibraryDigest(name); });
    return CellDigest<QCryptographicHash>([algorithm] { return new QCryptographicHash(algorithm); });
}

} // namespace

QSet<QString> TransformHash::keywords() const
{
    QSet<QString> words = Transform::keywords();
    for (const char *word : {"hashing", "sha1", "sha2", "sha3", "sha256", "sha512", "keccak", "md5",
                             "hmac", "anonymize", "anonimise", "cryptographic", "pseudonymise",
                             "pseudonymize", "masking"})
        words.insert(QLatin1String(word));
    return words;
}

void TransformHash::createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults)
{
    Transform::createParameters(inputs, useSavedDefaults);
    addParameter(FormatSupport::makeColumnsParameter(inputs));

    const QStringList names = algorithmNames();
    auto *hashing = new Parameter(ParameterKind::Selection, QLatin1String(key::Hashing),
                                  QStringLiteral("Algorithm"), names.first(), names);
    hashing->setChoiceRequired(true);
    hashing->setToolTip(QStringLiteral("Select the hashing algorithm."));
    applySavedDefault(useSavedDefaults, hashing);
    addParameter(hashing);

    auto *secret = new Parameter(ParameterKind::Text, QLatin1String(key::Secret), QStringLiteral("Secret"),
                                 randomSecret());
    secret->setSecret(true);
    secret->setToolTip(QStringLiteral("Secret key for HMAC-MD5."));
    addParameter(secret);
}

QList<EnabledOption> TransformHash::parameterEnabledStates() const
{
    const Parameter *hashing = parameter(key::Hashing);
    if (!hashing)
        return {};
    return {{QLatin1String(key::Secret), hashing->selectedIndex() == hmacIndex ? 1 : 0}};
}


std::shared_ptr<RowMaker> TransformHash::maker() const
{
    const Parameter *columns = parameter(key::Columns);
    const Parameter *hashing = parameter(key::Hashing);
    const Parameter *secret = parameter(key::Secret);
    if (!columns || !hashing)
        return nullptr;
    // Each part hashes with a copy of its own.
    const int index = hashing->selectedIndex();
    return std::make_shared<RewrittenRows<std::function<QString(QStringView)>>>(
        *columns, cellHashing(qMax(1, index), secret),
        index <= 0);
}
