#pragma once

#include "graph/GraphScene.h"
#include "graph/Node.h"
#include "graph/NoteNode.h"
#include "graph/UndoScope.h"

#include <QDir>
#include <QFile>
#include <QPointF>
#include <QString>
#include <QStringList>

// Writes the text as UTF-8 into the file of that name in the folder; its path, or empty when it
// cannot be written.
inline QString writeTextFile(const QDir &folder, const QString &name, const QString &text)
{
    const QString path = folder.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QString();
    file.write(text.toUtf8());
    return path;
}

// Edits that leave one undo step each, and what they leave on the canvas.
inline NoteNode *addNoteStep(GraphScene *scene, const QString &text, QPointF position)
{
    UndoScope undo(QStringLiteral("add note"));
    auto *note = new NoteNode(-1, text, 0, Qt::yellow);
    scene->addNode(note);
    note->setPos(position);
    return note;
}

// The scene's notes as "comment@x,y", top to bottom.
inline QStringList notePlaces(const GraphScene *scene)
{
    QList<Node *> all = scene->nodes();
    sortNodesTopToBottom(all);
    QStringList list;
    for (Node *node : all)
        list << QStringLiteral("%1@%2,%3").arg(node->comment()).arg(node->pos().x()).arg(node->pos().y());
    return list;
}

// A document in the folder: an input "in.csv" of numbers written with decimal commas, sorted
// ascending into the output "out.csv" (removed first). With a locale name, the document was saved
// in that locale. Returns the document's path.
inline QString writeDecimalCommaSortDocument(const QDir &folder, bool autoRun, const QString &locale = QString())
{
    const QString input = folder.filePath(QStringLiteral("in.csv"));
    const QString output = folder.filePath(QStringLiteral("out.csv"));
    QFile in(input);
    if (in.open(QIODevice::WriteOnly | QIODevice::Truncate))
        in.write("value\n\"1,5\"\n10\n\"2,25\"\n");
    QFile::remove(output);
    const QString document = folder.filePath(QStringLiteral("sort.transform"));
    QFile file(document);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        file.write(
            QStringLiteral("<!DOCTYPE Mirovane>\n<root>\n <meta>\n  <version value=\"83\"/>\n"
                           "  <auto_run_on value=\"%1\"/>\n%4 </meta>\n <inputs>\n"
                           "  <input id=\"1\" medium=\"0\" header=\"1\" path=\"%2\" file_type=\"0\" alias=\"in\" "
                           "delimiter=\"1\" encoding=\"UTF-8\" pos_v12=\"100100\"/>\n </inputs>\n <transforms>\n"
                           "  <transform id=\"2\" name=\"Sort\" pos_v12=\"350100\">\n   <parameters>\n"
                           "    <parameter name=\"Columns\" value=\"1\"/>\n   </parameters>\n  </transform>\n"
                           " </transforms>\n <outputs>\n"
                           "  <output id=\"3\" path=\"%3\" file_type=\"0\" alias=\"out\" delimiter=\"1\" "
                           "line_endings=\"2\" quote=\"0\" bom=\"0\" enable_output=\"1\" encoding=\"UTF-8\" "
                           "pos_v12=\"600100\"/>\n </outputs>\n <charts/>\n <notes/>\n <connections>\n"
                           "  <connection start_id=\"1\" end_id=\"2\"/>\n  <connection start_id=\"2\" end_id=\"3\"/>\n"
                           " </connections>\n</root>\n")
                .arg(autoRun ? 1 : 0)
                .arg(input, output,
                     locale.isEmpty() ? QString() : QStringLiteral("  <locale value=\"%1\"/>\n").arg(locale))
                .toUtf8());
    }
    return document;
}

// True when the three numbers stand in the output in the order their decimal-comma values give.
inline bool sortedAsDecimalCommas(const QString &text)
{
    const int a = text.indexOf(QStringLiteral("1,5"));
    const int b = text.indexOf(QStringLiteral("2,25"));
    const int c = text.indexOf(QStringLiteral("\n10"));
    return a >= 0 && b > a && c > b;
}
