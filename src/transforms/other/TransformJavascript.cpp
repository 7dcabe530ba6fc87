// TransformJavascript: a new column computed per row by a person's JavaScript function body, the
// column references turned into the function's parameters and each cell passed as its chosen type.
// The engine has no host objects, and a call past the time limit ends the run.
#include "transforms/other/TransformJavascript.h"

#include "data/Conversion.h"
#include "data/Dataset.h"
#include "data/TableAccess.h"
#include "transform/DataNode.h"
#include "transform/Parameter.h"
#include "transforms/other/ScriptWatchdog.h"

#include <QElapsedTimer>
#include <QJSEngine>
#include <QJSValue>
#include <QJSValueList>

namespace {

// The keys of the options, as documents and saved defaults store them: never change one.
namespace key {
constexpr char NewName[] = "New_Name";
constexpr char TypeAs[] = "Type_As";
constexpr char Script[] = "Script";
} // namespace key

enum class ScriptType { Number, Boolean, String };

const int maxErrorLines = 5;
const int maxTypeErrorLines = 5;

int scriptTimeLimit = 10000;

QString variableName(int column)
{
    return QStringLiteral("col_%1_var").arg(column + 1);
}

QString scriptTypeName(ScriptType type)
{
    return type == ScriptType::Number ? QStringLiteral("Number") : QStringLiteral("Boolean");
}

// The cell as a script value; an undefined value (and ok false) when it does not convert.
QJSValue scriptValue(const QString &text, ScriptType type, const QLocale &locale, bool *ok)
{
    *ok = true;
    switch (type) {
    case ScriptType::Number: {
        // Read as the column was typed: in the default locale.
        const double number = parseDoubleWithLocale(locale, text, false, false, ok);
        return *ok ? QJSValue(number) : QJSValue(QJSValue::UndefinedValue);
    }
    case ScriptType::Boolean: {
        const QString value = text.trimmed();
        if (value == QLatin1String("true"))
            return QJSValue(true);
        if (value == QLatin1String("false"))
            return QJSValue(false);
        *ok = false;
        return QJSValue(QJSValue::UndefinedValue);
    }
    case ScriptType::String:
        break;
    }
    return QJSValue(text);
}

} // namespace

TransformJavascript::TransformJavascript() : Transform(info) {}

TransformJavascript::~TransformJavascript() = default;

void TransformJavascript::setTimeLimit(int milliseconds)
{
    scriptTimeLimit = qMax(1, milliseconds);
}

std::unique_ptr<Transform> TransformJavascript::clone() const
{
    return cloneAs<TransformJavascript>();
}

QSet<QString> TransformJavascript::keywords() const
{
    QSet<QString> words = Transform::keywords();
    for (const char *word :
         {"javascript", "ecma", "code", "coding", "custom", "program", "strings", "text", "dates",
          "numbers", "numberic", "expressions", "equations", "formulas", "maths", "calculates",
          "arithmetic", "scripting"})
        words.insert(QLatin1String(word));
    return words;
}

void TransformJavascript::createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults)
{
    Transform::createParameters(inputs, useSavedDefaults);
    DataNode *source = inputs.isEmpty() ? nullptr : inputs.first();

    auto *name = new Parameter(ParameterKind::Text, QLatin1String(key::NewName),
                               QStringLiteral("New column name"), QStringLiteral("Javascript"));
    name->setToolTip(QStringLiteral("The name for the new column."));
    addParameter(name);

    const QStringList types = {QStringLiteral("Number/Boolean/String"), QStringLiteral("String")};
    auto *typeAs = new Parameter(ParameterKind::Selection, QLatin1String(key::TypeAs),
                                 QStringLiteral("Type columns as"), types.first(), types);
    typeAs->setToolTip(QStringLiteral("Whether to type values as Number/Boolean/String (according "
                                      "to column contents) or all as String."));
    applySavedDefault(useSavedDefaults, typeAs);
    addParameter(typeAs);

    auto *script = new Parameter(ParameterKind::Script, QLatin1String(key::Script),
                                 QStringLiteral("Javascript"), source);
    script->setReadsDotDecimals(true);
    script->setValue(QStringLiteral("// see help (? button top right) for details\n"
                                    "return \"Hello world!\";"));
    addParameter(script);
}

namespace {

// What running the script over the rows gave: the counts and the first error lines.
struct ScriptRun
{
    qint64 scriptErrors = 0;
    qint64 evaluated = 0;
    QStringList errorLines;
    bool moreErrors = false;
    QStringList typeErrors;
    qint64 typeErrorCount = 0;
};

// Replaces the column references of the script by the names of the function's parameters;
// returns the columns used, in the order met. References that name several columns are
// listed in ambiguous.
QList<int> replaceColumnReferences(const QStringList &names, QString &script, QStringList &ambiguous)
{
    const QString referenceStart = QStringLiteral("$(");
    QList<int> used;
    // Name references first, so that a column named 3 takes $(3) before the third column can.
    for (int i = 0; i < names.size() && script.contains(referenceStart); ++i) {
        const QString reference = Dataset::columnReferenceByName(names.at(i));
        if (!script.contains(reference))
            continue;
        script.replace(reference, variableName(i));
        used.append(i);
        for (int j = i + 1; j < names.size(); ++j) {
            if (Dataset::columnReferenceByName(names.at(j)) == reference) {
                if (!ambiguous.contains(reference))
                    ambiguous.append(reference);
                break;
            }
        }
    }
    for (int i = 0; i < names.size() && script.contains(referenceStart); ++i) {
        const QString reference = Dataset::columnReference(i);
        if (!script.contains(reference))
            continue;
        script.replace(reference, variableName(i));
        if (!used.contains(i))
            used.append(i);
    }

    return used;
}

// The type each used column is passed as, told in the information lines.
QList<ScriptType> argumentTypes(Transform &kind, const Dataset &in, const QList<int> &used, bool allStrings,
                                QStringList &parameterNames)
{
    const QStringList names = in.columnNames();
    QList<ScriptType> types;
    for (const int column : qAsConst(used)) {
        ScriptType type = ScriptType::String;
        if (!allStrings) {
            if (in.isNumericColumn(column, false))
                type = ScriptType::Number;
            else if (in.isBooleanColumn(column))
                type = ScriptType::Boolean;
        }
        types.append(type);
        parameterNames.append(variableName(column));
        const QString typeText = type == ScriptType::Number    ? QStringLiteral("Number")
                                 : type == ScriptType::Boolean ? QStringLiteral("Boolean")
                                                               : QStringLiteral("String");
        kind.addInfoMessage(
            QStringLiteral("Column '%1' passed as Javascript %2 type").arg(names.at(column), typeText));
    }

    return types;
}

// The row's new cell: the table's store keeps each text once itself.
void setScriptCell(Dataset &out, int row, ColumnIndex column, QString text)
{
    editRow(out, RowIndex(row)).setText(column, std::move(text));
}

// A script that does not compile is an error on every row, not a column of "undefined".
void failEveryRow(const QJSValue &function, bool interrupted, const QString &interruptedText,
                  ColumnIndex newColumn, Dataset &out, ScriptRun &run)
{
    const int rowCount = out.rowCount();
    QStringList &errorLines = run.errorLines;
    QString cellText;
    if (interrupted) {
        cellText = interruptedText;
        errorLines.append(interruptedText);
    } else if (function.isError()) {
        cellText = function.toString();
        errorLines.append(
            QStringLiteral("%1 at script line %2")
                .arg(cellText, QString::number(function.property(QStringLiteral("lineNumber")).toInt())));
    } else {
        cellText = QStringLiteral("Script is not a function body");
        errorLines.append(cellText);
    }
    for (int r = 0; r < rowCount; ++r)
        setScriptCell(out, r, newColumn, cellText);
    run.scriptErrors = rowCount;
}

// Calls the compiled function on every row; a call that runs past the time limit ends the run.
void runRows(Transform &kind, QJSEngine &engine, ScriptWatchdog &watchdog, const QJSValue &function,
             const Dataset &in, const QList<int> &used, const QList<ScriptType> &types,
             const QString &interruptedText, ColumnIndex newColumn, Dataset &out, ScriptRun &run)
{
    const QStringList names = in.columnNames();
    const int rowCount = in.rowCount();
    qint64 &scriptErrors = run.scriptErrors;
    qint64 &evaluated = run.evaluated;
    QStringList &errorLines = run.errorLines;
    bool &moreErrors = run.moreErrors;
    QStringList &typeErrors = run.typeErrors;
    qint64 &typeErrorCount = run.typeErrorCount;
    bool interrupted = false;
    const QLocale locale;
    QJSValueList arguments;
    arguments.reserve(used.size());
    QJSValue callable = function;
    // A script may take long on each row: between the reports of every 1000th row the run is
    // told that the work goes on once a fifth of a second has passed, so that the window answers
    // and a stop comes in.
    QElapsedTimer sinceReport;
    sinceReport.start();
    for (int r = 0; r < rowCount; ++r) {
        if (r % 1000 == 0) {
            kind.reportProgress(double(r) / rowCount);
            sinceReport.start();
        } else if (r % 16 == 0 && sinceReport.hasExpired(200)) {
            kind.reportStillWorking();
            sinceReport.start();
        }
        arguments.clear();
        for (int u = 0; u < used.size(); ++u) {
            cellView(in, RowIndex(r), used.at(u)).withText([&](const QString &text) {
                bool ok = true;
                arguments.append(scriptValue(text, types.at(u), locale, &ok));
                if (!ok) {
                    ++typeErrorCount;
                    if (typeErrors.size() < maxTypeErrorLines)
                        typeErrors.append(QStringLiteral("Cannot convert value '%1' in column '%2' row %3 to %4")
                                              .arg(text, names.at(used.at(u)), QString::number(r + 1),
                                                   scriptTypeName(types.at(u))));
                }
            });
        }
        watchdog.arm();
        const QJSValue result = callable.call(arguments);
        watchdog.disarm();
        QString errorText;
        if (watchdog.fired()) {
            engine.setInterrupted(false);
            watchdog.clearFired();
            interrupted = true;
            errorText = QStringLiteral("%1 for dataset row %2").arg(interruptedText).arg(r + 1);
            setScriptCell(out, r, newColumn, interruptedText);
        } else {
            setScriptCell(out, r, newColumn, result.toString());
            if (result.isError())
                errorText = QStringLiteral("%1 at script line %2 for dataset row %3")
                                .arg(result.toString(),
                                     QString::number(result.property(QStringLiteral("lineNumber")).toInt()),
                                     QString::number(r + 1));
        }
        if (errorText.isEmpty()) {
            ++evaluated;
            continue;
        }
        ++scriptErrors;
        if (errorLines.size() < maxErrorLines)
            errorLines.append(errorText);
        else
            moreErrors = true;
        // Rows after an endless call stay empty: running them would most likely loop again.
        if (interrupted)
            break;
    }
}

// The error lines of a run.
void reportRun(Transform &kind, const ScriptRun &run, const QStringList &ambiguous)
{
    const qint64 scriptErrors = run.scriptErrors;
    const QStringList &errorLines = run.errorLines;
    const bool moreErrors = run.moreErrors;
    const QStringList &typeErrors = run.typeErrors;
    const qint64 typeErrorCount = run.typeErrorCount;
    if (scriptErrors > 0)
        kind.addWarning(QStringLiteral("%1 Javascript error(s)").arg(scriptErrors));
    for (const QString &line : qAsConst(errorLines))
        kind.addWarning(line);
    if (moreErrors)
        kind.addWarning(QStringLiteral("..."));
    if (typeErrorCount > 0) {
        kind.addWarning(QStringLiteral("%1 type error(s):").arg(typeErrorCount));
        for (const QString &line : qAsConst(typeErrors))
            kind.addWarning(line);
        if (typeErrorCount > typeErrors.size())
            kind.addWarning(QStringLiteral("..."));
    }
    if (!ambiguous.isEmpty())
        kind.addWarning(QStringLiteral("Ambiguous column name(s): %1, first column with name used")
                            .arg(ambiguous.join(QStringLiteral(", "))));
}

} // namespace

Dataset TransformJavascript::execute(const QList<DataNode *> &inputs)
{
    Dataset out;
    if (inputs.size() != 1)
        return out;
    const Dataset &in = inputs.first()->dataset();
    out = in;
    const Parameter *nameParameter = parameter(key::NewName);
    const Parameter *typeParameter = parameter(key::TypeAs);
    const Parameter *scriptParameter = parameter(key::Script);
    MIROVANE_CHECK(nameParameter && typeParameter && scriptParameter, return out);

    out.appendColumn();
    const ColumnIndex newColumn = out.lastColumnIndex();
    if (!m_engine)
        m_engine = std::make_unique<QJSEngine>();

    const QString newName = nameParameter->stringValue();
    QString script = scriptParameter->stringValue();
    const QStringList names = in.columnNames();

    QStringList ambiguous;
    const QList<int> used = replaceColumnReferences(names, script, ambiguous);
    QStringList parameterNames;
    const QList<ScriptType> types =
        argumentTypes(*this, in, used, typeParameter->selectedIndex() == 1, parameterNames);

    // The script's body ends on a line of its own, so that a trailing // comment cannot swallow
    // the closing brace; its first line shares line 1 with the wrapper, keeping line numbers.
    const QString program =
        QStringLiteral("(function( %1 ) { %2\n})").arg(parameterNames.join(QStringLiteral(", ")), script);

    ScriptWatchdog watchdog(m_engine.get(), scriptTimeLimit);
    const QString interruptedText =
        QStringLiteral("Script interrupted after %1 s").arg(formatDouble(scriptTimeLimit / 1000.0));
    watchdog.arm();
    const QJSValue function = m_engine->evaluate(program, QString(), 1);
    watchdog.disarm();
    const bool interrupted = watchdog.fired();
    m_engine->setInterrupted(false);
    watchdog.clearFired();

    ScriptRun run;
    if (interrupted || function.isError() || !function.isCallable())
        failEveryRow(function, interrupted, interruptedText, newColumn, out, run);
    else
        runRows(*this, *m_engine, watchdog, function, in, used, types, interruptedText, newColumn, out, run);
    reportRun(*this, run, ambiguous);

    if (!newName.isEmpty())
        out.setColumnName(newColumn, newName);
    setResultMessage(QStringLiteral("%1 evaluated, %2 Javascript errors")
                         .arg(formatInteger(run.evaluated, true), formatInteger(run.scriptErrors, true)));
    return out;
}
