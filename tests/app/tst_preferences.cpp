/*
 * Drives PreferencesDialog the way a person would, finding its widgets by object name and changing
 * them, then compares the result with the current Settings, the optimizeForValue global and the
 * preview scene. Each test begins in init() with a fresh temporary directory that holds both the
 * native store and the portable ini file, and cleanup() replaces the store and removes the
 * directory. The usual path is to set widgets, press a button of the dialog's button box, and then
 * read Settings or build a second dialog to see what was kept. Tests that expect message boxes
 * create a BoxCatcher before the step that raises them. Moves between the two stores are tested in
 * both directions, including the cases where the target cannot be written.
 */
#include "app/Application.h"
#include "app/HelpViewer.h"
#include "app/LocaleDialog.h"
#include "app/MainActions.h"
#include "app/MainWindow.h"
#include "app/PreferencesDialog.h"
#include "canvas/GraphPane.h"
#include "data/Dataset.h"
#include "graph/GraphScene.h"
#include "graph/Node.h"
#include "panels/FileExtensionsTableWidget.h"
#include "settings/Settings.h"
#include "widgets/ColorButton.h"
#include "widgets/InterfaceHelpers.h"

#include "BoxCatcher.h"
#include "testmain.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QToolBar>

class TstPreferences : public QObject
{
    Q_OBJECT

    QTemporaryDir *m_dir = nullptr;

    // Looks the widget up by type and object name at any depth below the dialog. Callers use the
    // result without checking it, so the warning is what names the child when a widget was renamed
    // or changed its type.
    template <typename T>
    static T *child(QWidget *dialog, const char *name)
    {
        T *widget = dialog->findChild<T *>(QLatin1String(name));
        if (!widget)
            qWarning("no child %s", name);
        return widget;
    }

    // Goes through the real button, so the dialog sees the same signals as for a mouse click. A
    // disabled button ignores click(), and the dialog then stays open.
    static void click(QDialog &dialog, QDialogButtonBox::StandardButton which)
    {
        child<QDialogButtonBox>(&dialog, "m_buttonBox")->button(which)->click();
    }

    // Every key and value of the store, to see whether anything was written.
    static QMap<QString, QVariant> storeContents()
    {
        // Pending changes are flushed first, then a second QSettings on the same file and format
        // lists the keys. The map is sorted by key, so two results can be compared whatever order
        // allKeys() gives.
        Settings *settings = Settings::current();
        settings->sync();
        QSettings copy(settings->fileName(), settings->format());
        QMap<QString, QVariant> contents;
        for (const QString &key : copy.allKeys())
            contents.insert(key, copy.value(key));
        return contents;
    }

    // A row typed into an extension table as a person would.
    static void addExtension(FileExtensionsTableWidget *table, const QString &extension)
    {
        // onAdd() is expected to append its row at the end, so the last row is the one to fill.
        // The table takes ownership of the new item and deletes one it replaces.
        table->onAdd();
        const int row = table->rowCount() - 1;
        table->setItem(row, 0, new QTableWidgetItem(extension));
    }

    // The paths come first because QSettings looks at them when it is constructed: a Settings made
    // earlier would keep the old location. Both formats and the portable file point into m_dir, so
    // moving the store in either direction stays inside the temporary directory.
    void useNativeStore()
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir->filePath(QStringLiteral("native")));
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir->filePath(QStringLiteral("native")));
        Settings::setCurrent(new Settings());
        PreferencesDialog::setIniFilePath(m_dir->filePath(QStringLiteral("mirovane.ini")));
    }

private slots:
    void init()
    {
        // A directory for each test keeps one test's ini file or blocked path from being seen by
        // the next. It must exist before useNativeStore() builds paths from it.
        m_dir = new QTemporaryDir;
        useNativeStore();
        // This global belongs to the whole process and pressing OK changes it, so it is reset on
        // both sides of a test to keep the tests independent of their order.
        optimizeForValue = 0;
    }

    void cleanup()
    {
        // The test's store is replaced before its directory goes, and the new path is itself built
        // from m_dir, so the delete has to come after this line.
        Settings::setCurrent(new Settings(m_dir->filePath(QStringLiteral("after.ini"))));
        delete m_dir;
        m_dir = nullptr;
        optimizeForValue = 0;
    }

    void cancelWritesNothing()
    {
        // A known stored value that differs from the 4.5 entered below, so that a write by Cancel
        // would show in the comparison.
        Settings::current()->setProcessingDelay(2.0);
        PreferencesDialog dialog;
        // Reading the output map may store it once; only what the dialog itself writes counts.
        const QMap<QString, QVariant> before = storeContents();
        child<QDoubleSpinBox>(&dialog, "m_delayDoubleSpinBox")->setValue(4.5);
        child<QCheckBox>(&dialog, "m_makeSoundCheckBox")->setChecked(true);
        child<QComboBox>(&dialog, "m_optimizeForComboBox")->setCurrentIndex(1);
        child<QComboBox>(&dialog, "m_colorSchemeComboBox")->setCurrentIndex(3);
        child<QPlainTextEdit>(&dialog, "m_dateTextEdit")->setPlainText(QStringLiteral("yyyy"));
        click(dialog, QDialogButtonBox::Cancel);
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(storeContents(), before);
        // Index 1 was chosen for the optimization, and okStoresAndSwitchesInterningAtOnce shows
        // that accepting it gives 1 here. Still 0 means Cancel left the running program alone as
        // well as the store.
        QCOMPARE(optimizeForValue, 0);
    }

    void okStoresAndSwitchesInterningAtOnce()
    {
        PreferencesDialog dialog;
        child<QDoubleSpinBox>(&dialog, "m_delayDoubleSpinBox")->setValue(4.5);
        child<QCheckBox>(&dialog, "m_makeSoundCheckBox")->setChecked(true);
        child<QComboBox>(&dialog, "m_optimizeForComboBox")->setCurrentIndex(1);
        // The index is not the stored value: entry 2 carries 4 as its data, as generalTabTexts
        // checks. Storing the bare index would select another entry's mode.
        child<QComboBox>(&dialog, "m_openAutoRunComboBox")->setCurrentIndex(2);
        child<QComboBox>(&dialog, "m_iconSizeComboBox")->setCurrentIndex(2);
        // The empty line between the two formats is part of the text and must come back unchanged,
        // so the dialog may not drop blank lines.
        child<QPlainTextEdit>(&dialog, "m_dateTextEdit")->setPlainText(QStringLiteral("yyyy-MM-dd\n\ndd.MM.yyyy"));
        click(dialog, QDialogButtonBox::Ok);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));

        const Settings *settings = Settings::current();
        QCOMPARE(settings->processingDelay(), 4.5);
        QVERIFY(settings->beepAfterProcessing());
        QCOMPARE(settings->optimizeFor(), OptimizeFor::MaximumSpeed);
        QCOMPARE(settings->openAutoRun(), AutoRunOnOpen::DisableAutoRun);
        QCOMPARE(settings->toolbarIconSize(), IconSize::Large);
        QCOMPARE(settings->dateFormatsText(), QStringLiteral("yyyy-MM-dd\n\ndd.MM.yyyy"));
        // The value changes while the program runs, without a new start or another call from the
        // test.
        QCOMPARE(optimizeForValue, 1);
    }

    // Both rows make the same mistake in different tables. The message names the table, so an
    // error found in the wrong one fails the comparison.
    void duplicatedExtensionWritesNothing_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("message");
        QTest::newRow("input") << "m_inputExtensionsTableWidget"
                               << "Extension 'csv' appears more than once in 'Input Extensions'.";
        QTest::newRow("output") << "m_outputExtensionsTableWidget"
                                << "Extension 'csv' appears more than once in 'Output Extensions'.";
    }

    void duplicatedExtensionWritesNothing()
    {
        QFETCH(QString, table);
        QFETCH(QString, message);
        PreferencesDialog dialog;
        const QMap<QString, QVariant> before = storeContents();
        // The dialog is shown because the test later asks whether it is still open. Without this,
        // isVisible() would be false whatever OK did.
        dialog.show();
        child<QDoubleSpinBox>(&dialog, "m_delayDoubleSpinBox")->setValue(4.5);
        // The expected message speaks of 'csv', so the leading space, the dot and the capitals do
        // not count when entries are compared: " .CSV" equals the csv that the table already
        // lists.
        addExtension(child<FileExtensionsTableWidget>(&dialog, qPrintable(table)), QStringLiteral(" .CSV"));
        // Created before the click, because the box comes up inside it and must be caught there.
        BoxCatcher boxes;
        click(dialog, QDialogButtonBox::Ok);
        // The whole list is compared, so a second box fails the test as much as a wrong text does.
        QCOMPARE(boxes.texts, QStringList{message});
        QVERIFY(dialog.isVisible());
        QCOMPARE(storeContents(), before);
    }

    // The texts a person reads on the General tab that the dialog rewrites for this platform.
    void generalTabTexts()
    {
        PreferencesDialog dialog;
        // The wheel entries are checked by position: 0 and 2 have opposite meanings for a forward
        // turn, and Ctrl swaps the two within each.
        auto *wheel = child<QComboBox>(&dialog, "m_mouseWheelBehaviourComboBox");
        QCOMPARE(wheel->itemText(0), QStringLiteral("Forward=Scroll up (+Ctrl=Zoom in)"));
        QCOMPARE(wheel->itemText(2), QStringLiteral("Forward=Zoom out (+Ctrl=Scroll up)"));
        QCOMPARE(wheel->toolTip(), QStringLiteral("Change the behavior of the mouse wheel in the center pane. \nHold "
                                                  "down the Ctrl key to swap between zoom and scroll behavior.\nHold "
                                                  "down the Alt key to scroll left/right instead of up/down."));
        auto *autoRun = child<QComboBox>(&dialog, "m_openAutoRunComboBox");
        QList<int> values;
        for (int i = 0; i < autoRun->count(); ++i)
            values << autoRun->itemData(i).toInt();
        // The entries are listed in reading order, not by value: the third one carries 4. Code
        // that selects or stores an entry has to use its data, as its index differs from it from
        // there on.
        QCOMPARE(values, (QList<int>{0, 1, 4, 2, 3}));
        QVERIFY(child<QComboBox>(&dialog, "m_prefsLocationComboBox")->toolTip().contains(PreferencesDialog::iniFilePath()));
    }

    // The slider works in whole steps and the store in half units: 5 on the slider is stored as
    // 2.5. Halves are exact in a double, so the test can compare them directly.
    void thicknessSliderHalves_data()
    {
        QTest::addColumn<int>("slider");
        QTest::addColumn<double>("stored");
        QTest::newRow("thinnest") << 2 << 1.0;
        QTest::newRow("middle") << 5 << 2.5;
        QTest::newRow("thickest") << 10 << 5.0;
    }

    void thicknessSliderHalves()
    {
        QFETCH(int, slider);
        QFETCH(double, stored);
        {
            // The first dialog is closed and destroyed before the second is built, so the slider
            // position can only come back through the store.
            PreferencesDialog dialog;
            child<QSlider>(&dialog, "m_connectionsThicknessSlider")->setValue(slider);
            click(dialog, QDialogButtonBox::Ok);
        }
        QCOMPARE(Settings::current()->customConnectionThickness(), stored);
        // The scheme is made Custom before the second dialog reads the store, so the slider is
        // checked under the scheme its value belongs to.
        Settings::current()->setColorScheme(ColorScheme::Custom);
        PreferencesDialog again;
        QCOMPARE(child<QSlider>(&again, "m_connectionsThicknessSlider")->value(), slider);
    }

    // "from operating system" and shadows off are stored as no colour, and shown so again.
    void systemSelectionAndNoShadowRoundTrip()
    {
        {
            PreferencesDialog dialog;
            auto *scheme = child<QComboBox>(&dialog, "m_colorSchemeComboBox");
            // The entry is found by the scheme value it carries, so the order of the list can
            // change without touching the test.
            scheme->setCurrentIndex(scheme->findData(int(ColorScheme::Custom)));
            child<QCheckBox>(&dialog, "m_selectedFromOSCheckBox")->setChecked(true);
            child<QCheckBox>(&dialog, "m_shadowsCheckBox")->setChecked(false);
            child<ColorButton>(&dialog, "m_backgroundColorButton")->setColor(QColor(1, 2, 3));
            click(dialog, QDialogButtonBox::Ok);
        }
        const Settings *settings = Settings::current();
        QCOMPARE(settings->colorScheme(), ColorScheme::Custom);
        // The literal is written in pieces because a hex escape takes every hex digit that
        // follows: joined up, \x1f and the 9 after it would be read as one longer escape.
        QVERIFY(!settings->customColor(ColorRole::Selection, QStringLiteral("9\x1f" "9\x1f" "9")).isValid());
        QVERIFY(!settings->customColor(ColorRole::Shadow, QStringLiteral("9\x1f" "9\x1f" "9")).isValid());
        QCOMPARE(settings->customColor(ColorRole::Background, QString()), QColor(1, 2, 3));

        PreferencesDialog again;
        // isHidden() tells whether the widget itself was hidden. This dialog is never shown, so
        // isVisible() would be false for all its children and would say nothing.
        QVERIFY(!child<QWidget>(&again, "m_customColorsWidget")->isHidden());
        QVERIFY(child<QCheckBox>(&again, "m_selectedFromOSCheckBox")->isChecked());
        QVERIFY(!child<ColorButton>(&again, "m_selectedColorButton")->isEnabled());
        // With no colour stored, the disabled button shows the system's highlight colour, not the
        // invalid one from the store.
        QCOMPARE(child<ColorButton>(&again, "m_selectedColorButton")->color(), highlightColor());
        QVERIFY(!child<QCheckBox>(&again, "m_shadowsCheckBox")->isChecked());
        // No shadow is stored as an invalid colour, yet the button still offers a usable grey for
        // when shadows are switched on again.
        QCOMPARE(child<ColorButton>(&again, "m_shadowColorButton")->color(), QColor(160, 160, 160));
    }

    // The preview draws the scheme chosen in the dialog, before anything is stored.
    void previewFollowsTheChosenScheme()
    {
        // A stored scheme that differs from those picked below, so the test can tell the preview's
        // colours from the stored ones.
        Settings::current()->setColorScheme(ColorScheme::Modern);
        PreferencesDialog dialog;
        GraphScene *scene = dialog.previewScene();
        QVERIFY(scene);
        QList<double> xs;
        for (Node *node : scene->nodes()) {
            QVERIFY(node->isPreview());
            xs << node->sceneBoundingRect().center().x();
        }
        // Sorted because the order of nodes() is not what is tested. The three centres must then
        // lie one grid width apart, with less than one unit of tolerance for fractions in the
        // bounding rectangles.
        std::sort(xs.begin(), xs.end());
        QCOMPARE(xs.size(), 3);
        QVERIFY(qAbs(xs.at(1) - xs.at(0) - GraphScene::GridWidth) < 1);
        QVERIFY(qAbs(xs.at(2) - xs.at(1) - GraphScene::GridWidth) < 1);

        auto *schemes = child<QComboBox>(&dialog, "m_colorSchemeComboBox");
        schemes->setCurrentIndex(schemes->findData(int(ColorScheme::Candy)));
        const QColor candy = Colors::current()->colorForScheme(ColorScheme::Candy, ColorRole::Background);
        QCOMPARE(scene->backgroundBrush().color(), candy);
        // The preview has already changed to Candy while the store still holds Modern, so choosing
        // a scheme only previews it.
        QCOMPARE(Settings::current()->colorScheme(), ColorScheme::Modern);
        QVERIFY(child<QWidget>(&dialog, "m_customColorsWidget")->isHidden());

        schemes->setCurrentIndex(schemes->findData(int(ColorScheme::Custom)));
        child<ColorButton>(&dialog, "m_backgroundColorButton")->setColor(QColor(10, 20, 30));
        // The signal is sent by hand, so the preview's update does not depend on whether
        // setColor() emits it.
        emit child<ColorButton>(&dialog, "m_backgroundColorButton")->colorChanged(QColor(10, 20, 30));
        QCOMPARE(scene->backgroundBrush().color(), QColor(10, 20, 30));
        QCOMPARE(dialog.color(ColorRole::Background), QColor(10, 20, 30));
    }

    // The store moves at once, and the move outlives Cancel; moving back deletes the file.
    void storeMovesAtOnceAndSurvivesCancel()
    {
        const QString ini = PreferencesDialog::iniFilePath();
        // Written to the native store first. Finding 3.5 after the switch proves the values were
        // carried over and not replaced by defaults.
        Settings::current()->setProcessingDelay(3.5);
        {
            PreferencesDialog dialog;
            // Index 1 is the portable ini file and index 0 the native store. The move happens
            // inside this call, which is why the file is checked before any button is pressed.
            child<QComboBox>(&dialog, "m_prefsLocationComboBox")->setCurrentIndex(1);
            QVERIFY(QFile::exists(ini));
            QCOMPARE(Settings::current()->storage(), SettingsStorage::PortableIni);
            click(dialog, QDialogButtonBox::Cancel);
        }
        QCOMPARE(Settings::current()->storage(), SettingsStorage::PortableIni);
        QCOMPARE(Settings::current()->processingDelay(), 3.5);
        // Changed while the ini file is the store. After the move back 4.0 must be found; 3.5
        // would mean the native store had kept its old content and the ini values were lost.
        Settings::current()->setProcessingDelay(4.0);
        {
            PreferencesDialog dialog;
            auto *location = child<QComboBox>(&dialog, "m_prefsLocationComboBox");
            QCOMPARE(location->currentIndex(), 1);
            location->setCurrentIndex(0);
            click(dialog, QDialogButtonBox::Cancel);
        }
        QVERIFY(!QFile::exists(ini));
        QCOMPARE(Settings::current()->storage(), SettingsStorage::Native);
        QCOMPARE(Settings::current()->processingDelay(), 4.0);
    }

    void unwritableIniGivesTheBoxAndNoSwitch()
    {
        // A plain file stands where a folder is needed, so nothing can be created below it. Unlike
        // permission bits, this also stops a test run as root.
        const QString blocker = m_dir->filePath(QStringLiteral("blocker"));
        {
            QFile file(blocker);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        const QString ini = blocker + QStringLiteral("/mirovane.ini");
        PreferencesDialog::setIniFilePath(ini);
        // The pointer is kept to show that the failed switch left the very same Settings object in
        // place, not an equal one.
        Settings *before = Settings::current();
        PreferencesDialog dialog;
        auto *location = child<QComboBox>(&dialog, "m_prefsLocationComboBox");
        BoxCatcher boxes;
        location->setCurrentIndex(1);
        QCOMPARE(boxes.texts, QStringList{QStringLiteral("Cannot write to '%1'.\nEnsure the file and folder have write "
                                                         "permission or move the executable to a folder with write "
                                                         "permission.")
                                              .arg(ini)});
        // The box alone is not enough: the list has to return to entry 0, or it would show a
        // location that is not in use.
        QCOMPARE(location->currentIndex(), 0);
        QCOMPARE(Settings::current(), before);
        QCOMPARE(Settings::current()->storage(), SettingsStorage::Native);
    }

    // Each dialog's Help opens its own page.
    void helpButtonsShowTheirTopics()
    {
        // Lives across both dialogs, so a box raised by either Help button fails the check at the
        // end.
        BoxCatcher boxes;
        {
            PreferencesDialog dialog;
            click(dialog, QDialogButtonBox::Help);
            QVERIFY(HelpWindow::existing());
            QCOMPARE(HelpWindow::existing()->currentTopic(), QStringLiteral("Preferences_window"));
        }
        {
            LocaleDialog dialog(nullptr, QLocale(QStringLiteral("en_US")));
            click(dialog, QDialogButtonBox::Help);
            // The help window from the first dialog may still be there, so its topic has to change
            // to the page of the dialog that asked last.
            QCOMPARE(HelpWindow::existing()->currentTopic(), QStringLiteral("Locale"));
        }
        QVERIFY(boxes.texts.isEmpty());
    }

    // Moving back fails when the native store cannot be written: the ini file stays the store, and
    // the user is told instead of finding the preferences gone at the next start.
    void unwritableNativeStoreKeepsTheIni()
    {
        const QString ini = PreferencesDialog::iniFilePath();
        // The move to the ini file is made while the native store can still be written, so that
        // only the way back fails.
        QVERIFY(Application::switchToPortableSettings(ini));
        const QString blocker = m_dir->filePath(QStringLiteral("blocker"));
        {
            QFile file(blocker);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        // A path set now applies to QSettings objects made from here on, which is how the move
        // back meets the blocked folder. The blocker is a file, so no folder called config can be
        // made below it.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, blocker + QStringLiteral("/config"));
        PreferencesDialog dialog;
        auto *location = child<QComboBox>(&dialog, "m_prefsLocationComboBox");
        QCOMPARE(location->currentIndex(), 1);
        BoxCatcher boxes;
        location->setCurrentIndex(0);
        QCOMPARE(boxes.texts, QStringList{QStringLiteral("Cannot write preferences to the System settings store.")});
        // The refused move puts the list back on the ini entry, the counterpart of
        // unwritableIniGivesTheBoxAndNoSwitch.
        QCOMPARE(location->currentIndex(), 1);
        QVERIFY(QFile::exists(ini));
        QCOMPARE(Settings::current()->storage(), SettingsStorage::PortableIni);
    }

    // Edit > Preferences... in the window: what OK changed reaches the window at once.
    void windowAppliesTheAcceptedChanges()
    {
        MainWindow window;
        QCOMPARE(window.actions()->mainToolBar()->iconSize(), QSize(24, 24));
        // Queued before the action is triggered, because trigger() does not return while the modal
        // dialog is open. The lambda runs in the dialog's own event loop, fills it in and presses
        // OK, which lets trigger() return.
        QTimer::singleShot(0, [] {
            auto *dialog = qobject_cast<PreferencesDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            child<QComboBox>(dialog, "m_iconSizeComboBox")->setCurrentIndex(2);
            child<QDoubleSpinBox>(dialog, "m_maxMemorySpinBox")->setValue(12);
            auto *schemes = child<QComboBox>(dialog, "m_colorSchemeComboBox");
            schemes->setCurrentIndex(schemes->findData(int(ColorScheme::Candy)));
            click(*dialog, QDialogButtonBox::Ok);
        });
        const QList<QAction *> actions = window.findChildren<QAction *>(QStringLiteral("m_editPreferencesAction"));
        // Exactly one action may have this name, since first() below would otherwise pick one of
        // several.
        QCOMPARE(actions.size(), 1);
        actions.first()->trigger();
        // Entry 2 is the large size, 32 pixels, against 24 when the window was built. The window
        // is not recreated, so it must have applied the change itself.
        QCOMPARE(window.actions()->mainToolBar()->iconSize(), QSize(32, 32));
        QCOMPARE(Settings::current()->maxMemoryUsage(), 12.0);
        QCOMPARE(window.scene()->backgroundBrush().color(),
                 Colors::current()->colorForScheme(ColorScheme::Candy, ColorRole::Background));
    }
};

MIROVANE_TEST_MAIN(TstPreferences)
#include "tst_preferences.moc"
