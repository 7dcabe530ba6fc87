// Times the composite option editors on wide inputs, offscreen:
//   bench_editors [verify|filter]
// - the verify rules tree of a 2,000-column input: filling it, expanding one column, unchecking
//   1,000 rules (one commit);
// - the rename, unique and column editors over a 5,000-column input: building and showing them;
// - pasting 1,000 filter terms into the filter editor of a 20-column input.

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QToolButton>

#include <cstdio>

#include "app/ProcessStart.h"
#include "BenchSupport.h"
#include "graph/UndoScope.h"
#include "panels/editors/FilterColumnsParameterWidget.h"
#include "panels/editors/MultipleColumnsParameterWidget.h"
#include "panels/editors/RenameColumnsParameterWidget.h"
#include "panels/editors/UniqueParameterWidget.h"
#include "panels/editors/VerifyRulesParameterWidget.h"
#include "transform/FilterTerms.h"
#include "transform/Parameter.h"
#include "transform/VerifyRules.h"

namespace {

using bench::msSince;

// Wall and processor time of one step: on a busy machine the processor time shows the editor's own
// cost better.
struct Stopwatch
{
    QElapsedTimer wall;
    double cpuStart = 0;
    Stopwatch() { restart(); }
    void restart()
    {
        wall.restart();
        cpuStart = bench::cpuSeconds();
    }
    void print(const char *label, const QString &extra = QString()) const
    {
        std::printf("%-52s %8.1f ms (cpu %8.1f ms)  %s\n", label, msSince(wall), (bench::cpuSeconds() - cpuStart) * 1e3,
                    qPrintable(extra));
    }
};

void verifyTree()
{
    BenchNode node(bench::generatedTable(5, 2000));
    // 1,000 columns with one rule each checked ("Match column name" takes the column's own name).
    VerifyRules rules;
    const QList<ColumnId> ids = node.dataset().columnIds();
    const QList<VerifyRule> defaults = VerifyRules::defaultColumnRules();
    for (int i = 0; i < 1000; ++i) {
        rules.setColumnType(ids.at(i), 0);
        for (const VerifyRule &rule : defaults)
            rules.setColumnRule(ids.at(i), rule.kind, rule.value, rule.severity, rule.kind == defaults.first().kind);
    }
    Parameter parameter(ParameterKind::VerifyRules, QStringLiteral("Rules"), QStringLiteral("Rules"), &node);
    parameter.setValue(verifyRulesToVariant(rules));
    Stopwatch timer;
    VerifyRulesParameterWidget editor(nullptr, &parameter);
    editor.resize(700, 900);
    editor.show();
    QApplication::processEvents();
    timer.print("verify tree, 2,000 columns: fill and show",
                QStringLiteral("(%1 rules checked)").arg(editor.tree()->checkedCount()));
    QTreeWidgetItem *column = editor.tree()->columnsNode()->child(1500);
    timer.restart();
    column->setExpanded(true);
    QApplication::processEvents();
    timer.print("verify tree: expand one column");
    int commits = 0;
    UndoScope::setHandlers([&commits](const QString &) { ++commits; }, [] {});
    timer.restart();
    editor.uncheckButton()->click();
    QApplication::processEvents();
    timer.print("verify tree: uncheck 1,000 rules", QStringLiteral("(%1 commit)").arg(commits));
    UndoScope::setHandlers(nullptr, nullptr);
}

template <class Editor>
void build(const char *label, ParameterKind kind, BenchNode &node)
{
    Parameter parameter(kind, QStringLiteral("Option"), QStringLiteral("Option"), &node);
    Stopwatch timer;
    Editor editor(nullptr, &parameter);
    editor.resize(700, 900);
    editor.show();
    QApplication::processEvents();
    timer.print(label);
}

void filterPaste()
{
    BenchNode node(bench::generatedTable(5, 20));
    Parameter parameter(ParameterKind::FilterTerms, QStringLiteral("Terms"), QStringLiteral("Terms"), &node);
    FilterColumnsParameterWidget editor(nullptr, &parameter);
    editor.resize(700, 900);
    editor.show();
    QApplication::processEvents();
    QString text;
    for (int i = 0; i < 1000; ++i)
        text += QStringLiteral("%1,%2,value %3\r\n").arg(i % 21).arg(i % 19).arg(i);
    QApplication::clipboard()->setText(text);
    Stopwatch timer;
    editor.pasteButton()->click();
    QApplication::processEvents();
    timer.print("filter editor, 20 columns: paste 1,000 terms",
                QStringLiteral("(%1 terms)").arg(parameter.filterTermsValue().terms.size()));
}

} // namespace

int main(int argc, char *argv[])
{
    startProcess();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench::useScratchSettings();
    // A part's name runs that part alone (for profiling).
    const QString only = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (only == QLatin1String("filter")) {
        filterPaste();
        return 0;
    }
    if (only == QLatin1String("verify")) {
        verifyTree();
        return 0;
    }
    verifyTree();
    BenchNode wide(bench::generatedTable(5, 5000));
    build<RenameColumnsParameterWidget>("rename editor, 5,000 columns: build and show", ParameterKind::RenameColumns,
                                        wide);
    build<UniqueParameterWidget>("unique editor, 5,000 columns: build and show", ParameterKind::UniqueOptions, wide);
    build<MultipleColumnsParameterWidget>("column editor, 5,000 columns: build and show", ParameterKind::Columns, wide);
    filterPaste();
    return 0;
}
