#include "explore/CompareDatasetsDialog.h"
#include "explore/CompareDatasetsModel.h"
#include "explore/CompareHeadersDialog.h"

#include "graph/FakeNode.h"
#include "testmain.h"

#include <QCheckBox>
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
            cells << table->item(row, column)->text();
        rows << cells.join('|');
    }
    return rows;
}

} // namespace

class TstCompareDialogs : public QObject
{
    Q_OBJECT

private slots:
    void headersLineUpByName_data();
    void headersLineUpByName();
    void datasetsSideBySide();
};

void TstCompareDialogs::headersLineUpByName_data()
{
    QTest::addColumn<bool>("caseSensitive");
    QTest::addColumn<bool>("differencesOnly");
    QTest::addColumn<QStringList>("rows");

    QTest::newRow("all names") << true << false << QStringList{"id|id", "Name|", "city|city", "|name"};
    QTest::newRow("differences only") << true << true << QStringList{"Name|", "|name"};
    QTest::newRow("case ignored") << false << false << QStringList{"id|id", "Name|name", "city|city"};
}

void TstCompareDialogs::headersLineUpByName()
{
    QFETCH(bool, caseSensitive);
    QFETCH(bool, differencesOnly);
    QFETCH(QStringList, rows);
    std::unique_ptr<FakeNode> a(tableNode("a", {"id", "Name", "city"}, {}));
    std::unique_ptr<FakeNode> b(tableNode("b", {"city", "id", "name"}, {}));
    CompareHeadersDialog dialog(nullptr, {a.get(), b.get()});
    auto boxes = dialog.findChildren<QCheckBox *>();
    QCOMPARE(boxes.size(), 2);
    boxes[0]->setChecked(caseSensitive);
    boxes[1]->setChecked(differencesOnly);
    QCOMPARE(tableRows(dialog.table()), rows);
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
