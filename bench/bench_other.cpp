// Times the other kinds alone on a table already in memory:
//   bench_other <people-N.csv>
// The table comes from `python3 gen_data.py N` (id,first,last,city,country,age,income,joined,email).

#include "app/Application.h"
#include "data/Dataset.h"
#include "settings/Settings.h"
#include "transform/DataNode.h"
#include "transform/Parameter.h"
#include "transforms/other/TransformJavascript.h"
#include "transforms/other/TransformVerify.h"
#include "transforms/other/VerifyRules.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>

#include "BenchNode.h"

namespace {



void time(const char *label, Transform &kind, BenchNode &node)
{
    QElapsedTimer timer;
    timer.start();
    kind.clearMessages();
    const Dataset out = kind.execute({&node});
    std::printf("%-52s %8.3f s  %9d rows  %s\n", label, timer.nsecsElapsed() / 1e9, out.rowCount(),
                qPrintable(kind.resultMessage()));
}

// A copy of the first rows of the table.
Dataset firstRows(const Dataset &all, int count)
{
    Dataset part;
    part.setColumnCount(all.columnCount());
    part.setHeader(all.header());
    for (int r = 0; r < count && r < all.rowCount(); ++r)
        part.appendRow(all.row(r), true);
    return part;
}

void benchVerify(BenchNode &node)
{
    TransformVerify verify;
    verify.createParameters({&node}, false);
    VerifyRules rules;
    rules.setColumnRule(idOf(node, "id"), 4, QVariant(), 1, true);
    rules.setColumnRule(idOf(node, "age"), 2, QStringLiteral("NaN"), 1, true);
    rules.setColumnRule(idOf(node, "income"), 9, 20000.0, 0, true);
    rules.setColumnRule(idOf(node, "joined"), 3, QStringLiteral("yyyy-MM-dd"), 1, true);
    rules.setColumnRule(idOf(node, "email"), 30, QVariant(), 1, true);
    verify.parameter(QStringLiteral("Rules"))->setValue(verifyRulesToVariant(rules));
    time("Verify: 5 column rules (dup id, int, min, date, email)", verify, node);

    verify.parameter(QStringLiteral("Keep_Remove_rows"))->setValue(QStringLiteral("Remove rows with:"));
    verify.parameter(QStringLiteral("No_Fail"))->setValue(false);
    time("Verify: the same, removing rows with fails", verify, node);
}

void benchJavascript(BenchNode &node)
{
    BenchNode part(firstRows(node.dataset(), 100000));
    TransformJavascript script;
    script.createParameters({&part}, false);
    script.parameter(QStringLiteral("Script"))->setValue(QStringLiteral("return $(income) / $(age);"));
    time("Javascript: income / age, 100,000 rows", script, part);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_other <people-N.csv>\n");
        return 1;
    }
    QTemporaryDir folder;
    Application::setSettings(new Settings(folder.filePath(QStringLiteral("bench.ini"))));

    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        std::fprintf(stderr, "cannot open %s\n", argv[1]);
        return 1;
    }
    QTextStream stream(&file);
    stream.setCodec("UTF-8");
    QElapsedTimer timer;
    timer.start();
    Dataset table(stream, QLatin1Char(','), 0, false, false, false);
    table.setHasHeader(true);
    std::printf("read %d rows in %.3f s\n", table.rowCount(), timer.nsecsElapsed() / 1e9);
    BenchNode node(std::move(table));

    benchVerify(node);
    benchJavascript(node);
    return 0;
}
