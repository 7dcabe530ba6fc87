/*
 * Supplies the choices of the interface options, in order, and the text for their values. The
 * functions keep no state, so they can be called in any order. The switches have no default label,
 * which lets a compiler warn when a new enumerator has no case, while a value outside the enum
 * passes through to the return after the switch. A new enumerator therefore has to be entered in
 * its list or count as well as in its name function.
 */
#include "settings/UiOptions.h"

QList<ColorScheme> colorSchemes()
{
    // Written out by hand because the display order is not the numeric one: index 3 holds Dark,
    // whose value is 7. Convert between position and scheme through this list, not by a cast.
    return {ColorScheme::Modern,   ColorScheme::Original, ColorScheme::Candy,    ColorScheme::Dark,
            ColorScheme::Vivid,    ColorScheme::TheBlues, ColorScheme::Hotblack, ColorScheme::Quartzite,
            ColorScheme::Sapphire, ColorScheme::Obsidian, ColorScheme::Custom};
}

QString colorSchemeName(ColorScheme scheme)
{
    switch (scheme) {
    // Custom leaves the switch to share the final return with values outside the enum, so the text
    // stands in one place.
    case ColorScheme::Custom: break;
    case ColorScheme::Modern: return QStringLiteral("Modern");
    case ColorScheme::Original: return QStringLiteral("Original");
    case ColorScheme::Candy: return QStringLiteral("Candy");
    case ColorScheme::TheBlues: return QStringLiteral("The Blues");
    case ColorScheme::Vivid: return QStringLiteral("Vivid");
    case ColorScheme::Hotblack: return QStringLiteral("Hotblack");
    case ColorScheme::Dark: return QStringLiteral("Dark");
    case ColorScheme::Quartzite: return QStringLiteral("Quartzite");
    case ColorScheme::Obsidian: return QStringLiteral("Obsidian");
    case ColorScheme::Sapphire: return QStringLiteral("Sapphire");
    }
    return QStringLiteral("Custom");
}

ColorScheme colorSchemeFromInt(int value)
{
    // The 11 is one more than the highest scheme value: 10 gives Sapphire, while 11 and -1 give
    // Modern. It must grow with the enum, or a newly added scheme would be read back as Modern.
    return enumFromInt(value, 11, ColorScheme::Modern);
}

ColorScheme defaultColorScheme(bool systemUsesDarkTheme)
{
    return systemUsesDarkTheme ? ColorScheme::Dark : ColorScheme::Modern;
}

QString colorRoleKey(ColorRole role)
{
    // These words are parts of settings keys, not display text. Rewording one would leave a colour
    // saved under the old word unread.
    switch (role) {
    case ColorRole::Selection: return QStringLiteral("selection");
    case ColorRole::Background: return QStringLiteral("background");
    case ColorRole::Arrow: return QStringLiteral("arrow");
    case ColorRole::InputBox: return QStringLiteral("input_box");
    case ColorRole::InputBorder: return QStringLiteral("input_border");
    case ColorRole::InputText: return QStringLiteral("input_text");
    case ColorRole::TransformBox: return QStringLiteral("transform_box");
    case ColorRole::TransformBorder: return QStringLiteral("transform_border");
    case ColorRole::TransformText: return QStringLiteral("transform_text");
    case ColorRole::OutputBox: return QStringLiteral("output_box");
    case ColorRole::OutputBorder: return QStringLiteral("output_border");
    case ColorRole::OutputText: return QStringLiteral("output_text");
    case ColorRole::NoteBorder: return QStringLiteral("note_border");
    case ColorRole::NoteText: return QStringLiteral("note_text");
    case ColorRole::Shadow: return QStringLiteral("shadow");
    }
    return QString();
}

QList<CopyDataFormat> copyDataFormats()
{
    // The 3 is a count, one past the highest value, and gives the values 0, 1 and 2 in that order.
    // This works only while the enum starts at 0 and has no gaps.
    return enumValuesUpTo<CopyDataFormat>(3);
}

QString copyDataFormatName(CopyDataFormat format)
{
    switch (format) {
    case CopyDataFormat::CommaSeparated: break;
    case CopyDataFormat::TabSeparated: return QStringLiteral("Tab Separated Value");
    case CopyDataFormat::PlainText: return QStringLiteral("Plain text");
    }
    return QStringLiteral("Comma Separated Value");
}

QList<UiTheme> uiThemes()
{
    return enumValuesUpTo<UiTheme>(3);
}

QString uiThemeName(UiTheme theme)
{
    switch (theme) {
    case UiTheme::Automatic: break;
    case UiTheme::Light: return QStringLiteral("Light");
    case UiTheme::Dark: return QStringLiteral("Dark");
    }
    return QStringLiteral("Automatic");
}

QList<IconSize> iconSizes()
{
    return enumValuesUpTo<IconSize>(3);
}

QString iconSizeName(IconSize size)
{
    // No value serves as a fallback here, unlike in uiThemeName, so an unknown size gets an empty
    // name instead of passing for a real one.
    switch (size) {
    case IconSize::Small: return QStringLiteral("Small");
    case IconSize::Medium: return QStringLiteral("Medium");
    case IconSize::Large: return QStringLiteral("Large");
    }
    return QString();
}

QList<OptimizeFor> optimizeForChoices()
{
    return {OptimizeFor::MinimumMemory, OptimizeFor::MaximumSpeed};
}

QString optimizeForName(OptimizeFor choice)
{
    // Only MaximumSpeed is tested, so an unexpected stored number is shown as the recommended
    // choice.
    return choice == OptimizeFor::MaximumSpeed ? QStringLiteral("Maximum speed")
                                               : QStringLiteral("Minimum memory use (recommended)");
}

QList<StartupAction> startupActions()
{
    return enumValuesUpTo<StartupAction>(3);
}

QString startupActionName(StartupAction action, bool inRecentWindow)
{
    switch (action) {
    case StartupAction::Nothing: return QStringLiteral("Don't open anything");
    case StartupAction::OpenPrevious: return QStringLiteral("Open previous");
    case StartupAction::ShowOpenRecent:
        // The flag matters for this value alone; the other two actions read the same in both
        // windows.
        return inRecentWindow ? QStringLiteral("Show this window") : QStringLiteral("Show 'Open Recent' window");
    }
    return QString();
}

QList<AutoRunOnOpen> autoRunOnOpenChoices()
{
    // The order puts both auto run choices ahead of the two for outputs, so positions and values
    // part after index 1: index 2 holds DisableAutoRun, whose value is 4.
    return {AutoRunOnOpen::LeaveAutoRunEnabled, AutoRunOnOpen::PromptToDisableAutoRun,
            AutoRunOnOpen::DisableAutoRun, AutoRunOnOpen::PromptToDisableOutputs, AutoRunOnOpen::DisableOutputs};
}

QString autoRunOnOpenName(AutoRunOnOpen choice)
{
    switch (choice) {
    case AutoRunOnOpen::LeaveAutoRunEnabled: return QStringLiteral("Leave auto run enabled");
    // The fallback text belongs to value 1 here, not to value 0 as in uiThemeName.
    case AutoRunOnOpen::PromptToDisableAutoRun: break;
    case AutoRunOnOpen::PromptToDisableOutputs: return QStringLiteral("Prompt to disable outputs");
    case AutoRunOnOpen::DisableOutputs: return QStringLiteral("Disable outputs");
    case AutoRunOnOpen::DisableAutoRun: return QStringLiteral("Disable auto run");
    }
    return QStringLiteral("Prompt to disable auto run");
}

QList<OpenRecentFilter> openRecentFilters()
{
    return enumValuesUpTo<OpenRecentFilter>(3);
}

QString openRecentFilterName(OpenRecentFilter filter)
{
    switch (filter) {
    case OpenRecentFilter::All: return QStringLiteral("All");
    case OpenRecentFilter::Last30Days: return QStringLiteral("Modified in last 30 days");
    case OpenRecentFilter::Last7Days: return QStringLiteral("Modified in last 7days");
    }
    return QString();
}

QList<SettingsStorage> settingsStorages()
{
    return {SettingsStorage::Native, SettingsStorage::PortableIni};
}

QString settingsStorageName(SettingsStorage storage)
{
    // The native store of this platform is not a registry; it is named for what it is.
    return storage == SettingsStorage::PortableIni ? QStringLiteral("portable .ini file")
                                                   : QStringLiteral("System settings store");
}

QList<NoteArrowType> noteArrowTypes()
{
    // Five values, 0 to 4, with None first.
    return enumValuesUpTo<NoteArrowType>(5);
}

QString noteArrowTypeName(NoteArrowType type)
{
    switch (type) {
    case NoteArrowType::None: break;
    case NoteArrowType::Up: return QStringLiteral("Up");
    case NoteArrowType::Right: return QStringLiteral("Right");
    case NoteArrowType::Down: return QStringLiteral("Down");
    case NoteArrowType::Left: return QStringLiteral("Left");
    }
    return QStringLiteral("None");
}
