// Settings: the store in use and its replacement, the read cache and the direct keys, one-time
// flags and counters, then every preference by group (start-up and window, processing, canvas and
// colours, data views, batch, files and extensions, the update check, saved option defaults,
// extension maps and blocked extensions), most of them one getter and one setter made by a macro.
#include "settings/Settings.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>

#include "data/ColorText.h"
#include "data/PathUtils.h"
#include "data/SystemInfo.h"
#include "settings/Fonts.h"
#include "settings/Prompter.h"

namespace {

// Shared by the getters and setters of the two extension maps, so that both sides use the same
// key.
const char inputExtensionsKey[] = "input_file_extensions";
const char outputExtensionsKey[] = "output_file_extensions";

// Turns a literal key into the QString that the cache and QSettings work with. The bytes are read
// as Latin-1, so key names should stay plain ASCII.
QString key(const char *name)
{
    return QString::fromLatin1(name);
}

} // namespace

// Simple keys through the read cache: one getter and one setter each.
#define MIROVANE_CACHED_BOOL(getter, setter, name, defaultValue)                                                       \
    bool Settings::getter() const { return cachedBool(name, defaultValue); }                                          \
    void Settings::setter(bool value) { setCachedValue(key(name), value); }

// The default serves a missing key only. A stored text that is not a number converts to 0, and no
// range is checked.
#define MIROVANE_CACHED_INT(getter, setter, name, defaultValue)                                                        \
    int Settings::getter() const { return cachedInt(name, defaultValue); }                                            \
    void Settings::setter(int value) { setCachedValue(key(name), value); }

// Stores the integer of the enumerator. Reading uses the one-argument enumFromInt, so a number
// outside the enumeration reaches the caller unchanged and must be handled there.
#define MIROVANE_CACHED_ENUM(Type, getter, setter, name, defaultValue)                                                 \
    Type Settings::getter() const { return enumFromInt<Type>(cachedInt(name, static_cast<int>(defaultValue))); }       \
    void Settings::setter(Type value) { setCachedValue(key(name), static_cast<int>(value)); }

// Reads and writes the store without the cache. A key has to keep to one of the two ways: after a
// cached read, a direct write would not be seen by the cached getter.
#define MIROVANE_DIRECT_BOOL(getter, setter, name, defaultValue)                                                       \
    bool Settings::getter() const { return directValue(name, defaultValue).toBool(); }                               \
    void Settings::setter(bool value) { setValue(key(name), value); }

// Opens the user's own native store, which is the registry on Windows. The two names decide where
// it lies, so changing either would leave all saved preferences behind.
Settings::Settings()
    : QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Kestrow"), QStringLiteral("Mirovane"))
    , m_storage(SettingsStorage::Native)
{
}

// Keeps the settings in the given ini file. The scratch store made by current() comes through here
// as well, so storage() reports PortableIni for it too.
Settings::Settings(const QString &iniPath)
    : QSettings(iniPath, QSettings::IniFormat)
    , m_storage(SettingsStorage::PortableIni)
{
}

Settings::~Settings() = default;

namespace {

// Owned here: setCurrent and the cleanup routine delete it.
Settings *s_current = nullptr;
// Exists only when current() had to make a store of its own. Deleting it removes the folder with
// its contents.
QTemporaryDir *s_scratchDir = nullptr;
bool s_cleanupRegistered = false;

// The settings go first, because QSettings writes its pending changes when destroyed and the
// scratch ini file needs its folder until then. Both pointers are cleared so that nothing can
// reach the deleted objects.
void deleteCurrentSettings()
{
    delete s_current;
    s_current = nullptr;
    delete s_scratchDir;
    s_scratchDir = nullptr;
}

// Qt runs the routine while the application object is being destroyed. The flag keeps it
// registered once, however often the settings are replaced.
void registerCleanup()
{
    if (s_cleanupRegistered)
        return;
    s_cleanupRegistered = true;
    qAddPostRoutine(deleteCurrentSettings);
}

} // namespace

// Never returns null. When nothing has been installed, it makes a store in a temporary folder,
// whose values last no longer than the process; a program that wants to keep its preferences has
// to call setCurrent first.
Settings *Settings::current()
{
    if (!s_current) {
        // The folder is private to the user (created 0700 with a unique name).
        if (!s_scratchDir)
            s_scratchDir = new QTemporaryDir;
        s_current = new Settings(s_scratchDir->filePath(QStringLiteral("mirovane.ini")));
        registerCleanup();
    }
    return s_current;
}

// Takes ownership of the new settings and deletes the previous ones, so pointers obtained earlier
// from current() must not be used afterwards. Passing null is allowed: the next call of current()
// then makes a scratch store.
void Settings::setCurrent(Settings *settings)
{
    // Without this check, installing the object already in use would delete it and leave s_current
    // pointing at freed memory.
    if (settings == s_current)
        return;
    Settings *old = s_current;
    // The new object is in place before the old one is destroyed, so s_current does not point at a
    // deleted object at any moment.
    s_current = settings;
    delete old;
    registerCleanup();
}

SettingsStorage Settings::storage() const
{
    return m_storage;
}

// Goes to the store once per key and answers from memory after that. The default is remembered as
// well when the key is missing, though it is not written to the store. Later calls for that key
// therefore get the first default, even if they pass another, and changes made to the store by
// other means are not noticed.
QVariant Settings::cachedValue(const QString &key, const QVariant &defaultValue) const
{
    const auto it = m_cache.constFind(key);
    if (it != m_cache.constEnd())
        return it.value();
    const QVariant stored = value(key, defaultValue);
    m_cache.insert(key, stored);
    return stored;
}

void Settings::setCachedValue(const QString &key, const QVariant &value)
{
    // Cache and store are updated together, so a cached getter returns the new value at once.
    // QSettings puts it on disk in its own time.
    m_cache.insert(key, value);
    setValue(key, value);
}

// Looks in the cache before the store. What it finds in the store goes into the cache, so the read
// that usually follows costs no second access.
bool Settings::hasKey(const QString &key) const
{
    if (m_cache.contains(key))
        return true;
    if (!contains(key))
        return false;
    m_cache.insert(key, value(key, QVariant()));
    return true;
}

// The conversion is needed because an ini file gives its values back as text: after a restart the
// variant holds "true" and not a bool.
bool Settings::cachedBool(const char *name, bool defaultValue) const
{
    return cachedValue(key(name), defaultValue).toBool();
}

int Settings::cachedInt(const char *name, int defaultValue) const
{
    return cachedValue(key(name), defaultValue).toInt();
}

double Settings::cachedDouble(const char *name, double defaultValue) const
{
    return cachedValue(key(name), defaultValue).toDouble();
}

QString Settings::cachedString(const char *name, const QString &defaultValue) const
{
    return cachedValue(key(name), defaultValue).toString();
}

// Colours are kept as text. The default makes the same trip through colorToText and textToColor as
// a stored colour, so both come out in the same form.
QColor Settings::cachedColor(const char *name, const QColor &defaultColor) const
{
    return textToColor(cachedValue(key(name), colorToText(defaultColor)).toString());
}

void Settings::setCachedColor(const char *name, const QColor &color)
{
    setCachedValue(key(name), colorToText(color));
}

// A missing key gives an empty list. An item that is not a number becomes 0 and is not dropped, so
// the items after it keep their positions.
QList<int> Settings::cachedIntList(const char *name) const
{
    const QVariantList stored = cachedValue(key(name), QVariantList()).toList();
    QList<int> values;
    values.reserve(stored.size());
    for (const QVariant &item : stored)
        values.append(item.toInt());
    return values;
}

// The integers are wrapped in a QVariantList, a type QSettings can store without any registration.
void Settings::setCachedIntList(const char *name, const QList<int> &values)
{
    QVariantList list;
    list.reserve(values.size());
    for (int v : values)
        list.append(v);
    setCachedValue(key(name), list);
}

QVariant Settings::directValue(const char *name, const QVariant &defaultValue) const
{
    return value(key(name), defaultValue);
}

// One-time flags and counters.

bool Settings::flag(const QString &key) const
{
    // A flag that was never written counts as not set.
    return cachedValue(key, false).toBool();
}

void Settings::setFlag(const QString &key)
{
    setCachedValue(key, true);
}

// Returns the state before the call: false the first time, when it also sets the flag, and true
// from then on. A caller can thus do something once by acting on false; the flag is already set
// while it acts.
bool Settings::testAndSetFlag(const QString &key)
{
    if (flag(key))
        return true;
    setFlag(key);
    return false;
}

int Settings::sessions() const
{
    return directValue("sessions", 0).toInt();
}

// Reads the count from the store and writes it back one higher, so a fresh store goes from 0 to 1.
// It is meant to be called once per session.
void Settings::incrementSessions()
{
    setValue(QStringLiteral("sessions"), sessions() + 1);
}

// True once for each program version, and the answer is used up by asking: the key is set to false
// before returning, so a second call gives false. Version 1.2.3 uses the key
// "show_install_page_v123". Call it only where the page can really be shown.
bool Settings::showInstallPage()
{
    const QVersionNumber version = programVersion();
    const QString installKey = QStringLiteral("show_install_page_v%1%2%3")
                                   .arg(version.majorVersion())
                                   .arg(version.minorVersion())
                                   .arg(version.microVersion());
    if (!value(installKey, true).toBool())
        return false;
    setValue(installKey, false);
    return true;
}

// Translates the stored choice into days: 0 is 1 day, 1 is 7 days and 2 is 30 days. Every other
// number gives 0, which callers must not take for an interval.
int autoUpdateIntervalDays(int interval)
{
    switch (interval) {
    case 0: return 1;
    case 1: return 7;
    case 2: return 30;
    default: return 0;
    }
}

// Start-up, main window and documents.

MIROVANE_CACHED_ENUM(StartupAction, openPreviousAtStart, setOpenPreviousAtStart, "open_previous_at_start",
                     StartupAction::ShowOpenRecent)
MIROVANE_CACHED_ENUM(AutoRunOnOpen, openAutoRun, setOpenAutoRun, "open_auto_run",
                     AutoRunOnOpen::PromptToDisableAutoRun)

QString Settings::previousPath() const
{
    return cachedString("previous_path", QString());
}

void Settings::setPreviousPath(const QString &path)
{
    setCachedValue(key("previous_path"), path);
}

MIROVANE_CACHED_ENUM(OpenRecentFilter, openRecentFilter, setOpenRecentFilter, "open_recent_filter",
                     OpenRecentFilter::All)

namespace {

// The two arrays run in parallel: the default at an index belongs to the key at that index.
const char *const splitterKeys[3] = {"splitter_width_1", "splitter_width_2", "splitter_width_3"};
const int splitterDefaults[3] = {100, 600, 300};

} // namespace

// Gives either three widths or an empty list. Keys that are missing fall back to 100, 600 and 300.
QList<int> Settings::splitterWidths() const
{
    QList<int> widths;
    for (int i = 0; i < 3; ++i) {
        const int width = cachedInt(splitterKeys[i], splitterDefaults[i]);
        // One zero width makes the whole set unusable, so no partial list is returned; the caller
        // has to cope with an empty one.
        if (width == 0)
            return QList<int>();
        widths.append(width);
    }
    return widths;
}

// Writes three widths at most and ignores further entries. A shorter list leaves the remaining
// keys as they were: two widths change the first two and keep the third.
void Settings::setSplitterWidths(const QList<int> &widths)
{
    for (int i = 0; i < 3 && i < widths.size(); ++i)
        setCachedValue(key(splitterKeys[i]), widths.at(i));
}

MIROVANE_DIRECT_BOOL(logPaneShown, setLogPaneShown, "log_pane_shown", false)
MIROVANE_CACHED_INT(showCenterPaneTips, setShowCenterPaneTips, "show_center_pane_tips", 2)
MIROVANE_CACHED_BOOL(showComments, setShowComments, "show_comments", true)
MIROVANE_CACHED_BOOL(showChanges, setShowChanges, "show_changes", false)
MIROVANE_CACHED_BOOL(showWarnings, setShowWarnings, "show_warnings", true)

IconSize Settings::toolbarIconSize() const
{
    // Read from the store on each call. The number is cast without a range check, so a size
    // outside the enumeration can come back.
    return enumFromInt<IconSize>(directValue("toolbar_icon_size", static_cast<int>(IconSize::Medium)).toInt());
}

void Settings::setToolbarIconSize(IconSize size)
{
    setValue(QStringLiteral("toolbar_icon_size"), static_cast<int>(size));
}

UiTheme Settings::uiTheme() const
{
    return enumFromInt<UiTheme>(directValue("ui_theme", static_cast<int>(UiTheme::Automatic)).toInt());
}

void Settings::setUiTheme(UiTheme theme)
{
    setValue(QStringLiteral("ui_theme"), static_cast<int>(theme));
}

QFont Settings::uiFont() const
{
    // The default font is worked out on every call, even when a font is stored, since the argument
    // is evaluated first. The font travels as a QVariant and is unpacked again by value<QFont>().
    return directValue("ui_font", QVariant::fromValue(defaultInterfaceFont())).value<QFont>();
}

void Settings::setUiFont(const QFont &font)
{
    setValue(QStringLiteral("ui_font"), QVariant::fromValue(font));
}

QFont Settings::dataFont() const
{
    return directValue("data_font", QVariant::fromValue(defaultMonospaceFont())).value<QFont>();
}

void Settings::setDataFont(const QFont &font)
{
    setValue(QStringLiteral("data_font"), QVariant::fromValue(font));
}

int Settings::dataFontVerticalPadding() const
{
    return directValue("data_font_vertical_padding", 10).toInt();
}

void Settings::setDataFontVerticalPadding(int pixels)
{
    setValue(QStringLiteral("data_font_vertical_padding"), pixels);
}

QLocale Settings::locale() const
{
    // The store keeps a locale by its name, and a locale made from its name writes numbers its own
    // way (the "C" locale leaves out group separators, the system's "C" does not): the first start
    // takes the system's locale as its name gives it, so that it writes numbers as every later start
    // and every document of that locale do.
    return directValue("locale", QVariant::fromValue(QLocale(QLocale::system().name()))).value<QLocale>();
}

void Settings::setLocale(const QLocale &locale)
{
    setValue(QStringLiteral("locale"), QVariant::fromValue(locale));
}

MIROVANE_DIRECT_BOOL(warnOnLocaleChange, setWarnOnLocaleChange, "warn_on_locale_change", true)
MIROVANE_DIRECT_BOOL(useNativeFileDialogs, setUseNativeFileDialogs, "use_native_file_dialogs", true)
MIROVANE_DIRECT_BOOL(grayLeftPaneButtons, setGrayLeftPaneButtons, "gray_left_pane_buttons", false)
MIROVANE_CACHED_BOOL(showAdvancedTransforms, setShowAdvancedTransforms, "show_advanced_transforms", true)
MIROVANE_CACHED_BOOL(autoMoveNotes, setAutoMoveNotes, "auto_move_notes", true)
MIROVANE_CACHED_BOOL(firstHelpShow, setFirstHelpShow, "first_help_show", true)
MIROVANE_CACHED_BOOL(howDoIClicked, setHowDoIClicked, "how_do_i_clicked", false)
MIROVANE_CACHED_BOOL(introVideoClicked, setIntroVideoClicked, "intro_video_clicked", false)

// Processing.

double Settings::processingDelay() const
{
    // The value is in seconds, fractions allowed, and 2 seconds apply until one is stored.
    return cachedDouble("processing_delay", 2.0);
}

void Settings::setProcessingDelay(double seconds)
{
    setCachedValue(QStringLiteral("processing_delay"), seconds);
}

double Settings::maxMemoryUsage() const
{
    // The limit is in GiB, like the figures handed to Prompter::askRaiseMemoryLimit, and no
    // conversion to bytes takes place here.
    return cachedDouble("max_memory_usage", 4.0);
}

void Settings::setMaxMemoryUsage(double gib)
{
    setCachedValue(QStringLiteral("max_memory_usage"), gib);
}

MIROVANE_DIRECT_BOOL(beepAfterProcessing, setBeepAfterProcessing, "beep_after_processing", false)
MIROVANE_CACHED_ENUM(OptimizeFor, optimizeFor, setOptimizeFor, "optimize_for", OptimizeFor::MinimumMemory)

QString Settings::defaultDateFormatsDayFirst()
{
    // The order is the point of this list: 3/4/2024 is 3 April under "d/M/yyyy" but March 4 under
    // "M/d/yyyy". The month-first list holds the same twelve patterns with each such pair swapped.
    // Patterns are separated by line breaks, the form in which dateFormats() splits them, and the
    // text is joined once on first use.
    static const QString list = QStringList{QStringLiteral("d/M/yyyy"), QStringLiteral("M/d/yyyy"),
                                            QStringLiteral("yyyy/M/d"), QStringLiteral("d/M/yy"),
                                            QStringLiteral("M/d/yy"),   QStringLiteral("yy/M/d"),
                                            QStringLiteral("d-M-yyyy"), QStringLiteral("M-d-yyyy"),
                                            QStringLiteral("yyyy-M-d"), QStringLiteral("d-M-yy"),
                                            QStringLiteral("M-d-yy"),   QStringLiteral("yy-M-d")}
                                    .join(QLatin1Char('\n'));
    return list;
}

QString Settings::defaultDateFormatsMonthFirst()
{
    static const QString list = QStringList{QStringLiteral("M/d/yyyy"), QStringLiteral("d/M/yyyy"),
                                            QStringLiteral("yyyy/M/d"), QStringLiteral("M/d/yy"),
                                            QStringLiteral("d/M/yy"),   QStringLiteral("yy/M/d"),
                                            QStringLiteral("M-d-yyyy"), QStringLiteral("d-M-yyyy"),
                                            QStringLiteral("yyyy-M-d"), QStringLiteral("M-d-yy"),
                                            QStringLiteral("d-M-yy"),   QStringLiteral("yy-M-d")}
                                    .join(QLatin1Char('\n'));
    return list;
}

// Starts from the month-first list for the United States and from the day-first list elsewhere,
// then makes sure that the locale's own short format is present. A short format "dd.MM.yyyy" is in
// neither list, so it goes to the front and makes thirteen entries. With "M/d/yy" the month-first
// list stays as it is and still begins with "M/d/yyyy".
QString Settings::defaultDateFormatsText(const QLocale &locale)
{
    const QString base = locale.country() == QLocale::UnitedStates ? defaultDateFormatsMonthFirst()
                                                                   : defaultDateFormatsDayFirst();
    const QString shortFormat = locale.dateFormat(QLocale::ShortFormat);
    // Compares whole entries. A plain text search would find "d/M/y" inside "d/M/yyyy" and wrongly
    // leave it out.
    if (base.split(QLatin1Char('\n')).contains(shortFormat))
        return base;
    return shortFormat + QLatin1Char('\n') + base;
}

// The cache is looked at first because the default would otherwise be built from the locale on
// every call, only to be thrown away. Once worked out, the default stays cached; a later change of
// locale does not alter the formats until setDateFormats is called.
QString Settings::dateFormatsText() const
{
    static const QString formatsKey = QStringLiteral("date_formats");
    const auto it = m_cache.constFind(formatsKey);
    if (it != m_cache.constEnd())
        return it.value().toString();
    return cachedValue(formatsKey, defaultDateFormatsText(locale())).toString();
}

QStringList Settings::dateFormats() const
{
    // Blank lines and a trailing line break in the user's text do not become empty formats.
    return dateFormatsText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QString Settings::firstDateFormat() const
{
    const QStringList formats = dateFormats();
    // A text without a single format is possible, as the user may clear it; first() on an empty
    // list is not allowed, hence the test.
    return formats.isEmpty() ? QString() : formats.first();
}

void Settings::setDateFormats(const QString &formatsText)
{
    setCachedValue(QStringLiteral("date_formats"), formatsText);
}

quint64 Settings::totalRowsProcessed() const
{
    // Kept as an unsigned 64-bit number from end to end; toInt() would fail beyond about 2.1
    // billion rows.
    return cachedValue(QStringLiteral("total_rows_processed"), QVariant::fromValue<quint64>(0)).toULongLong();
}

void Settings::setTotalRowsProcessed(quint64 rows)
{
    setCachedValue(QStringLiteral("total_rows_processed"), QVariant::fromValue(rows));
}

QDate Settings::totalRowsProcessedStartDate() const
{
    // A missing key gives a null QDate, so check isValid() before using the result.
    return cachedValue(QStringLiteral("total_rows_processed_start_date"), QDate()).toDate();
}

void Settings::setTotalRowsProcessedStartDate(const QDate &date)
{
    setCachedValue(QStringLiteral("total_rows_processed_start_date"), date);
}

MIROVANE_CACHED_INT(totalNextExpRowsToNotify, setTotalNextExpRowsToNotify, "total_next_exp_rows_to_notify", 6)

// Canvas and colours.

ColorScheme Settings::colorScheme() const
{
    // Asked at every canvas repaint: the default (which asks the desktop) is worked out only while the
    // key is not cached yet.
    static const QString schemeKey = QStringLiteral("color_scheme");
    const auto it = m_cache.constFind(schemeKey);
    if (it != m_cache.constEnd())
        return colorSchemeFromInt(it.value().toInt());
    const int fallback = static_cast<int>(defaultColorScheme(systemUsesDarkTheme()));
    // Unlike the macro-made getters, this one passes the number through colorSchemeFromInt and
    // does not cast it.
    return colorSchemeFromInt(cachedValue(schemeKey, fallback).toInt());
}

void Settings::setColorScheme(ColorScheme scheme)
{
    setCachedValue(QStringLiteral("color_scheme"), static_cast<int>(scheme));
}

// Each role has a key of its own, the fixed prefix followed by the role's text. Getter and setter
// both come here, so they cannot drift apart.
QString Settings::customColorKey(ColorRole role)
{
    return QStringLiteral("custom_color_") + colorRoleKey(role);
}

// The default comes as colour text and not as a QColor, so it can be put in the cache under the
// same form as a stored value.
QColor Settings::customColor(ColorRole role, const QString &defaultColorText) const
{
    return textToColor(cachedValue(customColorKey(role), defaultColorText).toString());
}

void Settings::setCustomColor(ColorRole role, const QColor &color)
{
    setCachedValue(customColorKey(role), colorToText(color));
}

MIROVANE_CACHED_INT(customGradientEffect, setCustomGradientEffect, "custom_gradient_effect", 0)

double Settings::customConnectionThickness() const
{
    return cachedDouble("custom_connection_thickness", 2.0);
}

void Settings::setCustomConnectionThickness(double thickness)
{
    setCachedValue(QStringLiteral("custom_connection_thickness"), thickness);
}

// The three numbers are the red, green and blue parts of the default, each from 0 to 255.
#define MIROVANE_CACHED_COLOR(getter, setter, name, r, g, b)                                                           \
    QColor Settings::getter() const { return cachedColor(name, QColor(r, g, b)); }                                    \
    void Settings::setter(const QColor &color) { setCachedColor(name, color); }

MIROVANE_CACHED_COLOR(changedDataColor, setChangedDataColor, "changed_data_color", 77, 138, 255)
MIROVANE_CACHED_COLOR(verifyFailErrorColor, setVerifyFailErrorColor, "verify_fail_error_color", 231, 64, 91)
MIROVANE_CACHED_COLOR(verifyFailWarningColor, setVerifyFailWarningColor, "verify_fail_warning_color", 234, 143, 6)
MIROVANE_CACHED_COLOR(verifyFailInfoColor, setVerifyFailInfoColor, "verify_fail_info_color", 237, 180, 5)
MIROVANE_CACHED_INT(mouseWheelBehaviour, setMouseWheelBehaviour, "mouse_wheel_behaviour", 0)
MIROVANE_CACHED_INT(mouseWheelSensitivity, setMouseWheelSensitivity, "mouse_wheel_sensitivity", 5)

// Data views and dialogs.

MIROVANE_CACHED_ENUM(CopyDataFormat, copyDataAs, setCopyDataAs, "copy_data_as", CopyDataFormat::CommaSeparated)
MIROVANE_CACHED_INT(filterDataIndex, setFilterDataIndex, "filter_data_index", 0)
MIROVANE_CACHED_INT(sampleComboIndex, setSampleComboIndex, "sample_combo_index", 1)
MIROVANE_CACHED_BOOL(showWhitespaceValueWindow, setShowWhitespaceValueWindow, "show_whitespace_value_window", false)
MIROVANE_CACHED_BOOL(showBarsInCharsTable, setShowBarsInCharsTable, "show_bars_in_chars_table", true)
MIROVANE_CACHED_INT(numColFrequencies, setNumColFrequencies, "num_col_frequences", 20)
MIROVANE_CACHED_BOOL(showBarsInColFrequencies, setShowBarsInColFrequencies, "show_bars_in_col_frequencies", true)
MIROVANE_CACHED_BOOL(showPercentagesInColFrequencies, setShowPercentagesInColFrequencies,
                     "show_percentages_in_col_frquencies", true)
MIROVANE_CACHED_INT(exploreKeysWindowIndex, setExploreKeysWindowIndex, "explore_keys_window_index", 0)
MIROVANE_CACHED_BOOL(exploreKeysShowDuplicates, setExploreKeysShowDuplicates, "explore_keys_show_duplicates", true)
MIROVANE_CACHED_INT(compareHeadersByIndex, setCompareHeadersByIndex, "compare_headers_by_index", 0)
MIROVANE_CACHED_INT(compareHeadersShowIndex, setCompareHeadersShowIndex, "compare_headers_show_index", 0)
MIROVANE_CACHED_INT(compareDataByIndex, setCompareDataByIndex, "compare_data_by_index", 0)
MIROVANE_CACHED_INT(compareDataShowIndex, setCompareDataShowIndex, "compare_data_show_index", 0)
MIROVANE_CACHED_BOOL(compareDataSyncVert, setCompareDataSyncVert, "compare_data_sync_vert", true)
MIROVANE_CACHED_BOOL(compareDataSyncHoriz, setCompareDataSyncHoriz, "compare_data_sync_horiz", true)
MIROVANE_CACHED_BOOL(compareDataCaseSensitive, setCompareDataCaseSensitive, "compare_data_case_sensitive", true)
MIROVANE_CACHED_BOOL(compareDataSortByKey, setCompareDataSortByKey, "compare_data_sort_by_key", false)

QList<int> Settings::itemSummaryColOrder() const
{
    return cachedIntList("item_summary_col_order");
}

void Settings::setItemSummaryColOrder(const QList<int> &order)
{
    setCachedIntList("item_summary_col_order", order);
}

QList<int> Settings::itemSummaryColWidths() const
{
    return cachedIntList("item_summary_col_widths");
}

void Settings::setItemSummaryColWidths(const QList<int> &widths)
{
    setCachedIntList("item_summary_col_widths", widths);
}

// The caller names the default column. If nothing is stored, the first call decides: after
// itemSummarySortCol(2), a call with 5 still returns 2, because the default has been cached.
int Settings::itemSummarySortCol(int defaultColumn) const
{
    return cachedInt("item_summary_sort_col", defaultColumn);
}

void Settings::setItemSummarySortCol(int column)
{
    setCachedValue(QStringLiteral("item_summary_sort_col"), column);
}

MIROVANE_CACHED_INT(itemSummarySortOrder, setItemSummarySortOrder, "item_summary_sort_order", 1)

// Find items dialog.

QString Settings::findText() const
{
    return cachedString("find_text", QString());
}

void Settings::setFindText(const QString &text)
{
    setCachedValue(QStringLiteral("find_text"), text);
}

// The quoted names are what the store holds, so they stay exactly as spelled, "find_case_senstive"
// included. Another spelling would read the default in place of the saved choice.
MIROVANE_CACHED_INT(findAllAny, setFindAllAny, "find_all_any", 0)
MIROVANE_CACHED_BOOL(findInNames, setFindInNames, "find_in_names", true)
MIROVANE_CACHED_BOOL(findInIds, setFindInIds, "find_in_ids", false)
MIROVANE_CACHED_BOOL(findInComments, setFindInComments, "find_in_comments", false)
MIROVANE_CACHED_BOOL(findInOptions, setFindInOptions, "find_in_options", false)
MIROVANE_CACHED_BOOL(findInColNames, setFindInColNames, "find_in_col_names", false)
MIROVANE_CACHED_BOOL(findInData, setFindInData, "find_in_data", false)
MIROVANE_CACHED_BOOL(findOfInputs, setFindOfInputs, "find_of_inputs", true)
MIROVANE_CACHED_BOOL(findOfTransforms, setFindOfTransforms, "find_of_transforms", true)
MIROVANE_CACHED_BOOL(findOfOutputs, setFindOfOutputs, "find_of_outputs", true)
MIROVANE_CACHED_BOOL(findOfCharts, setFindOfCharts, "find_of_charts", true)
MIROVANE_CACHED_BOOL(findOfNotes, setFindOfNotes, "find_of_notes", true)
MIROVANE_CACHED_BOOL(findCaseSensitive, setFindCaseSensitive, "find_case_senstive", false)
MIROVANE_CACHED_BOOL(findZoomSelected, setFindZoomSelected, "find_zoom_selected", false)

// Batch processing.

MIROVANE_CACHED_BOOL(batchShowTips, setBatchShowTips, "batch_show_tips", true)
MIROVANE_CACHED_BOOL(batchClearBeforeAppend, setBatchClearBeforeAppend, "batch_clear_before_append", false)
MIROVANE_CACHED_BOOL(batchCompletionSound, setBatchCompletionSound, "batch_completion_sound", false)

// Files and extensions.

QString Settings::defaultOutputExtension() const
{
    return directValue("default_output_extension", QStringLiteral("csv")).toString();
}

void Settings::setDefaultOutputExtension(const QString &extension)
{
    setValue(QStringLiteral("default_output_extension"), extension);
}

QString Settings::defaultExportExtension() const
{
    return directValue("default_export_extension", QStringLiteral("csv")).toString();
}

void Settings::setDefaultExportExtension(const QString &extension)
{
    setValue(QStringLiteral("default_export_extension"), extension);
}

QString Settings::blockedInputExtensions() const
{
    // The built-in list applies only while the key is missing. Once the user has stored a list, it
    // replaces the built-in one and is not merged with it.
    return cachedString("blocked_input_extensions", defaultBlockedExtensions());
}

void Settings::setBlockedInputExtensions(const QString &list)
{
    setCachedValue(QStringLiteral("blocked_input_extensions"), list);
}

QString Settings::blockedOutputExtensions() const
{
    return cachedString("blocked_output_extensions", defaultBlockedExtensions());
}

void Settings::setBlockedOutputExtensions(const QString &list)
{
    setCachedValue(QStringLiteral("blocked_output_extensions"), list);
}

QString Settings::defaultBlockedExtensions()
{
    // Written in the form parseExtensionList produces, in lower case and without dots.
    QStringList extensions{
        QStringLiteral("7z"),  QStringLiteral("arj"), QStringLiteral("arx"),  QStringLiteral("bat"),
        QStringLiteral("bpl"), QStringLiteral("bsh"), QStringLiteral("chm"),  QStringLiteral("cmd"),
        QStringLiteral("com"), QStringLiteral("csh"), QStringLiteral("doc"),  QStringLiteral("docx"),
        QStringLiteral("drv"), QStringLiteral("exe"), QStringLiteral("hlp"),  QStringLiteral("jpeg"),
        QStringLiteral("jpg"), QStringLiteral("js"),  QStringLiteral("mui"),  QStringLiteral("ocx"),
        QStringLiteral("png"), QStringLiteral("py"),  QStringLiteral("scr"),  QStringLiteral("sys"),
        QStringLiteral("vcl"), QStringLiteral("zip"), QStringLiteral("zsh")};
    // Keeps the text in order wherever a new entry is added above.
    std::sort(extensions.begin(), extensions.end());
    return extensions.join(QLatin1Char(','));
}

// Update check.

int Settings::autoUpdateInterval() const
{
    // The number is a choice, not a count of days: the default 1 stands for 7 days in
    // autoUpdateIntervalDays.
    return directValue("auto_update_interval", 1).toInt();
}

QDate Settings::lastUpdatedCheck() const
{
    // The date is stored as ISO text such as 2024-03-05, which does not depend on the locale. A
    // missing or unreadable text gives an invalid date.
    return QDate::fromString(directValue("last_updated_check", QString()).toString(), Qt::ISODate);
}

void Settings::setLastUpdatedCheck(const QDate &date)
{
    setValue(QStringLiteral("last_updated_check"), date.toString(Qt::ISODate));
}

// Saved option defaults.

QString Settings::optionDefaultKey(const QString &kind, Medium medium, FileType type, const QString &extension,
                                   const QString &key)
{
    // The clipboard has no file name, so its extension argument is ignored. A file without an
    // extension gets a visible marker, as an empty part would leave two slashes in a row in the
    // key.
    QString place;
    if (medium == Medium::Clipboard)
        place = QStringLiteral("clipboard");
    else if (!extension.isEmpty())
        place = extension;
    else
        place = QStringLiteral("(Empty)");
    // For an input file "csv" the key reads defaults/inputs/, the type's name, then /csv/ and the
    // option key; the slashes make groups in QSettings. All four parts are filled in by one arg()
    // call, so a percent sign in an extension is not taken for a placeholder. The type's name is
    // part of the key: renaming a type would cut off the defaults saved for it.
    return QStringLiteral("defaults/%1/%2/%3/%4").arg(kind, fileTypeName(type), place, key);
}

QString Settings::inputOptionDefaultKey(Medium medium, FileType type, const QString &extension, const QString &key)
{
    // Inputs and outputs have separate branches, so the same type and extension can hold different
    // defaults for reading and for writing.
    return optionDefaultKey(QStringLiteral("inputs"), medium, type, extension, key);
}

QString Settings::outputOptionDefaultKey(Medium medium, FileType type, const QString &extension, const QString &key)
{
    return optionDefaultKey(QStringLiteral("outputs"), medium, type, extension, key);
}

QString Settings::transformOptionDefaultKey(const QString &typeName, const QString &parameterKey)
{
    // Transforms have no medium, file type or extension, so the type name and the parameter alone
    // find the default.
    return QStringLiteral("defaults/transforms/%1/%2").arg(typeName, parameterKey);
}

bool Settings::hasInputOptionDefault(Medium medium, FileType type, const QString &extension,
                                     const QString &key) const
{
    return hasKey(inputOptionDefaultKey(medium, type, extension, key));
}

bool Settings::hasOutputOptionDefault(Medium medium, FileType type, const QString &extension,
                                      const QString &key) const
{
    return hasKey(outputOptionDefaultKey(medium, type, extension, key));
}

bool Settings::hasTransformOptionDefault(const QString &typeName, const QString &parameterKey) const
{
    return hasKey(transformOptionDefaultKey(typeName, parameterKey));
}

QVariant Settings::inputOptionDefault(Medium medium, FileType type, const QString &extension,
                                      const QString &key) const
{
    // An invalid QVariant comes back when no default was saved, which keeps "none" apart from a
    // saved false, 0 or empty text.
    return cachedValue(inputOptionDefaultKey(medium, type, extension, key), QVariant());
}

QVariant Settings::outputOptionDefault(Medium medium, FileType type, const QString &extension,
                                       const QString &key) const
{
    return cachedValue(outputOptionDefaultKey(medium, type, extension, key), QVariant());
}

QVariant Settings::transformOptionDefault(const QString &typeName, const QString &parameterKey) const
{
    return cachedValue(transformOptionDefaultKey(typeName, parameterKey), QVariant());
}

void Settings::setInputOptionDefault(Medium medium, FileType type, const QString &extension, const QString &key,
                                     const QVariant &value)
{
    setCachedValue(inputOptionDefaultKey(medium, type, extension, key), value);
}

void Settings::setOutputOptionDefault(Medium medium, FileType type, const QString &extension, const QString &key,
                                      const QVariant &value)
{
    setCachedValue(outputOptionDefaultKey(medium, type, extension, key), value);
}

void Settings::setTransformOptionDefault(const QString &typeName, const QString &parameterKey,
                                         const QVariant &value)
{
    setCachedValue(transformOptionDefaultKey(typeName, parameterKey), value);
}

// Extension maps.

FileTypeMap Settings::extensionMap(const QString &settingsKey) const
{
    // The map is stored as extension to integer. A missing key becomes an empty map here, which
    // the callers take as a sign to use the built-in one.
    const QVariantMap stored = cachedValue(settingsKey, QVariant()).toMap();
    FileTypeMap map;
    for (auto it = stored.constBegin(); it != stored.constEnd(); ++it)
        map.insert(it.key(), fileTypeFromInt(it.value().toInt()));
    return map;
}

// Replaces everything under the key: entries not in the given map are lost, so callers pass the
// complete map. Storing an empty map brings the built-in entries back, since an empty one reads as
// nothing stored.
void Settings::setExtensionMap(const FileTypeMap &map, const QString &settingsKey)
{
    QVariantMap stored;
    for (auto it = map.constBegin(); it != map.constEnd(); ++it)
        stored.insert(it.key(), static_cast<int>(it.value()));
    setCachedValue(settingsKey, stored);
}

FileTypeMap Settings::inputFileExtensions() const
{
    const FileTypeMap stored = extensionMap(key(inputExtensionsKey));
    return stored.isEmpty() ? defaultInputExtensionMap() : stored;
}

void Settings::setInputFileExtensions(const FileTypeMap &map)
{
    setExtensionMap(map, key(inputExtensionsKey));
}

FileTypeMap Settings::outputFileExtensions()
{
    // The stored map is kept beside the working copy because the step below has to know whether
    // the entries came from the store or from the built-in map.
    const FileTypeMap stored = extensionMap(key(outputExtensionsKey));
    FileTypeMap map = stored.isEmpty() ? defaultOutputExtensionMap() : stored;
    // Runs once per store. Afterwards a user who removes "txt" or "log" does not get them back at
    // the next call. Because of this step the method can write and is not const, and the same
    // holds for the methods that call it.
    if (!value(QStringLiteral("added_plaintext_output"), false).toBool()) {
        bool added = false;
        for (const QString &extension : {QStringLiteral("txt"), QStringLiteral("log")}) {
            // An extension the user has already mapped keeps its type, whatever it is.
            if (!map.contains(extension)) {
                map.insert(extension, FileType::PlainText);
                added = true;
            }
        }
        // The flag says the entries were added once, so they are stored with the map before it is set;
        // otherwise they would be gone for good unless the user happened to accept the preferences.
        if (added && !stored.isEmpty())
            setExtensionMap(map, key(outputExtensionsKey));
        setValue(QStringLiteral("added_plaintext_output"), true);
    }
    return map;
}

void Settings::setOutputFileExtensions(const FileTypeMap &map)
{
    setExtensionMap(map, key(outputExtensionsKey));
}

void Settings::setOutputExtensionType(const QString &extension, FileType type)
{
    // Added to the map in effect: storing a map with this entry alone would drop every built-in entry.
    FileTypeMap map = outputFileExtensions();
    map.insert(extension, type);
    setExtensionMap(map, key(outputExtensionsKey));
}

// Finds the file type for a path: first from the map, then from the user if asking is allowed, and
// otherwise from defaultType. A type found in the second or third way is remembered, so the same
// extension is not asked about again.
FileType Settings::inputFormatForExtension(QWidget *parent, const QString &path, FileType defaultType, bool ask)
{
    const QString extension = fileSuffixLower(path);
    FileTypeMap map = inputFileExtensions();
    const FileType known = map.value(extension, FileType::NoType);
    // An extension listed with NoType counts as unknown and takes the same way as one that is
    // missing.
    if (known != FileType::NoType)
        return known;

    FileType type = defaultType;
    FileType chosen = FileType::NoType;
    // With ask false, or when the user gives no answer, type keeps the default. The separate
    // variable makes sure that an unfinished answer cannot overwrite it.
    if (ask && Prompter::current()->askFileType(parent, extension, inputFileTypes(false), &chosen))
        type = chosen;

    // Without a type nothing is stored, so the question can come again for the next file.
    if (type != FileType::NoType) {
        map.insert(extension, type);
        setExtensionMap(map, key(inputExtensionsKey));
        // Carries the answer over to the output side, but only for a type that can be written and
        // an extension already listed there without a type. An output type chosen earlier is not
        // replaced, and no new output entry is made.
        if (outputFileTypes().contains(type)) {
            const FileTypeMap outputMap = outputFileExtensions();
            if (outputMap.contains(extension) && outputMap.value(extension) == FileType::NoType)
                setOutputExtensionType(extension, type);
        }
    }
    return type;
}

// Works like inputFormatForExtension with the output map and the output types. The input map is
// left alone.
FileType Settings::outputFormatForExtension(QWidget *parent, const QString &path, FileType defaultType, bool ask)
{
    const QString extension = fileSuffixLower(path);
    const FileType known = outputFileExtensions().value(extension, FileType::NoType);
    if (known != FileType::NoType)
        return known;

    FileType type = defaultType;
    FileType chosen = FileType::NoType;
    if (ask && Prompter::current()->askFileType(parent, extension, outputFileTypes(), &chosen))
        type = chosen;
    if (type != FileType::NoType)
        setOutputExtensionType(extension, type);
    return type;
}

// Several extensions can share a type; the first one in the map's order is returned. The result is
// empty when no extension has the type, so callers need a fallback of their own.
QString Settings::outputExtensionForType(FileType type)
{
    const FileTypeMap map = outputFileExtensions();
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        if (it.value() == type)
            return it.key();
    }
    return QString();
}

QString Settings::inputFileDialogFilter() const
{
    QStringList patterns;
    const FileTypeMap map = inputFileExtensions();
    for (auto it = map.constBegin(); it != map.constEnd(); ++it)
        patterns.append(QStringLiteral("*.%1").arg(it.key()));
    // With csv and txt in the map this gives "Input data files (*.csv *.txt);;All Files (*.*)".
    // Blanks separate the patterns of one filter, and two semicolons separate filters, as Qt's
    // file dialogs expect.
    return QStringLiteral("Input data files (%1)").arg(patterns.join(QLatin1Char(' ')))
        + QStringLiteral(";;All Files (*.*)");
}

// Builds one filter per extension, sorted by its text, and afterwards moves the xlsx entry in
// front of the xls entry.
QString Settings::outputFileDialogFilter()
{
    QStringList entries;
    QString xlsxEntry;
    QString xlsEntry;
    const FileTypeMap map = outputFileExtensions();
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        const QString entry = QStringLiteral("%1 file (*.%2)").arg(fileTypeName(it.value()), it.key());
        entries.append(entry);
        // The two texts are remembered because their positions are known only after sorting.
        if (it.value() == FileType::ExcelXlsx)
            xlsxEntry = entry;
        else if (it.value() == FileType::ExcelXls)
            xlsEntry = entry;
    }
    std::sort(entries.begin(), entries.end());
    const int xlsxIndex = xlsxEntry.isEmpty() ? -1 : entries.indexOf(xlsxEntry);
    const int xlsIndex = xlsEntry.isEmpty() ? -1 : entries.indexOf(xlsEntry);
    // Applies only when both entries exist and xls comes first. With xls at 1 and xlsx at 2,
    // removing 2 and inserting at 1 gives xlsx, xls. The later position is removed first, so
    // xlsIndex still points to the right place.
    if (xlsxIndex >= 0 && xlsIndex >= 0 && xlsIndex < xlsxIndex) {
        entries.removeAt(xlsxIndex);
        entries.insert(xlsIndex, xlsxEntry);
    }
    return entries.join(QStringLiteral(";;"));
}

// Blocked extensions.

QSet<QString> parseExtensionList(const QString &list)
{
    // Brings user-typed entries to one form: " .ZIP, exe,,zip" becomes the set of "zip" and "exe".
    // Empty parts are skipped, and the set drops repeated entries.
    QSet<QString> extensions;
    const QStringList parts = list.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString &part : parts)
        extensions.insert(part.trimmed().toLower().remove(QLatin1Char('.')));
    return extensions;
}

bool isExtensionInList(const QString &path, const QString &list)
{
    // Both sides are in lower case, so "Report.EXE" matches an entry "exe". The list is parsed
    // again on each call; for many paths, parse it once and test the set.
    return parseExtensionList(list).contains(fileSuffixLower(path));
}

bool Settings::isInputExtensionBlocked(const QString &path) const
{
    return isExtensionInList(path, blockedInputExtensions());
}

bool Settings::isOutputExtensionBlocked(const QString &path) const
{
    return isExtensionInList(path, blockedOutputExtensions());
}

// Gives the zoom factor of one step, growing by half its excess over 1 for each level of
// sensitivity. Level 5, the default of mouseWheelSensitivity, gives 1.25, level 6 gives 1.375 and
// level 4 about 1.17. Dividing by the factor undoes a step.
double zoomStepFactor(int sensitivity)
{
    return 1.0 + 0.25 * std::pow(1.5, sensitivity - 5);
}
