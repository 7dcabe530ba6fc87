#pragma once

#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>

// Takes the addresses the program hands to other programs (the browser, the mail program, the
// file manager) for the given schemes while it lives, so that a test can see them and nothing
// opens on the machine running it.
class UrlCatcher : public QObject
{
    Q_OBJECT

public:
    explicit UrlCatcher(const QStringList &schemes = {QStringLiteral("http"), QStringLiteral("https"),
                                                      QStringLiteral("mailto")});
    ~UrlCatcher() override;

    QList<QUrl> urls;
    // The local files among the addresses, in order.
    QStringList localFiles() const;

public slots:
    void open(const QUrl &url);

private:
    QStringList m_schemes;
};
