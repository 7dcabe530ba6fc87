// Writes the help resources at build time: one page for every registered transform kind, made from
// its type name, display name and description, an index page of them all, and a resource collection
// naming those pages together with the hand-written pages of resources/help. Transform pages are
// generated so that a new kind can never lack its page.

#include "transforms/AllTransforms.h"
#include "transform/Transform.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>

#include <cstdio>

namespace {

void fail(const QString &message)
{
    std::fprintf(stderr, "helppages: %s\n", qPrintable(message));
    std::exit(1);
}

void writeFile(const QString &path, const QString &text)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        fail(QStringLiteral("cannot write %1").arg(path));
    file.write(text.toUtf8());
    if (!file.commit())
        fail(QStringLiteral("cannot write %1").arg(path));
}

QString page(const QString &title, const QString &body)
{
    return QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>%1</title></head>\n"
                          "<body>\n<h1>%1</h1>\n%2</body></html>\n")
        .arg(title.toHtmlEscaped(), body);
}

QString transformPage(const Transform &prototype)
{
    QString body;
    body += QStringLiteral("<p>%1</p>\n").arg(prototype.description().toHtmlEscaped());
    const int minInputs = prototype.minInputs();
    const int maxInputs = prototype.maxInputs();
    QString inputs;
    if (minInputs == maxInputs)
        inputs = minInputs == 1 ? QStringLiteral("one dataset") : QStringLiteral("%1 datasets").arg(minInputs);
    else if (maxInputs < 0 || maxInputs > 1000)
        inputs = QStringLiteral("%1 or more datasets").arg(minInputs);
    else
        inputs = QStringLiteral("%1 to %2 datasets").arg(minInputs).arg(maxInputs);
    const QString select = maxInputs == 1 ? QStringLiteral("Select it") : QStringLiteral("Select them");
    body += QStringLiteral("<p>Inputs: %1. %3 on the canvas, then click the '%2' button in the "
                           "left pane. Its options are set in the right pane; the result is a new "
                           "dataset below the inputs.</p>\n")
                .arg(inputs, prototype.displayName().toHtmlEscaped(), select);
    if (prototype.isAdvanced())
        body += QStringLiteral("<p>This transform is shown in the left pane when 'show advanced' is "
                               "checked.</p>\n");
    body += QStringLiteral("<p>See also: <a href=\"Transforms.html\">all transforms</a>, "
                           "<a href=\"Introduction.html\">Introduction</a>.</p>\n");
    return page(prototype.displayName(), body);
}

} // namespace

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
    if (pagesDir.isEmpty() || outDir.isEmpty() || qrcPath.isEmpty())
        fail(QStringLiteral("--pages, --out and --qrc are needed"));
    if (!QDir().mkpath(outDir))
        fail(QStringLiteral("cannot make %1").arg(outDir));

    // alias -> absolute file
    QMap<QString, QString> files;
    const QFileInfoList handWritten =
        QDir(pagesDir).entryInfoList({QStringLiteral("*.html"), QStringLiteral("*.png")}, QDir::Files, QDir::Name);
    for (const QFileInfo &info : handWritten)
        files.insert(info.fileName(), info.absoluteFilePath());

    const TransformRegistry registry = allTransformKinds();
    if (registry.count() == 0)
        fail(QStringLiteral("no transform kinds are registered"));
    QString index = QStringLiteral("<p>Each transform takes one or more datasets and makes a new one. "
                                   "Click a name for its page.</p>\n<ul>\n");
    for (const auto &prototype : registry.prototypes()) {
        const QString name = prototype->typeName() + QStringLiteral(".html");
        if (files.contains(name))
            fail(QStringLiteral("%1 is both written by hand and generated").arg(name));
        const QString path = QDir(outDir).absoluteFilePath(name);
        writeFile(path, transformPage(*prototype));
        files.insert(name, path);
        index += QStringLiteral("<li><a href=\"%1\">%2</a>: %3</li>\n")
                     .arg(name.toHtmlEscaped(), prototype->displayName().toHtmlEscaped(),
                          prototype->description().toHtmlEscaped());
    }
    index += QStringLiteral("</ul>\n<p>See also: <a href=\"Introduction.html\">Introduction</a>.</p>\n");
    const QString indexPath = QDir(outDir).absoluteFilePath(QStringLiteral("Transforms.html"));
    writeFile(indexPath, page(QStringLiteral("Transforms"), index));
    files.insert(QStringLiteral("Transforms.html"), indexPath);

    QString qrc = QStringLiteral("<RCC>\n  <qresource prefix=\"/help\">\n");
    for (auto it = files.cbegin(); it != files.cend(); ++it)
        qrc += QStringLiteral("    <file alias=\"%1\">%2</file>\n").arg(it.key().toHtmlEscaped(), it.value().toHtmlEscaped());
    qrc += QStringLiteral("  </qresource>\n</RCC>\n");
    writeFile(qrcPath, qrc);
    return 0;
}
