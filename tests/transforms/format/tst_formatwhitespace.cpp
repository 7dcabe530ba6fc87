/*
 * Runs the whitespace transform on tables of one or two columns and checks both the cell texts and
 * the changed and unchanged counts it reports. Each row of steps_data names the options left on, a
 * cell value and its expected text; steps turns the other options off, runs the transform and
 * compares. The remaining slots check that an unselected column stays as it was and that the
 * parameters come in a fixed order with their switches on by default. That default matters to the
 * table rows marked "all", for which steps sets no option.
 */
#include "TableRows.h"
#include "testmain.h"
#include "transforms/TransformTestSupport.h"
#include "transforms/format/TransformWhitespace.h"

namespace {
// The on/off options by parameter name. A table row that isn't "all" writes each of these, so an
// option absent from this list would keep its default in such rows.
const char *const stepKeys[] = {"Trim", "Line_Feed", "Tab", "Non_Standard_Spaces",
                                "Carriage_Return", "Consecutive_Spaces", "Non_Printable"};
}

class TstFormatWhitespace : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { useScratchSettings(m_folder); }

    void steps_data()
    {
        QTest::addColumn<QString>("on"); // keys of the options left on; "all" for every one
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected");

        const QString all = QStringLiteral("all");
        QTest::newRow("tabs and ends") << all << " a\t\tb " << "a b";
        QTest::newRow("crlf") << all << "a\r\nb" << "a b";
        // Trimming comes first, when the control character still ends the text, so the space
        // before it survives the later removal.
        QTest::newRow("trim before control removal") << all << QStringLiteral("a \x01") << "a ";
        // The two spaces aren't neighbours until the control character between them is gone, and
        // by then squeezing is over.
        QTest::newRow("squeeze before control removal")
            << all << QStringLiteral("a \x01 b") << "a  b";
        QTest::newRow("nbsp inside") << all << QString::fromUtf8("a\xC2\xA0 b") << "a b";
        QTest::newRow("nbsp at ends") << all << QString::fromUtf8("\xC2\xA0" "a\xC2\xA0") << "a";
        QTest::newRow("tab removed when not replaced") << "Non_Printable" << "a\tb" << "ab";
        QTest::newRow("tab replaced first") << "Tab Non_Printable" << "a\tb" << "a b";
        // The literals are split because a hex escape takes every hex digit that follows it, and
        // the letters b and c are hex digits too.
        QTest::newRow("vertical tab and form feed") << "Non_Standard_Spaces"
                                                    << "a\x0B" "b\x0C" "c" << "a b c";
        QTest::newRow("vertical tab removed") << "Non_Printable" << "a\x0B" "b" << "ab";
        QTest::newRow("zero width and soft hyphen")
            << all << QString::fromUtf8("a\xE2\x80\x8B" "b\xC2\xAD" "c") << "abc";
        // Printable characters outside the Basic Multilingual Plane are kept whole.
        QTest::newRow("emoji kept") << all << QString::fromUtf8("a \xF0\x9F\x98\x80")
                                    << QString::fromUtf8("a \xF0\x9F\x98\x80");
        QTest::newRow("lone surrogate removed")
            << all << (QStringLiteral("a") + QChar(0xD83D) + QStringLiteral("b")) << "ab";
        QTest::newRow("private use plane removed")
            << all << QString::fromUtf8("a\xF3\xB0\x80\x80") << "a";
        QTest::newRow("every option off") << "" << " a\t\tb " << " a\t\tb ";
        QTest::newRow("empty") << all << "" << "";
        QTest::newRow("line separator trimmed") << "Trim" << QString::fromUtf8("\xE2\x80\xA8x") << "x";
    }

    void steps()
    {
        QFETCH(QString, on);
        QFETCH(QString, value);
        QFETCH(QString, expected);
        TableNode node(makeColumns({{value}}));
        auto kind = makeKind<TransformWhitespace>(node);
        if (on != QLatin1String("all")) {
            const QStringList keys = on.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            for (const char *key : stepKeys)
                setValue(*kind, key, keys.contains(QLatin1String(key)));
        }
        const Dataset out = runKind(*kind, node);
        QCOMPARE(cellCopy(out, 0, 0), expected);
        QCOMPARE(kind->resultMessage(),
                 expected == value ? QStringLiteral("No changes")
                                   : QStringLiteral("1 changed, 0 unchanged"));
    }

    void countsSelectedColumnsOnly()
    {
        // Each inner list is a column. In the selected one " a" changes and "b" doesn't, which
        // gives 1 changed and 1 unchanged; counting the second column too would give 3 changed.
        TableNode node(makeColumns({{" a", "b"}, {" x ", " y"}}));
        auto kind = makeKind<TransformWhitespace>(node);
        selectColumns(*kind, node, {0});
        const Dataset out = runKind(*kind, node);
        QCOMPARE(columnTexts(out, 0), (QStringList{"a", "b"}));
        QCOMPARE(columnTexts(out, 1), (QStringList{" x ", " y"}));
        QCOMPARE(kind->resultMessage(), QStringLiteral("1 changed, 1 unchanged"));
    }

    void parametersDeclared()
    {
        TableNode node(makeColumns({{"a"}}));
        auto kind = makeKind<TransformWhitespace>(node);
        QStringList keys;
        for (const Parameter *parameter : kind->parameters()) {
            keys.append(parameter->name());
            if (parameter->kind() == ParameterKind::Bool)
                QVERIFY(parameter->boolValue());
        }
        QCOMPARE(keys, (QStringList{"Columns", "Trim", "Line_Feed", "Tab", "Non_Standard_Spaces",
                                    "Carriage_Return", "Consecutive_Spaces", "Non_Printable"}));
    }

private:
    QTemporaryDir m_folder;
};

MIROVANE_TEST_GUILESS_MAIN(TstFormatWhitespace)
#include "tst_formatwhitespace.moc"
