/*
 * Holds the help pages, the contents tree, the search and the help window to what the program
 * really offers. Topics are collected from the items, charts and transform kinds themselves, so a
 * new kind without a page fails without any change here. Pages are read as text from the built-in
 * help folder, and in places compared with the source folder, while the window tests go through
 * showHelpTopic() or requestHelpTopic(). The help window and the installed viewer are shared by
 * the whole process, so the last two tests hide the window and the final one takes the viewer out
 * again.
 */
#include "app/HelpContents.h"
#include "app/HelpViewer.h"
#include "app/HowDoIButton.h"
#include "charts/ChartNode.h"
#include "graph/NoteNode.h"
#include "io/InputNode.h"
#include "io/OutputNode.h"
#include "settings/ChartOptions.h"
#include "settings/Settings.h"
#include "transform/Parameter.h"
#include "transform/Transform.h"
#include "transform/TransformCategory.h"
#include "transforms/AllTransforms.h"
#include "widgets/HelpRequest.h"

#include "testmain.h"

#include <QAbstractButton>
#include <QDirIterator>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTextBrowser>
#include <QTextDocumentFragment>
#include <QTimer>

namespace {

// Presses OK on every message box that opens while it lives, and keeps the texts.
class BoxCatcher : public QObject
{
public:
    // A message box runs its own event loop, and timers still fire inside it. That lets the
    // catcher press the button while the tested call is blocked waiting for an answer. It must
    // therefore exist before that call is made.
    BoxCatcher()
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            // The cast gives null both when nothing modal is open and when the modal widget is
            // some other dialog, so such ticks do nothing.
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            texts.append(box->text());
            // Only boxes that have an OK button can be answered this way.
            box->button(QMessageBox::Ok)->click();
        });
        m_timer.start(10);
    }
    QStringList texts;

private:
    // Declared after the texts and so destroyed before them: the timer is gone before the list its
    // handler writes to.
    QTimer m_timer;
};

// Works for built-in resources and for files on disk alike. A file that cannot be opened gives an
// empty string, which then fails the caller's search for a heading or title.
QString pageText(const QString &file)
{
    QFile page(file);
    if (!page.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(page.readAll());
}

// The hand-written pages as they stand in the sources.
QString handWrittenPagePath(const QString &topic)
{
    return QStringLiteral(MIROVANE_FIXTURES "/../../resources/help/%1.html").arg(topic);
}

// The terms of the page's definition lists, as a reader sees them.
QStringList definedTerms(const QString &html)
{
    // The shortest match keeps two terms on one line apart, and letting the dot match line ends
    // finds a term that is wrapped over several lines.
    static const QRegularExpression term(QStringLiteral("<dt[^>]*>(.*?)</dt>"),
                                         QRegularExpression::CaseInsensitiveOption
                                             | QRegularExpression::DotMatchesEverythingOption);
    QStringList terms;
    // Going through a document fragment drops inner tags and decodes entities, and simplified()
    // folds line breaks and runs of blanks, so the result can be compared with a plain label.
    for (auto match = term.globalMatch(html); match.hasNext();)
        terms << QTextDocumentFragment::fromHtml(match.next().captured(1)).toPlainText().simplified();
    return terms;
}

// Takes one level only; the children of an entry are not followed.
QStringList titles(const QList<HelpContentsEntry> &entries)
{
    QStringList texts;
    for (const HelpContentsEntry &entry : entries)
        texts << entry.title;
    return texts;
}

} // namespace

// Qt Test runs these slots in the order they are declared here, each with its _data function
// called first.
class TstHelp : public QObject
{
    Q_OBJECT

private slots:
    void everyTopicHasAPage_data();
    void everyTopicHasAPage();
    void everyKindsPageNamesItsOptions_data();
    void everyKindsPageNamesItsOptions();
    void contentsHoldEveryPage();
    void searchFindsPages_data();
    void searchFindsPages();
    void everyQuestionLeadsToAPage();
    void linksBetweenPagesResolve();
    void badTopicsGiveTheMessage_data();
    void badTopicsGiveTheMessage();
    void placement_data();
    void placement();
    void firstDisplayPlacesTheWindowOnce();
    void requestsReachTheViewer();
};

void TstHelp::everyTopicHasAPage_data()
{
    QTest::addColumn<QString>("topic");
    // Topics that are listed by hand because no item below is asked for them.
    const QStringList named = {
        QStringLiteral("Introduction"),       QStringLiteral("Quick_start_guide"),
        QStringLiteral("Expert_tips"),        QStringLiteral("Keyboard_shortcuts"),
        QStringLiteral("Command_line_arguments"), QStringLiteral("Batch_processing"),
        QStringLiteral("Preferences_window"), QStringLiteral("Locale"),
        QStringLiteral("Meta_info"),          QStringLiteral("Fixed_width_format"),
        QStringLiteral("Schemas"),            QStringLiteral("File_formats"),
        QStringLiteral("Transforms")};
    for (const QString &topic : named)
        QTest::newRow(qPrintable(topic)) << topic;

    // Every item kind's own topic, taken from the items themselves.
    InputNode input(static_cast<int>(FileType::DelimitedText), QString(), QString(), QString());
    QTest::newRow("input item") << input.helpTopic();
    OutputNode output(FileType::DelimitedText, QString(), QString(), QString());
    QTest::newRow("output item") << output.helpTopic();
    NoteNode note;
    QTest::newRow("note item") << note.helpTopic();
    ChartNode chart;
    QTest::newRow("chart without type") << chart.helpTopic();
    // One chart item serves for all types, since its topic is asked for again after each change of
    // type.
    for (ChartType type : chartTypes(false)) {
        chart.setChartType(type);
        QTest::newRow(qPrintable(QStringLiteral("chart ") + chartTypeName(type))) << chart.helpTopic();
    }
    const TransformRegistry registry = allTransformKinds();
    for (const auto &prototype : registry.prototypes())
        QTest::newRow(qPrintable(QStringLiteral("transform ") + prototype->typeName())) << prototype->helpTopic();
}

void TstHelp::everyTopicHasAPage()
{
    QFETCH(QString, topic);
    QVERIFY2(helpTopicExists(topic), qPrintable(topic));
    const QString text = pageText(QStringLiteral(":/help/%1.html").arg(topic));
    QVERIFY(text.contains(QStringLiteral("<h1>")));
}

void TstHelp::everyKindsPageNamesItsOptions_data()
{
    QTest::addColumn<QString>("typeName");
    const TransformRegistry registry = allTransformKinds();
    for (const auto &prototype : registry.prototypes())
        QTest::newRow(qPrintable(prototype->typeName())) << prototype->typeName();
}

// Each kind has its own page, which names every option as the kind's panel labels it.
void TstHelp::everyKindsPageNamesItsOptions()
{
    QFETCH(QString, typeName);
    const TransformRegistry registry = allTransformKinds();
    const Transform *prototype = registry.find(typeName);
    QVERIFY(prototype);
    const QString topic = prototype->helpTopic();
    QVERIFY2(helpTopicExists(topic), qPrintable(topic));
    // The page must stand in the source folder under the kind's topic, and the built-in copy must
    // be identical to it, so an outdated or substituted resource fails as well.
    QVERIFY2(QFileInfo::exists(handWrittenPagePath(topic)),
             qPrintable(QStringLiteral("no page %1.html for %2").arg(topic, typeName)));
    const QString html = pageText(QStringLiteral(":/help/%1.html").arg(topic));
    QCOMPARE(html, pageText(handWrittenPagePath(topic)));
    QVERIFY2(html.contains(QStringLiteral("<h1>%1</h1>").arg(prototype->displayName().toHtmlEscaped())),
             qPrintable(topic));
    const QStringList terms = definedTerms(html);
    // The registry's prototype is const, so the options are created on a copy of it.
    std::unique_ptr<Transform> kind = prototype->clone();
    kind->createParameters({}, false);
    QStringList missing;
    for (const Parameter *option : kind->parameters()) {
        // The panel shows a label as a person reads it: spaces around it are not seen.
        const QString label = option->label().simplified();
        // Options without a label have nothing a page could name. The others are gathered first,
        // so that one failure reports every missing term of the page.
        if (!label.isEmpty() && !terms.contains(label))
            missing << label;
    }
    QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("%1.html has no <dt> for: %2")
                                               .arg(topic, missing.join(QStringLiteral(", ")))));
}

// The contents list every page: the general ones first, the index of transforms among them, then
// each category as the left pane names it, holding its kinds.
void TstHelp::contentsHoldEveryPage()
{
    const QList<HelpContentsEntry> contents = helpContents();
    const TransformRegistry registry = allTransformKinds();
    QStringList categoryNames;
    // Walks the categories by number and so relies on them being consecutive from Merge to Other.
    for (int category = int(TransformCategory::Merge); category <= int(TransformCategory::Other); ++category)
        categoryNames << QStringLiteral("%1 transforms").arg(transformCategoryName(category, false));
    // At least one general entry must remain; this also keeps the length passed to mid() on the
    // next line positive.
    QCOMPARE(contents.size() > categoryNames.size(), true);
    // The categories are the tail of the list: with 30 entries and 5 categories, the first 25
    // would be the general ones.
    const QList<HelpContentsEntry> general = contents.mid(0, contents.size() - categoryNames.size());
    const QList<HelpContentsEntry> categories = contents.mid(general.size());
    QCOMPARE(titles(categories), categoryNames);

    QSet<QString> kindTopics;
    for (int i = 0; i < categories.size(); ++i) {
        const HelpContentsEntry &group = categories.at(i);
        // All categories lead to the same page and differ only by anchor, so the page has to
        // contain each anchor.
        QCOMPARE(group.topic, QStringLiteral("Transforms"));
        QVERIFY(pageText(QStringLiteral(":/help/Transforms.html"))
                    .contains(QStringLiteral("<a name=\"%1\">").arg(group.anchor)));
        QStringList expected;
        for (const auto &prototype : registry.prototypes()) {
            // Position 0 in the list is the Merge category, hence the offset. The kinds are
            // expected in the order in which the registry holds them.
            if (int(prototype->category()) == i + int(TransformCategory::Merge))
                expected << prototype->displayName();
        }
        QCOMPARE(titles(group.children), expected);
        for (const HelpContentsEntry &kind : group.children) {
            QVERIFY2(helpTopicExists(kind.topic), qPrintable(kind.topic));
            kindTopics.insert(kind.topic);
        }
    }
    // The set drops repeated topics, so equal counts mean that no two kinds share a page.
    QCOMPARE(kindTopics.size(), registry.count());

    // Every other page is a general one, once, titled as the page is; the introduction leads.
    QStringList generalTopics;
    for (const HelpContentsEntry &entry : general) {
        generalTopics << entry.topic;
        QVERIFY2(pageText(QStringLiteral(":/help/%1.html").arg(entry.topic))
                     .contains(QStringLiteral("<title>%1</title>").arg(entry.title)),
                 qPrintable(entry.topic));
    }
    QCOMPARE(generalTopics.first(), QStringLiteral("Introduction"));
    QVERIFY(generalTopics.contains(QStringLiteral("Transforms")));
    QStringList pages = QDir(helpFilePath()).entryList({QStringLiteral("*.html")}, QDir::Files);
    // Takes off ".html", which is 5 characters, and leaves the topic name.
    for (QString &page : pages)
        page.chop(5);
    QSet<QString> listed(generalTopics.cbegin(), generalTopics.cend());
    // A general topic listed twice would make the set smaller than the list.
    QCOMPARE(listed.size(), generalTopics.size());
    listed.unite(kindTopics);
    // Equality works both ways: it fails for a page that the contents leave out and for an entry
    // that has no page.
    QCOMPARE(listed, QSet<QString>(pages.cbegin(), pages.cend()));
}

// "first" names the page that must lead the hits, "among" one that must merely be present. With
// both empty, the search must find nothing at all.
void TstHelp::searchFindsPages_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("among");
    // A page whose title holds the words comes before pages that only mention them.
    QTest::newRow("title words, any case") << "QUICK start" << "Quick_start_guide" << "";
    QTest::newRow("two words in the text") << "alias batch" << "" << "Batch_processing";
    QTest::newRow("a word of one page only") << "-verbose" << "Command_line_arguments" << "";
    // All the words have to occur in the same page: "pie" alone would have hits, but the second
    // word rules them out.
    QTest::newRow("words found nowhere together") << "pie zzqx" << "" << "";
    QTest::newRow("blanks only") << "   " << "" << "";
}

void TstHelp::searchFindsPages()
{
    QFETCH(QString, query);
    QFETCH(QString, first);
    QFETCH(QString, among);
    const QList<HelpSearch::Hit> hits = HelpSearch().find(query);
    QStringList topics;
    for (const HelpSearch::Hit &hit : hits)
        topics << hit.topic;
    // value(0) gives an empty string for an empty list, so a search without hits fails the
    // comparison instead of reading past the end.
    if (!first.isEmpty())
        QCOMPARE(topics.value(0), first);
    if (!among.isEmpty())
        QVERIFY2(topics.contains(among), qPrintable(topics.join(QLatin1Char(' '))));
    if (first.isEmpty() && among.isEmpty())
        QCOMPARE(topics, QStringList());
}

// The questions of the "How Do I?" button, as the program carries them.
void TstHelp::everyQuestionLeadsToAPage()
{
    QFile file(QStringLiteral(MIROVANE_FIXTURES "/../../resources/howdoi.txt"));
    QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
    int questions = 0;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        QString question;
        QString topic;
        // Passes over comments, blank lines and questions meant for other platforms, so only those
        // shown on the running one are checked.
        if (!parseHowDoILine(line, &question, &topic))
            continue;
        ++questions;
        QVERIFY2(!question.isEmpty(), qPrintable(line));
        QVERIFY2(helpTopicExists(topic), qPrintable(line));
    }
    // Without a lower bound the test would pass with no question checked, for instance if every
    // line were refused.
    QVERIFY(questions >= 10);
}

void TstHelp::linksBetweenPagesResolve()
{
    static const QRegularExpression href(QStringLiteral("href=\"([^\"]*)\""));
    // Addresses that leave the help are not followed, so the test needs no network.
    static const QRegularExpression web(QStringLiteral("^(https|http|mailto):"));
    int pages = 0;
    QDirIterator it(helpFilePath(), {QStringLiteral("*.html")});
    while (it.hasNext()) {
        const QString file = it.next();
        ++pages;
        const QString text = pageText(file);
        QVERIFY2(!text.isEmpty(), qPrintable(file));
        for (auto match = href.globalMatch(text); match.hasNext();) {
            const QString target = match.next().captured(1);
            if (web.match(target).hasMatch())
                continue;
            // The target must end in the page name: "Pie_chart.html" is looked up as "Pie_chart",
            // while a link with an anchor after the suffix would fail.
            QVERIFY2(target.endsWith(QLatin1String(".html")), qPrintable(file + QStringLiteral(": ") + target));
            QVERIFY2(helpTopicExists(target.chopped(5)), qPrintable(file + QStringLiteral(": ") + target));
        }
    }
    // Every kind has a page of its own, so this asks for more than 20 others as well and fails if
    // the folder was not found.
    QVERIFY(pages > allTransformKinds().count() + 20);
}

void TstHelp::badTopicsGiveTheMessage_data()
{
    QTest::addColumn<QString>("topic");
    QTest::newRow("no page") << QStringLiteral("No_such_topic");
    QTest::newRow("empty") << QString();
    // Pasted into the folder and file name, this would lead to a page that exists, so the topic
    // has to be refused for its form.
    QTest::newRow("path") << QStringLiteral("../help/Introduction");
    QTest::newRow("suffix") << QStringLiteral("Introduction.html");
    QTest::newRow("blank") << QStringLiteral("Quick start guide");
    // The topic holds a place marker itself. It must come out unchanged in the message, which
    // would go wrong if a later arg() call filled it in.
    QTest::newRow("percent") << QStringLiteral("%1Introduction");
}

void TstHelp::badTopicsGiveTheMessage()
{
    QFETCH(QString, topic);
    BoxCatcher catcher;
    QVERIFY(!showHelpTopic(topic, nullptr));
    QCOMPARE(catcher.texts,
             QStringList{QStringLiteral("Unable to display topic '%1' in Help file ':/help'.\nThis can be due to "
                                        "unusual characters (such as '%') in the name of the folder where Mirovane "
                                        "is installed.")
                             .arg(topic)});
}

// The inset is a tenth of the main window's width, at most 200, and applies to all four sides. For
// 1400 by 900 at (100, 50) it is 140, giving the corner (240, 190) and the size 1120 by 620.
void TstHelp::placement_data()
{
    QTest::addColumn<QPoint>("position");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRect>("expected");
    QTest::newRow("large window") << QPoint(100, 50) << QSize(1400, 900) << QRect(240, 190, 1120, 620);
    // An inset of 60 would leave 480 by 380, so both sides are raised to the minimum of 800 by
    // 600.
    QTest::newRow("small window: minimum size") << QPoint(0, 0) << QSize(600, 500) << QRect(60, 60, 800, 600);
    // -300 + 140 is -160, which is moved to 0 so the window does not start off the screen; the top
    // is 10 + 140 = 150.
    QTest::newRow("left of the screen") << QPoint(-300, 10) << QSize(1400, 900) << QRect(0, 150, 1120, 620);
    // A tenth of 2600 would be 260, but the inset stops at 200, leaving 2600 - 400 = 2200 and 1600
    // - 400 = 1200.
    QTest::newRow("inset at most 200") << QPoint(0, 0) << QSize(2600, 1600) << QRect(200, 200, 2200, 1200);
}

void TstHelp::placement()
{
    QFETCH(QPoint, position);
    QFETCH(QSize, size);
    QFETCH(QRect, expected);
    QCOMPARE(helpWindowPlacement(position, size), expected);
}

void TstHelp::firstDisplayPlacesTheWindowOnce()
{
    // The window is placed only while this flag is set, and the first display clears it.
    Settings::current()->setFirstHelpShow(true);
    QWidget main;
    main.resize(1400, 900);
    main.move(100, 50);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    // Worked out from where the window really is once it is on screen, since the window system may
    // not have put it exactly at the position asked for.
    const QRect expected = helpWindowPlacement(main.frameGeometry().topLeft(), main.size());

    QVERIFY(showHelpTopic(QStringLiteral("Quick_start_guide"), &main));
    HelpWindow *window = HelpWindow::existing();
    QVERIFY(window);
    QVERIFY(window->isVisible());
    QCOMPARE(window->currentTopic(), QStringLiteral("Quick_start_guide"));
    QVERIFY(window->browser()->toPlainText().contains(QStringLiteral("Quick start guide")));
    QCOMPARE(window->pos(), expected.topLeft());
    QCOMPARE(window->size(), expected.size());
    QVERIFY(!Settings::current()->firstHelpShow());

    // Later topics go to the same window and leave it where it is.
    window->move(10, 20);
    QVERIFY(showHelpTopic(QStringLiteral("Pie_chart"), &main));
    QCOMPARE(HelpWindow::existing(), window);
    QCOMPARE(window->currentTopic(), QStringLiteral("Pie_chart"));
    QCOMPARE(window->pos(), QPoint(10, 20));

    // A link between pages is followed in the window.
    window->browser()->setSource(QUrl(QStringLiteral("Chart_data.html")));
    QCOMPARE(window->currentTopic(), QStringLiteral("Chart_data"));
    // Addresses outside the help are handed to the desktop and not loaded into this window.
    QVERIFY(window->browser()->openExternalLinks());
    // The help window alone never keeps the program running.
    QVERIFY(!window->testAttribute(Qt::WA_QuitOnClose));
    window->hide();
}

// The asking widget knows only requestHelpTopic(); the installed viewer is what turns the request
// into a shown page. An empty viewer is set at the end, so the process is not left with this one.
void TstHelp::requestsReachTheViewer()
{
    installHelpViewer();
    QWidget asker;
    requestHelpTopic(&asker, QStringLiteral("Batch_processing"));
    QVERIFY(HelpWindow::existing());
    QCOMPARE(HelpWindow::existing()->currentTopic(), QStringLiteral("Batch_processing"));
    HelpWindow::existing()->hide();
    setHelpTopicViewer(HelpTopicViewer());
}

MIROVANE_TEST_MAIN(TstHelp)
#include "tst_help.moc"
