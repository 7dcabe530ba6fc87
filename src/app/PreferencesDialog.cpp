// PreferencesDialog: the General, Dates, Extensions and Colors tabs, the preview scene that shows
// the colours chosen before they are stored, the move of the store to or from the portable ini
// file, and the settings written on OK.
#include "app/PreferencesDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFontDialog>
#include <QFontInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/Application.h"
#include "app/HelpViewer.h"
#include "canvas/GraphPane.h"
#include "data/ColorText.h"
#include "data/Dataset.h"
#include "data/SignalsBlocker.h"
#include "data/SystemInfo.h"
#include "graph/Connection.h"
#include "graph/GraphScene.h"
#include "graph/TransformNode.h"
#include "io/InputNode.h"
#include "io/OutputNode.h"
#include "panels/FileExtensionsTableWidget.h"
#include "settings/FileType.h"
#include "settings/Fonts.h"
#include "settings/Settings.h"
#include "transform/Transform.h"
#include "widgets/BalloonTip.h"
#include "widgets/ColorButton.h"
#include "widgets/InterfaceHelpers.h"
#include "widgets/LocaleWidget.h"

namespace {

// The destructor saves the window's geometry under this key and the constructor restores it from
// there, so both have to use the same one.
const QString geometryKey = QStringLiteral("prefs_window_geometry");
// Shown while the shadow is off, so that switching it on starts from a sensible grey.
const QColor defaultShadowColor(160, 160, 160);

// Holds the path given to setIniFilePath(). It is returned by reference so that one function
// serves for reading and writing, and the local static is created on first use. While the path is
// empty, iniFilePath() takes the application's own.
QString &iniPathOverride()
{
    static QString path;
    return path;
}

// The text of the two font labels, for example "Courier New, 10 pt" for that family at 10 points.
QString fontText(const QFont &font)
{
    return QStringLiteral("%1, %2 pt").arg(font.family()).arg(font.pointSize());
}

// The object name lets the widget be found by name, with findChild() or in a style sheet.
// QLatin1String only wraps the characters, so the name must be plain Latin-1; setObjectName()
// makes a QString of it.
QComboBox *newCombo(QWidget *parent, const char *objectName)
{
    auto *combo = new QComboBox(parent);
    combo->setObjectName(QLatin1String(objectName));
    return combo;
}

QCheckBox *newCheckBox(QWidget *parent, const char *objectName, const QString &text, const QString &toolTip)
{
    auto *box = new QCheckBox(text, parent);
    box->setObjectName(QLatin1String(objectName));
    box->setToolTip(toolTip);
    return box;
}

QPushButton *newButton(QWidget *parent, const char *objectName, const QString &text, const QString &toolTip)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(objectName));
    button->setToolTip(toolTip);
    return button;
}

// The button starts with an invalid colour. setCustomControlsFromScheme() gives it a real one
// while the dialog is being constructed, before the preview is built and can ask for it.
ColorButton *newColorButton(QWidget *parent, const char *objectName, const QString &toolTip)
{
    auto *button = new ColorButton(parent, QColor());
    button->setObjectName(QLatin1String(objectName));
    button->setToolTip(toolTip);
    return button;
}

// The returned layout has no parent yet: the caller must add it to another layout or a form row,
// which then takes ownership of it and places the widgets. With stretch, a spacer after the
// widgets takes up the spare width and keeps them at the left; without it, a widget that can grow,
// such as a slider, fills the row.
QHBoxLayout *rowOf(std::initializer_list<QWidget *> widgets, bool stretch)
{
    auto *row = new QHBoxLayout;
    for (QWidget *widget : widgets)
        row->addWidget(widget);
    if (stretch)
        row->addStretch(1);
    return row;
}

} // namespace

// The order of the steps matters. The tabs come first because everything later uses their
// controls, then the stored values are shown, and the slots are connected after that, so that
// filling a control does not run the code meant for a change by the user. The color tab follows
// the same pattern: its lists and custom controls are filled, the preview is built, and then its
// signals are connected.
PreferencesDialog::PreferencesDialog(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("PreferencesDialog"));
    setWindowTitle(tr("Preferences"));
    setWindowIcon(themedIcon(QStringLiteral("settings@2x.png")));
    resize(650, 617);

    m_tabWidget = new QTabWidget(this);
    m_tabWidget->setObjectName(QStringLiteral("m_tabWidget"));
    m_tabWidget->addTab(createGeneralTab(), tr("General"));
    m_tabWidget->addTab(createDatesTab(), tr("Dates"));
    // The two extension tabs are kept in members because checkExtensions() looks up a tab's title
    // by its widget when an entry is refused.
    m_inputExtensionsTab = createExtensionsTab(false);
    m_tabWidget->addTab(m_inputExtensionsTab, tr("Input Extensions"));
    m_outputExtensionsTab = createExtensionsTab(true);
    m_tabWidget->addTab(m_outputExtensionsTab, tr("Output Extensions"));
    m_tabWidget->addTab(createColorsTab(), tr("Colors"));
    m_tabWidget->setCurrentIndex(0);

    m_buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    m_buttonBox->setObjectName(QStringLiteral("m_buttonBox"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_tabWidget);
    layout->addWidget(m_buttonBox);

    for (QWidget *widget : std::initializer_list<QWidget *>{
             m_delayDoubleSpinBox, m_optimizeForComboBox, m_maxMemorySpinBox, m_startOpenComboBox,
             m_copyToClipAsComboBox, m_iconSizeComboBox, m_mouseWheelBehaviourComboBox, m_uiThemeComboBox,
             m_colorSchemeComboBox, m_setCustomToCombo, m_openAutoRunComboBox})
        installWheelFilter(widget);

    // This also sets m_uiFont and m_dataFont, which the two label updates below read.
    showStoredValues();
    updateUiFontLabel();
    updateDataFontLabel();

    connect(m_uiFontButton, &QPushButton::clicked, this, &PreferencesDialog::onUiFontChange);
    connect(m_defaultUiFontButton, &QPushButton::clicked, this, &PreferencesDialog::onDefaultUiFontChange);
    connect(m_dataFontButton, &QPushButton::clicked, this, &PreferencesDialog::onDataFontChange);
    connect(m_defaultDataFontButton, &QPushButton::clicked, this, &PreferencesDialog::onDefaultDataFontChange);
    // Connected after showStoredValues() has set the combo. Otherwise opening the dialog on a
    // portable store would move the combo from index 0 to 1 and so start a switch of the store by
    // itself.
    connect(m_prefsLocationComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &PreferencesDialog::onPrefsLocationChanged);
    connect(m_defaultUSDatesButton, &QPushButton::clicked, this, &PreferencesDialog::onDefaultUSDateFormats);
    connect(m_defaultNonUSDatesButton, &QPushButton::clicked, this, &PreferencesDialog::onDefaultNonUSDateFormats);
    connect(m_buttonBox, &QDialogButtonBox::accepted, this, &PreferencesDialog::accept);
    connect(m_buttonBox, &QDialogButtonBox::rejected, this, &PreferencesDialog::reject);
    connect(m_buttonBox, &QDialogButtonBox::helpRequested, this, &PreferencesDialog::onHelpRequested);

    // The two labels share one width so that the scheme combo lines up with the colour grid.
    const int labelWidth = qMax(m_selectionLabel->sizeHint().width(), m_colorSchemeLabel->sizeHint().width());
    m_selectionLabel->setFixedWidth(labelWidth);
    m_colorSchemeLabel->setMinimumWidth(labelWidth);

    // Each entry carries its scheme as item data, because positions cannot be relied on: the
    // second list leaves out Custom, as setting the custom colors to themselves would change
    // nothing.
    for (ColorScheme scheme : colorSchemes()) {
        m_colorSchemeComboBox->addItem(colorSchemeName(scheme), int(scheme));
        if (scheme != ColorScheme::Custom)
            m_setCustomToCombo->addItem(colorSchemeName(scheme), int(scheme));
    }
    // findData() gives -1 for a stored scheme that is not in the list; Custom is selected then, so
    // that the combo is not left without a selection.
    const int schemeIndex = m_colorSchemeComboBox->findData(int(Settings::current()->colorScheme()));
    m_colorSchemeComboBox->setCurrentIndex(schemeIndex >= 0 ? schemeIndex
                                                            : m_colorSchemeComboBox->findData(int(ColorScheme::Custom)));
    // The custom controls are filled with the stored custom colors even when another scheme is
    // selected. storeSettings() writes them under any scheme, so without this step OK would
    // overwrite the user's custom colors with blank ones. No preview scene exists yet at this
    // point, and updatePreview(), called from within, returns at once.
    setCustomControlsFromScheme(ColorScheme::Custom);
    // The preview items take their colors from the dialog, so the scheme combo and the custom
    // controls must hold their values before the scene is built.
    buildPreview();
    connectColorControls();
    // The scheme was selected before its signal was connected, so the two steps of
    // onColorSchemeChanged() are done here by hand.
    m_customColorsWidget->setVisible(isCustomSelected());
    updatePreview();

    restoreWidgetGeometry(this, geometryKey, true);
}

PreferencesDialog::~PreferencesDialog()
{
    // This runs after OK and after Cancel alike: the window's geometry is remembered even when the
    // settings are not stored.
    saveWidgetGeometry(this, geometryKey);
    // The scene's items ask the dialog for colours while they go: the scene goes while the dialog
    // is still whole.
    delete m_previewScene;
    // Deleting the scene has also removed it from the dialog's children, so QObject does not
    // delete it a second time. With the pointer at null, a late updatePreview() returns early.
    m_previewScene = nullptr;
}

QString PreferencesDialog::iniFilePath()
{
    return iniPathOverride().isEmpty() ? Application::iniFilePath() : iniPathOverride();
}

// The path holds for the whole process, not for one dialog, and an empty one brings back the
// application's own. Set it before a dialog is created: the tool tip of the storage combo takes
// the path while the General tab is being built.
void PreferencesDialog::setIniFilePath(const QString &path)
{
    iniPathOverride() = path;
}

// Builds the controls with their ranges and lists but leaves the values to showStoredValues().
// Most of the combos here carry no item data: showStoredValues() casts the enum value to an index
// and storeSettings() casts the index back. The functions that supply their entries must therefore
// list them in the order of the enum values, starting at 0.
QWidget *PreferencesDialog::createGeneralTab()
{
    m_generalTab = new QWidget(this);
    m_generalTab->setObjectName(QStringLiteral("m_generalTab"));
    auto *form = new QFormLayout(m_generalTab);
    QWidget *tab = m_generalTab;

    m_grayLeftPaneButtonsCheckBox = newCheckBox(
        tab, "m_grayLeftPaneButtonsCheckBox", tr("gray Left pane buttons when not available"),
        tr("If this button is checked then buttons in the Left pane will be grayed unless appropriate Center pane "
           "items are selected.\nChecked is recommended for advanced users."));
    form->addRow(m_grayLeftPaneButtonsCheckBox);
    m_autoMoveNotesCheckBox = newCheckBox(
        tab, "m_autoMoveNotesCheckBox", tr("move Note items with associated items"),
        tr("Check to automatically move note items when you move the item that they point to."));
    form->addRow(m_autoMoveNotesCheckBox);
    m_useNativeFileDialogsCheckBox = newCheckBox(
        tab, "m_useNativeFileDialogsCheckBox", tr("use native file windows"),
        tr("Check to use the native %1 file open/save windows.\nThis is generally recommended, unless there is an "
           "issue with the native windows.")
            .arg(platformName()));
    form->addRow(m_useNativeFileDialogsCheckBox);
    m_makeSoundCheckBox = newCheckBox(tab, "m_makeSoundCheckBox", tr("make a sound when processing completed"),
                                      tr("Check to make a system sound every time processing is completed."));
    form->addRow(m_makeSoundCheckBox);
    m_warnOnLocaleChangeCheckBox = newCheckBox(tab, "m_warnOnLocaleChangeCheckBox", tr("warn on locale change"),
                                               tr("Warn when opening a .transform file changes the locale."));
    form->addRow(m_warnOnLocaleChangeCheckBox);

    m_startOpenComboBox = newCombo(tab, "m_startOpenComboBox");
    for (StartupAction action : startupActions())
        m_startOpenComboBox->addItem(startupActionName(action, false));
    m_startOpenComboBox->setToolTip(tr("File open behavior at start-up."));
    form->addRow(tr("At start-up:"), m_startOpenComboBox);

    // This combo keeps the enum value as item data and is read back through currentData(), so the
    // order of its entries is free, unlike that of its neighbours.
    m_openAutoRunComboBox = newCombo(tab, "m_openAutoRunComboBox");
    for (AutoRunOnOpen choice : autoRunOnOpenChoices())
        m_openAutoRunComboBox->addItem(autoRunOnOpenName(choice), int(choice));
    m_openAutoRunComboBox->setToolTip(tr("Choose what to do when opening a .transform with 'Run>Auto Run' checked.\n"
                                         "Ignored when run in command line mode (-cli)."));
    form->addRow(tr("Opening a .transform with auto run:"), m_openAutoRunComboBox);

    m_uiThemeComboBox = newCombo(tab, "m_uiThemeComboBox");
    for (UiTheme theme : uiThemes())
        m_uiThemeComboBox->addItem(uiThemeName(theme));
    // A disabled combo still shows the stored theme, and storeSettings() writes that same theme
    // back, so OK does not lose a choice made where dark themes are supported.
    m_uiThemeComboBox->setEnabled(systemSupportsDarkTheme());
    m_uiThemeComboBox->setToolTip(tr("Set the theme for the user interface. Set to 'Automatic' to follow the "
                                     "operating system theme."));
    form->addRow(tr("User interface theme:"), m_uiThemeComboBox);

    m_iconSizeComboBox = newCombo(tab, "m_iconSizeComboBox");
    for (IconSize size : iconSizes())
        m_iconSizeComboBox->addItem(iconSizeName(size));
    m_iconSizeComboBox->setToolTip(tr("Change the size of the icons in the tool bar."));
    m_iconSizeComboBox->setStatusTip(tr("Set size of tool bar icons."));
    form->addRow(tr("Tool bar icon size:"), m_iconSizeComboBox);

    m_copyToClipAsComboBox = newCombo(tab, "m_copyToClipAsComboBox");
    for (CopyDataFormat format : copyDataFormats())
        m_copyToClipAsComboBox->addItem(copyDataFormatName(format));
    m_copyToClipAsComboBox->setToolTip(tr("Choose whether to copy values from data tables to the clipboard as Comma "
                                          "Separated Values (quoted where required), Tab Separated Values or "
                                          "undelimited plain text."));
    form->addRow(tr("Copy data to clipboard text/plain as:"), m_copyToClipAsComboBox);

    m_optimizeForComboBox = newCombo(tab, "m_optimizeForComboBox");
    for (OptimizeFor choice : optimizeForChoices())
        m_optimizeForComboBox->addItem(optimizeForName(choice));
    m_optimizeForComboBox->setToolTip(
        tr("<html><head/><body><p>Optimizing for minimum memory uses enables memory compression techniques and is "
           "usually recommended.</p><p>Optimizing for maximum speed turns off memory compression and <span style=\" "
           "font-style:italic;\">might</span> be faster, but uses a lot more memory. It might also be slower if the "
           "memory required is more than your RAM and it might cause 'Maximum memory usage' to be "
           "exceeded.</p></body></html>"));
    form->addRow(tr("Optimize processing for:"), m_optimizeForComboBox);

    m_maxMemorySpinBox = new QDoubleSpinBox(tab);
    m_maxMemorySpinBox->setObjectName(QStringLiteral("m_maxMemorySpinBox"));
    // The spin box clamps what it is given: a stored limit of 0.2 would be shown as 0.5, and OK
    // would then store 0.5. The range has to be set before showStoredValues() puts in the value.
    m_maxMemorySpinBox->setRange(0.5, 1000);
    m_maxMemorySpinBox->setSingleStep(0.5);
    m_maxMemorySpinBox->setDecimals(1);
    m_maxMemorySpinBox->setSuffix(tr(" GB"));
    m_maxMemorySpinBox->setToolTip(tr("The maximum amount of virtual memory the program is allowed to use. It will "
                                      "exit if it exceeds this."));
    form->addRow(tr("Maximum memory usage:"), rowOf({m_maxMemorySpinBox}, true));

    m_delayDoubleSpinBox = new QDoubleSpinBox(tab);
    m_delayDoubleSpinBox->setObjectName(QStringLiteral("m_delayDoubleSpinBox"));
    // The lower end is a value of its own: at 0 every change in the Right pane is processed
    // without waiting.
    m_delayDoubleSpinBox->setRange(0, 5);
    m_delayDoubleSpinBox->setSingleStep(0.5);
    m_delayDoubleSpinBox->setDecimals(1);
    m_delayDoubleSpinBox->setSuffix(tr(" seconds"));
    m_delayDoubleSpinBox->setToolTip(
        tr("<html><head/><body><p>The number of seconds to wait before processing changes made in the Right pane "
           "when 'Run&gt;Auto Run' is selected.</p><p>Setting this to 2 seconds means that it will wait until you "
           "haven't changed anything in the Right pane for 2 seconds before processing the item and all items "
           "downstream.</p><p>Setting this to 0.0 seconds means it will process every change immediately, which "
           "can be tiresome when you are making multiple changes on a large dataset.</p></body></html>"));
    form->addRow(tr("Right pane processing delay:"), rowOf({m_delayDoubleSpinBox}, true));

    // The texts name the platform's zoom modifier.
    const auto withCtrl = [](QString text) { return text.replace(QLatin1String("Option"), QLatin1String("Ctrl")); };
    // The position in this list is the stored value: 0 scrolls, 1 and 2 zoom, 3 does nothing. A
    // new entry belongs at the end, since one placed earlier would give stored numbers another
    // meaning. Each text is translated first and has its modifier replaced afterwards, so that the
    // translation is looked up under the text as written here.
    m_mouseWheelBehaviourComboBox = newCombo(tab, "m_mouseWheelBehaviourComboBox");
    for (const char *text : {"Forward=Scroll up (+Option=Zoom in)", "Forward=Zoom in (+Option=Scroll up)",
                             "Forward=Zoom out (+Option=Scroll up)", "Does nothing"})
        m_mouseWheelBehaviourComboBox->addItem(withCtrl(tr(text)));
    m_mouseWheelBehaviourComboBox->setToolTip(
        withCtrl(tr("Change the behavior of the mouse wheel in the center pane. \nHold down the Option key to swap "
                    "between zoom and scroll behavior."))
        + tr("\nHold down the Alt key to scroll left/right instead of up/down."));
    form->addRow(tr("Zoom wheel behavior:"), m_mouseWheelBehaviourComboBox);

    m_mouseWheelSensitivitySlider = new QSlider(Qt::Horizontal, tab);
    m_mouseWheelSensitivitySlider->setObjectName(QStringLiteral("m_mouseWheelSensitivitySlider"));
    m_mouseWheelSensitivitySlider->setRange(1, 9);
    m_mouseWheelSensitivitySlider->setPageStep(1);
    m_mouseWheelSensitivitySlider->setTickPosition(QSlider::NoTicks);
    m_mouseWheelSensitivitySlider->setToolTip(tr("Set the amount to zoom in/out for each click of the mouse wheel."));
    form->addRow(tr("Zoom wheel sensitivity:"),
                 rowOf({new QLabel(tr("Low"), tab), m_mouseWheelSensitivitySlider, new QLabel(tr("High"), tab)}, false));

    // The positions are used as numbers elsewhere: onPrefsLocationChanged() takes index 0 for the
    // native store and treats the other entry as the ini file, and showStoredValues() selects 1
    // for a portable store. The list must keep exactly that order.
    m_prefsLocationComboBox = newCombo(tab, "m_prefsLocationComboBox");
    for (SettingsStorage storage : settingsStorages())
        m_prefsLocationComboBox->addItem(settingsStorageName(storage));
    m_prefsLocationComboBox->setToolTip(
        tr("Storing these preferences in a .ini file can be useful if you want the application to be portable "
           "(e.g. installed on a USB memory stick). \nThe .ini file location is: %1\nSee 'Portability' in the "
           "documentation for more details.")
            .arg(iniFilePath()));
    form->addRow(tr("Store these preferences in:"), m_prefsLocationComboBox);

    m_uiFontLabel = new QLabel(tab);
    m_uiFontLabel->setObjectName(QStringLiteral("m_uiFontLabel"));
    m_uiFontLabel->setToolTip(tr("User interface font."));
    m_uiFontButton = newButton(tab, "m_uiFontButton", tr("Choose..."), tr("Click to change the user interface font."));
    m_defaultUiFontButton = newButton(tab, "m_defaultUiFontButton", tr("Default"),
                                      tr("Change the user interface font back to the user interface default."));
    // rowOf() has already put its spacer behind the label, so the buttons added next end up at the
    // right edge, whatever the length of the font's name. The row for the data font is built in
    // the same way.
    auto *uiFontRow = rowOf({m_uiFontLabel}, true);
    uiFontRow->addWidget(m_uiFontButton);
    uiFontRow->addWidget(m_defaultUiFontButton);
    form->addRow(tr("User interface font:"), uiFontRow);

    m_dataFontLabel = new QLabel(tab);
    m_dataFontLabel->setObjectName(QStringLiteral("m_dataFontLabel"));
    m_dataFontLabel->setToolTip(tr("Data table font."));
    m_dataFontButton = newButton(tab, "m_dataFontButton", tr("Choose..."),
                                 tr("Click to change the data table font.\nMonospaced fonts are generally recommended "
                                    "for data tables."));
    m_defaultDataFontButton = newButton(tab, "m_defaultDataFontButton", tr("Default"),
                                        tr("Change the data table font back to the user interface default."));
    auto *dataFontRow = rowOf({m_dataFontLabel}, true);
    dataFontRow->addWidget(m_dataFontButton);
    dataFontRow->addWidget(m_defaultDataFontButton);
    form->addRow(tr("Data table font:"), dataFontRow);

    m_dataFontPaddingSpinBox = new QSpinBox(tab);
    m_dataFontPaddingSpinBox->setObjectName(QStringLiteral("m_dataFontPaddingSpinBox"));
    m_dataFontPaddingSpinBox->setRange(0, 100);
    m_dataFontPaddingSpinBox->setSuffix(tr(" pixels"));
    m_dataFontPaddingSpinBox->setToolTip(tr("The default number of pixels to pad above and below text in the Data "
                                            "table."));
    form->addRow(tr("Data table default padding:"), rowOf({m_dataFontPaddingSpinBox}, true));

    m_defaultLocaleWidget = new LocaleWidget(tab);
    m_defaultLocaleWidget->setObjectName(QStringLiteral("m_defaultLocaleWidget"));
    form->addRow(tr("Default locale:"), m_defaultLocaleWidget);
    return m_generalTab;
}

// The editor holds the formats as plain text, one on each line, and their order counts. Both
// default buttons change the text in the editor alone; the settings get it from storeSettings() on
// OK.
QWidget *PreferencesDialog::createDatesTab()
{
    m_datesTab = new QWidget(this);
    m_datesTab->setObjectName(QStringLiteral("m_datesTab"));
    auto *layout = new QVBoxLayout(m_datesTab);
    m_defaultUSDatesButton = newButton(
        m_datesTab, "m_defaultUSDatesButton", tr("Default (US)"),
        tr("<html><head/><body><p>Replace the current supported date formats with US defaults.</p></body></html>"));
    m_defaultNonUSDatesButton = newButton(
        m_datesTab, "m_defaultNonUSDatesButton", tr("Default (non-US)"),
        tr("<html><head/><body><p>Replace the current supported date formats with non-US defaults.</p></body></html>"));
    auto *top = rowOf({new QLabel(tr("Supported date formats (1 per line):"), m_datesTab)}, true);
    top->addWidget(m_defaultUSDatesButton);
    top->addWidget(m_defaultNonUSDatesButton);
    layout->addLayout(top);
    m_dateTextEdit = new QPlainTextEdit(m_datesTab);
    m_dateTextEdit->setObjectName(QStringLiteral("m_dateTextEdit"));
    // Tab moves on to the next control instead of typing a tab character, so the editor does not
    // trap keyboard users.
    m_dateTextEdit->setTabChangesFocus(true);
    m_dateTextEdit->setToolTip(tr("A value that fits one of these formats will be treated as a date. \nOrder the "
                                  "formats in the order you are most likely to use them, most frequent at the top. "
                                  "\nClick 'Help' for more details."));
    layout->addWidget(m_dateTextEdit);
    return m_datesTab;
}

// Builds either of the two extension tabs, which differ in their names, texts, file types and
// settings. It loads the stored values itself, so showStoredValues() has nothing to do for these
// tabs. The table and the text box are kept in the members for the chosen direction, where
// accept() and storeSettings() find them.
QWidget *PreferencesDialog::createExtensionsTab(bool output)
{
    auto *tab = new QWidget(this);
    tab->setObjectName(output ? QStringLiteral("m_outputExtensionsTab") : QStringLiteral("m_inputExtensionsTab"));
    auto *table = new FileExtensionsTableWidget(tab);
    table->setObjectName(output ? QStringLiteral("m_outputExtensionsTableWidget")
                                : QStringLiteral("m_inputExtensionsTableWidget"));
    auto *buttons = new QDialogButtonBox(Qt::Vertical, tab);
    buttons->setObjectName(output ? QStringLiteral("m_outputExtensionsButtonBox")
                                  : QStringLiteral("m_inputExtensionsButtonBox"));
    const QString direction = output ? tr("output") : tr("input");
    // The action role means that a click neither accepts nor rejects anything: the three buttons
    // do just what is connected below.
    QPushButton *add = buttons->addButton(tr("Add"), QDialogButtonBox::ActionRole);
    add->setToolTip(tr("Add a new %1 file extension.").arg(direction));
    QPushButton *remove = buttons->addButton(tr("Remove"), QDialogButtonBox::ActionRole);
    remove->setToolTip(tr("Remove the selected %1 file extensions.").arg(direction));
    QPushButton *restore = buttons->addButton(tr("Default"), QDialogButtonBox::ActionRole);
    restore->setToolTip(tr("Set the %1 file extensions back to the default.").arg(direction));
    // The buttons work on the table directly. Its rows reach the settings through extensions() in
    // storeSettings(), so Cancel drops whatever was added, removed or reset.
    connect(add, &QPushButton::clicked, table, &FileExtensionsTableWidget::onAdd);
    connect(remove, &QPushButton::clicked, table, &FileExtensionsTableWidget::onDel);
    connect(restore, &QPushButton::clicked, table, &FileExtensionsTableWidget::onDefault);

    auto *blocked = new QPlainTextEdit(tab);
    blocked->setObjectName(output ? QStringLiteral("m_blockedOutputExtensionsTextEdit")
                                  : QStringLiteral("m_blockedInputExtensionsTextEdit"));
    blocked->setTabChangesFocus(true);
    blocked->setMaximumHeight(90);
    Settings *settings = Settings::current();
    if (output) {
        table->setFileTypes(outputFileTypes(), defaultOutputExtensionMap());
        table->setExtensions(settings->outputFileExtensions());
        blocked->setPlainText(settings->blockedOutputExtensions());
        blocked->setToolTip(tr("A Comma separated list of file extensions that Mirovane should not write to.\n"
                               "Attempting to output to a file with an extension in this list will lead to a write "
                               "error.\nThis will help to protect you from accidental or malicious writes to the "
                               "specified file types."));
        m_outputExtensionsTableWidget = table;
        m_blockedOutputExtensionsTextEdit = blocked;
    } else {
        table->setFileTypes(inputFileTypes(), defaultInputExtensionMap());
        table->setExtensions(settings->inputFileExtensions());
        blocked->setPlainText(settings->blockedInputExtensions());
        blocked->setToolTip(tr("A Comma separated list of file extensions that Mirovane should not read from.\n"
                               "Attempting to input from a file with an extension in this list will lead to a read "
                               "error.\nThis will help to protect you from accidental or malicious reads from the "
                               "specified file types."));
        m_inputExtensionsTableWidget = table;
        m_blockedInputExtensionsTextEdit = blocked;
    }

    auto *layout = new QVBoxLayout(tab);
    auto *top = new QHBoxLayout;
    // The table keeps the height of its rows; it starts level with the buttons.
    top->addWidget(table, 1, Qt::AlignTop);
    top->addWidget(buttons, 0, Qt::AlignTop);
    layout->addLayout(top, 1);
    layout->addWidget(new QLabel(output ? tr("Block output to files with extensions:")
                                        : tr("Block input from files with extensions:"),
                                 tab));
    layout->addWidget(blocked);
    return tab;
}

// Puts the scheme combo on top, the panel of custom controls below it and the preview at the
// bottom. The controls are created without values, and their signals are left to
// connectColorControls(), which the constructor calls once the values are in.
QWidget *PreferencesDialog::createColorsTab()
{
    m_colorsTab = new QWidget(this);
    m_colorsTab->setObjectName(QStringLiteral("m_colorsTab"));
    QWidget *tab = m_colorsTab;
    auto *layout = new QVBoxLayout(tab);

    m_colorSchemeLabel = new QLabel(tr("Color scheme:"), tab);
    m_colorSchemeLabel->setObjectName(QStringLiteral("m_colorSchemeLabel"));
    m_colorSchemeComboBox = newCombo(tab, "m_colorSchemeComboBox");
    m_colorSchemeComboBox->setToolTip(tr("Choose a color scheme for the Center pane.\nSelect 'Custom' to set your own."));
    layout->addLayout(rowOf({m_colorSchemeLabel, m_colorSchemeComboBox}, true));

    // The custom controls sit in a widget of their own so that one setVisible() call hides them
    // all when a fixed scheme is selected.
    m_customColorsWidget = new QWidget(tab);
    m_customColorsWidget->setObjectName(QStringLiteral("m_customColorsWidget"));
    QWidget *panel = m_customColorsWidget;
    auto *grid = new QGridLayout;
    int row = 0;

    m_selectionLabel = new QLabel(tr("Selection:"), panel);
    m_selectedFromOSCheckBox = newCheckBox(panel, "m_selectedFromOSCheckBox", tr("from operating system"),
                                           tr("Check to use the operating system selection highlight color in the "
                                              "Center pane."));
    m_selectedColorButton = newColorButton(panel, "m_selectedColorButton",
                                           tr("The selection highlight color for the Center pane. Disabled if 'from "
                                              "operating system' is checked. "));
    grid->addWidget(m_selectionLabel, row, 0);
    grid->addLayout(rowOf({m_selectedFromOSCheckBox, m_selectedColorButton}, true), row++, 1, 1, 3);

    m_backgroundColorButton = newColorButton(panel, "m_backgroundColorButton", tr("Center pane background color."));
    grid->addWidget(new QLabel(tr("Background:"), panel), row, 0);
    grid->addWidget(m_backgroundColorButton, row++, 1);

    m_connectionsColorButton = newColorButton(panel, "m_connectionsColorButton", tr("Center pane connections color."));
    m_connectionsThicknessSlider = new QSlider(Qt::Horizontal, panel);
    m_connectionsThicknessSlider->setObjectName(QStringLiteral("m_connectionsThicknessSlider"));
    // The slider counts in halves because QSlider knows whole numbers only: 2 to 10 stands for a
    // thickness of 1.0 to 5.0. connectionThickness() and storeSettings() multiply by 0.5, and
    // setCustomControlsFromScheme() multiplies by 2.
    m_connectionsThicknessSlider->setRange(2, 10);
    m_connectionsThicknessSlider->setToolTip(tr("Connection thickness."));
    grid->addWidget(new QLabel(tr("Connections:"), panel), row, 0);
    grid->addWidget(m_connectionsColorButton, row, 1);
    grid->addLayout(rowOf({new QLabel(tr("Thickness:"), panel), m_connectionsThicknessSlider}, false), row++, 2, 1, 2);

    grid->addWidget(new QLabel(tr("Fill"), panel), row, 1);
    grid->addWidget(new QLabel(tr("Border"), panel), row, 2);
    grid->addWidget(new QLabel(tr("Text"), panel), row++, 3);

    // Adds one line with fill, border and text buttons under the headings. The buttons are created
    // in here, so the lambda gets the addresses of the members to fill in. It captures row by
    // reference, and its row++ moves the same counter that the lines after it use.
    const auto itemRow = [&](const QString &label, const QString &kind, const char *box, const char *border,
                             const char *text, ColorButton **boxButton, ColorButton **borderButton,
                             ColorButton **textButton) {
        *boxButton = newColorButton(panel, box, tr("Center pane %1 item fill color.").arg(kind));
        *borderButton = newColorButton(panel, border, tr("Center pane %1 item border color.").arg(kind));
        *textButton = newColorButton(panel, text, tr("Center pane %1 item text color.").arg(kind));
        grid->addWidget(new QLabel(label, panel), row, 0);
        grid->addWidget(*boxButton, row, 1);
        grid->addWidget(*borderButton, row, 2);
        grid->addWidget(*textButton, row++, 3);
    };
    itemRow(tr("Inputs:"), tr("input"), "m_inputBoxColorButton", "m_inputBorderColorButton", "m_inputTextColorButton",
            &m_inputBoxColorButton, &m_inputBorderColorButton, &m_inputTextColorButton);
    itemRow(tr("Transforms:"), tr("transform"), "m_transformBoxColorButton", "m_transformBorderColorButton",
            "m_transformTextColorButton", &m_transformBoxColorButton, &m_transformBorderColorButton,
            &m_transformTextColorButton);
    itemRow(tr("Outputs:"), tr("output"), "m_outputBoxColorButton", "m_outputBorderColorButton",
            "m_outputTextColorButton", &m_outputBoxColorButton, &m_outputBorderColorButton, &m_outputTextColorButton);

    m_gradientSlider = new QSlider(Qt::Horizontal, panel);
    m_gradientSlider->setObjectName(QStringLiteral("m_gradientSlider"));
    m_gradientSlider->setRange(0, Colors::maxGradientEffect());
    m_gradientSlider->setToolTip(tr("All the way left = No gradient.\nAll the way right = Maximum gradient.\nWorks best "
                                    "for dark color schemes."));
    grid->addWidget(new QLabel(tr("Gradient effect:"), panel), row, 0);
    grid->addWidget(m_gradientSlider, row++, 1, 1, 3);

    m_noteBorderColorButton = newColorButton(panel, "m_noteBorderColorButton",
                                             tr("Center pane note item border color. Set the fill color for each note "
                                                "item in the Right pane."));
    m_noteTextColorButton = newColorButton(panel, "m_noteTextColorButton",
                                           tr("Center pane note item text color. Set the fill color for each note item "
                                              "in the Right pane."));
    // The fill column stays empty on this line, because the fill color belongs to each single
    // note; border and text stand in columns 2 and 3, below their headings.
    grid->addWidget(new QLabel(tr("Notes:"), panel), row, 0);
    grid->addWidget(m_noteBorderColorButton, row, 2);
    grid->addWidget(m_noteTextColorButton, row++, 3);

    // The box has no text because the label in column 0 names it. When it is not ticked there is
    // no shadow, which color() and storeSettings() express as an invalid color, whatever the
    // button shows.
    m_shadowsCheckBox = newCheckBox(panel, "m_shadowsCheckBox", QString(), tr("Check to show shadows in the Center pane."));
    m_shadowColorButton = newColorButton(panel, "m_shadowColorButton", tr("The Center pane shadow color."));
    grid->addWidget(new QLabel(tr("Shadows:"), panel), row, 0);
    grid->addLayout(rowOf({m_shadowsCheckBox, m_shadowColorButton}, true), row++, 1, 1, 3);

    m_setCustomToCombo = newCombo(panel, "m_setCustomToCombo");
    m_setCustomToCombo->setToolTip(tr("Choose a color scheme to base your custom color scheme on then click the 'Set "
                                      "Custom To' button."));
    m_setCustomToButton = newButton(panel, "m_setCustomToButton", tr("<< Set Custom To"),
                                    tr("Set the custom colors to the color scheme selected in the drop-down menu to "
                                       "the left."));
    auto *panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->addLayout(grid);
    panelLayout->addLayout(rowOf({m_setCustomToButton, m_setCustomToCombo}, true));
    layout->addWidget(panel);

    auto *previewGroup = new QGroupBox(tr("Preview"), tab);
    previewGroup->setObjectName(QStringLiteral("m_previewGroupBox"));
    m_previewGraphView = new GraphPane(previewGroup);
    m_previewGraphView->setObjectName(QStringLiteral("m_previewGraphView"));
    m_previewGraphView->setMinimumHeight(150);
    // The preview is only looked at, so it takes no part in the Tab order and clicking it does not
    // move the focus.
    m_previewGraphView->setFocusPolicy(Qt::NoFocus);
    m_previewGraphView->setToolTip(tr("Preview of the selected color scheme."));
    auto *previewLayout = new QVBoxLayout(previewGroup);
    previewLayout->addWidget(m_previewGraphView);
    layout->addWidget(previewGroup, 1);
    return m_colorsTab;
}

// Fills the General and Dates tabs from the settings. The extension tabs load their own values,
// and the color tab gets its values in the constructor. storeSettings() is the counterpart: a new
// setting needs a line in both, or else OK would either ignore it or store a value that was never
// shown.
void PreferencesDialog::showStoredValues()
{
    Settings *settings = Settings::current();
    m_iconSizeComboBox->setCurrentIndex(int(settings->toolbarIconSize()));
    m_uiThemeComboBox->setCurrentIndex(int(settings->uiTheme()));
    m_startOpenComboBox->setCurrentIndex(int(settings->openPreviousAtStart()));
    selectComboData(m_openAutoRunComboBox, int(settings->openAutoRun()));
    m_maxMemorySpinBox->setValue(settings->maxMemoryUsage());
    m_delayDoubleSpinBox->setValue(settings->processingDelay());
    m_autoMoveNotesCheckBox->setChecked(settings->autoMoveNotes());
    m_grayLeftPaneButtonsCheckBox->setChecked(settings->grayLeftPaneButtons());
    m_makeSoundCheckBox->setChecked(settings->beepAfterProcessing());
    m_warnOnLocaleChangeCheckBox->setChecked(settings->warnOnLocaleChange());
    m_useNativeFileDialogsCheckBox->setChecked(settings->useNativeFileDialogs());
    m_mouseWheelBehaviourComboBox->setCurrentIndex(settings->mouseWheelBehaviour());
    m_mouseWheelSensitivitySlider->setValue(settings->mouseWheelSensitivity());
    m_dateTextEdit->setPlainText(settings->dateFormatsText());
    // No control holds the chosen fonts, as the labels show only a text. The two members carry
    // them from here through the font slots to storeSettings().
    m_uiFont = settings->uiFont();
    m_dataFont = settings->dataFont();
    m_dataFontPaddingSpinBox->setValue(settings->dataFontVerticalPadding());
    m_copyToClipAsComboBox->setCurrentIndex(int(settings->copyDataAs()));
    m_optimizeForComboBox->setCurrentIndex(int(settings->optimizeFor()));
    m_defaultLocaleWidget->setLocale(settings->locale(), true);
    m_prefsLocationComboBox->setCurrentIndex(settings->storage() == SettingsStorage::PortableIni ? 1 : 0);
}

// Builds a small graph with an input, a transform and an output side by side, at x = 0, one grid
// width and two grid widths. Together with the arrows between them, it shows the item colors, the
// border and text colors and the connection thickness of the chosen scheme.
void PreferencesDialog::buildPreview()
{
    m_previewScene = new GraphScene(this);
    // The dialog itself is the source of colors for this scene: through color(), gradientEffect()
    // and connectionThickness() the items get the values now in the controls, stored or not. That
    // is also why the scene must not outlive the dialog.
    m_previewScene->setColors(this);

    auto *input = new InputNode(int(FileType::DelimitedText), QString());
    input->setPreview(true);
    m_previewScene->addNode(input);
    input->setCenter(QPointF(0, 0));

    TransformNode *transform = nullptr;
    // The prototype may be missing. The transform is left out then, the input and the output keep
    // their places with a gap between them, and no connections are made.
    if (const Transform *prototype = Application::transformPrototype(QStringLiteral("Case"))) {
        // The node gets a copy, so that creating parameters does not alter the prototype.
        // release() gives up ownership, so the clone is no longer deleted at the end of this
        // block, while the node goes on using it.
        std::unique_ptr<Transform> clone = prototype->clone();
        clone->createParameters({input}, true);
        transform = new TransformNode(clone.release());
        transform->setPreview(true);
        m_previewScene->addNode(transform);
        transform->setCenter(QPointF(GraphScene::GridWidth, 0));
    }

    auto *output = new OutputNode(FileType::DelimitedText, QString(), QString(), QString());
    output->setPreview(true);
    m_previewScene->addNode(output);
    output->setCenter(QPointF(2 * GraphScene::GridWidth, 0));

    if (transform) {
        m_previewScene->addItem(new Connection(input, transform));
        m_previewScene->addItem(new Connection(transform, output));
    }
    // These steps need the finished graph: the connections are in place before their ends are
    // spread, and the scene rectangle is brought up to date before the view gets the scene.
    Connection::spreadAttachments(m_previewScene->nodes());
    m_previewScene->updateSceneRect();
    m_previewGraphView->setScene(m_previewScene);
    // The view passes no mouse or key events on to the scene, so the sample nodes cannot be
    // selected or dragged.
    m_previewGraphView->setInteractive(false);
    m_previewGraphView->setAutoZoom(true);
}

// Called after the controls have their first values, so that setting them up causes no repainting.
// The slots need no details of the change: they repaint, and the items ask the dialog for its
// current values.
void PreferencesDialog::connectColorControls()
{
    connect(m_colorSchemeComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &PreferencesDialog::onColorSchemeChanged);
    connect(m_selectedFromOSCheckBox, &QCheckBox::toggled, this, &PreferencesDialog::onSelectedFromOSChanged);
    // The two note buttons are not in this list because the preview contains no note that could
    // show their colors. storeSettings() reads them on OK like the others.
    for (ColorButton *button :
         {m_selectedColorButton, m_backgroundColorButton, m_connectionsColorButton, m_inputBoxColorButton,
          m_inputBorderColorButton, m_inputTextColorButton, m_transformBoxColorButton, m_transformBorderColorButton,
          m_transformTextColorButton, m_outputBoxColorButton, m_outputBorderColorButton, m_outputTextColorButton,
          m_shadowColorButton})
        connect(button, &ColorButton::colorChanged, this, &PreferencesDialog::onCustomSchemeColorChange);
    connect(m_connectionsThicknessSlider, &QSlider::valueChanged, this, &PreferencesDialog::onCustomSchemeColorChange);
    connect(m_gradientSlider, &QSlider::valueChanged, this, &PreferencesDialog::onCustomSchemeColorChange);
    connect(m_shadowsCheckBox, &QCheckBox::toggled, this, &PreferencesDialog::onCustomSchemeColorChange);
    connect(m_setCustomToButton, &QPushButton::clicked, this, &PreferencesDialog::onSetCustomButtonClicked);
}

// Ties each color role to the button that edits it. setCustomControlsFromScheme() and
// storeSettings() loop over roles and use the result without a null test, so a new role needs its
// case here before it is added to the enum. The switch has no default, which lets compilers warn
// about a role left out.
ColorButton *PreferencesDialog::buttonForRole(ColorRole role) const
{
    switch (role) {
    case ColorRole::Selection: return m_selectedColorButton;
    case ColorRole::Background: return m_backgroundColorButton;
    case ColorRole::Arrow: return m_connectionsColorButton;
    case ColorRole::InputBox: return m_inputBoxColorButton;
    case ColorRole::InputBorder: return m_inputBorderColorButton;
    case ColorRole::InputText: return m_inputTextColorButton;
    case ColorRole::TransformBox: return m_transformBoxColorButton;
    case ColorRole::TransformBorder: return m_transformBorderColorButton;
    case ColorRole::TransformText: return m_transformTextColorButton;
    case ColorRole::OutputBox: return m_outputBoxColorButton;
    case ColorRole::OutputBorder: return m_outputBorderColorButton;
    case ColorRole::OutputText: return m_outputTextColorButton;
    case ColorRole::NoteBorder: return m_noteBorderColorButton;
    case ColorRole::NoteText: return m_noteTextColorButton;
    case ColorRole::Shadow: return m_shadowColorButton;
    }
    return nullptr;
}

bool PreferencesDialog::isCustomSelected() const
{
    return selectedScheme() == ColorScheme::Custom;
}

// Reads the scheme from the item data and not from the position, so the order of the entries does
// not matter here.
ColorScheme PreferencesDialog::selectedScheme() const
{
    return colorSchemeFromInt(m_colorSchemeComboBox->currentData().toInt());
}

// Answers the preview's question for a color. A fixed scheme is looked up in Colors; for Custom
// the controls themselves are read, which is how a choice becomes visible before it is stored. An
// invalid color is a proper answer here: for the shadow it means that none is drawn.
QColor PreferencesDialog::color(ColorRole role) const
{
    if (!isCustomSelected())
        return Colors::current()->colorForScheme(selectedScheme(), role);
    if (role == ColorRole::Shadow)
        return m_shadowsCheckBox->isChecked() ? m_shadowColorButton->color() : QColor();
    // This holds for the selection color too, even when it comes from the operating system: the
    // system color is copied into the button whenever that box is ticked, so the box need not be
    // tested here.
    const ColorButton *button = buttonForRole(role);
    return button ? button->color() : QColor();
}

int PreferencesDialog::gradientEffect() const
{
    return isCustomSelected() ? m_gradientSlider->value() : Colors::current()->gradientEffectForScheme(selectedScheme());
}

// For Custom, a slider position of 3 gives a thickness of 1.5. A fixed scheme brings its own
// thickness, and the slider is ignored.
double PreferencesDialog::connectionThickness() const
{
    return isCustomSelected() ? m_connectionsThicknessSlider->value() * 0.5
                              : Colors::current()->connectionThicknessForScheme(selectedScheme());
}

// Copies a scheme into the custom controls without storing anything. The constructor calls it with
// Custom to show the stored colors, and the "Set Custom To" button calls it with the scheme to
// start from. Two roles may have an invalid color with a meaning: for the selection it stands for
// the operating system's color, for the shadow it stands for none. Both are turned into the state
// of a check box.
void PreferencesDialog::setCustomControlsFromScheme(ColorScheme scheme)
{
    const Colors *colors = Colors::current();
    const QColor selection = colors->colorForScheme(scheme, ColorRole::Selection);
    {
        // Without the blocker, ticking the box would run onSelectedFromOSChanged() in the middle
        // of this update. The inner braces end the blocking right after the change, so that later
        // clicks by the user are heard.
        const QSignalBlocker blocker(m_selectedFromOSCheckBox);
        m_selectedFromOSCheckBox->setChecked(!selection.isValid());
    }
    // The button needs a real color in either case, because color() hands the button's color to
    // the preview. It is enabled only when the color is the user's to choose.
    m_selectedColorButton->setColor(selection.isValid() ? selection : highlightColor());
    m_selectedColorButton->setEnabled(selection.isValid());
    updatePreview();

    SignalsBlocker blocker;
    blocker.add(m_connectionsThicknessSlider);
    blocker.add(m_gradientSlider);
    blocker.add(m_shadowsCheckBox);
    // The loop steps through the enum by number, so every value from Background to NoteText must
    // have a button. Selection and Shadow are dealt with separately, because they also have a
    // check box to set.
    for (int role = int(ColorRole::Background); role <= int(ColorRole::NoteText); ++role)
        buttonForRole(ColorRole(role))->setColor(colors->colorForScheme(scheme, ColorRole(role)));
    // The canvas draws custom connections at whole widths, but the slider shows the stored half
    // steps: otherwise OK would store a value the user never chose.
    const double thickness = scheme == ColorScheme::Custom ? colors->customConnectionThickness()
                                                           : colors->connectionThicknessForScheme(scheme);
    // A thickness of 1.5 becomes position 3. Rounding keeps a product that falls just short of a
    // whole number from dropping a step, and the slider limits the result to its range: a
    // thickness of 6 would give 12 and be shown as 10.
    m_connectionsThicknessSlider->setValue(qRound(thickness * 2));
    m_gradientSlider->setValue(colors->gradientEffectForScheme(scheme));
    const QColor shadow = colors->colorForScheme(scheme, ColorRole::Shadow);
    m_shadowsCheckBox->setChecked(shadow.isValid());
    m_shadowColorButton->setColor(shadow.isValid() ? shadow : defaultShadowColor);
}

// Called after any change that affects the colors, and also during construction before the scene
// exists, which the first test allows for.
void PreferencesDialog::updatePreview()
{
    if (!m_previewScene || !m_previewGraphView)
        return;
    // update() only schedules a repaint; the items ask for their colors when they are painted. The
    // background differs: the scene keeps the brush it was given, so that one has to be set anew
    // each time.
    for (QGraphicsItem *item : m_previewScene->items())
        item->update();
    m_previewScene->setBackgroundBrush(color(ColorRole::Background));
    m_previewGraphView->viewport()->update();
}

void PreferencesDialog::updateUiFontLabel()
{
    m_uiFontLabel->setText(fontText(m_uiFont));
}

void PreferencesDialog::updateDataFontLabel()
{
    m_dataFontLabel->setText(fontText(m_dataFont));
}

// Hiding the panel leaves the custom controls as they are: a user who looks at a fixed scheme and
// returns to Custom finds the same colors again.
void PreferencesDialog::onColorSchemeChanged()
{
    m_customColorsWidget->setVisible(isCustomSelected());
    updatePreview();
}

void PreferencesDialog::onCustomSchemeColorChange()
{
    updatePreview();
}

// Ticking the box replaces the button's color with the system's, since color() reads the button
// alone. The earlier color is not kept: after unticking, the button starts from the system color.
void PreferencesDialog::onSelectedFromOSChanged()
{
    const bool fromSystem = m_selectedFromOSCheckBox->isChecked();
    m_selectedColorButton->setEnabled(!fromSystem);
    if (fromSystem)
        m_selectedColorButton->setColor(highlightColor());
    updatePreview();
}

void PreferencesDialog::onSetCustomButtonClicked()
{
    setCustomControlsFromScheme(colorSchemeFromInt(m_setCustomToCombo->currentData().toInt()));
    // The sliders and the shadow box were set while their signals were held back, so the preview
    // has to be refreshed once more, now that all controls have their new values.
    updatePreview();
}

void PreferencesDialog::onUiFontChange()
{
    bool ok = false;
    // On Cancel getFont() returns the font it started with, so ok is what tells the two endings
    // apart. An accepted font goes into m_uiFont and the label; the application takes it on after
    // OK, when PreferencesCommands compares the settings.
    const QFont font = QFontDialog::getFont(&ok, m_uiFont, this, tr("User interface font"));
    if (!ok)
        return;
    m_uiFont = font;
    updateUiFontLabel();
}

void PreferencesDialog::onDefaultUiFontChange()
{
    m_uiFont = defaultInterfaceFont();
    updateUiFontLabel();
}

void PreferencesDialog::onDataFontChange()
{
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, m_dataFont, this, tr("Data table font"));
    if (!ok)
        return;
    m_dataFont = font;
    updateDataFontLabel();
    // QFontInfo describes the font that is really used, which can differ from the one asked for
    // when that is not installed. The tip below is thus meant for fonts that do not display with a
    // fixed width.
    if (QFontInfo(m_dataFont).fixedPitch())
        return;
    // Pending events, such as those left by the font dialog that has just closed, are handled
    // before the balloon appears at the button.
    QCoreApplication::processEvents();
    showBalloonTipOnce(m_dataFontButton, nullptr, QStringLiteral("tip_monospace_font"), tr("Data table font choice"),
                       tr("Monospaced fonts, such as '%1' or 'Courier New',\nare generally recommended for data "
                          "tables.")
                           .arg(defaultMonospaceFont().family()),
                       QString(), 20000, true, true, false);
}

// Takes the default monospace font, the same one that the tip in onDataFontChange() recommends;
// the interface font has a separate default.
void PreferencesDialog::onDefaultDataFontChange()
{
    m_dataFont = defaultMonospaceFont();
    updateDataFontLabel();
}

// Replaces the whole text with the formats that put the month first; the non-US button does the
// same with those that put the day first. setPlainText() also clears the undo history, so the
// former text cannot be brought back in the editor. Cancel still leaves the stored formats
// untouched.
void PreferencesDialog::onDefaultUSDateFormats()
{
    m_dateTextEdit->clear();
    m_dateTextEdit->setPlainText(Settings::defaultDateFormatsMonthFirst());
}

void PreferencesDialog::onDefaultNonUSDateFormats()
{
    m_dateTextEdit->clear();
    m_dateTextEdit->setPlainText(Settings::defaultDateFormatsDayFirst());
}

void PreferencesDialog::onHelpRequested()
{
    showHelpTopic(QStringLiteral("Preferences_window"), this);
}

// Unlike the other controls, this one takes effect at once: the store is switched as soon as the
// combo changes, and Cancel does not switch it back. If the switch fails, a message is shown and
// the combo returns to the store still in use. The values in the other controls stay as they are,
// and on OK they go to the store that is current then.
void PreferencesDialog::onPrefsLocationChanged()
{
    const QString path = iniFilePath();
    if (m_prefsLocationComboBox->currentIndex() == 0) {
        if (Application::switchToNativeSettings(path))
            return;
        // The ini file stays the store: the combo says so again.
        showCriticalBox(this, tr("Cannot write preferences to the %1.")
                                  .arg(settingsStorageName(SettingsStorage::Native)));
        // Setting the index back would otherwise call this slot again and try to switch to the ini
        // file, which is already the store. The failure branch at the end blocks the signal for
        // the same reason.
        const QSignalBlocker blocker(m_prefsLocationComboBox);
        m_prefsLocationComboBox->setCurrentIndex(1);
        return;
    }
    if (Application::switchToPortableSettings(path))
        return;
    showCriticalBox(this, tr("Cannot write to '%1'.\nEnsure the file and folder have write permission or move the "
                             "executable to a folder with write permission.")
                              .arg(path));
    const QSignalBlocker blocker(m_prefsLocationComboBox);
    m_prefsLocationComboBox->setCurrentIndex(0);
}

// The message names the tab because the bad entry may be on one that is not in front. Passing both
// texts in a single arg() call fills them in together, so a percent sign in the error text is not
// taken for a placeholder.
bool PreferencesDialog::checkExtensions(FileExtensionsTableWidget *table, QWidget *tab)
{
    QString error;
    if (table->isValid(error))
        return true;
    showCriticalBox(this, tr("%1 in '%2'.").arg(error, m_tabWidget->tabText(m_tabWidget->indexOf(tab))));
    return false;
}

// When an extension is refused, the function returns before QDialog::accept(): the dialog stays
// open with all entries, and nothing has been stored. The second table is checked only if the
// first one passes, so one message appears at a time. The settings are written before exec()
// returns, because the caller reads them right afterwards to find out what changed.
void PreferencesDialog::accept()
{
    if (!checkExtensions(m_inputExtensionsTableWidget, m_inputExtensionsTab)
        || !checkExtensions(m_outputExtensionsTableWidget, m_outputExtensionsTab))
        return;
    storeSettings();
    QDialog::accept();
}

// Writes the controls of all tabs to the settings, the reverse of showStoredValues() and the
// loading in the tabs. The dialog keeps no record of changes, so untouched values are written back
// too.
void PreferencesDialog::storeSettings()
{
    // Fetched here and not kept from construction, because onPrefsLocationChanged() may have moved
    // the store since then.
    Settings *settings = Settings::current();
    settings->setUiTheme(UiTheme(m_uiThemeComboBox->currentIndex()));
    settings->setToolbarIconSize(IconSize(m_iconSizeComboBox->currentIndex()));
    settings->setMaxMemoryUsage(m_maxMemorySpinBox->value());
    settings->setProcessingDelay(m_delayDoubleSpinBox->value());
    settings->setOpenPreviousAtStart(StartupAction(m_startOpenComboBox->currentIndex()));
    // Read from the item data, as this combo was filled with enum values; the casts from
    // currentIndex() around it depend on the order of the entries.
    settings->setOpenAutoRun(AutoRunOnOpen(m_openAutoRunComboBox->currentData().toInt()));
    settings->setAutoMoveNotes(m_autoMoveNotesCheckBox->isChecked());
    settings->setGrayLeftPaneButtons(m_grayLeftPaneButtonsCheckBox->isChecked());
    settings->setBeepAfterProcessing(m_makeSoundCheckBox->isChecked());
    settings->setWarnOnLocaleChange(m_warnOnLocaleChangeCheckBox->isChecked());
    settings->setMouseWheelBehaviour(m_mouseWheelBehaviourComboBox->currentIndex());
    settings->setMouseWheelSensitivity(m_mouseWheelSensitivitySlider->value());
    settings->setDateFormats(m_dateTextEdit->toPlainText());
    settings->setUiFont(m_uiFont);
    settings->setDataFont(m_dataFont);
    settings->setDataFontVerticalPadding(m_dataFontPaddingSpinBox->value());
    settings->setLocale(m_defaultLocaleWidget->locale());
    settings->setUseNativeFileDialogs(m_useNativeFileDialogsCheckBox->isChecked());
    settings->setCopyDataAs(CopyDataFormat(m_copyToClipAsComboBox->currentIndex()));
    settings->setOptimizeFor(OptimizeFor(m_optimizeForComboBox->currentIndex()));
    // Cells written from now on follow the new choice; no restart is needed.
    optimizeForValue = m_optimizeForComboBox->currentIndex();

    settings->setInputFileExtensions(m_inputExtensionsTableWidget->extensions());
    settings->setBlockedInputExtensions(m_blockedInputExtensionsTextEdit->toPlainText());
    settings->setOutputFileExtensions(m_outputExtensionsTableWidget->extensions());
    settings->setBlockedOutputExtensions(m_blockedOutputExtensionsTextEdit->toPlainText());

    settings->setColorScheme(selectedScheme());
    // The custom colors are stored whichever scheme is selected, so they are still there when the
    // user returns to Custom later. The roles are counted from 0, and each one must have a button.
    for (int role = 0; role < colorRoleCount; ++role) {
        QColor value = buttonForRole(ColorRole(role))->color();
        // An invalid color is the stored form of "from operating system", and
        // setCustomControlsFromScheme() ticks the box again when it finds one. Storing the
        // button's color instead would fix the selection to the system color of this moment.
        if (ColorRole(role) == ColorRole::Selection && m_selectedFromOSCheckBox->isChecked())
            value = QColor();
        // No shadow is stored as an invalid color as well. The color in the button is not kept
        // then: the next time the dialog opens, it shows the default grey.
        if (ColorRole(role) == ColorRole::Shadow && !m_shadowsCheckBox->isChecked())
            value = QColor();
        settings->setCustomColor(ColorRole(role), value);
    }
    // The slider's halves become the real thickness again: position 5 is stored as 2.5.
    settings->setCustomConnectionThickness(m_connectionsThicknessSlider->value() * 0.5);
    settings->setCustomGradientEffect(m_gradientSlider->value());
    // Called once, after all values are set, so that a single pass covers the whole change.
    settings->sync();
}
