#include "app/HelpViewer.h"

#include "data/WaitCursor.h"
#include "settings/Settings.h"
#include "widgets/HelpRequest.h"
#include "widgets/InterfaceHelpers.h"

#include <QCoreApplication>
#include <QFile>
#include <QPointer>
#include <QRegularExpression>
#include <QTextBrowser>
#include <QTextDocument>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QPointer<HelpWindow> &theWindow()
{
    static QPointer<HelpWindow> window;
    return window;
}

QString pagePath(const QString &topic)
{
    return QStringLiteral("%1/%2.html").arg(helpFilePath(), topic);
}

// The window the help window is laid over: the main window, else the asking widget's window.
QWidget *referenceWindow(QWidget *parent)
{
    if (QWidget *main = mainWindow())
        return main;
    return parent ? parent->window() : nullptr;
}

} // namespace

QString helpFilePath()
{
    return QStringLiteral(":/help");
}

bool isValidHelpTopicName(const QString &topic)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_]+$"));
    return plain.match(topic).hasMatch();
}

bool helpTopicExists(const QString &topic)
{
    return isValidHelpTopicName(topic) && QFile::exists(pagePath(topic));
}

QRect helpWindowPlacement(const QPoint &mainPosition, const QSize &mainSize)
{
    const int inset = std::min(mainSize.width() / 10, 200);
    const int x = std::max(mainPosition.x() + inset, 0);
    const int y = std::max(mainPosition.y() + inset, 0);
    const int width = std::max(mainSize.width() - 2 * inset, 800);
    const int height = std::max(mainSize.height() - 2 * inset, 600);
    return QRect(x, y, width, height);
}

bool showHelpTopic(const QString &topic, QWidget *parent)
{
    WaitCursor waitCursor;
    if (!helpTopicExists(topic)) {
        showCriticalBox(parent, QStringLiteral("Unable to display topic '%1' in Help file '%2'.\nThis can be due to "
                                               "unusual characters (such as '%') in the name of the folder where %3 "
                                               "is installed.")
                                    .arg(topic, helpFilePath(), QStringLiteral("Mirovane")));
        return false;
    }
    HelpWindow *window = HelpWindow::instance();
    window->showTopic(topic);
    Settings *settings = Settings::current();
    QWidget *reference = referenceWindow(parent);
    if (settings->firstHelpShow() && reference) {
        const QRect placement = helpWindowPlacement(reference->frameGeometry().topLeft(), reference->size());
        window->move(placement.topLeft());
        window->resize(placement.size());
        settings->setFirstHelpShow(false);
    }
    window->show();
    window->raise();
    window->activateWindow();
    return true;
}

void installHelpViewer()
{
    setHelpTopicViewer([](QWidget *asker, const QString &topic) { showHelpTopic(topic, asker); });
}

HelpWindow *HelpWindow::instance()
{
    QPointer<HelpWindow> &window = theWindow();
    if (!window) {
        window = new HelpWindow;
        // Widgets must go before the application object does.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, window, [] { delete theWindow().data(); });
    }
    return window;
}

HelpWindow *HelpWindow::existing()
{
    return theWindow();
}

HelpWindow::HelpWindow() : QWidget(nullptr, Qt::Window), m_browser(new QTextBrowser(this))
{
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(QStringLiteral("Mirovane Help"));
    // An open help window must not keep the program running once the main window is closed.
    setAttribute(Qt::WA_QuitOnClose, false);
    m_browser->setObjectName(QStringLiteral("m_browser"));
    m_browser->setOpenLinks(true);
    m_browser->document()->setDocumentMargin(12);
    // Web links go to the default browser; links between pages are followed in place.
    m_browser->setOpenExternalLinks(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_browser);
    resize(800, 600);
}

void HelpWindow::showTopic(const QString &topic)
{
    m_browser->setSource(QUrl(QStringLiteral("qrc") + pagePath(topic)));
}

QString HelpWindow::currentTopic() const
{
    const QString file = m_browser->source().path().section(QLatin1Char('/'), -1);
    return file.endsWith(QLatin1String(".html")) ? file.chopped(5) : file;
}
