// Times the merge kinds alone on tables already in memory:
//   bench_merge <people-N.csv> <countries.csv>
// The tables come from `python3 gen_data.py N`.

#include "app/Application.h"
#include "data/Dataset.h"
#include "settings/Settings.h"
#include "transform/DataNode.h"
#include "transform/Parameter.h"
#include "transforms/merge/TransformJoin.h"
#include "transforms/merge/TransformLookup.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>
#include <ctime>

namespace {

class BenchNode : public DataNode
{
public:
    BenchNode(Dataset dataset, int id) : m_dataset(std::move(dataset)), m_id(id)
    {
        m_dataset.assignColumnIds(id);
    }
    const Dataset &dataset() const override { return m_dataset; }
    int columnCount() const override { return m_dataset.columnCount(); }
    bool hasHeader() const override { return m_dataset.hasHeader(); }
    NodeStatus status() const override { return NodeStatus::UpToDate; }
    QString columnSummary(const QList<ColumnId> &, int) const override { return QString(); }
    int id() const override { return m_id; }

private:
    Dataset m_dataset;
    int m_id;
};

bool load(const char *path, Dataset &dataset)
{
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    QTextStream stream(&file);
    stream.setCodec("UTF-8");
    dataset = Dataset(stream, QLatin1Char(','), 0, false, false, false);
    const QStringList header = dataset.row(RowIndex(0));
    dataset.removeRow(RowIndex(0));
    dataset.setHeader(header);
    return true;
}

void choose(Transform &kind, const char *key, const char *column)
{
    Parameter *parameter = kind.parameter(QLatin1String(key));
    const Dataset &dataset = parameter->columnSource()->dataset();
    parameter->setValue(dataset.columnId(ColumnIndex(dataset.columnNames().indexOf(QLatin1String(column)))).toVariant());
}

// Processor time of this thread: on a busy machine it shows the kind's own cost better than the
// wall clock does.
double cpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

void time(const char *label, Transform &kind, const QList<DataNode *> &inputs)
{
    QElapsedTimer timer;
    timer.start();
    const double cpuStart = cpuSeconds();
    kind.clearMessages();
    const Dataset out = kind.execute(inputs);
    std::printf("%-44s %8.3f s (cpu %.3f s)  %9d rows  %s\n", label, timer.nsecsElapsed() / 1e9,
                cpuSeconds() - cpuStart, out.rowCount(),
                qPrintable(kind.resultMessage()));
}

// The first rows of a table, with one key column "name" made of first and last names.
Dataset names(const Dataset &people, int from, int count)
{
    Dataset out;
    out.setColumnCount(2);
    out.setHeader({QStringLiteral("name"), QStringLiteral("id")});
    for (int r = from; r < from + count && r < people.rowCount(); ++r) {
        const QStringList &row = people.row(RowIndex(r));
        out.appendRow({row.at(1) + QLatin1Char(' ') + row.at(2), row.at(0)});
    }
    return out;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_merge <people-N.csv> <countries.csv>\n");
        return 1;
    }
    QTemporaryDir folder;
    Application::setSettings(new Settings(folder.filePath(QStringLiteral("bench.ini"))));
    Dataset people;
    Dataset countries;
    if (!load(argv[1], people) || !load(argv[2], countries)) {
        std::fprintf(stderr, "cannot read the tables\n");
        return 1;
    }
    BenchNode top(people, 1);
    BenchNode bottom(countries, 2);
    const QList<DataNode *> inputs{&top, &bottom};

    TransformJoin join;
    join.createParameters(inputs, false);
    choose(join, "Column_1", "country");
    choose(join, "Column_2", "country");
    time("Join people x countries (inner)", join, inputs);

    TransformLookup lookup;
    lookup.createParameters(inputs, false);
    choose(lookup, "Top_Lookup_Column", "country");
    choose(lookup, "Bottom_Lookup_Column", "country");
    choose(lookup, "Bottom_Value_Column", "region");
    time("Lookup region by country", lookup, inputs);

    BenchNode fuzzyTop(names(people, 0, 20000), 3);
    BenchNode fuzzyBottom(names(people, 20000, 5000), 4);
    const QList<DataNode *> fuzzyInputs{&fuzzyTop, &fuzzyBottom};
    TransformLookup fuzzy;
    fuzzy.createParameters(fuzzyInputs, false);
    choose(fuzzy, "Top_Lookup_Column", "name");
    choose(fuzzy, "Bottom_Lookup_Column", "name");
    choose(fuzzy, "Bottom_Value_Column", "id");
    fuzzy.parameter(QStringLiteral("Match_Type"))->setValue(QStringLiteral("Fuzzy"));
    time("Fuzzy Lookup 20,000 names x 5,000 at 80%", fuzzy, fuzzyInputs);
    return 0;
}
