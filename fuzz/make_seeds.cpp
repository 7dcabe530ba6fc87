// Writes seed inputs that the fixtures do not provide, made by the program's own writers:
//   make_seeds documents FOLDER  one document per transform kind: a pasted table feeding one item
//                                of that kind (two tables where it takes a second input), run once
//                                so that every option holds a value
//   make_seeds workbooks FOLDER  xlsx and xls workbooks with texts, numbers, dates, booleans,
//                                formulas, formats, hidden rows and columns, merges and links
//   make_seeds shapes FOLDER [BYTES]
//                                the hostile shapes of every reader's input (many attributes,
//                                deep nesting, very long values, ...), about BYTES each (default
//                                1 MiB), in FOLDER/<target>/
#include "FuzzSupport.h"
#include "Shapes.h"

#include "document/DocumentWriter.h"
#include "graph/BatchSettings.h"
#include "graph/Connection.h"
#include "graph/GraphScene.h"
#include "graph/RunMode.h"
#include "graph/TransformNode.h"
#include "io/InputNode.h"
#include "io/workbook/Workbook.h"
#include "io/workbook/WorkbookFormat.h"
#include "io/workbook/Worksheet.h"
#include "transform/Transform.h"
#include "transform/TransformRegistry.h"

#include <QDir>
#include <QFile>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// Builds a separate scene for each prototype, since a document stores one whole scene. It stops
// with false at the first file that cannot be opened; documents written before that stay in the
// folder.
bool writeDocuments(const QDir &folder)
{
    // The cells mix repeated values (12, apple), blanks, a leap day, an exponent, and plain text
    // in columns that otherwise hold dates and numbers.
    const QString table = QStringLiteral("Number,Date,Text,Real\n1,2024-02-29,apple,-3.5\n12,1999-12-31,Banana,\n"
                                         "-7,,cherry,1e10\n12,2000-01-01,apple,0\n,not a date,,abc\n");
    for (const auto &prototype : FuzzSupport::registry().prototypes()) {
        if (prototype->typeName() == QLatin1String("Javascript"))
            continue;
        GraphScene scene;
        QList<DataNode *> inputs;
        QList<Node *> inputNodes;
        // A kind that takes many inputs still gets two, and one whose maximum is 0 gets none.
        for (int i = 0; i < std::min(2, prototype->maxInputs()); ++i) {
            // Both lists hold the same node: createParameters takes DataNode pointers, while the
            // connections below are made from Node pointers.
            auto *input = new InputNode(0, table);
            scene.addNode(input);
            input->setPos(0, 200 * i);
            inputs.append(input);
            inputNodes.append(input);
        }
        // This run has just the inputs in the scene, before createParameters is given them. The
        // second run, after the connections are made, takes in the transform too.
        scene.run(RunEverything, true);
        std::unique_ptr<Transform> transform = prototype->clone();
        transform->createParameters(inputs, false);
        // release() hands the transform to the node, so the unique_ptr no longer deletes it.
        auto *node = new TransformNode(transform.release());
        scene.addNode(node);
        node->setPos(300, 0);
        for (Node *input : inputNodes)
            scene.addItem(new Connection(input, node));
        scene.run(RunEverything, true);
        BatchSettings batch;
        const QString path = folder.filePath(prototype->typeName() + QStringLiteral(".transform"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        file.write(DocumentWriter::documentText(scene, QString(), batch, path, true));
    }
    return true;
}

// Gives both file formats the same content. Row and column indexes start at 0 while formula texts
// count rows from 1, so cell B2 is row 1, column 1.
bool writeWorkbook(Workbook &book, const QString &path)
{
    Worksheet *sheet = book.appendSheet(QStringLiteral("Data"));
    Worksheet *second = book.appendSheet(QStringLiteral("Second sheet"));
    if (!sheet || !second)
        return false;
    WorkbookFormat *date = book.createFormat();
    date->setNumberFormatCode(QStringLiteral("yyyy-mm-dd hh:mm"));
    WorkbookFormat *money = book.createFormat();
    money->setNumberFormatCode(QStringLiteral("#,##0.00;[Red]-#,##0.00"));
    const QStringList header{"Name", "Amount", "When", "Flag", "Formula"};
    for (int c = 0; c < header.size(); ++c)
        sheet->writeText(0, c, header.at(c));
    // For r = 1 the amount is -1765.5 and for r = 3 it is 703.5, so both halves of the money
    // format are used. The date arguments stay in range up to r = 7, which gives 2027, 7, 14, 7,
    // 21, 7.
    for (int r = 1; r < 8; ++r) {
        sheet->writeText(r, 0, QStringLiteral("row %1 \u00e9\u4e2d").arg(r));
        sheet->writeNumber(r, 1, r * 1234.5 - 3000, money);
        sheet->writeNumber(r, 2, book.packDateTime(2020 + r, r, 2 * r, r, 3 * r, r, 0), date);
        sheet->writeBoolean(r, 3, r % 2 == 0);
        // For r = 1 this is B2*2, the amount in the same row. It has no leading equals sign, while
        // the two formulas after the loop have one.
        sheet->writeFormula(r, 4, QStringLiteral("B%1*2").arg(r + 1));
    }
    // The quoted name must match the title given to the second sheet, and B2:B8 covers the seven
    // amounts written by the loop.
    sheet->writeFormula(8, 4, QStringLiteral("=SUM(B2:B8)+'Second sheet'!A1*-2%"));
    sheet->writeFormula(8, 5, QStringLiteral("=IF(D2<>FALSE,\"y\",\"n\")&ROUND($B$2^2,2)"));
    sheet->setRowLayout(3, 30.0, true);
    sheet->setColumnsLayout(3, 3, 12.0, true);
    sheet->addMergedRange({9, 10, 0, 2});
    sheet->writeText(9, 0, QStringLiteral("merged"));
    sheet->addHyperlink(QStringLiteral("https://example.org/a"), {1, 1, 0, 0});
    // Edge values: a very large number, negative zero and an empty text, set apart so that
    // unwritten cells lie between them.
    second->writeNumber(0, 0, 1e300);
    second->writeNumber(2, 5, -0.0);
    second->writeText(4, 1, QString());
    return book.save(path);
}

bool writeWorkbooks(const QDir &folder)
{
    return writeWorkbook(*xlCreateXMLBookW(), folder.filePath(QStringLiteral("written.xlsx")))
        && writeWorkbook(*xlCreateBookW(), folder.filePath(QStringLiteral("written.xls")));
}

// "verify" with "rules on many columns" gives verify-rules_on_many_columns. Shape names of one
// reader must differ in more than the replaced characters, or a later seed overwrites an earlier
// one.
QString seedName(const QString &reader, const QString &shape)
{
    QString name = reader + QLatin1Char('-') + shape;
    for (QChar &c : name) {
        if (!c.isLetterOrNumber() && c != QLatin1Char('-'))
            c = QLatin1Char('_');
    }
    return name;
}

// A short write counts as failure, just like a file that cannot be opened.
bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

bool writeShapes(const QDir &folder, qint64 bytes)
{
    // Called again for each seed; mkpath also succeeds when the folder is already there.
    auto targetFolder = [&folder](const QString &reader) {
        const QString name = QStringLiteral("fuzz_") + reader;
        folder.mkpath(name);
        return QDir(folder.filePath(name));
    };
    for (const shapes::TextShape &shape : shapes::textShapes()) {
        if (!writeBytes(targetFolder(shape.reader).filePath(seedName(shape.reader, shape.name)), shape.make(bytes)))
            return false;
    }
    for (bool xlsx : {true, false}) {
        const QString reader = xlsx ? QStringLiteral("xlsx") : QStringLiteral("xls");
        for (const shapes::WorkbookShape &shape : shapes::workbookShapes(xlsx)) {
            const QString path = targetFolder(reader).filePath(seedName(reader, shape.name) + QLatin1Char('.') + reader);
            if (!shapes::writeWorkbook(xlsx, shape.fill, path, bytes))
                return false;
        }
    }
    // The Verify target reads a small table up to a lone backslash, then the rules; its two
    // option bytes come last.
    FuzzSupport::TableNode table(FuzzSupport::sampleTable(1), 1);
    std::unique_ptr<Transform> verify = FuzzSupport::registry().create(QStringLiteral("Verify"));
    verify->createParameters({&table}, false);
    Parameter *rules = verify->parameter(QStringLiteral("Rules"));
    if (!rules)
        return false;
    // In FuzzedDataProvider a backslash followed by another character ends a random-length string,
    // and both are dropped. The table before it is 45 bytes, well under the target's limit of 512,
    // so the rules start right after the x.
    const QByteArray tableText = "Number,Date,Text,Real\n1,2024-02-29,apple,-3.5\\x";
    for (bool manyColumns : {false, true}) {
        const QByteArray text = shapes::verifyRulesText(rules, table.dataset(), manyColumns, bytes).toUtf8();
        const QString name = seedName(QStringLiteral("verify"), manyColumns ? QStringLiteral("rules on many columns")
                                                                            : QStringLiteral("many rules on one column"));
        // FuzzedDataProvider takes integers from the end of the data, so these two bytes become
        // caseSensitive = true and keepOrRemove = 1 and do not end up in the rules' text.
        if (!writeBytes(targetFolder(QStringLiteral("verify")).filePath(name), tableText + text + "\x01\x01"))
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 3 && !(argc == 4 && std::strcmp(argv[1], "shapes") == 0)) {
        std::fprintf(stderr, "usage: make_seeds documents|workbooks|shapes FOLDER [BYTES]\n");
        return 2;
    }
    // Mode, folder and size are copied out before initialise gets pointers to argc and argv, so
    // nothing below depends on what those hold afterwards.
    const QString mode = QString::fromLatin1(argv[1]);
    const QDir folder(QString::fromLocal8Bit(argv[2]));
    const qint64 bytes = argc == 4 ? QByteArray(argv[3]).toLongLong() : qint64(1) << 20;
    FuzzSupport::initialise(&argc, &argv);
    if (mode == QLatin1String("shapes"))
        return writeShapes(folder, bytes) ? 0 : 1;
    return (mode == QLatin1String("documents") ? writeDocuments(folder) : writeWorkbooks(folder)) ? 0 : 1;
}
