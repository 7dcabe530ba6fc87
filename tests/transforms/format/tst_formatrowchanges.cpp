#include "ThreadLimit.h"
#include "TableRows.h"
#include "testmain.h"
#include "transforms/TransformTestSupport.h"
#include "transforms/support/FormatSupport.h"
#include "transforms/format/TransformCase.h"
#include "data/CompactCells.h"

#include <atomic>

// Rows changed by ranges: a table whose rows a kept table shares gets new rows only where cells
// change, each with its new cells in their columns and its other texts shared; the kept table
// stays as it was. A table of its own is changed where it is.
class TstFormatRowChanges : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { useScratchSettings(m_folder); }

    void changedRowsHoldTheirNewCells_data()
    {
        QTest::addColumn<bool>("kept");
        QTest::addColumn<int>("threads");
        QTest::newRow("kept, one thread") << true << 1;
        QTest::newRow("kept, every core") << true << 0;
        QTest::newRow("own, one thread") << false << 1;
        QTest::newRow("own, every core") << false << 0;
    }

    void changedRowsHoldTheirNewCells()
    {
        QFETCH(bool, kept);
        QFETCH(int, threads);
        QList<QStringList> columns;
        for (int c = 0; c < 4; ++c) {
            QStringList texts;
            for (int r = 0; r < 300; ++r)
                texts.append(QStringLiteral("c%1r%2").arg(c).arg(r));
            columns.append(texts);
        }
        const Dataset original = makeColumns(columns);
        TableNode node(original);
        auto kind = makeKind<TransformCase>(node);
        Dataset table = original;
        if (!kept)
            editRow(table, RowIndex(0));
        QCOMPARE(rowsShared(table), kept);
        // Every third row keeps its cells; the next changes one, the next two, set out of order.
        auto newText = [](int r, int c) { return QStringLiteral("new %1,%2").arg(r).arg(c); };
        std::atomic<int> misread{0};
        {
            const ThreadLimit limit(threads, 3);
            FormatSupport::changeRowsByRanges(*kind, table, [&](int begin, int end, int, FormatSupport::RowChanges &changes) {
                for (int r = begin; r < end; ++r) {
                    const RowView row = changes.row(r);
                    if (row.at(2) != cellCopy(original, RowIndex(r), ColumnIndex(2)))
                        ++misread;
                    if (r % 3 == 1) {
                        changes.set(1, newText(r, 1));
                    } else if (r % 3 == 2) {
                        changes.set(3, newText(r, 3));
                        changes.set(0, newText(r, 0));
                    }
                }
            });
        }
        QCOMPARE(misread.load(), 0);
        QCOMPARE(table.rowCount(), original.rowCount());
        for (int r = 0; r < table.rowCount(); ++r) {
            const QStringList &row = rowTexts(table, RowIndex(r));
            const QStringList &before = rowTexts(original, RowIndex(r));
            QCOMPARE(row.size(), 4);
            for (int c = 0; c < 4; ++c) {
                const bool changes = (r % 3 == 1 && c == 1) || (r % 3 == 2 && (c == 0 || c == 3));
                QCOMPARE(row.at(c), changes ? newText(r, c) : before.at(c));
                if (!changes)
                    QCOMPARE(cellView(table, RowIndex(r), c).slot(), cellView(original, RowIndex(r), c).slot());
            }
            // A kept table's row that changes nothing is shared, not copied.
            if (kept && r % 3 == 0)
                QVERIFY(rowView(table, RowIndex(r)).begin() == rowView(original, RowIndex(r)).begin());
        }
        for (int r = 0; r < original.rowCount(); ++r)
            QCOMPARE(cellCopy(original, RowIndex(r), ColumnIndex(1)), QStringLiteral("c1r%1").arg(r));
    }

    // Cells set by their slots in the rows' store: a new text encoded once for the whole range,
    // and a cell of another column taken as it is held, beside a text set in the same row.
    void cellsSetBySlot_data()
    {
        QTest::addColumn<bool>("kept");
        QTest::addColumn<int>("threads");
        QTest::newRow("kept, every core") << true << 0;
        QTest::newRow("own, every core") << false << 0;
        QTest::newRow("kept, one thread") << true << 1;
    }

    void cellsSetBySlot()
    {
        QFETCH(bool, kept);
        QFETCH(int, threads);
        QList<QStringList> columns;
        for (int c = 0; c < 3; ++c) {
            QStringList texts;
            for (int r = 0; r < 300; ++r)
                texts.append(c == 2 ? QString::number(r) : QStringLiteral("c%1r%2").arg(c).arg(r));
            columns.append(texts);
        }
        const Dataset original = makeColumns(columns);
        TableNode node(original);
        auto kind = makeKind<TransformCase>(node);
        Dataset table = original;
        if (!kept)
            editRow(table, RowIndex(0));
        const QString shared = QStringLiteral("one text for many rows");
        std::atomic<int> wrongStores{0};
        {
            const ThreadLimit limit(threads, 7);
            FormatSupport::changeRowsByRanges(*kind, table, [&](int begin, int end, int, FormatSupport::RowChanges &changes) {
                quint32 slot = 0;
                for (int r = begin; r < end; ++r) {
                    const RowView row = changes.row(r);
                    TableTexts *store = changes.store();
                    if (store == nullptr) {
                        ++wrongStores;
                        continue;
                    }
                    if (r % 3 == 0)
                        continue;
                    if (r == begin || slot == 0)
                        slot = CompactCells::encode(*store, 1, shared);
                    changes.setSlot(1, slot);
                    if (r % 3 == 2) {
                        changes.set(0, QStringLiteral("text %1").arg(r));
                        changes.setSlot(2, row.at(0).slot());
                    }
                }
            });
        }
        QCOMPARE(wrongStores.load(), 0);
        QCOMPARE(table.rowCount(), original.rowCount());
        for (int r = 0; r < table.rowCount(); ++r) {
            const QStringList row = rowTexts(table, RowIndex(r));
            const QStringList before = rowTexts(original, RowIndex(r));
            QCOMPARE(row.size(), 3);
            if (r % 3 == 0) {
                QCOMPARE(row, before);
                continue;
            }
            QCOMPARE(row.at(1), shared);
            if (r % 3 == 1) {
                QCOMPARE(row.at(0), before.at(0));
                QCOMPARE(row.at(2), before.at(2));
            } else {
                QCOMPARE(row.at(0), QStringLiteral("text %1").arg(r));
                QCOMPARE(row.at(2), before.at(0));
            }
        }
        // The kept table is left as it was.
        for (int r = 0; r < original.rowCount(); ++r) {
            QCOMPARE(cellCopy(original, RowIndex(r), ColumnIndex(1)), QStringLiteral("c1r%1").arg(r));
            QCOMPARE(cellCopy(original, RowIndex(r), ColumnIndex(2)), QString::number(r));
        }
    }

private:
    QTemporaryDir m_folder;
};

MIROVANE_TEST_GUILESS_MAIN(TstFormatRowChanges)
#include "tst_formatrowchanges.moc"
