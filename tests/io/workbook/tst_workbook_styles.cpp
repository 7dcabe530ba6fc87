#include "io/workbook/Workbook.h"
#include "io/workbook/WorkbookFont.h"
#include "io/workbook/WorkbookFormat.h"
#include "io/workbook/Worksheet.h"
#include "io/workbook/XlsWriter.h"

#include "io/workbook/WorkbookTestUtil.h"
#include "testmain.h"

#include <QTemporaryDir>

namespace {

// A look set up against the book: a bold font in palette colour 10 and the number format
// "0.0%", less the one thing the variant changes.
WorkbookFormat look(Workbook &book, const QString &variant)
{
    WorkbookFont font = *book.fontAt(0);
    font.setBold(variant != QLatin1String("font weight"));
    font.setColorIndex(variant == QLatin1String("font colour") ? 11 : 10);
    if (variant == QLatin1String("font size"))
        font.setSize(font.size() + 1.0);
    WorkbookFormat format;
    format.setFont(book.findOrAddFont(font));
    if (variant == QLatin1String("number format id"))
        format.setNumberFormatId(10);
    else
        format.setNumberFormatCode(variant == QLatin1String("number format code") ? QStringLiteral("0.00%")
                                                                                  : QStringLiteral("0.0%"));
    if (variant == QLatin1String("fill"))
        format.setFillXml(QStringLiteral("<fill><patternFill patternType=\"solid\"><fgColor rgb=\"FFFFFF00\"/>"
                                         "</patternFill></fill>"));
    else if (variant == QLatin1String("border"))
        format.setBorderXml(QStringLiteral("<border><left style=\"thin\"/><right/><top/><bottom/><diagonal/></border>"));
    else if (variant == QLatin1String("alignment"))
        format.setAlignmentXml(QStringLiteral("<alignment horizontal=\"center\"/>"));
    else if (variant == QLatin1String("protection"))
        format.setProtectionXml(QStringLiteral("<protection locked=\"0\"/>"));
    if (variant == QLatin1String("kept alignment")) {
        QByteArray xf = XlsWriter::xfBody(book, format, 0, 0);
        xf[6] = char(0x22); // centred, wrapped
        format.setBiffXf(xf);
    }
    return format;
}

} // namespace

// A workbook hands out the font or format that looks as asked, from those it holds, and adds one
// only when none does.
class TstWorkbookStyles : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void fontsReadTakeNothingOfAnother_data()
    {
        QTest::addColumn<int>("type");
        QTest::newRow("xlsx") << int(FileType::ExcelXlsx);
        QTest::newRow("xls") << int(FileType::ExcelXls);
    }

    // A plain font beside a first font that is bold, italic, underlined, struck out and coloured
    // reads back plain, and stays so when the book is written again.
    void fontsReadTakeNothingOfAnother()
    {
        QFETCH(int, type);
        const FileType fileType = FileType(type);
        const QString path = m_dir.filePath(fileType == FileType::ExcelXls ? "fonts.xls" : "fonts.xlsx");
        {
            std::unique_ptr<Workbook> book = fileType == FileType::ExcelXls ? xlCreateBookW() : xlCreateXMLBookW();
            WorkbookFont *first = book->fontAt(0);
            first->setBold(true);
            first->setItalic(true);
            first->setUnderline(true);
            first->setStrikeOut(true);
            first->setColorIndex(10);
            WorkbookFont plain;
            plain.setName(QStringLiteral("Arial"));
            WorkbookFormat format;
            format.setFont(book->createFont(&plain));
            Worksheet *sheet = book->appendSheet("S");
            QVERIFY(sheet->writeText(0, 0, QStringLiteral("plain"), book->createFormat(&format)));
            QVERIFY(sheet->writeText(1, 0, QStringLiteral("first")));
            QVERIFY(book->save(path));
        }
        for (int pass = 0; pass < 2; ++pass) {
            auto book = WorkbookTestUtil::load(path, fileType);
            QVERIFY(book);
            const WorkbookFont *font = book->sheetAt(0)->cellFormat(0, 0)->font();
            QVERIFY(!font->bold() && !font->italic() && !font->underline() && !font->strikeOut());
            QCOMPARE(font->colorIndex(), int(WorkbookFont::NoColorIndex));
            QCOMPARE(font->colorTheme(), -1);
            QCOMPARE(font->name(), QStringLiteral("Arial"));
            const WorkbookFont *first = book->sheetAt(0)->cellFormat(1, 0)->font();
            QVERIFY(first->bold() && first->italic() && first->underline() && first->strikeOut());
            QCOMPARE(first->colorIndex(), 10);
            book->sheetAt(0)->writeText(2, 0, QStringLiteral("again"));
            QVERIFY(book->save(path));
        }
    }

    void findsOnlyWhatLooksAlike_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QStringList>("variants"); // looks that differ from the one asked for in one thing
        const QStringList both{"number format id", "number format code", "font weight", "font colour", "font size"};
        QTest::newRow("xlsx") << int(FileType::ExcelXlsx)
                              << (QStringList(both) << "fill" << "border" << "alignment" << "protection");
        QTest::newRow("xls") << int(FileType::ExcelXls) << (QStringList(both) << "kept alignment");
    }

    // Among formats that differ from it in one thing each, the one that looks alike is found in
    // a book read from its file, though the reader keeps more of it than a look set up anew has;
    // so is each of the others, and nothing is added.
    void findsOnlyWhatLooksAlike()
    {
        QFETCH(int, type);
        QFETCH(QStringList, variants);
        const FileType fileType = FileType(type);
        const QString path = m_dir.filePath(fileType == FileType::ExcelXls ? "looks.xls" : "looks.xlsx");
        {
            std::unique_ptr<Workbook> book = fileType == FileType::ExcelXls ? xlCreateBookW() : xlCreateXMLBookW();
            Worksheet *sheet = book->appendSheet("S");
            for (int i = 0; i <= variants.size(); ++i) {
                const WorkbookFormat format = look(*book, variants.value(i));
                QVERIFY(sheet->writeNumber(i, 0, 0.5, book->createFormat(&format)));
            }
            QVERIFY(book->save(path));
        }

        auto book = WorkbookTestUtil::load(path, fileType);
        QVERIFY(book);
        Worksheet *sheet = book->sheetAt(0);
        const int fonts = book->fontCount();
        const int formats = book->formatCount();
        for (int i = 0; i <= variants.size(); ++i) {
            const WorkbookFormat format = look(*book, variants.value(i));
            QVERIFY2(book->findOrAddFormat(format) == sheet->cellFormat(i, 0), qPrintable(variants.value(i, "alike")));
        }
        QCOMPARE(book->findOrAddFormat(WorkbookFormat()), book->defaultFormat());
        QCOMPARE(book->fontCount(), fonts);
        QCOMPARE(book->formatCount(), formats);

        // A format of another workbook is found by its look too, its font with it.
        std::unique_ptr<Workbook> other = fileType == FileType::ExcelXls ? xlCreateBookW() : xlCreateXMLBookW();
        const WorkbookFormat alike = look(*other, QString());
        QCOMPARE(book->findOrAddFormat(*other->createFormat(&alike)), sheet->cellFormat(variants.size(), 0));
        QCOMPARE(book->fontCount(), fonts);

        // A look the book does not hold is added once.
        WorkbookFormat italic = look(*book, QString());
        WorkbookFont font = *italic.font();
        font.setItalic(true);
        italic.setFont(book->findOrAddFont(font));
        QCOMPARE(book->fontCount(), fonts + 1);
        WorkbookFormat *added = book->findOrAddFormat(italic);
        QCOMPARE(book->formatCount(), formats + 1);
        QCOMPARE(book->findOrAddFormat(italic), added);
        QVERIFY(added->font()->italic());
    }
};

MIROVANE_TEST_GUILESS_MAIN(TstWorkbookStyles)
#include "tst_workbook_styles.moc"
