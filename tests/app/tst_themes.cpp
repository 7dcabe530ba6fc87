#include "app/DocumentCommands.h"
#include "app/ExplorePanelDialogs.h"
#include "app/MainActions.h"
#include "app/MainWindow.h"
#include "app/ThemeCommands.h"
#include "canvas/GraphPane.h"
#include "canvas/ItemPane.h"
#include "data/ColorText.h"
#include "graph/GraphScene.h"
#include "graph/Node.h"
#include "panels/ModalDriver.h"
#include "panels/PanelDialogs.h"
#include "settings/Settings.h"
#include "widgets/InterfaceHelpers.h"
#include "widgets/ThemedIcons.h"

#include "BoxCatcher.h"
#include "ExampleWindow.h"
#include "testmain.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDirIterator>
#include <QPointer>
#include <QFile>
#include <QPainter>
#include <QPushButton>
#include <QSet>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>

namespace {

bool desktopIsDark = false;

// Identifies an image by its pixels, whatever file or icon it came from.
QByteArray pixelKey(const QImage &image)
{
    if (image.isNull())
        return QByteArray();
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    QByteArray key(reinterpret_cast<const char *>(argb.constBits()), int(argb.sizeInBytes()));
    key.prepend(QByteArray::number(argb.width()) + 'x' + QByteArray::number(argb.height()) + ':');
    return key;
}

QSet<QByteArray> keysOfSet(const QString &folder)
{
    QSet<QByteArray> keys;
    QDirIterator it(folder, QDir::Files);
    while (it.hasNext())
        keys.insert(pixelKey(QImage(it.next())));
    return keys;
}

QByteArray keyOfIcon(const QIcon &icon)
{
    const QList<QSize> sizes = icon.availableSizes();
    if (sizes.isEmpty())
        return QByteArray();
    return pixelKey(icon.pixmap(sizes.first()).toImage());
}

// An icon the panel shows, where it shows it and the themed name it was given (empty: none).
struct ShownIcon
{
    QString where;
    QIcon icon;
    QString name;
};

// The icons of the panel's buttons and tabs, in its editors and the Characters view too.
QList<ShownIcon> shownIcons(QWidget *panel)
{
    QList<ShownIcon> icons;
    for (QAbstractButton *button : panel->findChildren<QAbstractButton *>()) {
        icons.append({QString::fromLatin1(button->metaObject()->className()) + QLatin1Char(' ')
                          + button->toolTip().left(40),
                      button->icon(), themedIconName(button)});
    }
    for (QTabWidget *tabs : panel->findChildren<QTabWidget *>()) {
        for (int i = 0; i < tabs->count(); ++i)
            icons.append({QStringLiteral("tab ") + tabs->tabText(i), tabs->tabIcon(i),
                          themedTabIconName(tabs->widget(i))});
    }
    return icons;
}

// What differs from the theme in force: an icon unlike themedIcon of its name, or one that only
// the other theme's set holds.
QStringList iconsOffTheme(QWidget *panel)
{
    static const QSet<QByteArray> light = keysOfSet(QStringLiteral(":/icons/light"));
    static const QSet<QByteArray> dark = keysOfSet(QStringLiteral(":/icons/dark"));
    const bool inDark = uiTheme() == UiTheme::Dark;
    QStringList off;
    for (const ShownIcon &shown : shownIcons(panel)) {
        const QByteArray key = keyOfIcon(shown.icon);
        if (!shown.name.isEmpty() && key != keyOfIcon(themedIcon(shown.name)))
            off.append(shown.where + QStringLiteral(" (not ") + shown.name + QLatin1Char(')'));
        else if (!key.isEmpty() && (inDark ? light : dark).contains(key)
                 && !(inDark ? dark : light).contains(key))
            off.append(shown.where + QStringLiteral(" (other theme)"));
    }
    return off;
}

void clickTab(QTabWidget *tabs, int index)
{
    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, Qt::NoModifier, tabs->tabBar()->tabRect(index).center());
}

// Edit > Preferences, the theme chosen in its list as a person chooses it, then OK.
void chooseThemeInPreferences(MainWindow &window, const QString &theme)
{
    ModalDriver<QDialog> driver([theme](QDialog *dialog) {
        auto *combo = dialog->findChild<QComboBox *>(QStringLiteral("m_uiThemeComboBox"));
        auto *tabs = dialog->findChild<QTabWidget *>();
        if (!combo || !tabs) {
            dialog->reject();
            return;
        }
        for (int i = 0; i < tabs->count(); ++i) {
            if (tabs->widget(i)->isAncestorOf(combo))
                clickTab(tabs, i);
        }
        QTest::mouseClick(combo, Qt::LeftButton);
        QAbstractItemView *list = combo->view();
        if (!QTest::qWaitFor([list] { return list->isVisible(); })) {
            dialog->reject();
            return;
        }
        // The arrow keys walk the open list to the entry, Enter takes it.
        const int entry = combo->findText(theme);
        while (list->currentIndex().row() != entry) {
            const int row = list->currentIndex().row();
            QTest::keyClick(list, row < entry ? Qt::Key_Down : Qt::Key_Up);
            if (list->currentIndex().row() == row)
                break;
        }
        QTest::keyClick(list, Qt::Key_Return);
        auto *buttons = dialog->findChild<QDialogButtonBox *>(QStringLiteral("m_buttonBox"));
        QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
    });
    window.actions()->preferencesAction()->trigger();
}

} // namespace

// The interface theme: the dark style sheet and the two icon sets.
class TstThemes : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    ExplorePanelDialogs m_panelDialogs;

    // A copy of an example document with its data, so that its runs write into the scratch folder.
    QString copyExample()
    {
        const QString examples = QStringLiteral(MIROVANE_FIXTURES "/../../examples/");
        for (const char *name : {"large_orders.transform", "sales.csv"}) {
            const QString target = m_dir.filePath(QLatin1String(name));
            QFile::remove(target);
            QFile::copy(examples + QLatin1String(name), target);
        }
        return m_dir.filePath(QStringLiteral("large_orders.transform"));
    }

    // Icons the window shows that are found in only one of the two sets.
    static void countIcons(MainWindow &window, int *lightOnly, int *darkOnly, QStringList *lightNames)
    {
        static const QSet<QByteArray> light = keysOfSet(QStringLiteral(":/icons/light"));
        static const QSet<QByteArray> dark = keysOfSet(QStringLiteral(":/icons/dark"));
        *lightOnly = 0;
        *darkOnly = 0;
        const auto count = [&](const QIcon &icon, const QString &name) {
            const QByteArray key = keyOfIcon(icon);
            if (key.isEmpty() || (light.contains(key) && dark.contains(key)))
                return;
            if (light.contains(key)) {
                ++*lightOnly;
                lightNames->append(name);
            } else if (dark.contains(key)) {
                ++*darkOnly;
            }
        };
        for (QAction *action : window.findChildren<QAction *>())
            count(action->icon(), action->objectName());
        for (QAbstractButton *button : window.findChildren<QAbstractButton *>())
            count(button->icon(), QString::fromLatin1(button->metaObject()->className()) + QLatin1Char(' ')
                                      + button->objectName() + QLatin1Char(' ') + button->toolTip().left(40));
    }

    // Shows the example document from fresh copies of the examples, in which one order row carries
    // a value too many: the input then has both warnings and information to show.
    bool showDocumentWithRaggedInput(MainWindow &window, const QString &folder, const QString &document)
    {
        if (!copyExamples(folder))
            return false;
        QFile sales(QDir(folder).filePath(QStringLiteral("sales.csv")));
        if (!sales.open(QIODevice::Append))
            return false;
        sales.write("SO-19999,2026-06-01,North,Mei Chen,Keyboard,1,49.00,49.00,gift\n");
        sales.close();
        window.resize(1400, 900);
        window.show();
        return QTest::qWaitForWindowExposed(&window)
               && window.documents()->openDocument(QDir(folder).filePath(document));
    }

private slots:
    void initTestCase()
    {
        qunsetenv("MIROVANE_THEME");
        Settings::setCurrent(new Settings(m_dir.filePath(QStringLiteral("settings.ini"))));
        Settings::current()->setOpenAutoRun(AutoRunOnOpen::LeaveAutoRunEnabled);
        // The program's Characters view, with the icons of its own tools.
        PanelDialogs::setCurrent(&m_panelDialogs);
    }

    void cleanupTestCase()
    {
        PanelDialogs::setCurrent(nullptr);
    }

    void init()
    {
        desktopIsDark = false;
        setDarkThemeProbe([] { return desktopIsDark; });
        Settings::current()->setUiTheme(UiTheme::Automatic);
    }

    void cleanup()
    {
        setDarkThemeProbe({});
        qApp->setStyleSheet(QString());
    }

    void startAppliesTheEffectiveTheme_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<bool>("desktopDark");
        QTest::addColumn<int>("applied");
        QTest::newRow("automatic, light desktop") << int(UiTheme::Automatic) << false << int(UiTheme::Light);
        QTest::newRow("automatic, dark desktop") << int(UiTheme::Automatic) << true << int(UiTheme::Dark);
        QTest::newRow("light, dark desktop") << int(UiTheme::Light) << true << int(UiTheme::Light);
        QTest::newRow("dark, light desktop") << int(UiTheme::Dark) << false << int(UiTheme::Dark);
    }

    void startAppliesTheEffectiveTheme()
    {
        QFETCH(int, stored);
        QFETCH(bool, desktopDark);
        QFETCH(int, applied);
        Settings::current()->setUiTheme(UiTheme(stored));
        desktopIsDark = desktopDark;
        MainWindow window;
        QCOMPARE(int(window.theme()->appliedUiTheme()), applied);
        QCOMPARE(qApp->styleSheet().isEmpty(), applied == int(UiTheme::Light));
        const QString expected = applied == int(UiTheme::Dark) ? QStringLiteral(":/icons/dark/save@2x.png")
                                                                : QStringLiteral(":/icons/light/save@2x.png");
        QCOMPARE(keyOfIcon(window.findChild<QAction *>(QStringLiteral("m_fileSaveAction"))->icon()),
                 pixelKey(QImage(expected)));
    }

    void toggleStoresTheOppositeTheme()
    {
        MainWindow window;
        QCOMPARE(window.theme()->appliedUiTheme(), UiTheme::Light);
        QVERIFY(qApp->styleSheet().isEmpty());
        QVERIFY(window.actions()->toggleThemeAction()->isEnabled());

        window.actions()->toggleThemeAction()->trigger();
        QCOMPARE(Settings::current()->uiTheme(), UiTheme::Dark);
        QCOMPARE(window.theme()->appliedUiTheme(), UiTheme::Dark);
        QVERIFY(qApp->styleSheet().contains(QLatin1String("QWidget")));
        QVERIFY(Settings::current()->flag(QStringLiteral("top_center_pane_colors")));

        window.actions()->toggleThemeAction()->trigger();
        QCOMPARE(Settings::current()->uiTheme(), UiTheme::Light);
        QCOMPARE(window.theme()->appliedUiTheme(), UiTheme::Light);
        QVERIFY(qApp->styleSheet().isEmpty());
    }

    // A switch gives every themed icon of the window again from the new set: the tool bar and
    // menus, the left pane, the panel in the right pane, the log pane and the status bar.
    void everyIconComesFromTheNewSet()
    {
        BoxCatcher boxes(QMessageBox::No);
        MainWindow window;
        window.resize(1400, 900);
        QVERIFY(window.documents()->openDocument(copyExample()));
        QList<Node *> transforms = window.scene()->nodesOfType(Node::TransformType);
        QVERIFY(!transforms.isEmpty());
        // The Filter's panel holds editors with icons of their own.
        for (Node *node : transforms) {
            if (node->documentName() == QLatin1String("Filter"))
                node->setSelected(true);
        }
        QVERIFY(window.itemPane()->hasPanel());

        int lightOnly = 0;
        int darkOnly = 0;
        QStringList lightNames;
        countIcons(window, &lightOnly, &darkOnly, &lightNames);
        QVERIFY(lightOnly > 20);
        QCOMPARE(darkOnly, 0);

        desktopIsDark = true;
        window.theme()->onUpdateUITheme();
        QCOMPARE(window.theme()->appliedUiTheme(), UiTheme::Dark);
        lightNames.clear();
        countIcons(window, &lightOnly, &darkOnly, &lightNames);
        QVERIFY2(lightOnly == 0, qPrintable(lightNames.join(QStringLiteral(", "))));
        QVERIFY(darkOnly > 20);

        desktopIsDark = false;
        window.theme()->onUpdateUITheme();
        countIcons(window, &lightOnly, &darkOnly, &lightNames);
        QCOMPARE(darkOnly, 0);
    }

    void panelIconsFollowThemeChosenInPreferences_data()
    {
        QTest::addColumn<QString>("document");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("kind");
        const QString orders = QStringLiteral("large_orders.transform");
        QTest::newRow("input with warnings and info") << orders << int(Node::InputType) << QString();
        // Their option editors hold buttons and column choosers with icons of their own.
        QTest::newRow("dedupe") << orders << int(Node::TransformType) << QStringLiteral("Dedupe");
        QTest::newRow("filter") << orders << int(Node::TransformType) << QStringLiteral("Filter");
        QTest::newRow("sort") << orders << int(Node::TransformType) << QStringLiteral("Sort");
        QTest::newRow("output") << orders << int(Node::OutputType) << QString();
        QTest::newRow("chart") << QStringLiteral("sales_by_region.transform") << int(Node::ChartType)
                               << QString();
    }

    // The panel shown while the user switches the theme in Preferences, to Dark and back to Light:
    // every icon it shows, on its buttons, in its editors and on its tabs, is the new theme's.
    void panelIconsFollowThemeChosenInPreferences()
    {
        QFETCH(QString, document);
        QFETCH(int, type);
        QFETCH(QString, kind);
        Settings::current()->setUiTheme(UiTheme::Light);
        QTemporaryDir dir;
        BoxCatcher boxes(QMessageBox::Discard);
        MainWindow window;
        QVERIFY(showDocumentWithRaggedInput(window, dir.path(), document));
        window.actions()->runEverythingAction()->trigger();
        Node *item = nullptr;
        for (Node *node : window.scene()->nodesOfType(type)) {
            if (kind.isEmpty() || node->documentName() == kind)
                item = node;
        }
        QVERIFY(item);
        clickItemOnCanvas(window, item);
        QCOMPARE(window.itemPane()->shownNode(), item);
        QWidget *panel = window.itemPane()->panelWidget();
        QVERIFY(panel);
        const QList<ShownIcon> named = shownIcons(panel);
        const auto hasName = [](const ShownIcon &icon) { return !icon.name.isEmpty(); };
        QVERIFY(std::count_if(named.begin(), named.end(), hasName) >= 15);
        if (type == Node::InputType) {
            // The case a user meets first: the Info tab of the input.
            auto *tabs = panel->findChild<QTabWidget *>();
            QVERIFY(tabs);
            const QList<ShownIcon> icons = shownIcons(panel);
            for (const QString &tab : {QStringLiteral("tab Warnings"), QStringLiteral("tab Info")}) {
                const auto shown = std::find_if(icons.begin(), icons.end(),
                                                [&tab](const ShownIcon &icon) { return icon.where == tab; });
                QVERIFY(shown != icons.end());
                QVERIFY2(!shown->icon.isNull(), qPrintable(tab));
            }
            for (int i = 0; i < tabs->count(); ++i) {
                if (tabs->tabText(i) == QLatin1String("Info"))
                    clickTab(tabs, i);
            }
            QCOMPARE(tabs->tabText(tabs->currentIndex()), QStringLiteral("Info"));
        }
        QVERIFY2(iconsOffTheme(panel).isEmpty(), qPrintable(iconsOffTheme(panel).join(QStringLiteral(", "))));

        chooseThemeInPreferences(window, QStringLiteral("Dark"));
        QCOMPARE(window.theme()->appliedUiTheme(), UiTheme::Dark);
        QCOMPARE(window.itemPane()->panelWidget(), panel);
        QVERIFY2(iconsOffTheme(panel).isEmpty(), qPrintable(iconsOffTheme(panel).join(QStringLiteral(", "))));

        chooseThemeInPreferences(window, QStringLiteral("Light"));
        QCOMPARE(window.theme()->appliedUiTheme(), UiTheme::Light);
        QCOMPARE(window.itemPane()->panelWidget(), panel);
        QVERIFY2(iconsOffTheme(panel).isEmpty(), qPrintable(iconsOffTheme(panel).join(QStringLiteral(", "))));
    }

    // The check follows the desktop, but never under a modal window.
    void checkWaitsForModalWindows()
    {
        MainWindow window;
        QVERIFY(window.theme()->uiThemeTimer());
        QCOMPARE(window.theme()->uiThemeTimer()->interval(), 5000);
        desktopIsDark = true;
        UiTheme seenUnderModal = UiTheme::Automatic;
        QDialog modal(&window);
        QTimer::singleShot(0, &modal, [&] {
            window.theme()->onUpdateUITheme();
            seenUnderModal = window.theme()->appliedUiTheme();
            modal.reject();
        });
        modal.exec();
        QCOMPARE(seenUnderModal, UiTheme::Light);
        window.theme()->onUpdateUITheme();
        QCOMPARE(window.theme()->appliedUiTheme(), UiTheme::Dark);
    }

    // The desktop can turn dark while a button is held on the canvas. The canvas then replays the
    // held mouse over its items while the new style reaches every widget, and that can move the
    // selection: the panel of the item left must outlive the walk over the widgets.
    void panelLeftDuringTheSwitchOutlivesIt()
    {
        QTemporaryDir dir;
        MainWindow window;
        QVERIFY(showExampleDocument(window, dir.path(), QStringLiteral("sales_by_region.transform")));
        Node *input = nullptr;
        Node *chart = nullptr;
        for (Node *node : window.scene()->nodes()) {
            if (node->type() == Node::InputType)
                input = node;
            else if (node->type() == Node::ChartType)
                chart = node;
        }
        QVERIFY(input && chart);
        GraphPane *canvas = window.graphPane();
        const QPoint onChart = canvas->mapFromScene(chart->sceneBoundingRect().center());
        QTest::mousePress(canvas->viewport(), Qt::LeftButton, Qt::NoModifier, onChart);
        window.scene()->clearSelection();
        input->setSelected(true);
        QPointer<QWidget> panel = window.itemPane()->panelWidget();
        QVERIFY(panel);
        bool switching = true;
        bool goneWhileSwitching = false;
        QObject::connect(panel, &QObject::destroyed, [&] { goneWhileSwitching = switching; });

        desktopIsDark = true;
        window.theme()->onUpdateUITheme();
        switching = false;
        QCOMPARE(window.theme()->appliedUiTheme(), UiTheme::Dark);
        QVERIFY(!goneWhileSwitching);
        QTest::mouseRelease(canvas->viewport(), Qt::LeftButton, Qt::NoModifier, onChart);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The pane follows the selection the replay left, and the panel left is gone by now.
        const QList<Node *> selected = window.scene()->nodes(true);
        QCOMPARE(window.itemPane()->shownNode(), selected.size() == 1 ? selected.first() : nullptr);
        QCOMPARE(panel.isNull(), window.itemPane()->shownNode() != input);
    }

    // Automatic asks the desktop's palette: the palette our dark sheet paints on the widgets must
    // not count as the desktop going dark.
    void automaticIgnoresOurOwnSheet()
    {
        setDarkThemeProbe({});
        MainWindow window;
        QVERIFY(!systemUsesDarkTheme());
        window.actions()->toggleThemeAction()->trigger();
        QCOMPARE(window.theme()->appliedUiTheme(), UiTheme::Dark);
        window.show();
        QCoreApplication::processEvents();
        QVERIFY(!systemUsesDarkTheme());
        Settings::current()->setUiTheme(UiTheme::Automatic);
        window.theme()->onUpdateUITheme();
        QCOMPARE(window.theme()->appliedUiTheme(), UiTheme::Light);
    }

    // In the dark theme a disabled icon is its image under a half-transparent dark grey.
    void darkDisabledIconsAreDimmed()
    {
        Settings::current()->setUiTheme(UiTheme::Dark);
        const QString name = QStringLiteral("save@2x.png");
        const QPixmap normal = themedPixmap(name);
        const QIcon icon = themedIcon(name);
        const QSize size = normal.size();
        const QImage disabled = icon.pixmap(size, QIcon::Disabled).toImage().convertToFormat(QImage::Format_ARGB32);
        const QImage source = normal.toImage().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(disabled.size(), source.size());
        QImage expected = source;
        expected.setDevicePixelRatio(disabled.devicePixelRatio());
        {
            QPainter painter(&expected);
            painter.fillRect(expected.rect(), QColor(48, 47, 47, 128));
        }
        QCOMPARE(disabled, expected);
    }
};

MIROVANE_TEST_MAIN(TstThemes)
#include "tst_themes.moc"
