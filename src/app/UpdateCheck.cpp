// The update check: the address it may ask (https, or http to a loopback host), the request with
// the machine named by a salted hash, the verdict on a reply, and the wait for it with a notice
// on screen (HttpLoader, CheckUpdatesDlg).
#include "app/UpdateCheck.h"

#include "data/SystemInfo.h"
#include "graph/DocumentValues.h"
#include "settings/Settings.h"
#include "widgets/InterfaceHelpers.h"
#include "widgets/WaitCursor.h"

#include <QCryptographicHash>
#include <QDomDocument>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QHostAddress>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <QtDebug>

#ifndef QT_NO_SSL
#include <QSslConfiguration>
#include <QSslSocket>
#endif

namespace {

const char *const productName = "Mirovane";

// Hands out a reference to one static value, so waitTick() reads exactly what setWaitTick() wrote.
int &waitTickValue()
{
    static int msecs = 1000;
    return msecs;
}

int &noticeDurationValue()
{
    static int msecs = 4000;
    return msecs;
}

bool isLoopbackHost(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

// The domain a download page may lie in: the service's host without a leading "www.". An address
// given as a number allows that very host only.
QString downloadDomain(const QString &serviceHost)
{
    const QString host = serviceHost.toLower();
    if (!QHostAddress(host).isNull())
        return host;
    return host.startsWith(QLatin1String("www.")) ? host.mid(4) : host;
}

} // namespace

QString makerWebSite()
{
    return QStringLiteral("https://www.mirovane.example");
}

QString makerForumSite()
{
    return QStringLiteral("https://forum.mirovane.example");
}

namespace UpdateCheck {

const char *const addressKey = "update_url";

QString defaultAddress()
{
    return makerWebSite() + QStringLiteral("/updates.php");
}

QString installPageAddress()
{
    return makerWebSite() + QStringLiteral("/installed.html");
}

QString serviceAddress()
{
    // Trimmed first, so a stored value of nothing but spaces also falls back to the default.
    const QString address = Settings::current()->value(QLatin1String(addressKey)).toString().trimmed();
    return address.isEmpty() ? defaultAddress() : address;
}

// Looks at scheme and host only; the path and query play no part. HttpLoader::get() asks this
// before it creates a network manager, so a refused address causes no traffic.
bool isAllowedServiceAddress(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    return scheme == QLatin1String("http") && isLoopbackHost(url.host());
}

bool isAllowedDownloadPage(const QUrl &page, const QUrl &service)
{
    if (!page.isValid() || page.scheme().toLower() != QLatin1String("https") || page.host().isEmpty()
        || !page.userInfo().isEmpty())
        return false;
    const QString host = page.host().toLower();
    const QString domain = downloadDomain(service.host());
    if (domain.isEmpty())
        return false;
    if (host == domain || host == service.host().toLower())
        return true;
    // The added dot makes the match end at a label boundary: for the domain "mirovane.example",
    // "forum.mirovane.example" passes and "notmirovane.example" does not. A numeric address has no
    // subdomains, so it must match exactly above.
    return QHostAddress(domain).isNull() && host.endsWith(QLatin1Char('.') + domain);
}

QString hashedMachineId(const QString &machineId)
{
    // An empty identifier stays empty; hashing it would give the same plausible-looking value for
    // every machine without one. Any other input gives 64 hexadecimal digits.
    if (machineId.isEmpty())
        return QString();
    // The salt keeps the value apart from what any other program derives from the same identifier.
    const QByteArray salted = QByteArrayLiteral("mirovane-update-check\n") + machineId.toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(salted, QCryptographicHash::Sha256).toHex());
}

// The QMap keeps its keys sorted, which is what gives requestAddress() its stable order. Values
// are stored unencoded here; the encoding is done once, when the address is put together.
QMap<QString, QString> requestQuery(bool automatic)
{
    const Settings *settings = Settings::current();
    const QVersionNumber version = programVersion();
    QMap<QString, QString> query;
    query.insert(QStringLiteral("f"), automatic ? QString::number(autoUpdateIntervalDays(settings->autoUpdateInterval()))
                                                : QStringLiteral("m"));
    query.insert(QStringLiteral("m"), hashedMachineId(machineUniqueId()));
    query.insert(QStringLiteral("p"), osName());
    query.insert(QStringLiteral("s"), QString::number(settings->sessions()));
    query.insert(QStringLiteral("v"), QStringLiteral("%1.%2.%3")
                                          .arg(version.majorVersion())
                                          .arg(version.minorVersion())
                                          .arg(version.microVersion()));
    return query;
}

// With the entries f=m and s=3 the address gains "?f=m&s=3"; an empty query leaves it unchanged.
// Encoding each key and value on its own keeps a "&" or "=" inside a value from being read as a
// separator.
QString requestAddress(const QString &address, const QMap<QString, QString> &query)
{
    QString text = address;
    bool first = true;
    for (auto it = query.constBegin(); it != query.constEnd(); ++it) {
        text += first ? QLatin1Char('?') : QLatin1Char('&');
        first = false;
        text += QString::fromLatin1(QUrl::toPercentEncoding(it.key())) + QLatin1Char('=')
                + QString::fromLatin1(QUrl::toPercentEncoding(it.value()));
    }
    return text;
}

bool isAutomaticCheckDue(int sessions, int interval, const QDate &lastCheck, const QDate &today)
{
    // Interval 3 is the setting's "never", so it must be caught before it is turned into days
    // below.
    if (sessions <= 1 || interval == 3)
        return false;
    // The bound is inclusive: with an interval of 7 days, a check made on the 1st is due again on
    // the 8th. run() stores the date before it asks, so a failed check counts as made.
    return !lastCheck.isValid() || lastCheck.daysTo(today) >= autoUpdateIntervalDays(interval);
}

// Tests the reply in stages, and the first failure decides the verdict: no body, XML that does not
// parse, then a version or page that cannot be used. Only a reply that passes them all is compared
// with the running version. It shows nothing itself; run() picks the message box from the kind.
ReplyVerdict evaluateReply(const QString &body, const QUrl &service, const QVersionNumber &current)
{
    ReplyVerdict verdict;
    const QString currentText = QStringLiteral("v%1.%2.%3")
                                    .arg(current.majorVersion())
                                    .arg(current.minorVersion())
                                    .arg(current.microVersion());
    // fetchUrl() returns an empty string for a refused address, a network error and a timeout
    // alike, so all of them end here.
    if (body.isEmpty()) {
        verdict.kind = ReplyVerdict::NoReply;
        verdict.text = QStringLiteral("Unable to retrieve updates information. Please ensure you have a working "
                                      "Internet connection and your firewall is not blocking %1. You can check for "
                                      "updates manually at:\n%2")
                           .arg(QLatin1String(productName), makerWebSite());
        return verdict;
    }
    QDomDocument document;
    QString error;
    int line = 0;
    int column = 0;
    if (!document.setContent(body, &error, &line, &column)) {
        qWarning().noquote() << QStringLiteral("errMsg=") + error;
        qWarning().noquote() << QStringLiteral("errLine=") + QString::number(line);
        qWarning().noquote() << QStringLiteral("errCol=") + QString::number(column);
        verdict.kind = ReplyVerdict::Malformed;
        verdict.text = QStringLiteral("Unable to retrieve update information.");
        return verdict;
    }
    // The data sits in the attributes "version" and "url" of a "latest" element inside a "windows"
    // element, directly below the document's root.
    const QDomElement latest = firstChildElement(firstChildElement(document.documentElement(), QStringLiteral("windows")),
                                                 QStringLiteral("latest"));
    const QString versionText = stringAttribute(latest, QStringLiteral("version"));
    const QString url = stringAttribute(latest, QStringLiteral("url"));
    const QStringList parts = versionText.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    QVector<int> numbers;
    for (const QString &part : parts) {
        bool ok = false;
        const int number = part.toInt(&ok, 10);
        // Stopping early leaves the list short, and the count test below then rejects the version:
        // "2.x.1" has three parts but yields one number. toInt() also fails on a number too large
        // for an int.
        if (!ok || number < 0)
            break;
        numbers.append(number);
    }
    // A page the reply names is opened in the browser, so it has to be one of ours and encrypted.
    const QUrl page(url, QUrl::TolerantMode);
    // Also guards the indexing below, which needs exactly three numbers.
    if (url.isEmpty() || parts.size() != 3 || numbers.size() != 3 || !isAllowedDownloadPage(page, service)) {
        verdict.kind = ReplyVerdict::Invalid;
        verdict.text = QStringLiteral("Unable to retrieve latest version information.");
        return verdict;
    }
    // Compared number by number, so 1.10.0 counts as newer than 1.9.3, where a comparison of the
    // texts would say the opposite.
    const int order = QVersionNumber::compare(QVersionNumber(numbers[0], numbers[1], numbers[2]),
                                              QVersionNumber(current.majorVersion(), current.minorVersion(),
                                                             current.microVersion()));
    if (order > 0) {
        verdict.kind = ReplyVerdict::Newer;
        // Set for this kind alone, and only after isAllowedDownloadPage() has accepted it; run()
        // opens nothing else.
        verdict.page = page;
        verdict.text = QStringLiteral("New version available!\nYou are using %1.").arg(currentText)
                       + QStringLiteral("\nThe latest production version is v%1.").arg(versionText)
                       + QStringLiteral("\nClick \"OK\" to go to the download page and find out more.");
    } else if (order == 0) {
        verdict.kind = ReplyVerdict::Equal;
        verdict.text = QStringLiteral("You are using %1. This is the latest production version.").arg(currentText);
    } else {
        verdict.kind = ReplyVerdict::Older;
        verdict.text = QStringLiteral("You are using %1. The latest production version is v%2.")
                           .arg(currentText, versionText);
    }
    return verdict;
}

int waitTick()
{
    return waitTickValue();
}

void setWaitTick(int msecs)
{
    // At least 1 ms, so that the timeout in fetchUrl() stays positive for any positive number of
    // tries.
    waitTickValue() = qMax(1, msecs);
}

int noticeDuration()
{
    return noticeDurationValue();
}

void setNoticeDuration(int msecs)
{
    // Zero is allowed: the notice then closes as soon as the event loop handles the timer.
    noticeDurationValue() = qMax(0, msecs);
}

// Blocks its caller until the reply has come or the wait is over, and afterwards until any message
// box is answered. Only the up-to-date notice is left behind on screen when it returns.
void run(QWidget *parent, bool automatic)
{
    const QString address = serviceAddress();
    QString body;
    {
        // The block ends the wait cursor and removes the notice before any result is shown.
        WaitCursor waitCursor;
        Settings *settings = Settings::current();
        // Stored first, so that a check that fails is not repeated before the interval has passed.
        settings->setLastUpdatedCheck(QDate::currentDate());
        // Written out at once, so the date is kept even if the program ends during the wait.
        settings->sync();

        auto *notice = new CheckUpdatesDlg(parent);
        notice->setText(automatic ? QStringLiteral("Automatically checking for %1 software updates").arg(QLatin1String(productName))
                                  : QStringLiteral("Checking for %1 software updates").arg(QLatin1String(productName)));
        notice->updateGeometry();
        notice->show();
        // Fixed only after showing, when the layout has settled the size for the text set above.
        notice->setFixedSize(notice->size());
        // fetchUrl() runs an event loop in which the notice may be destroyed along with its
        // parent. The guard is null in that case, and deleting null does nothing.
        const QPointer<CheckUpdatesDlg> guard(notice);
        // Five tries mean one request with a wait of up to 5 × 1000 ms at the default tick, not
        // five requests.
        body = fetchUrl(address, requestQuery(automatic), 5);
        delete guard.data();
    }

    // The service address is parsed again because the download page is judged against its host.
    const ReplyVerdict verdict = evaluateReply(body, QUrl(address, QUrl::TolerantMode), programVersion());
    switch (verdict.kind) {
    case ReplyVerdict::NoReply:
    case ReplyVerdict::Malformed:
    case ReplyVerdict::Invalid:
        showCriticalBox(parent, verdict.text);
        break;
    case ReplyVerdict::Newer:
        // The browser is tried only after OK, and the error box appears only if opening the page
        // then fails. Cancel ends the check silently.
        if (showInformationBox(parent, verdict.text, QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok
            && !openWebPage(verdict.page.toString(QUrl::FullyEncoded)))
            showCriticalBox(parent, QStringLiteral("Unable to access via web browser\n'%1'").arg(verdict.page.toString()));
        break;
    case ReplyVerdict::Equal: {
        // A notice that goes by itself; the program stays usable meanwhile.
        auto *notice = new CheckUpdatesDlg(parent);
        notice->setAttribute(Qt::WA_DeleteOnClose);
        notice->setText(verdict.text);
        notice->updateGeometry();
        notice->show();
        notice->setFixedSize(notice->size());
        // The notice is the timer's context object, so if it is destroyed earlier the pending
        // close is dropped.
        QTimer::singleShot(noticeDuration(), notice, &QWidget::close);
        break;
    }
    case ReplyVerdict::Older:
        showInformationBox(parent, verdict.text);
        break;
    }
}

} // namespace UpdateCheck

HttpLoader::HttpLoader(QObject *parent) : QObject(parent)
{
}

HttpLoader::~HttpLoader()
{
    // Deleting the manager also deletes the replies it created, which ends a request still under
    // way after a timeout.
    delete m_manager;
}

// Can be called again on the same loader: an earlier request is dropped and its result cleared
// first.
bool HttpLoader::get(const QString &url, const QMap<QString, QString> &query)
{
    delete m_manager;
    m_manager = nullptr;
    m_finished = false;
    m_body.clear();

    const QUrl address(UpdateCheck::requestAddress(url, query), QUrl::TolerantMode);
    if (!UpdateCheck::isAllowedServiceAddress(address)) {
        // The query is left out of the log because it carries the hashed machine identifier and
        // the session count.
        qWarning().noquote() << QStringLiteral("Update service address refused (https needed): %1")
                                    .arg(address.toString(QUrl::RemoveQuery));
        // Marked finished without emitting finished(), since no caller could be waiting yet.
        // Callers must look at the return value or isFinished() before they wait for the signal.
        m_finished = true;
        return false;
    }

    m_manager = new QNetworkAccessManager(this);
    connect(m_manager, &QNetworkAccessManager::finished, this, &HttpLoader::onSlotFinished);
    QNetworkRequest request(address);
    // Under this policy Qt holds each redirect until the reply's redirectAllowed() is emitted,
    // which gives the handler below its say.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(5);
#ifndef QT_NO_SSL
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    // A certificate that fails verification ends the request with an error, and so with an empty
    // body.
    ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);
    request.setSslConfiguration(ssl);
#endif
    QNetworkReply *reply = m_manager->get(request);
    if (!reply) {
        m_finished = true;
        return false;
    }
    // A redirect may only lead to an encrypted address.
    connect(reply, &QNetworkReply::redirected, reply, [reply](const QUrl &target) {
        // A target may be relative, so it is resolved against the current address before its
        // scheme is read: "/new" on an https host stays https, while on a plain http loopback
        // service it is refused. Aborting finishes the reply with an error, which onSlotFinished()
        // turns into an empty body.
        const QUrl resolved = reply->url().resolved(target);
        if (resolved.scheme().toLower() == QLatin1String("https"))
            emit reply->redirectAllowed();
        else
            reply->abort();
    });
    return true;
}

// Body and flag are both set before the signal goes out, because finished() ends the loop in
// fetchUrl(), which then reads them.
void HttpLoader::onSlotFinished(QNetworkReply *reply)
{
    if (!reply) {
        m_body.clear();
        qWarning("Couldn't download url, no reply");
    } else if (reply->error() != QNetworkReply::NoError) {
        m_body.clear();
        qWarning("Couldn't download url, error code %d", int(reply->error()));
    } else {
        m_body = QString::fromUtf8(reply->readAll());
    }
    m_finished = true;
    emit finished();
}

// Turns the asynchronous loader into a blocking call. The loop ends on whichever comes first, the
// reply or the timer, and isFinished() afterwards tells which it was.
QString fetchUrl(const QString &url, const QMap<QString, QString> &query, int tries)
{
    HttpLoader loader;
    if (!loader.get(url, query))
        return QString();
    // Entering the loop after the signal had already gone out would mean waiting for the full
    // timeout.
    if (!loader.isFinished()) {
        QEventLoop loop;
        QObject::connect(&loader, &HttpLoader::finished, &loop, &QEventLoop::quit);
        QTimer timeout;
        timeout.setSingleShot(true);
        QObject::connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
        timeout.start(qMax(0, tries) * UpdateCheck::waitTick());
        // Painting, timers and the network go on; what the user types or clicks meanwhile does not.
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    // After a timeout the loader is still unfinished, so the result is empty; its destructor then
    // drops the request.
    return loader.isFinished() ? loader.body() : QString();
}

CheckUpdatesDlg::CheckUpdatesDlg(QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint)
    , m_icon(new QLabel(this))
    , m_label(new QLabel(QStringLiteral("Checking online for updates"), this))
{
    setObjectName(QStringLiteral("CheckUpdatesDlg"));
    // "[*]" is Qt's placeholder for the modified mark and does not show while the window is
    // unmodified.
    setWindowTitle(QStringLiteral("Checking for Updates[*]"));
    m_icon->setObjectName(QStringLiteral("m_icon"));
    m_icon->setPixmap(themedPixmap(QStringLiteral("cloud-download@2x.png")));
    m_icon->setScaledContents(false);
    m_icon->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_label->setObjectName(QStringLiteral("m_label"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // The label takes any spare width, so the icon keeps its place at the left.
    policy.setHorizontalStretch(1);
    m_label->setSizePolicy(policy);
    m_label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    auto *outer = new QHBoxLayout(this);
    outer->setObjectName(QStringLiteral("hboxLayout"));
    auto *inner = new QHBoxLayout;
    inner->setObjectName(QStringLiteral("hboxLayout1"));
    inner->addWidget(m_icon);
    inner->addWidget(m_label);
    outer->addLayout(inner);
    resize(176, 46);
}

// Resizes the window to the new text, so it belongs before run() fixes the size.
void CheckUpdatesDlg::setText(const QString &text)
{
    m_label->setText(text);
    adjustSize();
}

QString CheckUpdatesDlg::text() const
{
    return m_label->text();
}
