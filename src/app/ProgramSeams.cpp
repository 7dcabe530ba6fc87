/*
 * Fills in the interfaces that lower layers call, and takes implementations out again at the end.
 * The constructor makes the objects it owns, chooses the settings store and then makes each object
 * current. The destructor clears the current pointers before the objects behind them are freed.
 * seams() gives a list of named checks that look at whatever is installed at the moment they are
 * called.
 */
#include "app/ProgramSeams.h"

#include "app/Application.h"
#include "app/ApplicationContext.h"
#include "app/ExplorePanelDialogs.h"
#include "app/ExploreTableWindows.h"
#include "app/GuiPrompter.h"
#include "app/HelpViewer.h"
#include "explore/CompareDialogs.h"
#include "graph/BusyIndicator.h"
#include "graph/CompareService.h"
#include "graph/UndoScope.h"
#include "panels/PanelDialogs.h"
#include "panels/TableWindows.h"
#include "settings/AppContext.h"
#include "settings/Colors.h"
#include "settings/Prompter.h"
#include "settings/Settings.h"
#include "widgets/HelpRequest.h"
#include "widgets/WaitCursor.h"

#include <QFile>
#include <QFileInfo>

#include <vector>

namespace {

// The native store, or the portable ini file beside the program; never the scratch store that
// Settings falls back on when nobody installed one.
bool isProgramSettingsStore(const Settings *settings)
{
    if (!settings)
        return false;
    if (settings->format() == QSettings::NativeFormat)
        return true;
    // Compares the files rather than the path strings, so two spellings of the same existing path
    // match.
    return QFileInfo(settings->fileName()) == QFileInfo(Application::portableIniPath());
}

// A null current gives false, as dynamic_cast of null is null. A class derived from Own passes as
// well.
template <class Own, class Interface>
bool isA(Interface *current)
{
    return dynamic_cast<Own *>(current) != nullptr;
}

// Long work below the windows shows the wait cursor: a guard for each scope of it.
class WaitCursorIndicator : public BusyIndicator
{
public:
    void begin() override { m_guards.push_back(std::make_unique<WaitCursor>()); }
    void end() override
    {
        // An end() without a begin() does nothing.
        if (!m_guards.empty())
            m_guards.pop_back();
    }

private:
    // One guard for each open begin(): after begin, begin, end, one guard is left and the wait
    // cursor stays until the second end().
    std::vector<std::unique_ptr<WaitCursor>> m_guards;
};

} // namespace

// The owned objects are all made before the body installs the first, so if making one throws, this
// constructor has left no pointer to a destroyed object behind.
ProgramSeams::ProgramSeams()
    : m_colors(std::make_unique<Colors>())
    , m_prompter(std::make_unique<GuiPrompter>())
    , m_compareService(std::make_unique<CompareDialogs>())
    , m_panelDialogs(std::make_unique<ExplorePanelDialogs>())
    , m_tableWindows(std::make_unique<ExploreTableWindows>())
    , m_busyIndicator(std::make_unique<WaitCursorIndicator>())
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
    BusyIndicator::setCurrent(m_busyIndicator.get());
    installHelpViewer();
    // The undo handlers belong to the main window, which installs them when it is built.
}

ProgramSeams::~ProgramSeams()
{
    // The members are freed after this body, so a pointer left current would dangle. Each is
    // cleared only if it is still ours, which leaves an implementation installed by someone else
    // in place. The order is the reverse of the installation.
    if (BusyIndicator::current() == m_busyIndicator.get())
        BusyIndicator::setCurrent(nullptr);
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
    // No member keeps the store, so there is nothing to compare with and it is cleared in any
    // case. It goes last, as it was installed first.
    Settings::setCurrent(nullptr);
}

QVector<ProgramSeams::Seam> ProgramSeams::seams()
{
    // The lambdas capture nothing and read the current implementation when called, so the list may
    // be made before the program installs anything.
    return {
        {QStringLiteral("Settings"), [] { return isProgramSettingsStore(Settings::current()); }},
        {QStringLiteral("Colors"),
         [] {
             // The program's colour table is a plain Colors, so its type cannot tell it from
             // another one; the object itself is compared. Without an application the answer is
             // false.
             const Application *application = Application::instance();
             return application && Colors::current() == application->colors();
         }},
        {QStringLiteral("AppContext"), [] { return isA<ApplicationContext>(AppContext::current()); }},
        {QStringLiteral("Prompter"), [] { return isA<GuiPrompter>(Prompter::current()); }},
        {QStringLiteral("CompareService"), [] { return isA<CompareDialogs>(CompareService::current()); }},
        {QStringLiteral("PanelDialogs"), [] { return isA<ExplorePanelDialogs>(PanelDialogs::current()); }},
        {QStringLiteral("TableWindows"), [] { return isA<ExploreTableWindows>(TableWindows::current()); }},
        {QStringLiteral("BusyIndicator"), [] { return isA<WaitCursorIndicator>(BusyIndicator::current()); }},
        {QStringLiteral("HelpTopicViewer"), [] { return hasHelpTopicViewer(); }},
        {QStringLiteral("UndoScope"), [] { return UndoScope::hasHandlers(); }},
    };
}
