#include "FuzzSupport.h"

#include "settings/Settings.h"
#include "transform/TransformRegistry.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>

namespace FuzzSupport {

namespace {

QTemporaryDir &folder()
{
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/mirovane-fuzz-XXXXXX"));
    return dir;
}

} // namespace

void initialise(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_LOGGING_RULES", "*.debug=false;*.warning=false");
    qSetGlobalQHashSeed(0);
    // Deliberately never destroyed: libFuzzer ends the process from inside its loop.
    new QApplication(*argc, *argv);
    // Well below libFuzzer's own memory limit, so that a read that grows without end meets the
    // program's limit (and its command-line answer, stop) first.
    Settings::current()->setMaxMemoryUsage(1.0);
    if (!folder().isValid())
        std::abort();
}

const TransformRegistry &registry()
{
    static const TransformRegistry all = TransformRegistry::withAllKinds();
    return all;
}

QString writeInput(const QByteArray &bytes, const QString &suffix)
{
    const QString path = folder().filePath(QStringLiteral("input") + suffix);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        std::abort();
    return path;
}

Dataset sampleTable(int nodeId)
{
    const QList<QStringList> rows = {
        {QStringLiteral("1"), QStringLiteral("2024-02-29"), QStringLiteral("apple"), QStringLiteral("-3.5")},
        {QStringLiteral("12"), QStringLiteral("1999-12-31"), QStringLiteral("Banana split"), QString()},
        {QStringLiteral("-7"), QString(), QStringLiteral("cherry"), QStringLiteral("1e10")},
        {QStringLiteral("12"), QStringLiteral("2000-01-01"), QStringLiteral("apple"), QStringLiteral("0")},
        {QString(), QStringLiteral("not a date"), QString(), QStringLiteral("abc")},
        {QStringLiteral("2147483647"), QStringLiteral("2024-01-15"), QString::fromUtf8("d\xc3\xa9j\xc3\xa0 vu"),
         QStringLiteral("-0.001")},
    };
    Dataset table;
    table.setColumnCount(4);
    table.setHeader({QStringLiteral("Number"), QStringLiteral("Date"), QStringLiteral("Text"), QStringLiteral("Real")});
    for (const QStringList &row : rows)
        table.appendRow(row, true);
    table.assignColumnIds(nodeId);
    return table;
}

} // namespace FuzzSupport
