#pragma once

#include <QString>
#include <QVector>

#include <functional>
#include <memory>

class BusyIndicator;
class Colors;
class CompareService;
class PanelDialogs;
class Prompter;
class TableWindows;

// Every interface through which a lower layer asks the running program for something, in one list.
// A lower layer owns each interface with a default that does nothing (or only what a test or a
// console run needs), so a seam the program forgets to fill in fails silently: nothing opens. The
// application installs the program's own implementations from here, and the seam test walks seams()
// to check that each is the program's. A new seam goes into this file, in both places.
class ProgramSeams
{
public:
    struct Seam
    {
        QString name;                       // the interface, as its layer names it
        std::function<bool()> isProgramOwn; // the current implementation is the program's own
    };

    // Makes the program's implementations and installs them, the settings store first.
    ProgramSeams();
    // Uninstalls each implementation that is still the current one.
    ~ProgramSeams();
    ProgramSeams(const ProgramSeams &) = delete;
    ProgramSeams &operator=(const ProgramSeams &) = delete;

    Colors *colors() const { return m_colors.get(); }

    static QVector<Seam> seams();

private:
    std::unique_ptr<Colors> m_colors;
    std::unique_ptr<Prompter> m_prompter;
    std::unique_ptr<CompareService> m_compareService;
    std::unique_ptr<PanelDialogs> m_panelDialogs;
    std::unique_ptr<TableWindows> m_tableWindows;
    std::unique_ptr<BusyIndicator> m_busyIndicator;
};
