/*
 * Prepares the process for the fuzz targets and gives them files, a memory limit and a sample
 * table. initialise() has to run first, since it creates the application and checks the folder
 * that writeInput() later uses. For each input startInput() moves the limit in the shared
 * settings, and the handler connected by watchMemory() compares the process with that limit and
 * throws once it is passed.
 */
#include "FuzzSupport.h"

#include "data/ProcessMemory.h"
#include "graph/MaxMemoryException.h"
#include "settings/Settings.h"
#include "transform/Transform.h"
#include "transform/TransformRegistry.h"
#include "transforms/AllTransforms.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>

namespace FuzzSupport {

namespace {

// Created at the first call, which initialise() makes, so a folder that cannot be made stops the
// process before any input.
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
    // A fixed seed gives QHash the same order in every process, so a failing input behaves the
    // same when it is run again.
    qSetGlobalQHashSeed(0);
    // Deliberately never destroyed: libFuzzer ends the process from inside its loop.
    new QApplication(*argc, *argv);
    if (!folder().isValid())
        std::abort();
}

void startInput()
{
    Settings::current()->setMaxMemoryUsage(processMemoryGiB() + 0.2);
}

const TransformRegistry &registry()
{
    return transformRegistry();
}

void watchMemory(Transform *transform)
{
    // The exception leaves through the signal, so the code that runs the transform has to catch
    // it.
    QObject::connect(transform, &Transform::processed, [](double) {
        if (processMemoryGiB() > Settings::current()->maxMemoryUsage())
            throw MaxMemoryException();
    });
}

// Truncating keeps the tail of a longer earlier input out of the file. A short write aborts, since
// the reader would otherwise be tested on other bytes.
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
        {QStringLiteral("2147"), QStringLiteral("2024-01-15"), QString::fromUtf8("d\xc3\xa9j\xc3\xa0 vu"),
         QStringLiteral("-0.001")},
        {QStringLiteral("99999999999999999999"), QString(), QStringLiteral("-"), QStringLiteral("nan")},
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
