#include "app/ProgramSeams.h"

#include "app/Application.h"
#include "app/ApplicationContext.h"
#include "app/ExplorePanelDialogs.h"
#include "app/ExploreTableWindows.h"
#include "app/GuiPrompter.h"
#include "app/HelpViewer.h"
#include "explore/CompareDialogs.h"
#include "graph/CompareService.h"
#include "graph/UndoScope.h"
#include "panels/PanelDialogs.h"
#include "panels/TableWindows.h"
#include "settings/AppContext.h"
#include "settings/Colors.h"
#include "settings/Prompter.h"
#include "settings/Settings.h"
#include "widgets/HelpRequest.h"

#include <QFile>
#include <QFileInfo>

namespace {

// The native store, or the portable ini file beside the program; never the scratch store that
// Settings falls back on when nobody installed one.
bool isProgramSettingsStore(const Settings *settings)
{
    if (!settings)
        return false;
    if (settings->format() == QSettings::NativeFormat)
        return true;
    return QFileInfo(settings->fileName()) == QFileInfo(Application::portableIniPath());
}

template <class Own, class Interface>
bool isA(Interface *current)
{
    return dynamic_cast<Own *>(current) != nullptr;
}

} // namespace

ProgramSeams::ProgramSeams()
    : m_colors(std::make_unique<Colors>())
    , m_prompter(std::make_unique<GuiPrompter>())
    , m_compareService(std::make_unique<CompareDialogs>())
    , m_panelDialogs(std::make_unique<ExplorePanelDialogs>())
    , m_tableWindows(std::make_unique<ExploreTableWindows>())
{
    // Portable mode is chosen by placing the ini file beside the program; it is never created here.
    const QString iniPath = Application::portableIniPath();
    Settings::setCurrent(QFile::exists(iniPath) ? new Settings(iniPath) : new Settings());
    Colors::setCurrent(m_colors.get());
    ApplicationContext::install();
    Prompter::setCurrent(m_prompter.get());
    CompareService::setCurrent(m_compareService.get());
    PanelDialogs::setCurrent(m_panelDialogs.get());
    TableWindows::setCurrent(m_tableWindows.get());
    installHelpViewer();
    // The undo handlers belong to the main window, which installs them when it is built.
}

ProgramSeams::~ProgramSeams()
{
    if (TableWindows::current() == m_tableWindows.get())
        TableWindows::setCurrent(nullptr);
    if (PanelDialogs::current() == m_panelDialogs.get())
        PanelDialogs::setCurrent(nullptr);
    if (CompareService::current() == m_compareService.get())
        CompareService::setCurrent(nullptr);
    if (Prompter::current() == m_prompter.get())
        Prompter::setCurrent(nullptr);
    if (Colors::current() == m_colors.get())
        Colors::setCurrent(nullptr);
    Settings::setCurrent(nullptr);
}

QVector<ProgramSeams::Seam> ProgramSeams::seams()
{
    return {
        {QStringLiteral("Settings"), [] { return isProgramSettingsStore(Settings::current()); }},
        {QStringLiteral("Colors"),
         [] {
             const Application *application = Application::instance();
             return application && Colors::current() == application->colors();
         }},
        {QStringLiteral("AppContext"), [] { return isA<ApplicationContext>(AppContext::current()); }},
        {QStringLiteral("Prompter"), [] { return isA<GuiPrompter>(Prompter::current()); }},
        {QStringLiteral("CompareService"), [] { return isA<CompareDialogs>(CompareService::current()); }},
        {QStringLiteral("PanelDialogs"), [] { return isA<ExplorePanelDialogs>(PanelDialogs::current()); }},
        {QStringLiteral("TableWindows"), [] { return isA<ExploreTableWindows>(TableWindows::current()); }},
        {QStringLiteral("HelpTopicViewer"), [] { return hasHelpTopicViewer(); }},
        {QStringLiteral("UndoScope"), [] { return UndoScope::hasHandlers(); }},
    };
}
