/*
 * Gathers the preferences into tabs of controls, with a colour preview among them. The controls
 * and the two font members are the working copy of the choices. The slots take no arguments, so a
 * handler has to look there for the new value. The colour answers come from the same controls,
 * which ties the preview to this dialog's lifetime. The widget pointers start null, so a tab has
 * to be built before anything reads its controls.
 */
#pragma once

#include <QDialog>
#include <QFont>
#include <QString>

#include "settings/Colors.h"

// Names are enough here, as the members only point to these classes, and a change in one of their
// headers does not recompile every user of the dialog. Colors needs its full header because it is
// a base class.
class ColorButton;
class FileExtensionsTableWidget;
class GraphPane;
class GraphScene;
class LocaleWidget;
class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QDoubleSpinBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSlider;
class QSpinBox;
class QTabWidget;

// The user's preferences. Nothing reaches the settings before OK, with one exception: moving the
// store between the native store and the portable ini file happens as soon as it is chosen (and
// stays after Cancel). The dialog is also the colour table of its own preview, so the preview shows
// the scheme or custom colours chosen before they are stored.
class PreferencesDialog : public QDialog, public Colors
{
    Q_OBJECT

public:
    explicit PreferencesDialog(QWidget *parent = nullptr);
    // The bases go in reverse order: the Colors part is gone before ~QDialog deletes the child
    // widgets. A child that still asks this object for a colour at that point would reach a
    // destroyed base. QDialog also has to stay the first base, as moc expects the QObject side
    // first.
    ~PreferencesDialog() override;

    // Colors: the chosen scheme's answers, or the custom controls' while Custom is chosen.
    QColor color(ColorRole role) const override;
    int gradientEffect() const override;
    // The thickness is a double, while the slider for it holds whole numbers only, so the two
    // scales have to be kept in step wherever one is turned into the other.
    double connectionThickness() const override;

    // The portable ini file the storage choice moves the preferences to; by default the program's.
    static QString iniFilePath();
    // Static, so a path can be set before a dialog exists and holds for later ones too.
    static void setIniFilePath(const QString &path);

    // Null until the preview's scene has been made.
    GraphScene *previewScene() const { return m_previewScene; }

public slots:
    // Overrides QDialog's virtual slot, so a call through a QDialog pointer arrives here too. The
    // dialog closes as accepted only if QDialog::accept() is reached; a path that returns before
    // it leaves the dialog open.
    void accept() override;

private slots:
    // Qt lets a slot take fewer arguments than its signal, so these can be connected to signals
    // that carry an index, a state or a colour.
    void onHelpRequested();
    void onUiFontChange();
    void onDataFontChange();
    void onDefaultUiFontChange();
    void onDefaultDataFontChange();
    void onDefaultUSDateFormats();
    void onDefaultNonUSDateFormats();
    void onColorSchemeChanged();
    void onSelectedFromOSChanged();
    void onCustomSchemeColorChange();
    void onSetCustomButtonClicked();
    void onPrefsLocationChanged();

private:
    QWidget *createGeneralTab();
    QWidget *createDatesTab();
    // One builder serves both extension tabs; output tells which of the paired input and output
    // members a call is about.
    QWidget *createExtensionsTab(bool output);
    QWidget *createColorsTab();
    void showStoredValues();
    void buildPreview();
    void connectColorControls();
    void setCustomControlsFromScheme(ColorScheme scheme);
    void updatePreview();
    void updateUiFontLabel();
    void updateDataFontLabel();
    bool isCustomSelected() const;
    ColorScheme selectedScheme() const;
    ColorButton *buttonForRole(ColorRole role) const;
    // Table and tab come in as arguments, so one check can serve the input and the output side.
    bool checkExtensions(FileExtensionsTableWidget *table, QWidget *tab);
    void storeSettings();

    QTabWidget *m_tabWidget = nullptr;
    QDialogButtonBox *m_buttonBox = nullptr;
    // The chosen fonts are kept as values, since a label and a push button have no font choice to
    // read back. Until they are assigned they stand for the application's default font.
    QFont m_uiFont;
    QFont m_dataFont;

    // General
    QWidget *m_generalTab = nullptr;
    QCheckBox *m_grayLeftPaneButtonsCheckBox = nullptr;
    QCheckBox *m_autoMoveNotesCheckBox = nullptr;
    QCheckBox *m_useNativeFileDialogsCheckBox = nullptr;
    QCheckBox *m_makeSoundCheckBox = nullptr;
    QCheckBox *m_warnOnLocaleChangeCheckBox = nullptr;
    QComboBox *m_startOpenComboBox = nullptr;
    QComboBox *m_openAutoRunComboBox = nullptr;
    QComboBox *m_uiThemeComboBox = nullptr;
    QComboBox *m_iconSizeComboBox = nullptr;
    QComboBox *m_copyToClipAsComboBox = nullptr;
    QComboBox *m_optimizeForComboBox = nullptr;
    // A double spin box clamps to its range and rounds to its decimals, so a value outside the
    // range, or finer than the decimals, reads back changed.
    QDoubleSpinBox *m_maxMemorySpinBox = nullptr;
    QDoubleSpinBox *m_delayDoubleSpinBox = nullptr;
    QComboBox *m_mouseWheelBehaviourComboBox = nullptr;
    QSlider *m_mouseWheelSensitivitySlider = nullptr;
    QComboBox *m_prefsLocationComboBox = nullptr;
    QLabel *m_uiFontLabel = nullptr;
    QPushButton *m_uiFontButton = nullptr;
    QPushButton *m_defaultUiFontButton = nullptr;
    QLabel *m_dataFontLabel = nullptr;
    QPushButton *m_dataFontButton = nullptr;
    QPushButton *m_defaultDataFontButton = nullptr;
    QSpinBox *m_dataFontPaddingSpinBox = nullptr;
    LocaleWidget *m_defaultLocaleWidget = nullptr;

    // Dates
    QWidget *m_datesTab = nullptr;
    QPushButton *m_defaultUSDatesButton = nullptr;
    QPushButton *m_defaultNonUSDatesButton = nullptr;
    QPlainTextEdit *m_dateTextEdit = nullptr;

    // Extensions
    QWidget *m_inputExtensionsTab = nullptr;
    QWidget *m_outputExtensionsTab = nullptr;
    FileExtensionsTableWidget *m_inputExtensionsTableWidget = nullptr;
    FileExtensionsTableWidget *m_outputExtensionsTableWidget = nullptr;
    QPlainTextEdit *m_blockedInputExtensionsTextEdit = nullptr;
    QPlainTextEdit *m_blockedOutputExtensionsTextEdit = nullptr;

    // Colors
    QWidget *m_colorsTab = nullptr;
    QLabel *m_colorSchemeLabel = nullptr;
    QComboBox *m_colorSchemeComboBox = nullptr;
    QWidget *m_customColorsWidget = nullptr;
    QLabel *m_selectionLabel = nullptr;
    QCheckBox *m_selectedFromOSCheckBox = nullptr;
    ColorButton *m_selectedColorButton = nullptr;
    ColorButton *m_backgroundColorButton = nullptr;
    ColorButton *m_connectionsColorButton = nullptr;
    QSlider *m_connectionsThicknessSlider = nullptr;
    ColorButton *m_inputBoxColorButton = nullptr;
    ColorButton *m_inputBorderColorButton = nullptr;
    ColorButton *m_inputTextColorButton = nullptr;
    ColorButton *m_transformBoxColorButton = nullptr;
    ColorButton *m_transformBorderColorButton = nullptr;
    ColorButton *m_transformTextColorButton = nullptr;
    ColorButton *m_outputBoxColorButton = nullptr;
    ColorButton *m_outputBorderColorButton = nullptr;
    ColorButton *m_outputTextColorButton = nullptr;
    QSlider *m_gradientSlider = nullptr;
    ColorButton *m_noteBorderColorButton = nullptr;
    ColorButton *m_noteTextColorButton = nullptr;
    QCheckBox *m_shadowsCheckBox = nullptr;
    ColorButton *m_shadowColorButton = nullptr;
    QComboBox *m_setCustomToCombo = nullptr;
    QPushButton *m_setCustomToButton = nullptr;
    GraphPane *m_previewGraphView = nullptr;
    GraphScene *m_previewScene = nullptr;
};
