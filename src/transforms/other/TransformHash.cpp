#include "transforms/other/TransformHash.h"

#include "data/Dataset.h"
#include "transform/Parameter.h"
#include "transforms/format/FormatSupport.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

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

} // namespace

QString hmacMd5(const QString &message, const QString &key)
{
    return QString::fromLatin1(
        QMessageAuthenticationCode::hash(message.toUtf8(), hmacKeyBytes(key), QCryptographicHash::Md5)
            .toHex());
}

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

Dataset TransformHash::execute(const QList<DataNode *> &inputs)
{
    Dataset out;
    if (inputs.size() != 1)
        return out;
    setResultMessage(QStringLiteral("No changes"));
    out = inputs.first()->dataset();
    const Parameter *columnsParameter = parameter(key::Columns);
    const Parameter *hashing = parameter(key::Hashing);
    MIROVANE_CHECK(columnsParameter && hashing, return out);
    const int index = hashing->selectedIndex();
    if (index <= 0)
        return out;

    const QList<ColumnIndex> columns = FormatSupport::selectedColumns(columnsParameter, out);
    qint64 changed = 0;
    qint64 unchanged = 0;
    // Every cell is hashed on its own (no hash object is shared), so ranges of rows may run on
    // several threads.
    if (index == hmacIndex) {
        const Parameter *secret = parameter(key::Secret);
        const QByteArray keyBytes = secret ? hmacKeyBytes(secret->stringValue()) : QByteArray();
        FormatSupport::rewriteCells(
            *this, out, columns,
            [&keyBytes, secret](const QString &value) {
                if (!secret)
                    return QString();
                return QString::fromLatin1(
                    QMessageAuthenticationCode::hash(value.toUtf8(), keyBytes, QCryptographicHash::Md5).toHex());
            },
            changed, unchanged);
    } else {
        const QCryptographicHash::Algorithm algorithm = algorithmAt(index);
        FormatSupport::rewriteCells(
            *this, out, columns,
            [algorithm](const QString &value) {
                return QString::fromLatin1(QCryptographicHash::hash(value.toUtf8(), algorithm).toHex());
            },
            changed, unchanged);
    }
    setResultMessage(FormatSupport::changedMessage(changed, unchanged));
    return out;
}
