/*
 * Turns an option into the control that edits it. createParameterWidget() picks the editor class
 * from the option's kind, and make() builds that editor under the panel and ties its two signals
 * to the panel's hooks. The hooks are copied into the connections, so the caller's struct may be
 * temporary, but whatever its callbacks capture must stay valid for as long as the editor lives.
 */
#include "panels/ParameterWidgetFactory.h"

#include "panels/editors/FilterColumnsParameterWidget.h"
#include "panels/editors/IfParameterWidget.h"
#include "panels/editors/MultipleColumnsParameterWidget.h"
#include "panels/editors/RenameColumnsParameterWidget.h"
#include "panels/editors/ReorderColumnsParameterWidget.h"
#include "panels/editors/ReplaceTermsParameterWidget.h"
#include "panels/editors/ScalarParameterWidgets.h"
#include "panels/editors/ScriptParameterWidget.h"
#include "panels/editors/SingleColumnFilteredParameterWidget.h"
#include "panels/editors/SortColumnsParameterWidget.h"
#include "panels/editors/SplitRowsParameterWidget.h"
#include "panels/editors/UniqueParameterWidget.h"
#include "panels/editors/VerifyRulesParameterWidget.h"
#include "transform/Parameter.h"

namespace {

// Editor must be constructible from the panel and the option, and must convert to both QWidget and
// ParameterWidget: the first is what the panel gets back, the second is what the hooks receive.
template <class Editor>
QWidget *make(QWidget *panel, Parameter *parameter, const ParameterWidgetHooks &hooks)
{
    auto *editor = new Editor(panel, parameter);
    // Converted here, while the concrete class is known, so the pointer is right whatever order
    // the editor lists its bases in.
    ParameterWidget *interface = editor;
    ParameterSignals *announcer = interface->parameterSignals();
    // The editor is the context object, so the connection ends with it and the captured pointer is
    // not used afterwards. A hook may be left empty; calling an empty std::function would throw,
    // hence the test inside.
    QObject::connect(announcer, &ParameterSignals::processNow, editor, [interface, hooks] {
        if (hooks.processNow)
            hooks.processNow(interface);
    });
    QObject::connect(announcer, &ParameterSignals::userInteraction, editor, [interface, hooks] {
        if (hooks.interaction)
            hooks.interaction(interface);
    });
    return editor;
}

} // namespace

QWidget *createParameterWidget(QWidget *panel, Parameter *parameter, const ParameterWidgetHooks &hooks)
{
    if (!parameter)
        return nullptr;
    // Every kind is listed: a new kind must be given its editor here.
    switch (parameter->kind()) {
    case ParameterKind::Column:
        return make<SingleColumnFilteredParameterWidget>(panel, parameter, hooks);
    case ParameterKind::Columns:
    case ParameterKind::ColumnsToKeep:
        return make<MultipleColumnsParameterWidget>(panel, parameter, hooks);
    case ParameterKind::SortColumns:
    case ParameterKind::PivotColumns:
        return make<SortColumnsParameterWidget>(panel, parameter, hooks);
    case ParameterKind::FilterTerms:
        return make<FilterColumnsParameterWidget>(panel, parameter, hooks);
    case ParameterKind::ColumnOrder:
        return make<ReorderColumnsParameterWidget>(panel, parameter, hooks);
    case ParameterKind::Bool:
        return make<BoolParameterWidget>(panel, parameter, hooks);
    case ParameterKind::Selection:
        return make<SelectionParameterWidget>(panel, parameter, hooks);
    case ParameterKind::Text:
        return make<TextParameterWidget>(panel, parameter, hooks);
    case ParameterKind::Int:
        return make<IntParameterWidget>(panel, parameter, hooks);
    case ParameterKind::Char:
        return make<CharParameterWidget>(panel, parameter, hooks);
    case ParameterKind::Script:
        return make<ScriptParameterWidget>(panel, parameter, hooks);
    case ParameterKind::Real:
        return make<RealParameterWidget>(panel, parameter, hooks);
    case ParameterKind::LongText:
        return make<LongTextParameterWidget>(panel, parameter, hooks);
    case ParameterKind::Label:
        return make<LabelParameterWidget>(panel, parameter, hooks);
    case ParameterKind::Date:
        return make<DateParameterWidget>(panel, parameter, hooks);
    case ParameterKind::Locale:
        return make<LocaleParameterWidget>(panel, parameter, hooks);
    case ParameterKind::RowSplitter:
        return make<SplitRowsParameterWidget>(panel, parameter, hooks);
    case ParameterKind::UniqueOptions:
        return make<UniqueParameterWidget>(panel, parameter, hooks);
    case ParameterKind::RenameColumns:
        return make<RenameColumnsParameterWidget>(panel, parameter, hooks);
    case ParameterKind::ReplaceTerms:
        return make<ReplaceTermsParameterWidget>(panel, parameter, hooks);
    case ParameterKind::IfTable:
        return make<IfParameterWidget>(panel, parameter, hooks);
    case ParameterKind::VerifyRules:
        return make<VerifyRulesParameterWidget>(panel, parameter, hooks);
    }
    // Reached only by a value that matches no case. The switch has no default label, which lets
    // the compiler warn about a kind that is not listed.
    return nullptr;
}
