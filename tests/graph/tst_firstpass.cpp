#include "data/RowBuilder.h"
#include "data/RowSink.h"
#include "data/TableRow.h"
#include "graph/FirstPass.h"
#include "transform/RowChain.h"
#include "transform/RowMaker.h"

#include "testmain.h"

#include <QObject>

#include <memory>

// A first pass that finds the later rows a kind's start wants (WantedCells) ends as soon as it
// holds every cell wanted, wherever in the parts of the read that is, and keeps the rows holding
// them in their order; where the file has too few, it goes over every row.

namespace {

// A kind that reads the first `wanted` non-empty cells of column 1 ("when") at start, as a date
// format is read: it refuses and wants them where its sample holds fewer, unless told the
// sample is whole. It counts the starts it was given.
class WantsWhen : public RowMaker
{
public:
    explicit WantsWhen(int wanted) : m_wanted(wanted) {}

    bool start(QStringList &, const QList<QStringList> &sample) override
    {
        int filled = 0;
        for (const QStringList &row : sample)
            filled += row.value(1).isEmpty() ? 0 : 1;
        if (filled >= m_wanted || sampleWhole())
            return true;
        m_cells.columns = {1};
        m_cells.count = m_wanted;
        return false;
    }
    CellsWanted cellsWanted() const override { return m_cells; }
    std::unique_ptr<Part> part() const override { return std::make_unique<Part>(); }
    void make(RowEditor, int, Part &) const override {}
    void fold(Part &, qint64, int) override {}
    bool report(Transform &) const override { return true; }

private:
    const int m_wanted;
    CellsWanted m_cells;
};

// Rows "id,when" of the numbers [from, to), when filled where filled(id).
RowList rowsOf(int from, int to, const std::function<bool(int)> &filled)
{
    RowList rows;
    for (int id = from; id < to; ++id) {
        RowBuilder builder(rows, 2);
        builder.append(QString::number(id));
        builder.append(filled(id) ? QStringLiteral("w%1").arg(id) : QString());
        rows.append(builder.finish());
    }
    return rows;
}

} // namespace

class TestFirstPass : public QObject
{
    Q_OBJECT

private slots:
    // The read hands the pass its rows in parts: the header and ids 0 to 298 (the kind starts on
    // ids 0 to 255), then 200 ids each. The kind wants 3 cells of "when", filled in the ids
    // listed. The pass ends (Abandoned, having learnt enough) at the part holding the last cell
    // wanted, or goes over every part; the later rows are those holding the cells wanted below
    // the first rows, which the pass makes again as rows of the read.
    void endsOnceTheCellsAreFound_data()
    {
        QTest::addColumn<QList<int>>("filled");
        QTest::addColumn<int>("endsAtPart"); // -1: never
        QTest::addColumn<bool>("wanted");
        QTest::addColumn<QStringList>("later");
        QTest::newRow("in the part that starts the kind, below its first rows")
            << QList<int>{10, 260, 270, 280, 900} << 1 << true << QStringList{"260", "270"};
        QTest::newRow("in the first rows: nothing is wanted")
            << QList<int>{10, 20, 30, 900} << 1 << false << QStringList();
        QTest::newRow("across later parts") << QList<int>{450, 620, 630, 1100} << 3 << true
                                             << QStringList{"450", "620", "630"};
        QTest::newRow("too few in the whole read")
            << QList<int>{5, 950} << -1 << true << QStringList{"950"};
        QTest::newRow("none at all") << QList<int>() << -1 << true << QStringList();
    }

    void endsOnceTheCellsAreFound()
    {
        QFETCH(QList<int>, filled);
        QFETCH(int, endsAtPart);
        QFETCH(bool, wanted);
        QFETCH(QStringList, later);
        auto cells = std::make_shared<WantedCells>(std::make_shared<WantsWhen>(3));
        FirstPass pass(std::make_unique<RowChain>(std::vector<std::shared_ptr<RowMaker>>{cells}),
                       [](const QStringList &first) { return first.value(0) == QLatin1String("id"); },
                       [cells]() { return cells->enough(); });
        const auto isFilled = [&](int id) { return filled.contains(id); };
        RowList held;
        int endedAt = -1;
        for (int part = 1; part <= 6 && endedAt < 0; ++part) {
            RowList rows;
            if (part == 1) {
                RowBuilder header(rows, 2);
                header.append(QStringLiteral("id"));
                header.append(QStringLiteral("when"));
                rows.append(header.finish());
            }
            const int first = part == 1 ? 0 : 299 + (part - 2) * 200;
            rows.append(rowsOf(first, part == 1 ? 299 : first + 200, isFilled));
            try {
                pass.takeRows(held, rows, nullptr, 2);
            } catch (const RowSink::Abandoned &) {
                endedAt = part;
            }
        }
        QCOMPARE(endedAt, endsAtPart);
        QVERIFY(pass.hasStarted());
        QCOMPARE(pass.learntEnough(), endsAtPart > 0);
        QCOMPARE(cells->wanted(), wanted);
        QStringList found;
        for (const QStringList &row : cells->takeLaterRows()) {
            QCOMPARE(row.value(1), QStringLiteral("w") + row.value(0));
            found << row.value(0);
        }
        QCOMPARE(found, later);
    }
};

MIROVANE_TEST_MAIN(TestFirstPass)
#include "tst_firstpass.moc"
