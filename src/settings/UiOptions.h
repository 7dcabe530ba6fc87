#pragma once

#include <QList>
#include <QString>

#include "settings/Options.h"

// The option vocabularies of the interface and the preferences. Only the colour scheme has a
// conversion with a fallback; the other settings are read back unchanged.

enum class ColorScheme : int {
    Custom = 0,
    Modern = 1,
    Original = 2,
    Candy = 3,
    TheBlues = 4,
    Vivid = 5,
    Hotblack = 6,
    Dark = 7,
    Quartzite = 8,
    Obsidian = 9,
    Sapphire = 10
};
QList<ColorScheme> colorSchemes();                 // display order 1, 2, 3, 7, 5, 4, 6, 8, 10, 9, 0
QString colorSchemeName(ColorScheme scheme);       // "Custom" for other values
ColorScheme colorSchemeFromInt(int value);         // 0..10 kept, else Modern
ColorScheme defaultColorScheme(bool systemUsesDarkTheme); // Dark when true, else Modern

enum class ColorRole : int {
    Selection = 0,
    Background = 1,
    Arrow = 2,
    InputBox = 3,
    InputBorder = 4,
    InputText = 5,
    TransformBox = 6,
    TransformBorder = 7,
    TransformText = 8,
    OutputBox = 9,
    OutputBorder = 10,
    OutputText = 11,
    NoteBorder = 12,
    NoteText = 13,
    Shadow = 14
};
constexpr int colorRoleCount = 15;
QString colorRoleKey(ColorRole role); // the key word of its custom colour; empty for other values

enum class CopyDataFormat : int { CommaSeparated = 0, TabSeparated = 1, PlainText = 2 };
QList<CopyDataFormat> copyDataFormats();
QString copyDataFormatName(CopyDataFormat format); // "Comma Separated Value" for other values

enum class UiTheme : int { Automatic = 0, Light = 1, Dark = 2 };
QList<UiTheme> uiThemes();
QString uiThemeName(UiTheme theme); // "Automatic" for other values

enum class IconSize : int { Small = 0, Medium = 1, Large = 2 };
QList<IconSize> iconSizes();
QString iconSizeName(IconSize size); // empty for other values

enum class OptimizeFor : int { MinimumMemory = 0, MaximumSpeed = 1 };
QList<OptimizeFor> optimizeForChoices();
QString optimizeForName(OptimizeFor choice); // "Minimum memory use (recommended)" for all but 1

enum class StartupAction : int { Nothing = 0, OpenPrevious = 1, ShowOpenRecent = 2 };
QList<StartupAction> startupActions();
// The recent-documents window offers the same choice and calls value 2 "Show this window".
QString startupActionName(StartupAction action, bool inRecentWindow); // empty for other values

enum class AutoRunOnOpen : int {
    LeaveAutoRunEnabled = 0,
    PromptToDisableAutoRun = 1,
    PromptToDisableOutputs = 2,
    DisableOutputs = 3,
    DisableAutoRun = 4
};
QList<AutoRunOnOpen> autoRunOnOpenChoices();        // display order 0, 1, 4, 2, 3
QString autoRunOnOpenName(AutoRunOnOpen choice);   // "Prompt to disable auto run" for other values

enum class OpenRecentFilter : int { All = 0, Last30Days = 1, Last7Days = 2 };
QList<OpenRecentFilter> openRecentFilters();
QString openRecentFilterName(OpenRecentFilter filter); // empty for other values

enum class SettingsStorage : int { Native = 0, PortableIni = 1 };
QList<SettingsStorage> settingsStorages();
QString settingsStorageName(SettingsStorage storage); // "portable .ini file" for 1, the native store otherwise

enum class NoteArrowType : int { None = 0, Up = 1, Right = 2, Down = 3, Left = 4 };
QList<NoteArrowType> noteArrowTypes();
QString noteArrowTypeName(NoteArrowType type); // "None" for other values
