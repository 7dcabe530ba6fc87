/*
 * Checks that the replace-terms table and the stored list of terms stay in step when a change
 * comes from a cell widget, the clipboard or the keyboard. The parameter needs no node here: its
 * starting terms are packed into a QVariant and passed to its constructor, and the editor fills
 * its rows from them. Tests that edit read the terms back from the parameter and count the undo
 * snapshots.
 */
#include "testmain.h"
#include "widgets/UndoRecorder.h"

#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QToolButton>

#include "graph/UndoScope.h"
#include "panels/editors/ReplaceTermsParameterWidget.h"
#include "transform/Parameter.h"
#include "transform/ReplaceTerm.h"

// The replace-terms editor: rows, clipboard forms and the find fields of types without text.
class TstReplaceTerms : public QObject
{
    Q_OBJECT

private slots:
    void copyWritesCommaSeparatedText();
    void paste_data();
    void paste();
    void typeWithoutTextDisablesFind();
    void emptyTableAndRowKeys();
};

void TstReplaceTerms::copyWritesCommaSeparatedText()
{
    // The comma inside the find text forces quotes around that field, and the empty replacement
    // still leaves its separator, hence the trailing comma in the copied text.
    Parameter parameter(ParameterKind::ReplaceTerms, QStringLiteral("Terms"), QStringLiteral("Terms"),
                        replaceTermsToVariant({ReplaceTerm(1, QStringLiteral("x,y"), QString())}));
    ReplaceTermsParameterWidget editor(nullptr, &parameter);
    QVERIFY(editor.copyButton()->isEnabled());
    editor.copyButton()->click();
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("1,\"x,y\","));
}

void TstReplaceTerms::paste_data()
{
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QList<int>>("types");
    QTest::addColumn<QStringList>("finds");
    QTest::addColumn<QStringList>("replaces");
    // A single value per line is a find text. Match type 2 and replacement "y" are carried over
    // from the existing term, and the new rows follow it.
    QTest::newRow("finds only") << QStringLiteral("a\nc") << QList<int>{2, 2, 2} << QStringList{"x", "a", "c"}
                                << QStringList{"y", "y", "y"};
    QTest::newRow("find and replace") << QStringLiteral("a,b\nc,d") << QList<int>{2, 2, 2}
                                      << QStringList{"x", "a", "c"} << QStringList{"y", "b", "d"};
    // Three values are read as type, find and replace. 99 is no known type and "zz" is no number,
    // so both fall back to type 0 while their texts are kept.
    QTest::newRow("no such type") << QStringLiteral("99,f,r\nzz,g,s") << QList<int>{2, 0, 0}
                                  << QStringList{"x", "f", "g"} << QStringList{"y", "r", "s"};
}

void TstReplaceTerms::paste()
{
    QFETCH(QString, clipboard);
    QFETCH(QList<int>, types);
    QFETCH(QStringList, finds);
    QFETCH(QStringList, replaces);
    UndoRecorder undo;
    Parameter parameter(ParameterKind::ReplaceTerms, QStringLiteral("Terms"), QStringLiteral("Terms"),
                        replaceTermsToVariant({ReplaceTerm(2, QStringLiteral("x"), QStringLiteral("y"))}));
    ReplaceTermsParameterWidget editor(nullptr, &parameter);
    QApplication::clipboard()->setText(clipboard);
    editor.pasteButton()->click();
    QCOMPARE(undo.snapshots.size(), 1);
    const QList<ReplaceTerm> terms = parameter.replaceTermsValue();
    // QCOMPARE leaves the function on failure, so the loop below never indexes past the expected
    // lists.
    QCOMPARE(terms.size(), types.size());
    for (int i = 0; i < terms.size(); ++i) {
        QCOMPARE(terms.at(i).matchType, types.at(i));
        QCOMPARE(terms.at(i).find, finds.at(i));
        QCOMPARE(terms.at(i).replace, replaces.at(i));
    }
}

void TstReplaceTerms::typeWithoutTextDisablesFind()
{
    UndoRecorder undo;
    Parameter parameter(ParameterKind::ReplaceTerms, QStringLiteral("Terms"), QStringLiteral("Terms"),
                        replaceTermsToVariant({ReplaceTerm(0, QStringLiteral("keep"), QString())}));
    ReplaceTermsParameterWidget editor(nullptr, &parameter);
    auto *combo = qobject_cast<QComboBox *>(editor.table()->cellWidget(0, 0));
    // The combo index is stored directly as the match type. Type 5 takes no find text, so the
    // field in cell (0, 1) is disabled.
    combo->setCurrentIndex(5);
    QVERIFY(!editor.table()->cellWidget(0, 1)->isEnabled());
    QCOMPARE(parameter.replaceTermsValue().first().matchType, 5);
    // The text of the disabled field stays in the parameter and is not cleared.
    QCOMPARE(parameter.replaceTermsValue().first().find, QStringLiteral("keep"));
    QCOMPARE(undo.snapshots.size(), 1);
}

void TstReplaceTerms::emptyTableAndRowKeys()
{
    UndoRecorder undo;
    Parameter parameter(ParameterKind::ReplaceTerms, QStringLiteral("Terms"), QStringLiteral("Terms"),
                        replaceTermsToVariant({}));
    ReplaceTermsParameterWidget editor(nullptr, &parameter);
    QCOMPARE(editor.table()->rowCount(), 0);
    QVERIFY(!editor.copyButton()->isEnabled());
    QTest::keyClick(editor.table(), Qt::Key_Insert);
    QTest::keyClick(editor.table(), Qt::Key_Insert);
    QCOMPARE(parameter.replaceTermsValue().size(), 2);
    // With nothing selected, Delete must remove no row and take no undo step.
    editor.table()->clearSelection();
    QTest::keyClick(editor.table(), Qt::Key_Delete);
    QCOMPARE(parameter.replaceTermsValue().size(), 2);
    editor.table()->selectAll();
    QTest::keyClick(editor.table(), Qt::Key_Backspace);
    QVERIFY(parameter.replaceTermsValue().isEmpty());
    // Two insertions and one removal of both rows together.
    QCOMPARE(undo.snapshots.size(), 3);
}

MIROVANE_TEST_MAIN(TstReplaceTerms)
#include "tst_replaceterms.moc"
