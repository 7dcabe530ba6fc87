/*
 * Runs the update check against small servers on the loopback interface and compares the boxes,
 * the notice, the opened addresses and the request lines with the expected ones. A test that needs
 * a server stores its address in the settings under UpdateCheck::addressKey, starts the check
 * through run() or through the main window, and then reads what the catchers and the server
 * recorded. The settings are shared by all tests, so init() clears the address and the date of the
 * last check before each one. The rules for addresses, download pages, due dates and hashes are
 * tested directly from tables, without a server.
 */
#include "app/HelpCommands.h"
#include "app/MainActions.h"
#include "app/MainWindow.h"
#include "app/UpdateCheck.h"
#include "data/SystemInfo.h"
#include "settings/Settings.h"

#include "BoxCatcher.h"
#include "UrlCatcher.h"
#include "testmain.h"

#include <QAction>
#include <QCryptographicHash>
#include <QRegularExpression>
#include <QProcess>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrlQuery>

namespace {

// A web server on this machine that answers every request with the same reply and keeps the
// request lines ("GET /updates.php?... HTTP/1.1").
class LocalServer : public QObject
{
    Q_OBJECT

public:
    explicit LocalServer(const QByteArray &reply = QByteArray()) : m_reply(reply)
    {
        connect(&m_server, &QTcpServer::newConnection, this, &LocalServer::onConnection);
        // No port is given, so the system picks a free one. Several servers can therefore live
        // side by side, and address() is only meaningful after this call.
        m_server.listen(QHostAddress::LocalHost);
    }

    // A plain reply of status 200 with the body.
    static QByteArray ok(const QByteArray &body)
    {
        // The length is counted in bytes of the body, so an empty body gives "Content-Length: 0"
        // and is still a complete reply with status 200.
        return "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nContent-Length: " + QByteArray::number(body.size())
               + "\r\nConnection: close\r\n\r\n" + body;
    }
    static QByteArray redirect(const QByteArray &location)
    {
        // The location goes into the header as it is, so the caller must pass an address that is
        // already encoded.
        return "HTTP/1.1 302 Found\r\nLocation: " + location + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    }

    quint16 port() const { return m_server.serverPort(); }
    QString address(const QString &scheme = QStringLiteral("http")) const
    {
        // The scheme changes only the text of the address. With "https" it still leads to this
        // plain server, which cannot complete a TLS handshake; the failure tests use that.
        return QStringLiteral("%1://127.0.0.1:%2/updates.php").arg(scheme).arg(port());
    }
    void setReply(const QByteArray &reply) { m_reply = reply; }
    // Accept connections but never answer.
    void setSilent(bool silent) { m_silent = silent; }

    // Holds requests whose header arrived completely, in that order. A silent server adds nothing
    // here.
    QList<QByteArray> requests;
    // Counts accepted connections even when no request could be read, which tells a client that
    // failed after connecting from one that never came.
    int connections = 0;

private slots:
    void onConnection()
    {
        // One signal may stand for several waiting connections, so the loop takes them until the
        // server returns null.
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            ++connections;
            // Moves the socket from the server to this object, which keeps it alive until the
            // LocalServer itself goes.
            socket->setParent(this);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
                // TCP may deliver a request in pieces, so the bytes are gathered per socket. If
                // "GET /upd" comes first, there is no blank line yet and the lambda returns; the
                // next piece is appended to the same buffer and completes the header.
                QByteArray &buffer = m_buffers[socket];
                buffer += socket->readAll();
                // A silent server still reads but leaves the connection open, so the client has to
                // give up by its own time limit.
                if (!buffer.contains("\r\n\r\n") || m_silent)
                    return;
                // Cuts at the first line end: "GET /updates.php?f=m HTTP/1.1" is kept and the
                // header lines after it are dropped.
                requests.append(buffer.left(buffer.indexOf("\r\n")));
                socket->write(m_reply);
                // Qt sends the bytes still waiting to be written before it closes, so the reply is
                // not cut off. Closing also fits the "Connection: close" header.
                socket->disconnectFromHost();
            });
        }
    }

private:
    QTcpServer m_server;
    QByteArray m_reply;
    bool m_silent = false;
    // Entries stay until the end. The sockets live as long as this object, so a pointer used as a
    // key cannot come back for another connection.
    QHash<QTcpSocket *, QByteArray> m_buffers;
};

// An https server with a certificate that no authority signed, answering like LocalServer.
class SelfSignedServer : public QTcpServer
{
public:
    SelfSignedServer(const QSslKey &key, const QSslCertificate &certificate, const QByteArray &reply)
        : m_key(key), m_certificate(certificate), m_reply(reply)
    {
        // As in LocalServer the system picks the port; the test reads it with serverPort().
        listen(QHostAddress::LocalHost);
    }

    QList<QByteArray> requests;

protected:
    // Replaces the default handling, which would wrap the descriptor in a plain QTcpSocket.
    void incomingConnection(qintptr descriptor) override
    {
        auto *socket = new QSslSocket(this);
        socket->setSocketDescriptor(descriptor);
        // Key and certificate must be in place before startServerEncryption(), because the
        // handshake presents them to the client.
        socket->setPrivateKey(m_key);
        socket->setLocalCertificate(m_certificate);
        // An encrypted socket signals readyRead for decrypted data, so this runs only after a
        // handshake that worked. A client that refuses the certificate leaves the request list
        // empty.
        connect(socket, &QSslSocket::readyRead, this, [this, socket] {
            m_buffer += socket->readAll();
            if (!m_buffer.contains("\r\n\r\n"))
                return;
            requests.append(m_buffer.left(m_buffer.indexOf("\r\n")));
            socket->write(m_reply);
            socket->disconnectFromHost();
        });
        socket->startServerEncryption();
    }

private:
    QSslKey m_key;
    QSslCertificate m_certificate;
    QByteArray m_reply;
    QByteArray m_buffer;
};

QString versionOf(int major, int minor, int patch)
{
    return QStringLiteral("%1.%2.%3").arg(major).arg(minor).arg(patch);
}

// A null argument leaves its attribute out: replyXml("1.2.3", QString()) gives a latest element
// with a version but no url. The values are not escaped for XML, so they must not contain quotes,
// ampersands or angle brackets.
QByteArray replyXml(const QString &version, const QString &url)
{
    QString latest = QStringLiteral("<latest");
    if (!version.isNull())
        latest += QStringLiteral(" version=\"%1\"").arg(version);
    if (!url.isNull())
        latest += QStringLiteral(" url=\"%1\"").arg(url);
    latest += QStringLiteral("/>");
    return QStringLiteral("<?xml version=\"1.0\"?><updates><windows>%1</windows></updates>").arg(latest).toUtf8();
}

// Expected word for word whenever no usable reply arrived: a failed connection, a refused address
// or certificate, or an empty body.
const QString offlineText = QStringLiteral(
    "Unable to retrieve updates information. Please ensure you have a working Internet connection and your firewall "
    "is not blocking Mirovane. You can check for updates manually at:\nhttps://www.mirovane.example");
// Expected when the XML can be parsed but holds no usable version or no acceptable download page.
const QString invalidText = QStringLiteral("Unable to retrieve latest version information.");

// The notice the check leaves up when the program is up to date.
CheckUpdatesDlg *visibleNotice()
{
    // The tests hold no pointer to the notice, so it is looked up among the top-level widgets. A
    // notice that was closed may still exist as a hidden widget, hence the test for visibility.
    const QList<QWidget *> widgets = QApplication::topLevelWidgets();
    for (QWidget *widget : widgets) {
        if (auto *dialog = qobject_cast<CheckUpdatesDlg *>(widget)) {
            if (dialog->isVisible())
                return dialog;
        }
    }
    return nullptr;
}

} // namespace

// Qt Test runs the private slots in the order of their declaration. A slot ending in _data fills
// the table for the slot of the same name, which then runs once for each row.
class TstUpdateCheck : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Both values are static and stay in force for the whole run. The notice has to vanish
        // within the five seconds that QTRY_VERIFY waits by default, and the test with a silent
        // server lasts as long as the check keeps waiting.
        UpdateCheck::setWaitTick(200);
        UpdateCheck::setNoticeDuration(50);
    }

    void init()
    {
        // Without the key, serviceAddress() falls back to its default, which the address test near
        // the end relies on.
        Settings::current()->remove(QLatin1String(UpdateCheck::addressKey));
        // A null date means "never checked". When a test finds today's date afterwards, its own
        // check must have stored it.
        Settings::current()->setLastUpdatedCheck(QDate());
    }

    void serviceAddresses_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("https") << "https://www.mirovane.example/updates.php" << true;
        // Schemes are case-insensitive and QUrl turns them into lower case, so this counts as
        // https.
        QTest::newRow("https upper case") << "HTTPS://updates.mirovane.example/updates.php" << true;
        QTest::newRow("http loopback v4") << "http://127.0.0.1:8080/updates.php" << true;
        QTest::newRow("http loopback v4 range") << "http://127.1.2.3/updates.php" << true;
        QTest::newRow("http loopback v6") << "http://[::1]:8080/updates.php" << true;
        QTest::newRow("http localhost") << "http://localhost/updates.php" << true;
        QTest::newRow("http elsewhere") << "http://www.mirovane.example/updates.php" << false;
        // A private address still belongs to another machine, so plain http is not enough there.
        QTest::newRow("http private address") << "http://192.168.1.5/updates.php" << false;
        // A host name under example.com that merely begins like a loopback address; comparing
        // prefixes would let it through.
        QTest::newRow("http looking local") << "http://127.0.0.1.example.com/updates.php" << false;
        QTest::newRow("ftp") << "ftp://www.mirovane.example/updates.php" << false;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        // With three slashes the host is empty, and https alone does not make the address
        // acceptable.
        QTest::newRow("no host") << "https:///updates.php" << false;
        QTest::newRow("empty") << "" << false;
    }

    void serviceAddresses()
    {
        QFETCH(QString, address);
        QFETCH(bool, allowed);
        QCOMPARE(UpdateCheck::isAllowedServiceAddress(QUrl(address, QUrl::TolerantMode)), allowed);
    }

    void downloadPages_data()
    {
        QTest::addColumn<QString>("service");
        QTest::addColumn<QString>("page");
        QTest::addColumn<bool>("allowed");
        const QString site = QStringLiteral("https://www.mirovane.example/updates.php");
        QTest::newRow("same host") << site << "https://www.mirovane.example/download.html" << true;
        // The service runs on the www host, yet the domain above it is accepted too, and so are
        // its other sub-domains in the next row.
        QTest::newRow("domain") << site << "https://mirovane.example/download.html" << true;
        QTest::newRow("sub-domain") << site << "https://download.mirovane.example/get" << true;
        QTest::newRow("plain http") << site << "http://www.mirovane.example/download.html" << false;
        // The service's host is only the beginning of this name; the domain it belongs to is
        // evil.test.
        QTest::newRow("other domain") << site << "https://www.mirovane.example.evil.test/download.html" << false;
        // The name ends in "mirovane.example" but without a dot before it, so a plain comparison
        // of endings would be wrong here.
        QTest::newRow("look-alike") << site << "https://evilmirovane.example/download.html" << false;
        // Everything before the @ is user info; the host of this address is evil.test.
        QTest::newRow("user info") << site << "https://www.mirovane.example@evil.test/download.html" << false;
        QTest::newRow("script") << site << "javascript:alert(1)" << false;
        QTest::newRow("file") << site << "file:///tmp/x.sh" << false;
        // The service may use http on loopback, but the page must be https all the same. The ports
        // differ, 4000 against the default one, and that does not matter.
        QTest::newRow("loopback service, same host")
            << "http://127.0.0.1:4000/updates.php" << "https://127.0.0.1/download.html" << true;
        // Both addresses are loopback, but the page has to be on the service's own host.
        QTest::newRow("loopback service, other address")
            << "http://127.0.0.1:4000/updates.php" << "https://127.0.0.2/download.html" << false;
    }

    void downloadPages()
    {
        QFETCH(QString, service);
        QFETCH(QString, page);
        QFETCH(bool, allowed);
        // The page comes first and the service second, the reverse of the table's columns. Both
        // are QUrl, so the compiler would not notice a swap.
        QCOMPARE(UpdateCheck::isAllowedDownloadPage(QUrl(page), QUrl(service)), allowed);
    }

    void machineIdIsSentHashed()
    {
        const QString id = QStringLiteral("0123456789abcdef0123456789abcdef");
        const QString hashed = UpdateCheck::hashedMachineId(id);
        // 64 characters are 32 bytes in hexadecimal, the size of a 256-bit hash.
        QCOMPARE(hashed.size(), 64);
        QVERIFY(!hashed.contains(id));
        // A plain SHA-256 of the identifier could be matched against other programs' values.
        QVERIFY(hashed != QString::fromLatin1(QCryptographicHash::hash(id.toUtf8(), QCryptographicHash::Sha256).toHex()));
        // The same identifier must give the same value each time, so nothing random may go into
        // the hash.
        QCOMPARE(UpdateCheck::hashedMachineId(id), hashed);
        QVERIFY(UpdateCheck::hashedMachineId(id + QLatin1Char('0')) != hashed);
        // Without an identifier the result is empty, not the hash of an empty text, which would
        // look like a real machine.
        QCOMPARE(UpdateCheck::hashedMachineId(QString()), QString());
    }

    void automaticCheckIsDue_data()
    {
        QTest::addColumn<int>("sessions");
        QTest::addColumn<int>("interval");
        QTest::addColumn<int>("daysAgo"); // -1: never checked
        QTest::addColumn<bool>("due");
        // In the first session no check is due, even though none was ever made; the second session
        // in the next row is enough.
        QTest::newRow("first start, never checked") << 1 << 1 << -1 << false;
        QTest::newRow("second start, never checked") << 2 << 1 << -1 << true;
        // Interval 1 is a week: six days are too few and the seventh makes the check due.
        QTest::newRow("weekly, six days ago") << 5 << 1 << 6 << false;
        QTest::newRow("weekly, seven days ago") << 5 << 1 << 7 << true;
        QTest::newRow("daily, today") << 5 << 0 << 0 << false;
        QTest::newRow("daily, yesterday") << 5 << 0 << 1 << true;
        // Interval 2 is a fixed 30 days, not a calendar month. Counted from 15 March 2026, 29 days
        // ago is 14 February, which is more than a calendar month back and still not due.
        QTest::newRow("monthly, 29 days ago") << 5 << 2 << 29 << false;
        QTest::newRow("monthly, 30 days ago") << 5 << 2 << 30 << true;
        // Interval 3 switches the automatic check off, which outweighs the missing date.
        QTest::newRow("never") << 5 << 3 << -1 << false;
    }

    void automaticCheckIsDue()
    {
        QFETCH(int, sessions);
        QFETCH(int, interval);
        QFETCH(int, daysAgo);
        QFETCH(bool, due);
        // A fixed day keeps the rows independent of the clock.
        const QDate today(2026, 3, 15);
        // The table's -1 becomes a null date; addDays() would otherwise turn it into tomorrow.
        const QDate last = daysAgo < 0 ? QDate() : today.addDays(-daysAgo);
        QCOMPARE(UpdateCheck::isAutomaticCheckDue(sessions, interval, last, today), due);
    }

    void replies_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("box");    // the text of the box shown; empty for none
        QTest::addColumn<QString>("notice"); // the text of the notice left up; empty for none

        // The versions are worked out from the program's own, so the rows keep their meaning when
        // the program's version changes.
        const QVersionNumber v = programVersion();
        const int ma = v.majorVersion();
        const int mi = v.minorVersion();
        const int pa = v.microVersion();
        const QString current = versionText();
        const QString page = QStringLiteral("https://127.0.0.1/download.html");
        // Takes the next lower version, borrowing from the left: 2.3.4 gives 2.3.3, 2.3.0 gives
        // 2.2.99 and 2.0.0 gives 1.99.99. The program's version must be above 0.0.0 for this.
        const QString older = pa > 0 ? versionOf(ma, mi, pa - 1)
                                     : (mi > 0 ? versionOf(ma, mi - 1, 99) : versionOf(ma - 1, 99, 99));
        const auto newer = [&](const QString &version) {
            return QStringLiteral("New version available!\nYou are using %1.\nThe latest production version is v%2.\n"
                                  "Click \"OK\" to go to the download page and find out more.")
                .arg(current, version);
        };
        const QString latest = QStringLiteral("You are using %1. This is the latest production version.").arg(current);

        QTest::newRow("equal") << replyXml(versionOf(ma, mi, pa), page) << QString() << latest;
        // A doubled dot, as in "2..3.4", leaves an empty part that is expected to be skipped, so
        // the version still has three numbers and counts as equal.
        QTest::newRow("equal, empty part") << replyXml(QStringLiteral("%1..%2.%3").arg(ma).arg(mi).arg(pa), page)
                                           << QString() << latest;
        QTest::newRow("newer patch") << replyXml(versionOf(ma, mi, pa + 1), page) << newer(versionOf(ma, mi, pa + 1))
                                     << QString();
        // The patch goes back to 0 here, so for 2.3.4 the reply says 2.4.0. This fails if the
        // parts are not compared from left to right.
        QTest::newRow("newer minor") << replyXml(versionOf(ma, mi + 1, 0), page) << newer(versionOf(ma, mi + 1, 0))
                                     << QString();
        QTest::newRow("newer major") << replyXml(versionOf(ma + 1, 0, 0), page) << newer(versionOf(ma + 1, 0, 0))
                                     << QString();
        // A program ahead of the published version gets a box, not the notice that an equal
        // version gets.
        QTest::newRow("older") << replyXml(older, page)
                               << QStringLiteral("You are using %1. The latest production version is v%2.")
                                      .arg(current, older)
                               << QString();
        // The minor number is one higher, so a lenient reader would announce a new version; with
        // two parts the reply must count as invalid.
        QTest::newRow("two parts") << replyXml(QStringLiteral("%1.%2").arg(ma).arg(mi + 1), page) << invalidText
                                   << QString();
        QTest::newRow("not a number") << replyXml(QStringLiteral("%1.%2.x").arg(ma).arg(mi), page) << invalidText
                                      << QString();
        // The version is newer, but without a page there is nothing to offer, so the whole reply
        // is invalid.
        QTest::newRow("no url") << replyXml(versionOf(ma, mi, pa + 1), QString()) << invalidText << QString();
        QTest::newRow("no version") << replyXml(QString(), page) << invalidText << QString();
        // The latest element is complete but stands directly under updates, and only the one
        // inside windows counts.
        QTest::newRow("no windows")
            << QStringLiteral("<updates><latest version=\"%1\" url=\"%2\"/></updates>")
                   .arg(versionOf(ma, mi, pa + 1), page)
                   .toUtf8()
            << invalidText << QString();
        // The host matches the service, so only the scheme can be the reason for the refusal.
        QTest::newRow("page over plain http") << replyXml(versionOf(ma, mi, pa + 1), QStringLiteral("http://127.0.0.1/dl"))
                                              << invalidText << QString();
        QTest::newRow("page on another host")
            << replyXml(versionOf(ma, mi, pa + 1), QStringLiteral("https://downloads.evil.test/setup"))
            << invalidText << QString();
        // The document ends with both elements open. A parse error has a text of its own,
        // different from the one for missing values.
        QTest::newRow("malformed") << QByteArray("<updates><windows>") << QStringLiteral("Unable to retrieve update information.")
                                   << QString();
        // A reply of status 200 without a body is treated like a failed connection.
        QTest::newRow("empty") << QByteArray() << offlineText << QString();
    }

    void replies()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, box);
        QFETCH(QString, notice);
        LocalServer server(LocalServer::ok(body));
        Settings::current()->setValue(QLatin1String(UpdateCheck::addressKey), server.address());
        UrlCatcher urls;
        QWidget window;
        {
            BoxCatcher catcher(QMessageBox::Cancel);
            if (QTest::currentDataTag() == QLatin1String("malformed")) {
                // Three warnings are expected for the broken XML. Each call swallows one matching
                // message, and Qt Test fails the row if one of them does not come.
                for (const char *start : {"^errMsg=", "^errLine=", "^errCol="})
                    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QLatin1String(start)));
            }
            UpdateCheck::run(&window, false);
            // Compares the whole list, so a second box would fail the row as well as a wrong text.
            QCOMPARE(catcher.texts, box.isEmpty() ? QStringList() : QStringList{box});
        }
        QCOMPARE(server.requests.size(), 1);
        // Cancel in the "new version" box opens nothing.
        QVERIFY(urls.urls.isEmpty());
        CheckUpdatesDlg *shown = visibleNotice();
        // No visible notice reads as an empty text, which matches the rows whose notice column is
        // empty.
        QCOMPARE(shown ? shown->text() : QString(), notice);
        if (shown) {
            QVERIFY(shown->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
            // The notice goes by itself.
            QTRY_VERIFY(!visibleNotice());
        }
        // The date is stored for every row, including the malformed and the empty reply.
        QCOMPARE(Settings::current()->lastUpdatedCheck(), QDate::currentDate());
    }

    void newerVersionOpensTheDownloadPage()
    {
        const QVersionNumber v = programVersion();
        // One major version up is newer whatever the other parts are. The page contains an encoded
        // blank to show how the address is passed on.
        LocalServer server(LocalServer::ok(
            replyXml(versionOf(v.majorVersion() + 1, 0, 0), QStringLiteral("https://127.0.0.1/get%20it.html"))));
        Settings::current()->setValue(QLatin1String(UpdateCheck::addressKey), server.address());
        UrlCatcher urls;
        BoxCatcher catcher(QMessageBox::Ok);
        UpdateCheck::run(nullptr, false);
        QCOMPARE(catcher.texts.size(), 1);
        QCOMPARE(urls.urls.size(), 1);
        QCOMPARE(urls.urls.first().scheme(), QStringLiteral("https"));
        QCOMPARE(urls.urls.first().host(), QStringLiteral("127.0.0.1"));
        // path() decodes the blank. Had the address been encoded a second time, %20 would have
        // become %2520 and the path would read "/get%20it.html".
        QCOMPARE(urls.urls.first().path(), QStringLiteral("/get it.html"));
    }

    // The request names the kind of check, a hash of the machine, the system, the sessions and the
    // version, in ascending key order, each value percent-encoded.
    void queryFromTheMenuAndAtStart()
    {
        // Version 0.0.1 is older than the program, so each check ends in a box that the catcher
        // can count. An equal version would show only the notice.
        LocalServer server(LocalServer::ok(replyXml(QStringLiteral("0.0.1"), QStringLiteral("https://127.0.0.1/"))));
        Settings *settings = Settings::current();
        settings->setValue(QLatin1String(UpdateCheck::addressKey), server.address());
        // Four sessions give s=4 in the query and are enough for the automatic check; interval 1
        // makes it due after seven days.
        settings->setValue(QStringLiteral("sessions"), 4);
        settings->setValue(QStringLiteral("auto_update_interval"), 1);
        const QVersionNumber v = programVersion();
        // The arguments go into one call of arg(), which replaces all markers in a single pass.
        // Chained calls would take a %20 or %2F inside the encoded system name for a further
        // marker.
        const QString expectedTail =
            QStringLiteral("m=%1&p=%2&s=4&v=%3")
                .arg(UpdateCheck::hashedMachineId(machineUniqueId()),
                     QString::fromLatin1(QUrl::toPercentEncoding(osName())),
                     versionOf(v.majorVersion(), v.minorVersion(), v.microVersion()));

        MainWindow window;
        {
            // A catcher of its own for each check, so the count starts from zero.
            BoxCatcher catcher;
            window.actions()->checkForUpdatesAction()->trigger();
            // Compared at once, without waiting: the check from the menu is finished when
            // trigger() returns.
            QCOMPARE(catcher.texts.size(), 1);
        }
        QCOMPARE(server.requests.size(), 1);
        // The key f sorts before the others and tells the kind of check: m from the menu, 7 for
        // the weekly one at start.
        QCOMPARE(QString::fromLatin1(server.requests.first()),
                 QStringLiteral("GET /updates.php?f=m&%1 HTTP/1.1").arg(expectedTail));

        // At start: due, so the check comes as the window's event once the event loop runs.
        settings->setLastUpdatedCheck(QDate::currentDate().addDays(-7));
        {
            BoxCatcher catcher;
            window.help()->onAutoCheckForUpdates();
            // Still one request: the call has only scheduled the check, and nothing is sent before
            // the event loop runs in the next line.
            QCOMPARE(server.requests.size(), 1);
            QTRY_COMPARE(catcher.texts.size(), 1);
        }
        QCOMPARE(server.requests.size(), 2);
        QCOMPARE(QString::fromLatin1(server.requests.at(1)),
                 QStringLiteral("GET /updates.php?f=7&%1 HTTP/1.1").arg(expectedTail));

        // Not due: checked today.
        window.help()->onAutoCheckForUpdates();
        // Runs the event loop for a while, so that a check scheduled by mistake would have the
        // time to send its request.
        QTest::qWait(100);
        QCOMPARE(server.requests.size(), 2);
    }

    void blanksInTheQueryArePercentEncoded()
    {
        // QMap walks its keys in ascending order, so f comes first in the address although p is
        // inserted first.
        QMap<QString, QString> query;
        query.insert(QStringLiteral("p"), QStringLiteral("Debian GNU/Linux 12"));
        query.insert(QStringLiteral("f"), QStringLiteral("7"));
        // A blank becomes %20, not a plus sign, and the slash in the value becomes %2F.
        QCOMPARE(UpdateCheck::requestAddress(QStringLiteral("https://x.example/updates.php"), query),
                 QStringLiteral("https://x.example/updates.php?f=7&p=Debian%20GNU%2FLinux%2012"));
    }

    void failuresAskToCheckTheConnection_data()
    {
        // The kind repeats the row's name and selects the branch in the test. A name without a
        // branch would leave the working server in place, and the comparison with offlineText
        // would fail.
        QTest::addColumn<QString>("kind");
        QTest::newRow("closed port") << "closed port";
        QTest::newRow("https to a plain server") << "https to a plain server";
        QTest::newRow("plain http elsewhere") << "plain http elsewhere";
        QTest::newRow("redirect to plain http") << "redirect to plain http";
        // Followed, but the other server speaks no TLS.
        QTest::newRow("redirect to https") << "redirect to https";
        QTest::newRow("no answer in time") << "no answer in time";
    }

    void failuresAskToCheckTheConnection()
    {
        QFETCH(QString, kind);
        // Both servers hold a valid reply. If a forbidden route were followed, the box would speak
        // of versions and not of the connection.
        LocalServer server(LocalServer::ok(replyXml(QStringLiteral("0.0.1"), QStringLiteral("https://127.0.0.1/"))));
        LocalServer other(LocalServer::ok(replyXml(QStringLiteral("0.0.1"), QStringLiteral("https://127.0.0.1/"))));
        QString address = server.address();
        if (kind == QLatin1String("closed port")) {
            // Listening for a moment yields a port that was free; deleting the server closes it
            // again, so the connection is turned down.
            auto *closed = new QTcpServer;
            QVERIFY(closed->listen(QHostAddress::LocalHost));
            address = QStringLiteral("http://127.0.0.1:%1/updates.php").arg(closed->serverPort());
            delete closed;
        } else if (kind == QLatin1String("https to a plain server")) {
            address = server.address(QStringLiteral("https"));
        } else if (kind == QLatin1String("plain http elsewhere")) {
            // Refused before any connection: no address of the test network is ever reached.
            address = QStringLiteral("http://192.0.2.1/updates.php");
            // The warning must appear, otherwise Qt Test reports a failure. It shows that the
            // address was rejected, not merely out of reach.
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("refused")));
        } else if (kind == QLatin1String("redirect to plain http")) {
            server.setReply(LocalServer::redirect(other.address().toUtf8()));
        } else if (kind == QLatin1String("redirect to https")) {
            server.setReply(LocalServer::redirect(other.address(QStringLiteral("https")).toUtf8()));
        } else if (kind == QLatin1String("no answer in time")) {
            server.setSilent(true);
        }
        Settings::current()->setValue(QLatin1String(UpdateCheck::addressKey), address);
        BoxCatcher catcher;
        UpdateCheck::run(nullptr, true);
        // All kinds of failure lead to the same single box.
        QCOMPARE(catcher.texts, QStringList{offlineText});
        QVERIFY(other.requests.isEmpty());
        // Only the redirect to https may reach the second server. It counts one connection there
        // but no request, since the handshake fails first.
        QCOMPARE(other.connections, kind == QLatin1String("redirect to https") ? 1 : 0);
        // Stored even on failure: a failed automatic check waits for the next interval.
        QCOMPARE(Settings::current()->lastUpdatedCheck(), QDate::currentDate());
    }

    // A certificate that no authority signed is refused: the reply never reaches the program.
    void certificatesAreChecked()
    {
        if (!QSslSocket::supportsSsl())
            QSKIP("Qt has no TLS support here");
        QTemporaryDir dir;
        QProcess openssl;
        openssl.start(QStringLiteral("openssl"),
                      {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=127.0.0.1",
                       "-addext", "subjectAltName=IP:127.0.0.1", "-keyout", dir.filePath("key.pem"), "-out",
                       dir.filePath("cert.pem")});
        // waitForFinished() also returns false when the program cannot be started, so a machine
        // without openssl skips the test.
        if (!openssl.waitForFinished(60000) || openssl.exitCode() != 0)
            QSKIP("openssl could not make a test certificate");
        QFile keyFile(dir.filePath(QStringLiteral("key.pem")));
        QFile certificateFile(dir.filePath(QStringLiteral("cert.pem")));
        QVERIFY(keyFile.open(QIODevice::ReadOnly));
        QVERIFY(certificateFile.open(QIODevice::ReadOnly));
        const QSslKey key(&keyFile, QSsl::Rsa);
        const QSslCertificate certificate(&certificateFile);
        // Key and certificate are null if the files could not be read as such. Without these
        // checks a broken pair would also stop the handshake, and the test would pass for the
        // wrong reason.
        QVERIFY(!key.isNull());
        QVERIFY(!certificate.isNull());

        const QVersionNumber v = programVersion();
        // The reply names the current version. If the certificate were accepted, there would be a
        // notice and no box.
        SelfSignedServer server(key, certificate,
                                LocalServer::ok(replyXml(versionOf(v.majorVersion(), v.minorVersion(), v.microVersion()),
                                                         QStringLiteral("https://127.0.0.1/"))));
        QVERIFY(server.isListening());
        Settings::current()->setValue(QLatin1String(UpdateCheck::addressKey),
                                      QStringLiteral("https://127.0.0.1:%1/updates.php").arg(server.serverPort()));
        BoxCatcher catcher;
        UpdateCheck::run(nullptr, false);
        QCOMPARE(catcher.texts, QStringList{offlineText});
        // The client broke off during the handshake, before it sent any HTTP.
        QVERIFY(server.requests.isEmpty());
    }

    void addressIsASettingWithAnEncryptedDefault()
    {
        // init() has removed the key, so this is the built-in address.
        QCOMPARE(UpdateCheck::serviceAddress(), QStringLiteral("https://www.mirovane.example/updates.php"));
        Settings::current()->setValue(QLatin1String(UpdateCheck::addressKey), QStringLiteral("https://u.example/x.php"));
        QCOMPARE(UpdateCheck::serviceAddress(), QStringLiteral("https://u.example/x.php"));
    }

    // While it waits, the check shows its notice; it is gone once the check has ended.
    void noticeShowsWhileWaiting()
    {
        LocalServer server;
        server.setSilent(true);
        Settings::current()->setValue(QLatin1String(UpdateCheck::addressKey), server.address());
        // Declared before the timer, whose lambda refers to it, so it outlives the timer.
        QStringList seen;
        QTimer probe;
        connect(&probe, &QTimer::timeout, this, [&seen] {
            if (CheckUpdatesDlg *notice = visibleNotice())
                seen.append(notice->text());
        });
        // The probe fires only if run() keeps the event loop going while it waits, so an entry in
        // the list also shows that the program stays responsive.
        probe.start(20);
        // The silent server ends in the offline box, which the catcher has to close for run() to
        // return.
        BoxCatcher catcher;
        UpdateCheck::run(nullptr, false);
        QVERIFY(!seen.isEmpty());
        QCOMPARE(seen.first(), QStringLiteral("Checking for Mirovane software updates"));
        QVERIFY(!visibleNotice());
    }
};

// The file to include at the end is generated by moc; it is needed because classes with Q_OBJECT
// are defined in this source file.
MIROVANE_TEST_MAIN(TstUpdateCheck)
#include "tst_updatecheck.moc"
