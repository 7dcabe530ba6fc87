#include "io/workbook/Workbook.h"
#include "io/workbook/WorkbookFont.h"
#include "io/workbook/WorkbookFormat.h"
#include "io/workbook/Worksheet.h"

#include "io/workbook/WorkbookTestUtil.h"
#include "testmain.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

class TstWorkbookXls : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString fixture(const QString &name) const { return QStringLiteral(MIROVANE_FIXTURES "/workbook/") + name; }
    QString temp(const QString &name) const { return m_dir.filePath(name); }
    void writeSample(const QString &path);

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    void readsFixture();
    void writesAndReadsBack();
    void writtenFileIsReadByOthers();
    void longAndManyStrings_data();
    void longAndManyStrings();
    void bigWorkbookUsesExtendedAllocation();
    void keepsToFormatLimits();
    void formulasBecomeText();
    void rejectsDamagedFiles_data();
    void rejectsDamagedFiles();
};

void TstWorkbookXls::readsFixture()
{
    auto book = xlCreateBookW();
    QVERIFY2(book->load(fixture(QStringLiteral("simple.xls"))), book->lastErrorText().constData());
    QCOMPARE(book->sheetCount(), 2);
    QCOMPARE(book->sheetName(0), QStringLiteral("Data"));
    QCOMPARE(book->sheetName(1), QStringLiteral("Second"));
    QCOMPARE(book->sheetKind(0), Workbook::WorksheetKind);
    Worksheet *sheet = book->sheetAt(0);
    QVERIFY(sheet);
    QCOMPARE(sheet->endRow(), 3);
    QCOMPARE(sheet->endColumn(), 4);
    QCOMPARE(sheet->readText(0, 0), QStringLiteral("Name"));
    QCOMPARE(sheet->readText(2, 0), QStringLiteral("Bjørn"));
    QCOMPARE(sheet->readNumber(1, 1), 1234.5);
    QVERIFY(!sheet->isDateCell(1, 1));
    QCOMPARE(sheet->readNumber(2, 1), 42.0);
    QVERIFY(sheet->isDateCell(1, 2));
    QCOMPARE(sheet->readNumber(1, 2), 44931.0);
    QVERIFY(sheet->isDateCell(1, 3));
    int y, m, d, h, mi, s, ms;
    QVERIFY(book->unpackDateTime(sheet->readNumber(1, 3), &y, &m, &d, &h, &mi, &s, &ms));
    QCOMPARE(QList<int>({y, m, d, h, mi, s, ms}), QList<int>({2023, 1, 5, 8, 30, 15, 0}));
    // What the xls reader cannot see is said once.
    QCOMPARE(book->warnings().size(), 1);
    QVERIFY(book->warnings().first().contains(QLatin1String("Hidden rows")));
}

void TstWorkbookXls::writeSample(const QString &path)
{
    auto book = xlCreateBookW();
    Worksheet *sheet = book->appendSheet(QStringLiteral("Written"));
    QVERIFY(sheet);
    WorkbookFont *bold = book->createFont();
    bold->setBold(true);
    WorkbookFont *blue = book->createFont();
    blue->setColorIndex(WorkbookFont::BlueColorIndex);
    WorkbookFormat *header = book->createFormat();
    header->setFont(bold);
    header->setNumberFormatId(WorkbookFormat::TextNumberFormat);
    WorkbookFormat *date = book->createFormat();
    date->setNumberFormatId(WorkbookFormat::ShortDateNumberFormat);
    WorkbookFormat *time = book->createFormat();
    time->setNumberFormatId(WorkbookFormat::TimeNumberFormat);
    WorkbookFormat *link = book->createFormat();
    link->setFont(blue);
    link->setNumberFormatId(WorkbookFormat::TextNumberFormat);
    WorkbookFormat *custom = book->createFormat();
    custom->setNumberFormatCode(QStringLiteral("0.000"));
    sheet->writeText(0, 0, QStringLiteral("Name"), header);
    sheet->writeText(0, 1, QStringLiteral("Value"), header);
    sheet->writeText(1, 0, QStringLiteral("Grüße 東京"));
    sheet->writeNumber(1, 1, 0.1 + 0.2);
    sheet->writeBoolean(1, 2, true);
    sheet->writeNumber(2, 1, book->packDateTime(2023, 1, 5, 0, 0, 0, 0), date);
    sheet->writeNumber(2, 2, book->packDateTime(0, 0, 0, 8, 30, 15, 0), time);
    sheet->writeText(3, 0, QStringLiteral("https://example.com/x"), link);
    sheet->addHyperlink(QStringLiteral("https://example.com/x"), {3, 3, 0, 0});
    sheet->writeNumber(3, 1, 3.14159, custom);
    sheet->writeText(4, 1, QString()); // an empty string in the string table made the file unreadable
    sheet->setRowLayout(4, 30.0, false);
    sheet->setRowLayout(5, -1.0, true);
    sheet->writeText(5, 0, QStringLiteral("hidden row"));
    sheet->setColumnsLayout(0, 0, 25.0, false);
    sheet->setColumnsLayout(3, 3, 10.0, true);
    sheet->addMergedRange({6, 7, 0, 1});
    sheet->writeText(6, 0, QStringLiteral("merged"));
    Worksheet *second = book->appendSheet(QStringLiteral("Second"));
    second->writeNumber(0, 0, 7.0);
    QVERIFY2(book->save(path), book->lastErrorText().constData());
}

void TstWorkbookXls::writesAndReadsBack()
{
    const QString path = temp(QStringLiteral("written.xls"));
    writeSample(path);
    auto book = xlCreateBookW();
    QVERIFY2(book->load(path), book->lastErrorText().constData());
    QCOMPARE(book->sheetCount(), 2);
    QCOMPARE(book->sheetName(1), QStringLiteral("Second"));
    Worksheet *sheet = book->sheetAt(0);
    QCOMPARE(sheet->readText(0, 0), QStringLiteral("Name"));
    QCOMPARE(sheet->readText(1, 0), QStringLiteral("Grüße 東京"));
    QCOMPARE(sheet->readNumber(1, 1), 0.1 + 0.2);
    QCOMPARE(sheet->readNumber(1, 2), 1.0); // the reader gives booleans as numbers
    QVERIFY(sheet->isDateCell(2, 1));
    QCOMPARE(sheet->readNumber(2, 1), 44931.0);
    QVERIFY(sheet->isDateCell(2, 2));
    int y, m, d, h, mi, s, ms;
    QVERIFY(book->unpackDateTime(sheet->readNumber(2, 2), &y, &m, &d, &h, &mi, &s, &ms));
    QCOMPARE(QList<int>({h, mi, s}), QList<int>({8, 30, 15}));
    QCOMPARE(sheet->readText(5, 0), QStringLiteral("hidden row"));
    QCOMPARE(sheet->readText(6, 0), QStringLiteral("merged"));
    QCOMPARE(sheet->readText(4, 1), QString());
    QCOMPARE(book->sheetAt(1)->readNumber(0, 0), 7.0);
}

void TstWorkbookXls::writtenFileIsReadByOthers()
{
    const QString python = WorkbookTestUtil::pythonWith({QStringLiteral("xlrd")});
    if (python.isEmpty())
        QSKIP("python3-xlrd is not installed");
    const QString path = temp(QStringLiteral("cross.xls"));
    writeSample(path);
    const QString script = QStringLiteral(
        "import json,sys,xlrd\n"
        "b=xlrd.open_workbook(sys.argv[1],formatting_info=True)\n"
        "s=b.sheet_by_index(0)\n"
        "def fmt(r,c):\n"
        "  xf=b.xf_list[s.cell_xf_index(r,c)]\n"
        "  return b.format_map[xf.format_key].format_str\n"
        "def font(r,c):\n"
        "  return b.font_list[b.xf_list[s.cell_xf_index(r,c)].font_index]\n"
        "print(json.dumps({'names':b.sheet_names(),'a2':s.cell_value(1,0),'b2':s.cell_value(1,1),"
        "'c2':s.cell(1,2).ctype,'b3':s.cell_value(2,1),'fmt_b3':fmt(2,1),'fmt_c3':fmt(2,2),'fmt_b4':fmt(3,1),"
        "'bold_a1':font(0,0).bold,'colour_a4':font(3,0).colour_index,'bold_a2':font(1,0).bold,"
        "'height5':s.rowinfo_map[4].height,'hidden6':s.rowinfo_map[5].hidden,"
        "'width1':s.colinfo_map[0].width,'hiddenD':s.colinfo_map[3].hidden,"
        "'merged':[list(m) for m in s.merged_cells],"
        "'links':[[h.frowx,h.fcolx,h.url_or_path] for h in s.hyperlink_list]}))\n");
    QString error;
    const QByteArray out = WorkbookTestUtil::runPython(python, script, {path}, &error);
    QVERIFY2(!out.isEmpty(), qPrintable(error));
    const QJsonObject o = QJsonDocument::fromJson(out).object();
    QCOMPARE(o.value(QLatin1String("names")).toArray().toVariantList(), QVariantList({"Written", "Second"}));
    QCOMPARE(o.value(QLatin1String("a2")).toString(), QStringLiteral("Grüße 東京"));
    QCOMPARE(o.value(QLatin1String("b2")).toDouble(), 0.1 + 0.2);
    QCOMPARE(o.value(QLatin1String("c2")).toInt(), 4); // boolean
    QCOMPARE(o.value(QLatin1String("b3")).toDouble(), 44931.0);
    QCOMPARE(o.value(QLatin1String("fmt_b3")).toString(), QStringLiteral("m/d/yy"));
    QCOMPARE(o.value(QLatin1String("fmt_c3")).toString(), QStringLiteral("h:mm:ss"));
    QCOMPARE(o.value(QLatin1String("fmt_b4")).toString(), QStringLiteral("0.000"));
    QCOMPARE(o.value(QLatin1String("bold_a1")).toInt(), 1);
    QCOMPARE(o.value(QLatin1String("bold_a2")).toInt(), 0);
    QCOMPARE(o.value(QLatin1String("colour_a4")).toInt(), 12);
    QCOMPARE(o.value(QLatin1String("height5")).toInt(), 600);
    QCOMPARE(o.value(QLatin1String("hidden6")).toInt(), 1);
    QCOMPARE(o.value(QLatin1String("width1")).toInt(), 25 * 256);
    QCOMPARE(o.value(QLatin1String("hiddenD")).toInt(), 1);
    QCOMPARE(o.value(QLatin1String("merged")).toArray().first().toArray().toVariantList(), QVariantList({6, 8, 0, 2}));
    const QJsonArray link = o.value(QLatin1String("links")).toArray().first().toArray();
    QCOMPARE(link.at(0).toInt(), 3);
    QCOMPARE(link.at(2).toString(), QStringLiteral("https://example.com/x"));
}

void TstWorkbookXls::longAndManyStrings_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("wide");
    QTest::newRow("string across two records") << 3 << 16000 << false;
    QTest::newRow("wide string across two records") << 3 << 4100 << true;
    QTest::newRow("many short strings") << 5000 << 7 << true;
    QTest::newRow("mixed lengths") << 300 << 97 << false;
}

void TstWorkbookXls::longAndManyStrings()
{
    QFETCH(int, count);
    QFETCH(int, length);
    QFETCH(bool, wide);
    const QString path = temp(QStringLiteral("strings.xls"));
    QStringList texts;
    {
        auto book = xlCreateBookW();
        Worksheet *sheet = book->appendSheet(QStringLiteral("S"));
        for (int i = 0; i < count; ++i) {
            QString text;
            for (int k = 0; k < length + i % 5; ++k)
                text.append(QChar((wide ? 0x3040 : 'a') + (i + k) % 26));
            texts.append(text);
            QVERIFY(sheet->writeText(i, 0, text));
        }
        QVERIFY2(book->save(path), book->lastErrorText().constData());
    }
    auto book = xlCreateBookW();
    QVERIFY2(book->load(path), book->lastErrorText().constData());
    Worksheet *sheet = book->sheetAt(0);
    QCOMPARE(sheet->endRow(), count);
    for (int i = 0; i < count; ++i)
        QCOMPARE(sheet->readText(i, 0), texts.at(i));
}

void TstWorkbookXls::bigWorkbookUsesExtendedAllocation()
{
    // Past about 7 MB the compound file's allocation table needs extension sectors.
    const QString path = temp(QStringLiteral("big.xls"));
    const int rows = 65536, columns = 8;
    {
        auto book = xlCreateBookW();
        Worksheet *sheet = book->appendSheet(QStringLiteral("Big"));
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < columns; ++c)
                sheet->writeNumber(r, c, r * 10.0 + c + 0.5);
        }
        QVERIFY(book->save(path));
    }
    QVERIFY(QFileInfo(path).size() > 8 * 1024 * 1024);
    auto book = xlCreateBookW();
    QVERIFY2(book->load(path), book->lastErrorText().constData());
    Worksheet *sheet = book->sheetAt(0);
    QCOMPARE(sheet->endRow(), rows);
    QCOMPARE(sheet->endColumn(), columns);
    QCOMPARE(sheet->readNumber(rows - 1, columns - 1), (rows - 1) * 10.0 + columns - 1 + 0.5);
    QCOMPARE(sheet->readNumber(12345, 3), 123453.5);
}

void TstWorkbookXls::keepsToFormatLimits()
{
    auto book = xlCreateBookW();
    Worksheet *sheet = book->appendSheet(QStringLiteral("L"));
    QVERIFY(sheet->writeText(65535, 255, QStringLiteral("last")));
    QVERIFY(!sheet->writeText(65536, 0, QStringLiteral("beyond")));
    QVERIFY(!sheet->writeText(0, 256, QStringLiteral("beyond")));
    QVERIFY(!book->appendSheet(QString(32, QLatin1Char('n'))));
    const QString path = temp(QStringLiteral("limits.xls"));
    QVERIFY(book->save(path));
    auto reread = xlCreateBookW();
    QVERIFY(reread->load(path));
    QCOMPARE(reread->sheetAt(0)->readText(65535, 255), QStringLiteral("last"));
}

void TstWorkbookXls::formulasBecomeText()
{
    auto book = xlCreateBookW();
    Worksheet *sheet = book->appendSheet(QStringLiteral("F"));
    sheet->writeFormula(0, 0, QStringLiteral("=1+2"));
    const QString path = temp(QStringLiteral("formula.xls"));
    QVERIFY(book->save(path));
    QCOMPARE(book->warnings().size(), 1);
    auto reread = xlCreateBookW();
    QVERIFY(reread->load(path));
    QCOMPARE(reread->sheetAt(0)->readText(0, 0), QStringLiteral("=1+2"));
}

void TstWorkbookXls::rejectsDamagedFiles_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("text") << QByteArray("Name;Value\nx;1\n");
    QTest::newRow("compound signature only") << QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(600, '\xff');
}

void TstWorkbookXls::rejectsDamagedFiles()
{
    QFETCH(QByteArray, content);
    const QString path = temp(QStringLiteral("damaged.xls"));
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    auto book = xlCreateBookW();
    QVERIFY(!book->load(path));
    QVERIFY(!book->lastErrorText().isEmpty());
    QCOMPARE(book->sheetCount(), 0);
}

MIROVANE_TEST_GUILESS_MAIN(TstWorkbookXls)
#include "tst_workbook_xls.moc"
