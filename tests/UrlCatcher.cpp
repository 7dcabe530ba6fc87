/*
 * Registers one object as the desktop's URL handler for several schemes, so that addresses opened
 * under them collect in a list until the destructor unregisters the same schemes.
 */
#include "UrlCatcher.h"

#include <QDesktopServices>

UrlCatcher::UrlCatcher(const QStringList &schemes) : m_schemes(schemes)
{
    for (const QString &scheme : m_schemes)
        QDesktopServices::setUrlHandler(scheme, this, "open");
}

UrlCatcher::~UrlCatcher()
{
    for (const QString &scheme : m_schemes)
        QDesktopServices::unsetUrlHandler(scheme);
}

QStringList UrlCatcher::localFiles() const
{
    QStringList files;
    for (const QUrl &url : urls)
        files.append(url.toLocalFile());
    return files;
}

void UrlCatcher::open(const QUrl &url)
{
    urls.append(url);
}
