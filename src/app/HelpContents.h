#pragma once

#include <QList>
#include <QString>
#include <QVector>

// One entry of the help's contents: a page (with an anchor inside it, when given) and the entries
// under it.
struct HelpContentsEntry
{
    QString topic;
    QString title;
    QString anchor;
    QList<HelpContentsEntry> children;
};

// The contents the build wrote beside the help pages: the general pages in reading order, then one
// entry for each category of transforms (the left pane's names) holding its kinds. Empty when the
// help resources have none.
QList<HelpContentsEntry> helpContents();

// A search over the text of every help page. Pages are read when the search is made.
class HelpSearch
{
public:
    struct Hit
    {
        QString topic;
        QString title;
    };

    HelpSearch();

    // The pages holding every word of the query (any case), those whose title holds them all first,
    // then by how often the words occur, then by title. An empty query finds nothing.
    QList<Hit> find(const QString &query) const;
    // The words of the query as find looks for them.
    static QStringList queryWords(const QString &query);

private:
    struct Page
    {
        QString topic;
        QString title;
        QString text; // lower case, title included
    };
    QVector<Page> m_pages;
};
