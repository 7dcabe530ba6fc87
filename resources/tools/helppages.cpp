// Writes the help resources at build time: the index of the transform kinds by category
// (Transforms.html), the contents of the help window (contents.json: the general pages in reading
// order, then the kinds by category) and a resource collection naming them together with the
// hand-written pages of resources/help.
//
// Every registered kind needs its own hand-written page, named after its help topic; the build
// fails naming the kinds without one. So it does naming the file name variables that the page the
// tooltips send readers to leaves out.

#include "settings/FileNameVariables.h"
#include "transforms/AllTransforms.h"
#include "transform/Transform.h"
#include "transform/TransformCategory.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QQueue>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QStringList>

#include <cstdio>

namespace {

// The categories in the order of the left pane's category list.
const int firstCategory = int(TransformCategory::Merge);
// The loops below count from firstCategory to this value inclusive. A kind whose category lies
// outside that range would appear neither in the index nor in the contents.
const int lastCategory = int(TransformCategory::Other);

// The general pages are listed in the order a reader meets them, following the links from here.
const char *const startPage = "Introduction";
// Serves both as the generated file's name without .html and as the topic that the category
// entries in contents.json point to.
const char *const indexPage = "Transforms";
// The page every file name variable is explained on, and the alias its examples use.
const char *const variablesPage = "File_name_variables.html";
// The check in main looks for the alias variables spelled with this very word, so the examples on
// the page must use it.
const char *const exampleAlias = "alias";

// Ends the program with exit code 1 and does not return, so callers carry on without handling the
// error themselves.
void fail(const QString &message)
{
    std::fprintf(stderr, "helppages: %s\n", qPrintable(message));
    std::exit(1);
}

// QSaveFile writes to a temporary file and puts it in place on commit, so a failure leaves an
// earlier file untouched. commit also reports errors from write, which is why it alone is checked.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        fail(QStringLiteral("cannot write %1").arg(path));
    file.write(bytes);
    if (!file.commit())
        fail(QStringLiteral("cannot write %1").arg(path));
}

QString readText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail(QStringLiteral("cannot read %1").arg(path));
    return QString::fromUtf8(file.readAll());
}

// The title is escaped here but the body goes in as it stands, so callers must escape any plain
// text in it. Both values are filled in by one arg call, so a "%1" inside either is left alone.
QString page(const QString &title, const QString &body)
{
    return QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>%1</title></head>\n"
                          "<body>\n<h1>%1</h1>\n%2</body></html>\n")
        .arg(title.toHtmlEscaped(), body);
}

QString categoryName(int category)
{
    return QStringLiteral("%1 transforms").arg(transformCategoryName(category, false));
}

// The anchor of a category's section in the index page.
QString categoryAnchor(int category)
{
    // The same text becomes the anchor name in the index page and the "anchor" value in
    // contents.json. Both must come from here, or the help window's links would miss their
    // sections.
    return transformCategoryName(category, false);
}

// Goes through the registry once per category, so kinds keep their registration order within each
// section. A category without kinds still gets its heading and an empty list.
QString indexPageText(const TransformRegistry &registry)
{
    QString body = QStringLiteral("<p>Each transform takes one or more datasets and makes a new one. They are "
                                  "grouped as in the left pane's list of categories. Click a name for its "
                                  "page.</p>\n");
    for (int category = firstCategory; category <= lastCategory; ++category) {
        body += QStringLiteral("<h2><a name=\"%1\"></a>%2</h2>\n<ul>\n")
                    .arg(categoryAnchor(category), categoryName(category).toHtmlEscaped());
        for (const auto &prototype : registry.prototypes()) {
            if (int(prototype->category()) != category)
                continue;
            // The link relies on the kind's page being named after its help topic; main has
            // checked that by the time this runs.
            body += QStringLiteral("<li><a href=\"%1.html\">%2</a>: %3</li>\n")
                        .arg(prototype->helpTopic().toHtmlEscaped(), prototype->displayName().toHtmlEscaped(),
                             prototype->description().toHtmlEscaped());
        }
        body += QStringLiteral("</ul>\n");
    }
    body += QStringLiteral("<p>See also: <a href=\"Introduction.html\">Introduction</a>.</p>\n");
    return page(QStringLiteral("Transforms"), body);
}

// Takes the first title element, which may span lines, and collapses its white space: "File" and
// "names" on two lines become "File names". A missing or blank title gives the fallback. Entities
// such as &amp; are not decoded.
QString pageTitle(const QString &html, const QString &fallback)
{
    static const QRegularExpression title(QStringLiteral("<title>(.*?)</title>"),
                                          QRegularExpression::CaseInsensitiveOption
                                              | QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = title.match(html);
    const QString text = match.hasMatch() ? match.captured(1).simplified() : QString();
    return text.isEmpty() ? fallback : text;
}

QStringList linkedTopics(const QString &html)
{
    // The pattern stops at .html without asking for the closing quote, so a link to Page.html#part
    // counts as Page. The name must follow the opening quote directly and has no slashes or
    // colons, which keeps web addresses out.
    static const QRegularExpression link(QStringLiteral("href=\"([A-Za-z0-9_]+)\\.html"));
    QStringList topics;
    QRegularExpressionMatchIterator it = link.globalMatch(html);
    while (it.hasNext())
        topics << it.next().captured(1);
    return topics;
}

// The general pages (topic -> html) in the order of a breadth-first walk of their links from the
// start page; pages no link reaches follow by title.
QStringList readingOrder(const QMap<QString, QString> &pages)
{
    QStringList order;
    QSet<QString> seen;
    QQueue<QString> queue;
    // Topics are marked as seen when queued, not when taken out, so a page linked from several
    // others is queued once. Links to topics outside the map, such as the transform kinds' pages,
    // are dropped here.
    const auto visit = [&](const QString &topic) {
        if (!pages.contains(topic) || seen.contains(topic))
            return;
        seen.insert(topic);
        queue.enqueue(topic);
    };
    visit(QLatin1String(startPage));
    // If the start page links A and B, A links C and B links back to A, the order is start page,
    // A, B, C.
    while (!queue.isEmpty()) {
        const QString topic = queue.dequeue();
        order << topic;
        for (const QString &linked : linkedTopics(pages.value(topic)))
            visit(linked);
    }
    // Without a start page in the map the walk visits nothing, and the whole list comes from here,
    // in title order.
    QStringList rest;
    for (auto it = pages.cbegin(); it != pages.cend(); ++it) {
        if (!seen.contains(it.key()))
            rest << it.key();
    }
    std::sort(rest.begin(), rest.end(), [&pages](const QString &a, const QString &b) {
        return pageTitle(pages.value(a), a).compare(pageTitle(pages.value(b), b), Qt::CaseInsensitive) < 0;
    });
    return order + rest;
}

// The common form of an item in contents.json. Pages and kinds use it as it is; a category adds
// its anchor and its list of pages.
QJsonObject entry(const QString &topic, const QString &title)
{
    return QJsonObject{{QStringLiteral("topic"), topic}, {QStringLiteral("title"), title}};
}

} // namespace

// The pages are checked before the index, the contents and the resource collection are written, so
// a failed check leaves those files from an earlier build as they were.
int main(int argc, char *argv[])
{
    // Some prototypes touch fonts or colours, which want a GUI application (offscreen here).
    QGuiApplication application(argc, argv);
    QCommandLineParser parser;
    parser.addOption({QStringLiteral("pages"), QStringLiteral("Hand-written pages."), QStringLiteral("folder")});
    parser.addOption({QStringLiteral("out"), QStringLiteral("Folder for generated pages."), QStringLiteral("folder")});
    parser.addOption({QStringLiteral("qrc"), QStringLiteral("Resource collection to write."), QStringLiteral("file")});
    parser.process(application);
    const QString pagesDir = parser.value(QStringLiteral("pages"));
    const QString outDir = parser.value(QStringLiteral("out"));
    const QString qrcPath = parser.value(QStringLiteral("qrc"));
    // An option that was not given reads as an empty string, so this covers both missing and blank
    // values.
    if (pagesDir.isEmpty() || outDir.isEmpty() || qrcPath.isEmpty())
        fail(QStringLiteral("--pages, --out and --qrc are needed"));
    if (!QDir().mkpath(outDir))
        fail(QStringLiteral("cannot make %1").arg(outDir));
    const QDir out(outDir);

    // alias -> absolute file
    QMap<QString, QString> files;
    // Looks in the folder itself, not in subfolders. The pictures are needed in the resource
    // collection but are passed over when the contents are made.
    const QFileInfoList handWritten =
        QDir(pagesDir).entryInfoList({QStringLiteral("*.html"), QStringLiteral("*.png")}, QDir::Files, QDir::Name);
    for (const QFileInfo &info : handWritten)
        files.insert(info.fileName(), info.absoluteFilePath());

    const TransformRegistry registry = allTransformKinds();
    // With an empty registry the check for missing pages would pass without having looked at
    // anything.
    if (registry.count() == 0)
        fail(QStringLiteral("no transform kinds are registered"));
    QSet<QString> kindTopics;
    // Collected rather than reported one by one, so a single failed build names the whole set of
    // pages to write.
    QStringList missing;
    for (const auto &prototype : registry.prototypes()) {
        const QString topic = prototype->helpTopic();
        kindTopics.insert(topic);
        const QString name = topic + QStringLiteral(".html");
        if (files.contains(name))
            continue;
        missing << QStringLiteral("%1 (%2)").arg(prototype->typeName(), name);
    }
    if (!missing.isEmpty())
        fail(QStringLiteral("no help page in %1 for %2 of the transform kinds: %3")
                 .arg(pagesDir)
                 .arg(missing.size())
                 .arg(missing.join(QStringLiteral(", "))));

    // The general check above covers just the kinds' topics, so this page needs a test of its own
    // before it is read.
    if (!files.contains(QLatin1String(variablesPage)))
        fail(QStringLiteral("no help page %1 in %2").arg(QLatin1String(variablesPage), pagesDir));
    const QString variablesText = readText(files.value(QLatin1String(variablesPage)));
    QStringList unexplained;
    for (const QString &variable :
         processingVariables() + aliasVariables(QLatin1String(exampleAlias))) {
        // The search runs over the HTML source, so each variable must stand there in one piece,
        // without tags inside it.
        if (!variablesText.contains(variable))
            unexplained << variable;
    }
    if (!unexplained.isEmpty())
        fail(QStringLiteral("%1 does not explain %2").arg(QLatin1String(variablesPage), unexplained.join(QStringLiteral(", "))));

    const QString indexName = QLatin1String(indexPage) + QStringLiteral(".html");
    // Inserting the generated page under the same name would silently replace a hand-written one
    // in the map.
    if (files.contains(indexName))
        fail(QStringLiteral("%1 is generated and must not be written by hand").arg(indexName));
    const QString indexPath = out.absoluteFilePath(indexName);
    const QString index = indexPageText(registry);
    writeFile(indexPath, index.toUtf8());
    files.insert(indexName, indexPath);

    // Contents: the general pages, then every kind under its category.
    QMap<QString, QString> generalPages;
    // The map now includes the generated index, which therefore gets a place among the general
    // pages. contents.json is added after this loop and so does not list itself.
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        if (!it.key().endsWith(QLatin1String(".html")))
            continue;
        // Drops the five characters of ".html", which leaves the topic that links and kindTopics
        // use.
        const QString topic = it.key().chopped(5);
        // Pages of transform kinds are left out because they are listed under their category. The
        // index text is still in memory and need not be read back.
        if (!kindTopics.contains(topic))
            generalPages.insert(topic, topic == QLatin1String(indexPage) ? index : readText(it.value()));
    }
    QJsonArray general;
    for (const QString &topic : readingOrder(generalPages))
        general.append(entry(topic, pageTitle(generalPages.value(topic), topic)));
    QJsonArray categories;
    // Uses the same two loops as indexPageText, so the contents and the index page show the same
    // categories and kinds in the same order.
    for (int category = firstCategory; category <= lastCategory; ++category) {
        QJsonArray kinds;
        for (const auto &prototype : registry.prototypes()) {
            if (int(prototype->category()) == category)
                kinds.append(entry(prototype->helpTopic(), prototype->displayName()));
        }
        // A category has no page of its own: its topic is the index page, and the anchor leads to
        // the section there.
        QJsonObject group = entry(QLatin1String(indexPage), categoryName(category));
        group.insert(QStringLiteral("anchor"), categoryAnchor(category));
        group.insert(QStringLiteral("pages"), kinds);
        categories.append(group);
    }
    const QString contentsName = QStringLiteral("contents.json");
    const QString contentsPath = out.absoluteFilePath(contentsName);
    writeFile(contentsPath, QJsonDocument(QJsonObject{{QStringLiteral("general"), general},
                                                      {QStringLiteral("categories"), categories}})
                                .toJson(QJsonDocument::Indented));
    files.insert(contentsName, contentsPath);

    // Each alias is the bare file name, so the pages, pictures and contents lie side by side under
    // /help and links such as Introduction.html resolve. The paths are absolute, so the collection
    // file may lie in any folder. The map is sorted by alias, which keeps the order steady between
    // builds.
    QString qrc = QStringLiteral("<RCC>\n  <qresource prefix=\"/help\">\n");
    for (auto it = files.cbegin(); it != files.cend(); ++it)
        qrc += QStringLiteral("    <file alias=\"%1\">%2</file>\n").arg(it.key().toHtmlEscaped(), it.value().toHtmlEscaped());
    qrc += QStringLiteral("  </qresource>\n</RCC>\n");
    // Written last, when the generated files it names are already in place.
    writeFile(qrcPath, qrc.toUtf8());
    return 0;
}
