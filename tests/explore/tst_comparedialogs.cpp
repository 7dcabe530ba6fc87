#include "explore/CompareDatasetsDialog.h"
#include "explore/CompareDatasetsModel.h"
#include "explore/CompareHeadersDialog.h"

#include "graph/FakeNode.h"
#include "testmain.h"

#include "settings/Settings.h"
#include "widgets/TableWidgetWithBorders.h"

#include <QLabel>
#include <QComboBox>
#include <QTemporaryDir>
#include <QTableWidget>

namespace {

FakeNode *tableNode(const QString &name, const QStringList &header, const QList<QStringList> &rows)
{
    auto *node = new FakeNode(name);
    node->dataset().setColumnCount(header.size());
    node->dataset().setHeader(header);
    for (const QStringList &row : rows)
        node->dataset().appendRow(row);
    return node;
}

QStringList tableRows(const QTableWidget *table)
{
    QStringList rows;
    for (int row = 0; row < table->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < table->columnCount(); ++column)
            cells << (table->item(row, column) ? table->item(row, column)->text() : QString());
        rows << cells.join('|');
    }
    return rows;
}

} // namespace

class TstCompareDialogs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void headersTable_data();
    void headersTable();
    void headersColouringAndShow();
    void datasetsSideBySide();

private:
    QTemporaryDir m_dir;
};

void TstCompareDialogs::initTestCase()
{
    Settings::setCurrent(new Settings(m_dir.filePath(QStringLiteral("compare.ini"))));
}

void TstCompareDialogs::headersTable_data()
{
    QTest::addColumn<QList<QStringList>>("headers");
    QTest::addColumn<int>("by");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("count");

    const QList<QStringList> two{{"id", "name", "city"}, {"name", "id", "town"}};
    QTest::newRow("by name") << two << 0
                             << QStringList{"city|3|", "id|1|2", "name|2|1", "town||3", "Column Count|3|3"} << "4";
    QTest::newRow("by index") << two << 1
                              << QStringList{"1|id|name", "2|name|id", "3|city|town", "Column Count|3|3"} << "3";
    QTest::newRow("repeated name") << QList<QStringList>{{"a", "x", "b", "c", "x"}, {"a", "x"}} << 0
                                   << QStringList{"a|1|1", "b|3|", "c|4|", "x|2, 5|2", "Column Count|5|2"} << "3";
    QTest::newRow("sortValues order") << QList<QStringList>{{"10", "9", "B", "a"}, {"a", "B", "9", "10"}} << 0
                                      << QStringList{"9|2|3", "10|1|4", "B|3|2", "a|4|1", "Column Count|4|4"}
                                      << "4";
}

void TstCompareDialogs::headersTable()
{
    QFETCH(QList<QStringList>, headers);
    QFETCH(int, by);
    QFETCH(QStringList, rows);
    QFETCH(QString, count);
    std::vector<std::unique_ptr<FakeNode>> owned;
    QList<Node *> nodes;
    for (const QStringList &header : headers) {
        owned.emplace_back(tableNode(QStringLiteral("n%1").arg(owned.size()), header, {}));
        nodes << owned.back().get();
    }
    Settings::current()->setCompareHeadersShowIndex(0);
    Settings::current()->setCompareHeadersByIndex(by);
    CompareHeadersDialog dialog(nullptr, nodes);
    QCOMPARE(tableRows(dialog.table()), rows);
    QCOMPARE(dialog.sameLabel()->text(), count);
    QCOMPARE(dialog.table()->horizontalHeaderItem(1)->text(),
             by == 0 ? QStringLiteral("Index(es) in 'n0', Id=%1").arg(nodes.at(0)->id())
                     : QStringLiteral("Name in 'n0', Id=%1").arg(nodes.at(0)->id()));
}

void TstCompareDialogs::headersColouringAndShow()
{
    std::unique_ptr<FakeNode> a(tableNode("a", {"id", "v", "w"}, {}));
    std::unique_ptr<FakeNode> b(tableNode("b", {"id", "v", "w"}, {}));
    std::unique_ptr<FakeNode> c(tableNode("c", {"id", "V", "w", "z"}, {}));
    Settings::current()->setCompareHeadersByIndex(1);
    Settings::current()->setCompareHeadersShowIndex(0);
    {
        CompareHeadersDialog dialog(nullptr, {a.get(), b.get(), c.get()});
        QTableWidget *table = dialog.table();
        // Only the third differs in row 2: every cell of the row is coloured; the empty one hatched.
        QCOMPARE(dialog.diffRows(), (QSet<int>{1, 3, 4}));
        QCOMPARE(table->item(1, 1)->background().style(), Qt::SolidPattern);
        QCOMPARE(table->item(3, 1)->background().style(), Qt::BDiagPattern);
        QCOMPARE(table->item(0, 1)->background().style(), Qt::NoBrush);
        QCOMPARE(dialog.sameLabel()->text(), QStringLiteral("2")); // the count row is not counted
        dialog.showCombo()->setCurrentIndex(1);
        QVERIFY(table->isRowHidden(1) && table->isRowHidden(4));
        QVERIFY(!table->isRowHidden(0) && !table->isRowHidden(2));
        dialog.showCombo()->setCurrentIndex(2);
        QVERIFY(!table->isRowHidden(4) && table->isRowHidden(0));
    }
    QCOMPARE(Settings::current()->compareHeadersShowIndex(), 2);
}

void TstCompareDialogs::datasetsSideBySide()
{
    std::unique_ptr<FakeNode> a(tableNode("a", {"k", "v"}, {{"1", "x"}, {"2", "y"}, {"3", "z"}}));
    std::unique_ptr<FakeNode> b(tableNode("b", {"k", "v"}, {{"1", "x"}, {"2", "Y"}}));
    CompareDatasetsDialog dialog(nullptr, {a.get(), b.get()});
    CompareDatasetsModel *model = dialog.model();
    // Row 2 differs in one cell, row 3 exists on one side only.
    QCOMPARE(model->differingRowCount(), 2);
    QCOMPARE(model->rowCount(), 3);
    QCOMPARE(model->columnCount(), 4);
    QCOMPARE(model->data(model->index(1, 2), Qt::DisplayRole).toString(), QStringLiteral("y"));
    QCOMPARE(model->data(model->index(1, 3), Qt::DisplayRole).toString(), QStringLiteral("Y"));
    QVERIFY(model->data(model->index(1, 3), Qt::BackgroundRole).isValid());
    QVERIFY(!model->data(model->index(0, 0), Qt::BackgroundRole).isValid());
    QCOMPARE(model->data(model->index(2, 1), Qt::DisplayRole).toString(), QString());
    model->setDifferencesOnly(true);
    QCOMPARE(model->rowCount(), 2);
    QCOMPARE(model->headerData(0, Qt::Vertical, Qt::DisplayRole).toInt(), 2);
    QCOMPARE(model->data(model->index(1, 0), Qt::DisplayRole).toString(), QStringLiteral("3"));
}

MIROVANE_TEST_MAIN(TstCompareDialogs)
#include "tst_comparedialogs.moc"
