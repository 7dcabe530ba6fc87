// Row tests of filter terms and edit-distance similarity over a benchmark table.
//   python3 gen_data.py 1000000 --out DIR
//   bench_filterterms DIR/people-1000000.csv
// Times FilterTerms::matchesRow (cached, as the Filter transform runs it) and the uncached form
// over every row with a regex, a numeric > and a fuzzy term that refers to another column, and
// similarityPercent over one pair of cells per row at a minimum of 80.
#include "app/ProcessStart.h"
#include "data/ColumnReferences.h"
#include "data/Dataset.h"
#include "data/EditDistance.h"
#include "transform/FilterOperator.h"
#include "transform/FilterTerms.h"
#include "data/TableAccess.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTextStream>

#include <cstdio>

int main(int argc, char *argv[])
{
    startProcess();
    QCoreApplication app(argc, argv);
    if (app.arguments().size() < 2) {
        std::fprintf(stderr, "usage: bench_filterterms people-N.csv\n");
        return 1;
    }
    QFile file(app.arguments().at(1));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(file.fileName()));
        return 1;
    }
    QTextStream stream(&file);
    stream.setCodec("UTF-8");
    Dataset data(stream, QLatin1Char(','), 0, false, false, true);
    data.setHasHeader(true);
    data.assignColumnIds(1);
    std::printf("%d rows x %d columns\n", data.rowCount(), data.columnCount());
    if (data.columnCount() < 9)
        return 1;

    // id,first,last,city,country,age,income,joined,email
    FilterTerms terms;
    terms.matchAny = true;
    terms.terms = {Condition(data.columnId(8), static_cast<int>(FilterOperator::MatchesRegex),
                             QStringLiteral("^[a-m].*@example\\.(com|org)$")),
                   Condition(data.columnId(6), static_cast<int>(FilterOperator::GreaterThan),
                             QStringLiteral("95000")),
                   Condition(data.columnId(1), static_cast<int>(FilterOperator::Fuzzy80),
                             QStringLiteral("$(3)"))};
    const ColumnReferences references(data.columnNameIndex());
    const ColumnDateFormats formats;

    QElapsedTimer timer;
    timer.start();
    int kept = 0;
    for (int row = 0; row < data.rowCount(); ++row) {
        if (terms.matchesRow(data, references, row, formats, false))
            ++kept;
    }
    clearComparisonCaches();
    std::printf("matchesRow (cached): %d kept in %lld ms\n", kept, timer.elapsed());

    timer.restart();
    kept = 0;
    for (int row = 0; row < data.rowCount(); ++row) {
        if (terms.matchesRowUncached(data, references, row, formats, false))
            ++kept;
    }
    std::printf("matchesRowUncached: %d kept in %lld ms\n", kept, timer.elapsed());

    timer.restart();
    long similar = 0;
    for (int row = 0; row < data.rowCount(); ++row) {
        if (similarityPercent(cellCopy(data, row, 1), cellCopy(data, row, 2), 80) >= 0)
            ++similar;
    }
    std::printf("similarityPercent at 80: %ld similar pairs of %d in %lld ms\n", similar,
                data.rowCount(), timer.elapsed());
    return 0;
}
