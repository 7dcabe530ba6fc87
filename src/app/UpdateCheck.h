#pragma once

#include <QDialog>
#include <QMap>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVersionNumber>

class QLabel;
class QNetworkAccessManager;
class QNetworkReply;

// The maker's web addresses that the program opens or names.
QString makerWebSite();
QString makerForumSite();

// The update check asks the maker's update service for the latest production version and tells the
// user how this program compares.
//
// The service's address is the setting "update_url". It is asked only over https with the
// certificate checked; plain http is accepted for loopback hosts alone (a service on this machine),
// every other address is refused before a connection is made, and redirects are followed only to
// https. The machine is named by a salted hash of its identifier, never by the identifier itself.
namespace UpdateCheck {

extern const char *const addressKey;
QString defaultAddress();
// The maker's page shown once after the program was installed or updated.
QString installPageAddress();
// The address in the settings (the default while none is stored).
QString serviceAddress();
// https, or http to a loopback host.
bool isAllowedServiceAddress(const QUrl &url);
// Only an https page on the service's own domain is opened from a reply.
bool isAllowedDownloadPage(const QUrl &page, const QUrl &service);
// The machine identifier as the service sees it: a salted SHA-256 in hexadecimal; empty when the
// system gives no identifier.
QString hashedMachineId(const QString &machineId);
// The request's keys: "f" (the interval in days for an automatic check, "m" from the menu), "m", "p",
// "s" and "v".
QMap<QString, QString> requestQuery(bool automatic);
// The address followed by the query in ascending key order, each key and value percent-encoded.
QString requestAddress(const QString &address, const QMap<QString, QString> &query);

// Whether the automatic check is due today: never in the first session nor with the interval
// "never"; a check never made counts as due.
bool isAutomaticCheckDue(int sessions, int interval, const QDate &lastCheck, const QDate &today);

// What a reply tells the user.
struct ReplyVerdict
{
    enum Kind { NoReply, Malformed, Invalid, Newer, Equal, Older };
    Kind kind = NoReply;
    QString text;
    // The download page (Newer only).
    QUrl page;
};
ReplyVerdict evaluateReply(const QString &body, const QUrl &service, const QVersionNumber &current);

// The wait for a reply lasts at most tries × this (1000 ms); tests shorten it.
int waitTick();
void setWaitTick(int msecs);
// How long the "latest version" notice stays up (4000 ms); tests shorten it.
int noticeDuration();
void setNoticeDuration(int msecs);

// The whole check over the given window: stores today's date, shows the notice while it waits, then
// tells the user the result.
void run(QWidget *parent, bool automatic);

} // namespace UpdateCheck

// One GET of the update service.
class HttpLoader : public QObject
{
    Q_OBJECT

public:
    explicit HttpLoader(QObject *parent = nullptr);
    ~HttpLoader() override;

    // Starts the request; false (finished at once) when the address is refused or no request could be
    // made.
    virtual bool get(const QString &url, const QMap<QString, QString> &query);
    bool isFinished() const { return m_finished; }
    // The reply as UTF-8 text; empty on any failure.
    QString body() const { return m_body; }

signals:
    void finished();

private slots:
    void onSlotFinished(QNetworkReply *reply);

private:
    QNetworkAccessManager *m_manager = nullptr;
    QString m_body;
    bool m_finished = false;
};

// Waits for the reply in an event loop that takes no user input, ended by the reply or after
// tries × UpdateCheck::waitTick(). The body, empty on any failure.
QString fetchUrl(const QString &url, const QMap<QString, QString> &query, int tries);

// The small notice window shown while the check waits, and for a while when the program is up to date.
class CheckUpdatesDlg : public QDialog
{
    Q_OBJECT

public:
    explicit CheckUpdatesDlg(QWidget *parent = nullptr);

    void setText(const QString &text);
    QString text() const;

private:
    QLabel *m_icon;
    QLabel *m_label;
};
