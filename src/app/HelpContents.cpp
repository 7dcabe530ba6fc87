/*
 * Reads the help's table of contents and searches the text of its pages. helpContents turns
 * contents.json into a tree of entries, while HelpSearch loads each HTML page once as lower-case
 * plain text and answers queries from that copy. Missing or unreadable files lead to empty
 * results, not to errors.
 */
#include "app/HelpContents.h"

#include "app/HelpViewer.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextDocument>

#include <algorithm>

namespace {

QString readPage(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

// Calls itself for the nested pages and ends at entries that have none. A missing key reads as an
// empty string or an empty array.
HelpContentsEntry entryFrom(const QJsonObject &object)
{
    HelpContentsEntry entry;
    entry.topic = object.value(QStringLiteral("topic")).toString();
    entry.title = object.value(QStringLiteral("title")).toString();
    entry.anchor = object.value(QStringLiteral("anchor")).toString();
    const QJsonArray pages = object.value(QStringLiteral("pages")).toArray();
    for (const QJsonValue &page : pages)
        entry.children.append(entryFrom(page.toObject()));
    return entry;
}

// Counts without overlap: "aa" is found once in "aaa", as the search resumes after the match. The
// word must not be empty, or the position would never advance; queryWords drops empty parts.
int occurrences(const QString &text, const QString &word)
{
    int count = 0;
    for (int at = text.indexOf(word); at >= 0; at = text.indexOf(word, at + word.size()))
        ++count;
    return count;
}

// Matches parts of words too, so "join" is found in "joining".
bool holdsAll(const QString &text, const QStringList &words)
{
    return std::all_of(words.cbegin(), words.cend(), [&text](const QString &word) { return text.contains(word); });
}

} // namespace

QList<HelpContentsEntry> helpContents()
{
    QFile file(helpFilePath() + QStringLiteral("/contents.json"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Malformed JSON yields an empty object, and thus no entries.
    const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
    QList<HelpContentsEntry> entries;
    for (const char *group : {"general", "categories"}) {
        const QJsonArray array = root.value(QLatin1String(group)).toArray();
        for (const QJsonValue &value : array)
            entries.append(entryFrom(value.toObject()));
    }
    return entries;
}

HelpSearch::HelpSearch()
{
    const QDir folder(helpFilePath());
    // Sorting by name fixes the order in which pages with equal rank and title are later listed.
    const QStringList files = folder.entryList({QStringLiteral("*.html")}, QDir::Files, QDir::Name);
    m_pages.reserve(files.size());
    for (const QString &file : files) {
        QTextDocument document;
        document.setHtml(readPage(folder.filePath(file)));
        Page page;
        // Cuts the five characters of ".html": "Expert_tips.html" becomes "Expert_tips".
        page.topic = file.chopped(5);
        page.title = document.metaInformation(QTextDocument::DocumentTitle).simplified();
        if (page.title.isEmpty())
            page.title = page.topic;
        // The title is part of the text, so words in it count as occurrences. The line break keeps
        // a word from matching across title and body.
        page.text = (page.title + QLatin1Char('\n') + document.toPlainText()).toLower();
        m_pages.append(page);
    }
}

QStringList HelpSearch::queryWords(const QString &query)
{
    return query.toLower().split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

QList<HelpSearch::Hit> HelpSearch::find(const QString &query) const
{
    // simplified turns tabs and line breaks into spaces, the one separator queryWords splits at.
    const QStringList words = queryWords(query.simplified());
    if (words.isEmpty())
        return {};
    struct Ranked
    {
        // Points into m_pages, which stays unchanged during this const method.
        const Page *page;
        bool inTitle;
        int count;
    };
    QVector<Ranked> ranked;
    for (const Page &page : m_pages) {
        if (!holdsAll(page.text, words))
            continue;
        int count = 0;
        for (const QString &word : words)
            count += occurrences(page.text, word);
        ranked.append({&page, holdsAll(page.title.toLower(), words), count});
    }
    // A page with all words in its title and 3 occurrences comes before one with 40 occurrences in
    // the body only. Among equals in that respect, the higher count wins, then the title.
    std::stable_sort(ranked.begin(), ranked.end(), [](const Ranked &a, const Ranked &b) {
        if (a.inTitle != b.inTitle)
            return a.inTitle;
        if (a.count != b.count)
            return a.count > b.count;
        return a.page->title.compare(b.page->title, Qt::CaseInsensitive) < 0;
    });
    QList<Hit> hits;
    for (const Ranked &one : qAsConst(ranked))
        hits.append({one.page->topic, one.page->title});
    return hits;
}
