/*
 * Fills a scene with simple nodes, hands them to an ActionPane and compares its buttons, category
 * list, tool tips and signals with the expected ones. The expected transforms are worked out from
 * the registry, not written down, so the tests follow when transforms are added. PaneFixture
 * builds the pane, and shownKinds() reads back which transforms it offers. Usage lists and options
 * live in the shared settings, so init() resets them before a pane is created.
 */
#include "canvas/ActionPane.h"
#include "canvas/SelectionCounts.h"
#include "settings/Settings.h"
#include "transform/Transform.h"
#include "transforms/AllTransforms.h"
#include "widgets/DelayedFilterEdit.h"
#include "widgets/HeaderLabel.h"
#include "widgets/HighlightUncheckedCheckBox.h"
#include "widgets/HoverButton.h"

#include "CanvasTestSupport.h"
#include "testmain.h"

#include <QComboBox>
#include <QSignalSpy>

namespace {

QStringList shownKinds(const ActionPaneWidgets *widgets)
{
    QStringList names;
    for (const TransformButton *button : widgets->transformButtons()) {
        // Asks for visibility relative to the pane's widgets, so a hidden window further up does
        // not matter. The names come in button order, and comparisons with kindNames() depend on
        // that order too.
        if (button->isVisibleTo(const_cast<ActionPaneWidgets *>(widgets)))
            names.append(button->transform()->typeName());
    }
    return names;
}

QStringList comboTexts(const QComboBox *combo)
{
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i)
        texts.append(combo->itemText(i));
    return texts;
}

// Category 0 stands for all categories. Hidden transforms are left out in any case, advanced ones
// only on request.
QStringList kindNames(bool advancedToo, int category = 0)
{
    QStringList names;
    for (const auto &prototype : transformRegistry().prototypes()) {
        if (prototype->isHidden() || (!advancedToo && prototype->isAdvanced()))
            continue;
        if (category != 0 && int(prototype->category()) != category)
            continue;
        names.append(prototype->typeName());
    }
    return names;
}

QStringList keywordMatches(const QStringList &words)
{
    // The first pass finds the highest number of matching words, the second keeps the transforms
    // that reach it. If one transform matches both of two words, those matching a single word drop
    // out.
    int best = 0;
    for (const auto &prototype : transformRegistry().prototypes()) {
        if (!prototype->isHidden())
            best = std::max(best, prototype->keywordMatchCount(words));
    }
    QStringList names;
    for (const auto &prototype : transformRegistry().prototypes()) {
        // The limit is at least 1. With no match at all the best is 0, and without the lower bound
        // every transform would qualify.
        if (!prototype->isHidden() && prototype->keywordMatchCount(words) >= std::max(1, best))
            names.append(prototype->typeName());
    }
    return names;
}

// A pane over a scene holding the given numbers of inputs and transforms.
struct PaneFixture {
    GraphScene scene;
    ActionPane *pane = nullptr;

    // One input is the default because the pane hides its transform section while the scene is
    // empty.
    explicit PaneFixture(int inputs = 1, int transforms = 0)
    {
        pane = new ActionPane();
        pane->resize(300, 800);
        // The pane must be shown, since the tests ask its parts for isVisible(), which is false
        // inside a hidden window.
        pane->show();
        for (int i = 0; i < inputs; ++i)
            addNodeOfType(scene, QStringLiteral("in%1").arg(i), Node::InputType, QPointF(0, 200 * i));
        for (int i = 0; i < transforms; ++i)
            addNodeOfType(scene, QStringLiteral("t%1").arg(i), Node::TransformType, QPointF(300, 200 * i), 1);
        // The pane does not learn of the nodes before this call, so it comes after they are all in
        // the scene.
        pane->updateForNodes(scene.nodes());
    }
    // The pane goes first: the body of the destructor runs before the scene, a member, is
    // destroyed.
    ~PaneFixture() { delete pane; }
    ActionPaneWidgets *w() const { return pane->widgets(); }
    void keywords(const QString &text) const
    {
        w()->keywordFilter()->setText(text);
        // Applies the filter at once instead of waiting for the delay of the filter field.
        w()->onMatchTextChanged();
    }
};

void clearUsage()
{
    Settings *settings = Settings::current();
    settings->setValue(QStringLiteral("recent_transforms_added"), QStringList());
    settings->setValue(QStringLiteral("all_transforms_added_count"), QStringList());
    // With advanced transforms shown, the expected list of a fresh pane is kindNames(true).
    settings->setShowAdvancedTransforms(true);
}

} // namespace

class TstActionPane : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void emptySceneShowsOnlyInputs();
    void categoriesAndAdvanced_data();
    void categoriesAndAdvanced();
    void keywords_data();
    void keywords();
    void keywordsTypedReachTheButtonsAfterTheirDelay();
    void usageListsAppearAndPersist();
    void mostUsedOrderBreaksTiesByName();
    void storedCountsSkipBadEntries();
    void resetFilters();
    void greyingFollowsTheSelection_data();
    void greyingFollowsTheSelection();
    void buttonsEmitRequests();
    void toolTips();
};

void TstActionPane::init()
{
    // Runs before each row of a table as well, so no row sees the usage lists left by another.
    clearUsage();
    Settings::current()->setValue(QStringLiteral("gray_left_pane_buttons"), false);
}

void TstActionPane::emptySceneShowsOnlyInputs()
{
    PaneFixture f(0, 0);
    ActionPaneWidgets *w = f.w();
    QVERIFY(w->inputHeader()->isVisible());
    QVERIFY(w->fromFileButton()->isVisible());
    QVERIFY(w->fromClipboardButton()->isVisible());
    QVERIFY(!w->transformHeader()->isVisible());
    QVERIFY(!w->outputHeader()->isVisible());
    QVERIFY(!w->categoryCombo()->isVisible());
    QVERIFY(!w->keywordFilter()->isVisible());
    QVERIFY(!w->toFileButton()->isVisible());
    // Without an input there is nothing to transform, so no transform button is offered.
    QVERIFY(shownKinds(w).isEmpty());

    // A single input node is enough to open the transform and output sections.
    f.pane->updateForNodes({addNodeOfType(f.scene, QStringLiteral("in"), Node::InputType, QPointF(0, 0))});
    QVERIFY(w->transformHeader()->isVisible());
    QVERIFY(w->toChartButton()->isVisible());
    QVERIFY(w->keywordFilter()->isVisible());
    QCOMPARE(shownKinds(w), kindNames(true));
    QCOMPARE(f.pane->objectName(), QStringLiteral("ActionPane"));
    QVERIFY(f.pane->minimumWidth() > w->sizeHint().width() / 2);
}

void TstActionPane::categoriesAndAdvanced_data()
{
    QTest::addColumn<int>("category");
    QTest::addColumn<bool>("advanced");
    // Seven categories, each with and without advanced transforms, give 14 rows.
    for (int category = 0; category <= 6; ++category) {
        const QByteArray name = transformCategoryName(category, false).toLatin1();
        QTest::newRow((name + ", all").constData()) << category << true;
        QTest::newRow((name + ", basic").constData()) << category << false;
    }
}

void TstActionPane::categoriesAndAdvanced()
{
    QFETCH(int, category);
    QFETCH(bool, advanced);
    PaneFixture f;
    ActionPaneWidgets *w = f.w();
    // The order is checked first because the test uses the category number as an index into this
    // list.
    QCOMPARE(comboTexts(w->categoryCombo()),
             (QStringList{"All transforms", "Merge transforms", "Column transforms", "Row transforms",
                          "Format transforms", "Analysis transforms", "Other transforms"}));
    w->advancedCheckBox()->setChecked(advanced);
    w->categoryCombo()->setCurrentIndex(category);
    QCOMPARE(shownKinds(w), kindNames(advanced, category));
    // A category leaves the "show advanced" box usable, unlike a usage list or keywords.
    QVERIFY(w->advancedCheckBox()->isEnabled());
    // Closing the section hides its buttons; opening it applies the filters again.
    QTest::mouseClick(w->transformHeader(), Qt::LeftButton);
    QVERIFY(shownKinds(w).isEmpty());
    QTest::mouseClick(w->transformHeader(), Qt::LeftButton);
    QCOMPARE(shownKinds(w), kindNames(advanced, category));
}

void TstActionPane::keywords_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("words");
    // A single letter is still returned as a word but is too short to filter.
    QTest::newRow("one letter does not filter") << "j" << QStringList{"j"};
    QTest::newRow("two letters") << "jo" << QStringList{"jo"};
    QTest::newRow("a comma separates") << "so,fi" << QStringList{"so", "fi"};
    // Words are put in lower case, a dash separates them and other punctuation is dropped, so "
    // Row-NUM!? " gives "row" and "num".
    QTest::newRow("dashes and punctuation") << " Row-NUM!? " << QStringList{"row", "num"};
    // The limit of two letters holds for a lone word only; two words of one letter each do filter.
    QTest::newRow("two one-letter words") << "a b" << QStringList{"a", "b"};
}

void TstActionPane::keywords()
{
    QFETCH(QString, text);
    QFETCH(QStringList, words);
    PaneFixture f;
    ActionPaneWidgets *w = f.w();
    w->advancedCheckBox()->setChecked(false);
    // Index 3 is "Row transforms". Starting from a narrow list without advanced transforms makes
    // it visible that keywords override both settings.
    w->categoryCombo()->setCurrentIndex(3);
    const QStringList before = shownKinds(w);
    f.keywords(text);
    QCOMPARE(ActionPaneWidgets::keywordsOf(text), words);
    if (words.isEmpty() || (words.size() == 1 && words.first().size() < 2)) {
        QCOMPARE(shownKinds(w), before);
        QVERIFY(w->categoryCombo()->isEnabled());
        return;
    }
    // Keywords decide alone: neither the category nor "show advanced" narrows them.
    QCOMPARE(shownKinds(w), keywordMatches(words));
    QVERIFY(!w->categoryCombo()->isEnabled());
    QVERIFY(!w->advancedCheckBox()->isEnabled());
    // An empty text must bring back the earlier category and the "show advanced" choice, not the
    // full list.
    f.keywords(QString());
    QCOMPARE(shownKinds(w), before);
    QVERIFY(w->categoryCombo()->isEnabled());
    QVERIFY(w->advancedCheckBox()->isEnabled());
    QVERIFY(Settings::current()->flag(QStringLiteral("tip_filter_transform")));
}

void TstActionPane::keywordsTypedReachTheButtonsAfterTheirDelay()
{
    PaneFixture f;
    ActionPaneWidgets *w = f.w();
    QTest::keyClicks(w->keywordFilter(), QStringLiteral("sort"));
    // Right after typing the buttons are unchanged, because the field holds the text back for its
    // delay.
    QCOMPARE(shownKinds(w), kindNames(true));
    QTRY_COMPARE(shownKinds(w), keywordMatches({QStringLiteral("sort")}));
}

void TstActionPane::usageListsAppearAndPersist()
{
    const QStringList kinds = kindNames(true);
    // The test uses indexes up to 30, so it needs at least 31 transforms.
    QVERIFY(kinds.size() >= 31);
    {
        PaneFixture f;
        ActionPaneWidgets *w = f.w();
        // Nine kinds are one short of the smallest usage list, so the combo keeps its seven
        // categories. The tenth brings two entries, one for last used and one for most used.
        for (int i = 0; i < 9; ++i)
            f.pane->onTransformNodeAddedByUser(kinds[i]);
        QCOMPARE(w->categoryCombo()->count(), 7);
        f.pane->onTransformNodeAddedByUser(kinds[9]);
        QCOMPARE(comboTexts(w->categoryCombo()).mid(7), (QStringList{"10 last used", "10 most used"}));
        // The value identifies the entry "10 most used"; mostUsedOrderBreaksTiesByName() looks the
        // entry up by it.
        QCOMPARE(w->categoryCombo()->itemData(8).toInt(), -6);

        // Choosing a usage list shows those kinds, advanced or not.
        w->advancedCheckBox()->setChecked(false);
        w->categoryCombo()->setCurrentIndex(7);
        QStringList expected = kinds.mid(0, 10);
        // The buttons keep their registry order although the list itself has the newest kind
        // first.
        QCOMPARE(shownKinds(w), expected);
        QVERIFY(!w->advancedCheckBox()->isEnabled());

        // Re-adding moves a kind to the front without a second entry; a new kind enters the list.
        f.pane->onTransformNodeAddedByUser(kinds[3]);
        // The newest was kinds[9]; adding kinds[3] again puts it in front, and the size stays 10.
        QCOMPARE(w->recentList().mid(0, 2), (QStringList{kinds[3], kinds[9]}));
        QCOMPARE(w->recentList().size(), 10);
        f.pane->onTransformNodeAddedByUser(kinds[20]);
        // The list now has 11 kinds, beginning with 20, 3 and 9. The entry shows the first ten, so
        // kinds[0] is no longer offered.
        QVERIFY(shownKinds(w).contains(kinds[20]));
        QCOMPARE(shownKinds(w).size(), 10);

        for (int i = 0; i < 31; ++i)
            f.pane->onTransformNodeAddedByUser(kinds[i]);
        // The recent list is capped at 30. After the kinds 0 to 30 were added in turn, kinds[30]
        // is first and kinds[0] has fallen out.
        QCOMPARE(w->recentList().size(), 30);
        QCOMPARE(w->recentList().first(), kinds[30]);
        QCOMPARE(comboTexts(w->categoryCombo()).mid(7),
                 (QStringList{"10 last used", "15 last used", "20 last used", "25 last used", "30 last used",
                              "10 most used", "15 most used", "20 most used", "25 most used", "30 most used"}));
        // The chosen usage entry stays chosen.
        QCOMPARE(w->categoryCombo()->currentText(), QStringLiteral("10 last used"));
        // Three additions of kinds[3]: once among the first nine, once on its own and once in the
        // loop.
        QCOMPARE(w->usageCounts().value(kinds[3]), 3);
    }
    // The block above has destroyed its pane, so from here on only the settings carry the usage.
    const QStringList stored = Settings::current()->value(QStringLiteral("all_transforms_added_count")).toStringList();
    // The counts are not capped like the recent list: all 31 kinds are stored.
    QCOMPARE(stored.size(), 31);
    QVERIFY(stored.contains(kinds[3] + QStringLiteral(":3")));
    QVERIFY(stored.contains(kinds[30] + QStringLiteral(":1")));
    // Strictly ascending names also rule out a second entry for the same kind.
    for (int i = 1; i < stored.size(); ++i)
        QVERIFY(stored[i - 1].section(QLatin1Char(':'), 0, 0) < stored[i].section(QLatin1Char(':'), 0, 0));
    QCOMPARE(Settings::current()->value(QStringLiteral("recent_transforms_added")).toStringList().size(), 30);

    // The next run reads them back.
    PaneFixture again;
    // Seven categories plus five entries each for last used and most used.
    QCOMPARE(again.w()->categoryCombo()->count(), 17);
    QCOMPARE(again.w()->usageCounts().value(kinds[3]), 3);
}

void TstActionPane::mostUsedOrderBreaksTiesByName()
{
    QStringList counts;
    // Twelve kinds: two used three times, the rest once.
    const QStringList kinds = kindNames(true).mid(0, 12);
    // Writes entries such as "name:3" for the first two kinds and "name:1" for the other ten, in
    // the form the pane stores.
    for (int i = 0; i < kinds.size(); ++i)
        counts.append(QStringLiteral("%1:%2").arg(kinds[i]).arg(i < 2 ? 3 : 1));
    Settings::current()->setValue(QStringLiteral("all_transforms_added_count"), counts);
    PaneFixture f;
    ActionPaneWidgets *w = f.w();
    w->categoryCombo()->setCurrentIndex(w->categoryCombo()->findData(-6));
    QStringList once = kinds.mid(2);
    // Ten kinds tie for the eight places left, and the expected winners are those whose names sort
    // last.
    std::sort(once.begin(), once.end(), std::greater<QString>());
    QStringList expected = QStringList{kinds[0], kinds[1]} + once.mid(0, 8);
    QStringList shown = shownKinds(w);
    // The buttons do not show the rank, so both lists are sorted and only the choice of the ten
    // kinds is compared.
    std::sort(shown.begin(), shown.end());
    std::sort(expected.begin(), expected.end());
    QCOMPARE(shown, expected);
}

void TstActionPane::storedCountsSkipBadEntries()
{
    // "nocolon" has no count and "Join:x" no number, so both are skipped. The later "Sort:5:extra"
    // replaces the 4 with the number after the first colon.
    Settings::current()->setValue(QStringLiteral("all_transforms_added_count"),
                                  QStringList{"Sort:4", "nocolon", "Join:x", "Join:2", "Sort:5:extra", ":7"});
    PaneFixture f;
    const QMap<QString, int> counts = f.w()->usageCounts();
    QCOMPARE(counts.value(QStringLiteral("Sort")), 5);
    QCOMPARE(counts.value(QStringLiteral("Join")), 2);
    // ":7" is kept under an empty name, which makes the third entry.
    QCOMPARE(counts.value(QString()), 7);
    QCOMPARE(counts.size(), 3);
}

void TstActionPane::resetFilters()
{
    PaneFixture f;
    ActionPaneWidgets *w = f.w();
    QSignalSpy changed(w->categoryCombo(), QOverload<int>::of(&QComboBox::currentIndexChanged));
    w->categoryCombo()->setCurrentIndex(4);
    f.keywords(QStringLiteral("sort"));
    // Drops the signals from the preparation above, so the spy counts only what resetFilters()
    // causes.
    changed.clear();
    f.pane->resetFilters();
    QCOMPARE(w->categoryCombo()->currentIndex(), 0);
    // The combo goes back to the first entry without announcing it.
    QCOMPARE(changed.count(), 0);
    QVERIFY(w->keywordFilter()->text().isEmpty());

    // A usage entry stays chosen.
    for (const QString &kind : kindNames(true).mid(0, 10))
        f.pane->onTransformNodeAddedByUser(kind);
    // Index 7 is the first entry after the seven categories, "10 last used".
    w->categoryCombo()->setCurrentIndex(7);
    f.pane->resetFilters();
    QCOMPARE(w->categoryCombo()->currentIndex(), 7);
}

void TstActionPane::greyingFollowsTheSelection_data()
{
    QTest::addColumn<bool>("gray");
    QTest::addColumn<QString>("selection");
    QTest::newRow("greying off, nothing selected") << false << "none";
    QTest::newRow("greying on, nothing selected") << true << "none";
    QTest::newRow("greying on, one input") << true << "input";
    QTest::newRow("greying on, two inputs") << true << "inputs";
    QTest::newRow("greying on, a note") << true << "note";
}

void TstActionPane::greyingFollowsTheSelection()
{
    QFETCH(bool, gray);
    QFETCH(QString, selection);
    Settings::current()->setValue(QStringLiteral("gray_left_pane_buttons"), gray);
    PaneFixture f(2, 0);
    QList<Node *> selected;
    if (selection == QLatin1String("input"))
        selected = f.scene.nodes().mid(0, 1);
    else if (selection == QLatin1String("inputs"))
        selected = f.scene.nodes();
    else if (selection == QLatin1String("note"))
        selected = {addNote(f.scene, QStringLiteral("n"), QPointF(0, 600))};
    // The selection is passed in directly; nothing has to be selected in the scene.
    f.pane->updateForSelection(selected, {});
    const SelectionCounts counts = SelectionCounts::of(selected, 0);
    // With greying off every button is enabled. With greying on SelectionCounts decides, so the
    // test checks that the pane agrees with that class, not the rule itself.
    for (const TransformButton *button : f.w()->transformButtons())
        QCOMPARE(button->mainButton()->isEnabled(), !gray || counts.canAdd(button->transform()));
    // The output buttons need exactly what isSingleSource() reports, whatever the transforms
    // allow.
    QCOMPARE(f.w()->toFileButton()->mainButton()->isEnabled(), !gray || counts.isSingleSource());
    QCOMPARE(f.w()->toChartButton()->mainButton()->isEnabled(), !gray || counts.isSingleSource());
}

void TstActionPane::buttonsEmitRequests()
{
    PaneFixture f;
    QSignalSpy fromFile(f.pane, &ActionPane::inputFileClicked);
    QSignalSpy fromClipboard(f.pane, &ActionPane::inputClipboardClicked);
    QSignalSpy toFile(f.pane, &ActionPane::outputFileClicked);
    QSignalSpy toChart(f.pane, &ActionPane::outputChartClicked);
    QList<Transform *> added;
    connect(f.pane, &ActionPane::addedTransform, this, [&added](Transform *kind) { added.append(kind); });
    QList<QPair<bool, int>> highlights;
    connect(f.pane, &ActionPane::highlightTransformNodes, this,
            [&highlights](bool on, int type) { highlights.append({on, type}); });

    QTest::mouseClick(f.w()->fromFileButton()->mainButton(), Qt::LeftButton);
    QTest::mouseClick(f.w()->fromClipboardButton()->mainButton(), Qt::LeftButton);
    QTest::mouseClick(f.w()->toFileButton()->mainButton(), Qt::LeftButton);
    QTest::mouseClick(f.w()->toChartButton()->mainButton(), Qt::LeftButton);
    QCOMPARE(fromFile.count() + fromClipboard.count() + toFile.count() + toChart.count(), 4);

    // Greying off: a transform button asks even when nothing suitable is selected.
    TransformButton *button = f.w()->transformButtons().first();
    QTest::mouseClick(button->mainButton(), Qt::LeftButton);
    // Compares pointers: the signal must carry the very transform that belongs to the button.
    QCOMPARE(added, QList<Transform *>{button->transform()});
    QVERIFY(Settings::current()->flag(QStringLiteral("tip_transform_button")));
    // The events are sent by hand, so the test does not depend on where the mouse pointer is.
    // Entering must report true and leaving false, both with the type of the button's transform.
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(button->mainButton(), &enter);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(button->mainButton(), &leave);
    QCOMPARE(highlights, (QList<QPair<bool, int>>{{true, button->transform()->typeId()},
                                                   {false, button->transform()->typeId()}}));
}

void TstActionPane::toolTips()
{
    PaneFixture f;
    ActionPaneWidgets *w = f.w();
    // Shortcuts are written differently on each platform, so the expected text is built in the
    // native form.
    const QString altI = QKeySequence(QStringLiteral("Alt+I")).toString(QKeySequence::NativeText);
    QCOMPARE(w->fromFileButton()->mainButton()->toolTip(),
             QStringLiteral("Input a dataset from a file. (%1)\n\nCSV/Excel/fixed width/JSON/plain text/TSV/vCard/XML "
                            "formats are supported.\nClick the ? button for more details.")
                 .arg(altI));
    QCOMPARE(w->keywordFilter()->toolTip(),
             QStringLiteral("Type one or more keywords, separated by Spaces, to find the transform you want. (%1)")
                 .arg(QKeySequence(QStringLiteral("Ctrl+K")).toString(QKeySequence::NativeText)));
    const QString hint = QStringLiteral("Check 'show advanced' (above) to see all transforms.");
    // clearUsage() has switched advanced transforms on, so there is nothing to hint at yet.
    for (const TransformButton *button : w->transformButtons())
        QVERIFY(!button->mainButton()->toolTip().contains(hint));
    w->advancedCheckBox()->setChecked(false);
    QVERIFY(Settings::current()->flag(QStringLiteral("tip_advanced_transform")));
    for (const TransformButton *button : w->transformButtons()) {
        const QString tip = button->mainButton()->toolTip();
        const Transform *kind = button->transform();
        QVERIFY2(tip.startsWith(kind->description()), qPrintable(tip));
        QVERIFY(tip.endsWith(hint));
        // A transform with an icon has an HTML tip, which breaks lines with tags, so a newline may
        // occur only in the plain tip of one without an icon.
        QCOMPARE(tip.contains(QLatin1String("\n")), kind->iconName().isEmpty());
        QString count = kind->inputCountText();
        // The input count has to be converted in the same way before it can be found in an HTML
        // tip.
        if (!kind->iconName().isEmpty())
            count.replace(QLatin1Char('\n'), QLatin1String("<br>"));
        QVERIFY(tip.contains(count));
    }
}

// Qt Test needs the moc output for the slots of the class above, hence the include that follows.
MIROVANE_TEST_MAIN(TstActionPane)
#include "tst_actionpane.moc"
