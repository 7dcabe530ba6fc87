#pragma once

#include <QColor>
#include <QDate>
#include <QFont>
#include <QList>
#include <QLocale>
#include <QMap>
#include <QSet>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "settings/FileType.h"
#include "settings/IoOptions.h"
#include "settings/UiOptions.h"

class QWidget;

// The user's preferences across runs, in the native store or in a portable ini file. Exactly one object
// is in use at a time; reach it through Settings::current() each time and never keep the pointer,
// since a switch of store replaces it.
//
// Most keys go through a read cache: the first read of a key fixes its value for the life of this
// object (a later read with another default, or a change made behind its back, is not seen). A few keys
// bypass the cache in both directions (marked "direct" below). Reads never fail: an absent key gives
// the getter's default and a stored text that does not convert gives 0, false or an empty value.
class Settings : public QSettings
{
    Q_OBJECT

public:
    // Native user store under the organisation "Kestrow" and the application "Mirovane".
    Settings();
    // The ini file at the given path (the portable store).
    explicit Settings(const QString &iniPath);
    ~Settings() override;

    // The store in use; never null. The application installs its store at start; programs without one
    // (tests, tools) get a scratch ini store of their own on first use, empty at start and removed at
    // exit, so that no run sees another's flags.
    static Settings *current();
    // Makes the given object the store in use (taking ownership) and deletes the previous one.
    static void setCurrent(Settings *settings);

    SettingsStorage storage() const;

    // The read cache.
    QVariant cachedValue(const QString &key, const QVariant &defaultValue = QVariant()) const;
    void setCachedValue(const QString &key, const QVariant &value);
    // True when the key was read through the cache (even from a default) or is in the store. Callers
    // that read a key only when it exists must ask this first.
    bool hasKey(const QString &key) const;

    // One-time flags (the tip keys): shown once per store.
    bool flag(const QString &key) const;
    void setFlag(const QString &key);
    bool testAndSetFlag(const QString &key); // the value before the call

    // Runs that ended normally (direct).
    int sessions() const;
    void incrementSessions();
    // True exactly once per program version and store (direct, "show_install_page_v<version>").
    bool showInstallPage();

    // Start-up, main window and documents.
    StartupAction openPreviousAtStart() const;
    void setOpenPreviousAtStart(StartupAction action);
    AutoRunOnOpen openAutoRun() const;
    void setOpenAutoRun(AutoRunOnOpen choice);
    QString previousPath() const;
    void setPreviousPath(const QString &path);
    OpenRecentFilter openRecentFilter() const;
    void setOpenRecentFilter(OpenRecentFilter filter);
    // The three pane widths, or an empty list when any of them is 0.
    QList<int> splitterWidths() const;
    void setSplitterWidths(const QList<int> &widths);
    bool logPaneShown() const; // direct
    void setLogPaneShown(bool shown);
    int showCenterPaneTips() const;
    void setShowCenterPaneTips(int level);
    bool showComments() const;
    void setShowComments(bool show);
    bool showChanges() const;
    void setShowChanges(bool show);
    bool showWarnings() const;
    void setShowWarnings(bool show);
    IconSize toolbarIconSize() const; // direct
    void setToolbarIconSize(IconSize size);
    UiTheme uiTheme() const; // direct
    void setUiTheme(UiTheme theme);
    QFont uiFont() const; // direct; default defaultInterfaceFont()
    void setUiFont(const QFont &font);
    QFont dataFont() const; // direct; default defaultMonospaceFont()
    void setDataFont(const QFont &font);
    int dataFontVerticalPadding() const; // direct
    void setDataFontVerticalPadding(int pixels);
    QLocale locale() const; // direct; default the system locale
    void setLocale(const QLocale &locale);
    bool warnOnLocaleChange() const; // direct
    void setWarnOnLocaleChange(bool warn);
    bool useNativeFileDialogs() const; // direct
    void setUseNativeFileDialogs(bool use);
    bool grayLeftPaneButtons() const; // direct
    void setGrayLeftPaneButtons(bool gray);
    bool showAdvancedTransforms() const;
    void setShowAdvancedTransforms(bool show);
    bool autoMoveNotes() const;
    void setAutoMoveNotes(bool move);
    bool firstHelpShow() const;
    void setFirstHelpShow(bool first);
    bool howDoIClicked() const;
    void setHowDoIClicked(bool clicked);
    bool introVideoClicked() const;
    void setIntroVideoClicked(bool clicked);

    // Processing.
    double processingDelay() const;
    void setProcessingDelay(double seconds);
    double maxMemoryUsage() const;
    void setMaxMemoryUsage(double gib);
    bool beepAfterProcessing() const; // direct
    void setBeepAfterProcessing(bool beep);
    OptimizeFor optimizeFor() const;
    void setOptimizeFor(OptimizeFor choice);
    // The date formats, one a line; the default depends on the locale (see defaultDateFormatsText).
    QString dateFormatsText() const;
    QStringList dateFormats() const; // empty lines skipped
    QString firstDateFormat() const;
    void setDateFormats(const QString &formatsText);
    quint64 totalRowsProcessed() const;
    void setTotalRowsProcessed(quint64 rows);
    QDate totalRowsProcessedStartDate() const;
    void setTotalRowsProcessedStartDate(const QDate &date);
    int totalNextExpRowsToNotify() const;
    void setTotalNextExpRowsToNotify(int exponent);

    // The two base lists of twelve date formats, joined by line feeds.
    static QString defaultDateFormatsDayFirst();
    static QString defaultDateFormatsMonthFirst();
    // The default of "date_formats" for a locale: the month-first list in the United States, else the
    // day-first list, with the locale's short date format in front when the list lacks it.
    static QString defaultDateFormatsText(const QLocale &locale);

    // Canvas and colours.
    ColorScheme colorScheme() const; // values outside 0..10 read as Modern
    void setColorScheme(ColorScheme scheme);
    static QString customColorKey(ColorRole role);
    QColor customColor(ColorRole role, const QString &defaultColorText) const;
    void setCustomColor(ColorRole role, const QColor &color);
    int customGradientEffect() const;
    void setCustomGradientEffect(int level);
    double customConnectionThickness() const;
    void setCustomConnectionThickness(double thickness);
    QColor changedDataColor() const;
    void setChangedDataColor(const QColor &color);
    QColor verifyFailErrorColor() const;
    void setVerifyFailErrorColor(const QColor &color);
    QColor verifyFailWarningColor() const;
    void setVerifyFailWarningColor(const QColor &color);
    QColor verifyFailInfoColor() const;
    void setVerifyFailInfoColor(const QColor &color);
    int mouseWheelBehaviour() const;
    void setMouseWheelBehaviour(int behaviour);
    int mouseWheelSensitivity() const;
    void setMouseWheelSensitivity(int sensitivity);

    // Data views and dialogs.
    CopyDataFormat copyDataAs() const;
    void setCopyDataAs(CopyDataFormat format);
    int filterDataIndex() const;
    void setFilterDataIndex(int index);
    int sampleComboIndex() const;
    void setSampleComboIndex(int index);
    bool showWhitespaceValueWindow() const;
    void setShowWhitespaceValueWindow(bool show);
    bool showBarsInCharsTable() const;
    void setShowBarsInCharsTable(bool show);
    int numColFrequencies() const;
    void setNumColFrequencies(int count);
    bool showBarsInColFrequencies() const;
    void setShowBarsInColFrequencies(bool show);
    bool showPercentagesInColFrequencies() const;
    void setShowPercentagesInColFrequencies(bool show);
    int exploreKeysWindowIndex() const;
    void setExploreKeysWindowIndex(int index);
    bool exploreKeysShowDuplicates() const;
    void setExploreKeysShowDuplicates(bool show);
    int compareHeadersByIndex() const;
    void setCompareHeadersByIndex(int index);
    int compareHeadersShowIndex() const;
    void setCompareHeadersShowIndex(int index);
    int compareDataByIndex() const;
    void setCompareDataByIndex(int index);
    int compareDataShowIndex() const;
    void setCompareDataShowIndex(int index);
    bool compareDataSyncVert() const;
    void setCompareDataSyncVert(bool sync);
    bool compareDataSyncHoriz() const;
    void setCompareDataSyncHoriz(bool sync);
    bool compareDataCaseSensitive() const;
    void setCompareDataCaseSensitive(bool caseSensitive);
    bool compareDataSortByKey() const;
    void setCompareDataSortByKey(bool sort);
    QList<int> itemSummaryColOrder() const;
    void setItemSummaryColOrder(const QList<int> &order);
    QList<int> itemSummaryColWidths() const;
    void setItemSummaryColWidths(const QList<int> &widths);
    int itemSummarySortCol(int defaultColumn) const;
    void setItemSummarySortCol(int column);
    int itemSummarySortOrder() const;
    void setItemSummarySortOrder(int order);

    // Find items dialog.
    QString findText() const;
    void setFindText(const QString &text);
    int findAllAny() const;
    void setFindAllAny(int index);
    bool findInNames() const;
    void setFindInNames(bool on);
    bool findInIds() const;
    void setFindInIds(bool on);
    bool findInComments() const;
    void setFindInComments(bool on);
    bool findInOptions() const;
    void setFindInOptions(bool on);
    bool findInColNames() const;
    void setFindInColNames(bool on);
    bool findInData() const;
    void setFindInData(bool on);
    bool findOfInputs() const;
    void setFindOfInputs(bool on);
    bool findOfTransforms() const;
    void setFindOfTransforms(bool on);
    bool findOfOutputs() const;
    void setFindOfOutputs(bool on);
    bool findOfCharts() const;
    void setFindOfCharts(bool on);
    bool findOfNotes() const;
    void setFindOfNotes(bool on);
    bool findCaseSensitive() const;
    void setFindCaseSensitive(bool on);
    bool findZoomSelected() const;
    void setFindZoomSelected(bool on);

    // Batch processing.
    bool batchShowTips() const;
    void setBatchShowTips(bool show);
    bool batchClearBeforeAppend() const;
    void setBatchClearBeforeAppend(bool clear);
    bool batchCompletionSound() const;
    void setBatchCompletionSound(bool sound);

    // Files and extensions.
    QString defaultOutputExtension() const; // direct
    void setDefaultOutputExtension(const QString &extension);
    QString defaultExportExtension() const; // direct
    void setDefaultExportExtension(const QString &extension);
    QString blockedInputExtensions() const;
    void setBlockedInputExtensions(const QString &list);
    QString blockedOutputExtensions() const;
    void setBlockedOutputExtensions(const QString &list);
    // 27 extensions sorted and joined by "," (the default of both blocked lists).
    static QString defaultBlockedExtensions();

    // Update check (direct).
    int autoUpdateInterval() const; // 0 daily, 1 weekly, 2 monthly, 3 never; never written here
    QDate lastUpdatedCheck() const;
    void setLastUpdatedCheck(const QDate &date);

    // Saved option defaults: "defaults/<inputs|outputs>/<type name>/<clipboard|extension|(Empty)>/<key>"
    // and "defaults/transforms/<type name>/<key>". Ask the has-operation before reading: a read through
    // the cache makes the key exist for the rest of the run.
    static QString optionDefaultKey(const QString &kind, Medium medium, FileType type, const QString &extension,
                                    const QString &key);
    static QString inputOptionDefaultKey(Medium medium, FileType type, const QString &extension, const QString &key);
    static QString outputOptionDefaultKey(Medium medium, FileType type, const QString &extension, const QString &key);
    static QString transformOptionDefaultKey(const QString &typeName, const QString &parameterKey);
    bool hasInputOptionDefault(Medium medium, FileType type, const QString &extension, const QString &key) const;
    bool hasOutputOptionDefault(Medium medium, FileType type, const QString &extension, const QString &key) const;
    bool hasTransformOptionDefault(const QString &typeName, const QString &parameterKey) const;
    QVariant inputOptionDefault(Medium medium, FileType type, const QString &extension, const QString &key) const;
    QVariant outputOptionDefault(Medium medium, FileType type, const QString &extension, const QString &key) const;
    QVariant transformOptionDefault(const QString &typeName, const QString &parameterKey) const;
    void setInputOptionDefault(Medium medium, FileType type, const QString &extension, const QString &key,
                               const QVariant &value);
    void setOutputOptionDefault(Medium medium, FileType type, const QString &extension, const QString &key,
                                const QVariant &value);
    void setTransformOptionDefault(const QString &typeName, const QString &parameterKey, const QVariant &value);

    // Extension maps. The map in effect is the stored one, or the built-in one while none is stored.
    FileTypeMap extensionMap(const QString &settingsKey) const;
    void setExtensionMap(const FileTypeMap &map, const QString &settingsKey);
    FileTypeMap inputFileExtensions() const;
    void setInputFileExtensions(const FileTypeMap &map);
    // Adds "txt" and "log" as plain text once (stored with the map).
    FileTypeMap outputFileExtensions();
    void setOutputFileExtensions(const FileTypeMap &map);
    // Remembers one output extension in the map in effect and stores that map.
    void setOutputExtensionType(const QString &extension, FileType type);
    // The type of a file's extension. When the map gives none and ask is set, the user is asked through
    // the prompt interface; an answer (or the default) other than NoType is remembered.
    FileType inputFormatForExtension(QWidget *parent, const QString &path, FileType defaultType, bool ask);
    FileType outputFormatForExtension(QWidget *parent, const QString &path, FileType defaultType, bool ask);
    // The first extension, in ascending order, that the output map gives the type; empty when none.
    QString outputExtensionForType(FileType type);
    QString inputFileDialogFilter() const;
    QString outputFileDialogFilter();

    // Blocked extensions.
    bool isInputExtensionBlocked(const QString &path) const;
    bool isOutputExtensionBlocked(const QString &path) const;

private:
    bool cachedBool(const char *key, bool defaultValue) const;
    int cachedInt(const char *key, int defaultValue) const;
    double cachedDouble(const char *key, double defaultValue) const;
    QString cachedString(const char *key, const QString &defaultValue) const;
    QColor cachedColor(const char *key, const QColor &defaultColor) const;
    void setCachedColor(const char *key, const QColor &color);
    QList<int> cachedIntList(const char *key) const;
    void setCachedIntList(const char *key, const QList<int> &values);
    QVariant directValue(const char *key, const QVariant &defaultValue) const;

    mutable QMap<QString, QVariant> m_cache;
    SettingsStorage m_storage;
};

// Interval of the automatic update check in days: 0 gives 1, 1 gives 7, 2 gives 30, anything else 0.
int autoUpdateIntervalDays(int interval);

// Extensions of a comma-separated list: trimmed, lower-cased, every "." removed, empty parts dropped.
QSet<QString> parseExtensionList(const QString &list);
// Whether the path's lower-case suffix is in the list.
bool isExtensionInList(const QString &path, const QString &list);

// Scale step of the canvas zoom: 1 + 0.25 * 1.5^(sensitivity - 5).
double zoomStepFactor(int sensitivity);
