#include "panels/DataTableExport.h"
#include "io/outputtestnodes.h"
#include "io/outputtestutil.h"
#include "testmain.h"

#include <QFileInfo>

using outputtest::fileBytes;
using outputtest::OutputFixture;
using outputtest::table;

// The export of a node's table from a panel: the type comes from the path, and whatever is missing
// fails without writing.
class TstDataTableExport : public QObject
{
    Q_OBJECT

private slots:
    void panelExport();
};

void TstDataTableExport::panelExport()
{
    const QByteArray Bom("\xEF\xBB\xBF");
    OutputFixture f(table({"id", "name"}, {{"1", "Ann"}, {"2", "B, \"C\""}, {"3", ""}}));
    const QString csv = f.path("panel.csv");
    QVERIFY(writeDataTableToFile(nullptr, f.source, csv));
    QCOMPARE(fileBytes(csv), Bom + "id,name\r\n1,Ann\r\n2,\"B, \"\"C\"\"\"\r\n3,\r\n");
    QVERIFY(!writeDataTableToFile(nullptr, nullptr, csv));
    QVERIFY(!writeDataTableToFile(nullptr, f.source, QString()));
    // An extension without a type, for which the user chooses none, writes nothing.
    QVERIFY(!writeDataTableToFile(nullptr, f.source, f.path("panel.qqq")));
    QVERIFY(!QFileInfo::exists(f.path("panel.qqq")));
}

MIROVANE_TEST_MAIN(TstDataTableExport)
#include "tst_datatableexport.moc"
