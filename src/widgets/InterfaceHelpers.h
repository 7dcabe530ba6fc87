#pragma once

#include <QColor>
#include <QFileDialog>
#include <QFont>
#include <QIcon>
#include <QLocale>
#include <QMap>
#include <QMessageBox>
#include <QPalette>
#include <QPixmap>
#include <QString>
#include <QVariant>

#include "data/ColorShade.h"
#include "settings/UiOptions.h"

class QBoxLayout;
class QEvent;
class QComboBox;
class QMimeData;
class QTableWidget;
class QToolButton;
class QVBoxLayout;
class QWidget;

// Helpers that every window shares, so that boxes, icons, colours, file dialogs and remembered window
// geometries look and behave the same everywhere. GUI thread only; nothing here keeps state.

// The program's main window; null when there is none.
QWidget *mainWindow();

// Modal boxes titled with the product name; the result is the button pressed.
QMessageBox::StandardButton showCriticalBox(QWidget *parent, const QString &text,
                                            QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                            QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
QMessageBox::StandardButton showWarningBox(QWidget *parent, const QString &text,
                                           QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                           QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
QMessageBox::StandardButton showInformationBox(QWidget *parent, const QString &text,
                                               QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                               QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);

// The effective theme: Light or Dark (Automatic follows the desktop, asked anew on every call).
UiTheme uiTheme();
// ":/icons/dark/<name>" or ":/icons/light/<name>".
QString themedIconPath(const QString &name);
QPixmap themedPixmap(const QString &name);
// In the dark theme the disabled form is dimmed.
QIcon themedIcon(const QString &name);

// White (or light grey) on dark backgrounds, black (or dark grey) on light ones.
QColor contrastingTextColor(const QColor &background, bool grey);
QColor paletteTextColor(const QPalette &palette);
QColor paletteMidColor(const QPalette &palette);
QColor paletteBrightTextColor(const QPalette &palette);
// The Highlight colour of the main window's palette (the application palette without a main window).
QColor highlightColor();

// The options, plus the non-native dialog unless the settings ask for native file dialogs.
QFileDialog::Options fileDialogOptions(QFileDialog::Options options = QFileDialog::Options());
// The save-file dialog; a typed name without a suffix gets the suffix of the selected filter. Returns the
// chosen path with native separators, or an empty text when cancelled.
QString askSaveFileName(QWidget *parent, const QString &caption, const QString &folder, const QString &filters,
                        QString *selectedFilter = nullptr);
// The suffix rule of askSaveFileName: a path without a suffix gets the one of "(*.suffix)" in the
// filter; a path ending in "." gets no second dot.
QString appendFilterSuffix(const QString &path, const QString &selectedFilter);
// The entry of the ";;"-separated filter list that matches the path's suffix; empty when none does.
QString fileDialogFilterFor(const QString &path, const QString &filters);

// A press or release of a mouse button or a key, or focus coming in: the user is at work in a control,
// so a running auto-run delay starts anew.
bool isUserInteraction(const QEvent *event);

// The clipboard's CSV text when it offers CSV, else its plain text; empty for null data.
QString clipboardCsvText(const QMimeData *data);

// Country names (English) to countries among the locales of a language; language names to languages.
QMap<QString, QLocale::Country> localeCountryNames(QLocale::Language language);
QMap<QString, QLocale::Language> localeLanguageNames();
// "Language/Country", e.g. "English/United States".
QString localeDisplayName(const QLocale &locale);

// Window geometries kept in the settings under the given key.
void saveWidgetGeometry(QWidget *widget, const QString &key);
// Restores the stored geometry; a window that does not fit its screen is limited to 95 % of the
// available area and centred. With adjustWhenMissing, a window without a stored geometry takes its
// natural size.
void restoreWidgetGeometry(QWidget *widget, const QString &key, bool adjustWhenMissing = false);

// Selects the first item whose user data equals the value; on a miss selects the first item and
// returns -1.
int selectComboData(QComboBox *combo, const QVariant &value);
// The wheel changes the editor only once it has focus.
void installWheelFilter(QWidget *widget);
// For a widget's destructor: its children outlive it by a moment (they are hidden, lose the focus and
// are deleted by the base class) and whatever they report then must not reach it.
void detachChildSignals(QWidget *widget);
// Column widths from the header and the first maxRows rows, between 30 and 300 pixels.
void resizeTableColumnsToText(QTableWidget *table, int maxRows);

// The widget's font, at least 12 points.
QFont messageFontFor(const QWidget *widget);
// Paints a hint centred on the widget (from its paint event), optionally on a rounded bubble.
void paintCenteredMessage(QWidget *widget, const QString &text, bool withBubble);
// Gives the text of the widget the warning colour (a style sheet for typeName) or takes it away. The
// sheet is set only when it changes, since setting one re-polishes the widget; true when it did.
bool setWarningTextColor(QWidget *widget, const QString &typeName, bool on);
// Paints a thin warning outline 2 pixels inside the widget's edge (from its paint event).
void paintWarningFrame(QWidget *widget);
// Paints a thin warning outline just inside a view's viewport (from the view's paint event): the
// view still wants entries.
void paintViewportWarningFrame(QWidget *viewport);

// The outer column of a composite option editor, set on it: tight spacing and a one-pixel margin.
QVBoxLayout *editorColumnLayout(QWidget *editor);
// A new tool button of parent with its themed icon and tooltip, added to a button row.
QToolButton *addRowButton(QWidget *parent, QBoxLayout *row, const QString &iconName, const QString &toolTip);

// The available height of the widget's screen; 0 without a widget or screen.
int screenAvailableHeight(const QWidget *widget);
int widgetSizeHintHeight(const QWidget *widget);
