/*
 * Checks that rethemeIcons, called on a root widget, brings the icons, tab icons and style sheets
 * below it in line with the theme in the current Settings. The test marks widgets of several kinds
 * under the light theme, then switches to dark and back, running the walk by hand after each
 * switch. Results are compared as images with icons requested afresh under the same theme.
 */
#include "testmain.h"

#include "settings/Settings.h"
#include "widgets/FilterEdit.h"
#include "widgets/InterfaceHelpers.h"
#include "widgets/ThemedIcons.h"

#include <QDialog>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Icons made separately can't be compared directly, so their pixels are, at the first size on
// offer. An icon without sizes yields a null image.
QImage imageOf(const QIcon &icon)
{
    const QList<QSize> sizes = icon.availableSizes();
    return sizes.isEmpty() ? QImage() : icon.pixmap(sizes.first()).toImage();
}

bool showsThemedIcon(const QAbstractButton *button, const QString &name)
{
    // Two null images compare equal, so without the first check a name that loads no picture would
    // pass.
    return !imageOf(button->icon()).isNull() && imageOf(button->icon()) == imageOf(themedIcon(name));
}

} // namespace

// One walk over a window gives every themed icon under it the theme in force, however deep it sits
// and whatever made it, and leaves alone what was not given a theme.
class TstThemedIcons : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        // Qt Test calls initTestCase before the tests, so the theme is changed in a file in the
        // temporary directory and not in the user's settings.
        Settings::setCurrent(new Settings(m_dir.filePath(QStringLiteral("settings.ini"))));
    }

    void walkRethemesEverythingUnderTheRoot()
    {
        // Starting in light makes the first pass of the loop, dark, a real change.
        Settings::current()->setUiTheme(UiTheme::Light);
        QWidget root;
        auto *layout = new QVBoxLayout(&root);
        auto *button = new QToolButton(&root);
        setThemedIcon(button, QStringLiteral("save@2x.png"));
        layout->addWidget(button);
        // An editor inside an editor.
        auto *editor = new QWidget(&root);
        // The button sits two levels below the root's child list, in no layout, so the walk must
        // follow parentage.
        auto *inner = new QToolButton(new QWidget(editor));
        setThemedIcon(inner, QStringLiteral("arrow-up@2x.png"));
        layout->addWidget(editor);
        auto *tabs = new QTabWidget(&root);
        auto *info = new QWidget(tabs);
        auto *plain = new QWidget(tabs);
        tabs->addTab(info, QStringLiteral("Info"));
        tabs->addTab(plain, QStringLiteral("Data"));
        setThemedTabIcon(tabs, info, QStringLiteral("info-button@1x.png"));
        // An empty name gives the tab no icon, and it must still have none after each walk.
        setThemedTabIcon(tabs, plain, QString());
        layout->addWidget(tabs);
        // A window opened from the root.
        auto *dialog = new QDialog(&root);
        // The dialog is a window of its own but a child of root, so its button must be reached
        // too.
        auto *dialogButton = new QToolButton(dialog);
        setThemedIcon(dialogButton, QStringLiteral("add-button@2x.png"));
        auto *search = new FilterEdit(&root, QStringLiteral("Filter"), false);
        layout->addWidget(search);
        const QString sheet = QStringLiteral("QTreeWidget::item{height:40px;}");
        auto *tree = new QTreeWidget(&root);
        setDarkThemeStyleSheet(tree, sheet);
        layout->addWidget(tree);
        // An icon of its own, not one of the theme's.
        QPixmap own(16, 16);
        own.fill(Qt::red);
        auto *unthemed = new QToolButton(&root);
        unthemed->setIcon(QIcon(own));
        layout->addWidget(unthemed);
        // The sheet is for the dark theme, so under light the tree has none yet.
        QCOMPARE(tree->styleSheet(), QString());

        // Dark then light tests both directions: the tree's sheet must appear and then be taken
        // away again.
        for (const UiTheme theme : {UiTheme::Dark, UiTheme::Light}) {
            Settings::current()->setUiTheme(theme);
            rethemeIcons(&root);
            QVERIFY(showsThemedIcon(button, QStringLiteral("save@2x.png")));
            QVERIFY(showsThemedIcon(inner, QStringLiteral("arrow-up@2x.png")));
            QVERIFY(showsThemedIcon(dialogButton, QStringLiteral("add-button@2x.png")));
            QCOMPARE(imageOf(tabs->tabIcon(0)), imageOf(themedIcon(QStringLiteral("info-button@1x.png"))));
            QVERIFY(tabs->tabIcon(1).isNull());
            QCOMPARE(imageOf(search->clearButton()->icon()),
                     themedPixmap(QStringLiteral("search_cancel.png")).toImage());
            QCOMPARE(tree->styleSheet(), theme == UiTheme::Dark ? sheet : QString());
            QCOMPARE(imageOf(unthemed->icon()), own.toImage());
            // The empty name marks a button that was never given a themed icon; its red pixmap
            // must outlast both walks.
            QCOMPARE(themedIconName(unthemed), QString());
        }
    }
};

MIROVANE_TEST_MAIN(TstThemedIcons)
#include "tst_themedicons.moc"
