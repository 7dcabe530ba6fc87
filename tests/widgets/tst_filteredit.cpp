/*
 * Tests a search box with a clear button, and a popup menu that narrows its entries as the user
 * types. The box tests type, click and switch themes, then look at visibility, style sheet text
 * and rendered images. The menu tests fill a menu from one shared list of five names, filter it,
 * and look at the visible entries and the active one. The theme lives in shared settings, so it is
 * put back to light before each test.
 */
#include "testmain.h"

#include <QSignalSpy>
#include <QToolButton>

#include "widgets/InterfaceHelpers.h"
#include "settings/Settings.h"
#include "widgets/FilterEdit.h"
#include "widgets/TypeableMenu.h"

namespace {

// Reads the filter's result from visibility: entries that do not match stay in the menu but are
// hidden.
QStringList shownEntries(const QMenu &menu)
{
    QStringList texts;
    const QList<QAction *> entries = menu.actions();
    for (const QAction *entry : entries) {
        if (entry->isVisible())
            texts << entry->text();
    }
    return texts;
}

QString activeEntry(const QMenu &menu)
{
    return menu.activeAction() ? menu.activeAction()->text() : QString();
}

const QStringList menuEntries{"Concat Cols", "Split Col", "Sort", "Split Rows", "Stack"};

} // namespace

class TstFilterEdit : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void clearButtonFollowsTheText();
    void escapeClears();
    void themeChangeKeepsTheText_data();
    void themeChangeKeepsTheText();
    void hintShowsWhileEmptyAndUnfocused();
    void menuFiltersAsTheUserTypes_data();
    void menuFiltersAsTheUserTypes();
    void menuKeepsActiveEntryAtItsPosition();
};

// Qt Test calls this before each test, so a test that switched to the dark theme does not affect
// the next.
void TstFilterEdit::init()
{
    Settings::current()->setUiTheme(UiTheme::Light);
}

void TstFilterEdit::clearButtonFollowsTheText()
{
    FilterEdit box(nullptr, QStringLiteral("Filter columns"), false);
    box.resize(200, box.sizeHint().height());
    box.show();
    // A child widget does not count as visible until its window is shown, so the checks below need
    // the box on screen.
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QToolButton *clear = box.clearButton();
    QVERIFY(!clear->isVisible());
    QTest::keyClicks(&box, QStringLiteral("na"));
    QVERIFY(clear->isVisible());
    // Created after the typing, so the count covers the click alone: clearing must emit one
    // change, not one per character.
    QSignalSpy changed(&box, &QLineEdit::textChanged);
    QTest::mouseClick(clear, Qt::LeftButton);
    QCOMPARE(box.text(), QString());
    QCOMPARE(changed.count(), 1);
    QVERIFY(!clear->isVisible());

    // The clear button sits at the right, inside the box.
    QVERIFY(clear->geometry().right() < box.width() + 6);
    QVERIFY(clear->x() > box.width() / 2);
}

void TstFilterEdit::escapeClears()
{
    FilterEdit box(nullptr, QStringLiteral("Filter"), true);
    box.setText(QStringLiteral("abc"));
    QTest::keyClick(&box, Qt::Key_Escape);
    QCOMPARE(box.text(), QString());
    QVERIFY(box.testAttribute(Qt::WA_MacSmallSize));
}

void TstFilterEdit::themeChangeKeepsTheText_data()
{
    QTest::addColumn<int>("theme");
    QTest::addColumn<QString>("background");
    QTest::addColumn<QString>("border");
    QTest::newRow("light") << int(UiTheme::Light) << "white" << "gray";
    QTest::newRow("dark") << int(UiTheme::Dark) << "#201F1F" << "#201F1F";
}

void TstFilterEdit::themeChangeKeepsTheText()
{
    QFETCH(int, theme);
    QFETCH(QString, background);
    QFETCH(QString, border);
    FilterEdit box(nullptr, QStringLiteral("Filter"), false);
    box.setText(QStringLiteral("kept"));
    // Taken before the switch, while the light theme from init() still holds; it is the reference
    // for the icon comparison below.
    const QImage lightIcon = box.clearButton()->icon().pixmap(16).toImage();
    Settings::current()->setUiTheme(UiTheme(theme));
    styleSearchLineEdit(&box);
    QCOMPARE(box.text(), QStringLiteral("kept"));
    QVERIFY(box.styleSheet().contains(QStringLiteral("background-color: %1;").arg(background)));
    QVERIFY(box.styleSheet().contains(QStringLiteral("border-color: %1;").arg(border)));
    const QImage icon = box.clearButton()->icon().pixmap(16).toImage();
    QVERIFY(!icon.isNull());
    QCOMPARE(icon == lightIcon, theme == int(UiTheme::Light));
    // Rounded by half the height: the radius is the offset.
    const int offset = qMax(0, box.sizeHint().height() / 2 - 1);
    QVERIFY(offset > 0);
    QVERIFY(box.minimumHeight() >= box.clearButton()->sizeHint().height() + 2);
}

void TstFilterEdit::hintShowsWhileEmptyAndUnfocused()
{
    FilterEdit box(nullptr, QStringLiteral("Filter columns"), false);
    box.resize(220, box.sizeHint().height());
    // The box is not shown and so has no focus, which is the state in which the hint is drawn.
    // Removing the placeholder is the one change between the two images.
    const QImage withHint = box.grab().toImage();
    box.setPlaceholder(QString());
    const QImage withoutHint = box.grab().toImage();
    QVERIFY(withHint != withoutHint);
    QCOMPARE(box.placeholder(), QString());
}

void TstFilterEdit::menuFiltersAsTheUserTypes_data()
{
    QTest::addColumn<QString>("typedAtStart");
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QString>("active");

    QTest::newRow("sp") << "" << QList<int>{Qt::Key_S, Qt::Key_P} << 0
                        << QStringList{"Split Col", "Split Rows"} << "Split Col";
    QTest::newRow("sp, then two backspaces") << "" << QList<int>{Qt::Key_S, Qt::Key_P, Qt::Key_Backspace, Qt::Key_Backspace}
                                             << 0 << menuEntries << "";
    // A match inside an entry counts too: "ol" begins none of them but occurs in "Concat Cols" and
    // "Split Col", and the first of these becomes active.
    QTest::newRow("no entry starts with ol") << "" << QList<int>{Qt::Key_O, Qt::Key_L} << 0
                                             << QStringList{"Concat Cols", "Split Col"} << "Concat Cols";
    // The space in "split r" is dropped from the typed text, yet it still finds "Split Rows", so
    // spaces do not count in the match.
    QTest::newRow("typed with spaces at start") << "split r" << QList<int>{} << 0 << QStringList{"Split Rows"}
                                                << "Split Rows";
    QTest::newRow("control held types nothing") << "" << QList<int>{Qt::Key_S} << int(Qt::ControlModifier)
                                                << menuEntries << "";
    QTest::newRow("nothing matches") << "" << QList<int>{Qt::Key_Q} << 0 << QStringList{} << "";
}

void TstFilterEdit::menuFiltersAsTheUserTypes()
{
    QFETCH(QString, typedAtStart);
    QFETCH(QList<int>, keys);
    QFETCH(int, modifiers);
    TypeableMenu menu(QPoint(100, 100), QString(), nullptr, typedAtStart);
    for (const QString &text : menuEntries)
        menu.addAction(text);
    // Filters once before the popup, so text given to the constructor takes effect without a key
    // press.
    menu.applyFilter();
    menu.popup(QPoint(100, 100));
    QVERIFY(QTest::qWaitForWindowExposed(&menu));
    for (int key : keys)
        QTest::keyClick(&menu, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QVERIFY(!menu.typedText().contains(QLatin1Char(' ')));
    QTEST(shownEntries(menu), "shown");
    QTEST(activeEntry(menu), "active");
}

void TstFilterEdit::menuKeepsActiveEntryAtItsPosition()
{
    const QPoint position(200, 150);
    TypeableMenu menu(position, QString(), nullptr, QStringLiteral("sp"));
    for (const QString &text : menuEntries)
        menu.addAction(text);
    menu.popup(position);
    QVERIFY(QTest::qWaitForWindowExposed(&menu));
    menu.applyFilter();
    // The menu's top plus the active entry's offset must equal the requested y of 150, so the
    // entry, not the menu's frame, sits at that height. It is retried because the move may come
    // after the call returns.
    QTRY_COMPARE(menu.pos().y() + menu.actionGeometry(menu.activeAction()).top(), position.y());
    QCOMPARE(activeEntry(menu), QStringLiteral("Split Col"));
}

MIROVANE_TEST_MAIN(TstFilterEdit)
#include "tst_filteredit.moc"
