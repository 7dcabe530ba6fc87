/*
 * Builds editors through createParameterWidget and checks their class, their parent and their link
 * back to the option. The first test is driven by a table of kinds and class names, so one body
 * serves all its rows. The second passes in hooks that record their argument, fires a signal
 * inside two editors and expects the matching hook to be called once with the ParameterWidget it
 * came from. No panel is shown; the editors are just built as children of a plain QWidget.
 */
#include "testmain.h"

#include <QPushButton>

#include "panels/ParameterWidgetFactory.h"
#include "panels/editors/FilterColumnsParameterWidget.h"
#include "panels/editors/ParameterWidget.h"
#include "panels/editors/ScriptParameterWidget.h"
#include "transform/Parameter.h"
#include "transform/TestNode.h"

#include <memory>

// The editor the transform panel gets for each option kind, and the hooks its signals reach.
class TstParameterWidgetFactory : public QObject
{
    Q_OBJECT

private slots:
    void editorForEachKind_data();
    void editorForEachKind();
    void hooksGetTheEditor();
};

void TstParameterWidgetFactory::editorForEachKind_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("className");
    // Two kinds may share a class: Columns and ColumnsToKeep both get
    // MultipleColumnsParameterWidget, SortColumns and PivotColumns both get
    // SortColumnsParameterWidget. A mapping changed in the factory has to be changed here and in
    // the similar table of the panel's test.
    const QList<QPair<ParameterKind, const char *>> table{
        {ParameterKind::Column, "SingleColumnFilteredParameterWidget"},
        {ParameterKind::Columns, "MultipleColumnsParameterWidget"},
        {ParameterKind::SortColumns, "SortColumnsParameterWidget"},
        {ParameterKind::FilterTerms, "FilterColumnsParameterWidget"},
        {ParameterKind::ColumnOrder, "ReorderColumnsParameterWidget"},
        {ParameterKind::Bool, "BoolParameterWidget"},
        {ParameterKind::Selection, "SelectionParameterWidget"},
        {ParameterKind::Text, "TextParameterWidget"},
        {ParameterKind::Int, "IntParameterWidget"},
        {ParameterKind::Char, "CharParameterWidget"},
        {ParameterKind::IfTable, "IfParameterWidget"},
        {ParameterKind::ColumnsToKeep, "MultipleColumnsParameterWidget"},
        {ParameterKind::Script, "ScriptParameterWidget"},
        {ParameterKind::RenameColumns, "RenameColumnsParameterWidget"},
        {ParameterKind::RowSplitter, "SplitRowsParameterWidget"},
        {ParameterKind::UniqueOptions, "UniqueParameterWidget"},
        {ParameterKind::ReplaceTerms, "ReplaceTermsParameterWidget"},
        {ParameterKind::Real, "RealParameterWidget"},
        {ParameterKind::LongText, "LongTextParameterWidget"},
        {ParameterKind::VerifyRules, "VerifyRulesParameterWidget"},
        {ParameterKind::Label, "LabelParameterWidget"},
        {ParameterKind::Date, "DateParameterWidget"},
        {ParameterKind::PivotColumns, "SortColumnsParameterWidget"},
        {ParameterKind::Locale, "LocaleParameterWidget"},
    };
    // The row is named after the kind's number, which stays distinct where two kinds share a
    // class. The kind travels as int, so the column needs no metatype of its own.
    for (const auto &row : table)
        QTest::newRow(qPrintable(QString::number(int(row.first)))) << int(row.first) << QString::fromLatin1(row.second);
}

void TstParameterWidgetFactory::editorForEachKind()
{
    QFETCH(int, kind);
    QFETCH(QString, className);
    TestNode node(makeDataset({QStringLiteral("a"), QStringLiteral("b")}, {{QStringLiteral("1"), QStringLiteral("2")}}));
    std::unique_ptr<Parameter> parameter;
    if (isColumnParameterKind(ParameterKind(kind)))
        parameter.reset(new Parameter(ParameterKind(kind), QStringLiteral("key"), QStringLiteral("Label"), &node));
    else
        parameter.reset(new Parameter(ParameterKind(kind), QStringLiteral("key"), QStringLiteral("Label")));
    // Declared after the node and the option, the panel is destroyed before them and takes its
    // child editor along, so the editor does not outlive what it edits.
    QWidget panel;
    QWidget *editor = createParameterWidget(&panel, parameter.get(), {});
    QVERIFY(editor);
    QCOMPARE(QString::fromLatin1(editor->metaObject()->className()), className);
    QCOMPARE(editor->parentWidget(), &panel);
    auto *interface = dynamic_cast<ParameterWidget *>(editor);
    QVERIFY(interface);
    QCOMPARE(interface->parameter(), parameter.get());
    QCOMPARE(interface->parameterKey(), QStringLiteral("key"));
}

void TstParameterWidgetFactory::hooksGetTheEditor()
{
    QList<ParameterWidget *> processNows;
    QList<ParameterWidget *> interactions;
    ParameterWidgetHooks hooks;
    hooks.processNow = [&](ParameterWidget *w) { processNows.append(w); };
    hooks.interaction = [&](ParameterWidget *w) { interactions.append(w); };
    QWidget panel;

    Parameter script(ParameterKind::Script, QStringLiteral("script"), QStringLiteral("Script"), QVariant(QString()));
    auto *scriptEditor = qobject_cast<ScriptParameterWidget *>(createParameterWidget(&panel, &script, hooks));
    QVERIFY(scriptEditor);
    scriptEditor->evalButton()->click();
    // The whole list is compared, so a second call for one click fails just as a call with another
    // editor does.
    QCOMPARE(processNows, QList<ParameterWidget *>{scriptEditor});

    TestNode node(makeDataset({QStringLiteral("a")}, {{QStringLiteral("1")}}));
    Parameter terms(ParameterKind::FilterTerms, QStringLiteral("terms"), QStringLiteral("Terms"), &node);
    auto *filter = qobject_cast<FilterColumnsParameterWidget *>(createParameterWidget(&panel, &terms, hooks));
    QVERIFY(filter);
    // The table's signal is emitted directly, which tests the wiring from table to hook without
    // imitating a mouse or key press.
    emit filter->table()->userInteraction();
    QCOMPARE(interactions, QList<ParameterWidget *>{filter});
}

// Q_OBJECT stands in a .cpp file, so the generated moc file has to be included below the class.
MIROVANE_TEST_MAIN(TstParameterWidgetFactory)
#include "tst_parameterwidgetfactory.moc"
