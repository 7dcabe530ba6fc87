// Transform: the base of every kind: its identity answered from the kind's info, the options a
// document holds packed into one text until they are first asked for, the parameters and their
// saved defaults, binding them to the inputs, the check of unset options, the run's messages and
// the detection of date formats.
#include "transform/Transform.h"

#include "data/Dataset.h"
#include "transform/DataNode.h"
#include "transform/MadeWhileRead.h"
#include "transform/Parameter.h"
#include "transform/RowMaker.h"
#include "transform/TransformSettings.h"

#include <QMap>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

namespace {

// The identity of stand-ins that answer for themselves.
const TransformInfo unnamedKind{-1, "", "", TransformCategory::Other, 1, 1, {}};

} // namespace

// Keeps the address of info, not a copy: the info must outlive the transform, so a temporary would
// not do.
Transform::Transform(const TransformInfo &info) : m_info(&info) {}

// Every transform made this way shares the one unnamedKind, so typeId gives -1 for all of them and
// their type names are empty.
Transform::Transform() : m_info(&unnamedKind) {}

int Transform::typeId() const
{
    return m_info->typeId;
}

TransformCategory Transform::category() const
{
    return m_info->category;
}

bool Transform::isAdvanced() const
{
    return m_info->traits.testFlag(TransformTrait::Advanced);
}

bool Transform::changesValuesInPlace() const
{
    return m_info->traits.testFlag(TransformTrait::ChangesValuesInPlace);
}

bool Transform::keepsDrilldown() const
{
    return m_info->traits.testFlag(TransformTrait::KeepsDrilldown);
}

bool Transform::keepsVerifyResults() const
{
    return m_info->traits.testFlag(TransformTrait::KeepsVerifyResults);
}

QString Transform::displayName() const
{
    // Read as Latin-1, so the info's names must keep to that set: a UTF-8 character beyond ASCII
    // would come out as two or more characters.
    return QString::fromLatin1(m_info->displayName);
}

QString Transform::typeName() const
{
    return QString::fromLatin1(m_info->typeName);
}

void Transform::upgradeStoredOption(QString &, QString &, int) const {}

QString Transform::helpTopic() const
{
    // A null topic falls back to the type name, so an info needs one of its own only where the two
    // differ.
    return m_info->helpTopic ? QString::fromLatin1(m_info->helpTopic) : typeName();
}

QString Transform::iconName() const
{
    return m_info->iconName ? QString::fromLatin1(m_info->iconName) : QString();
}

int Transform::minInputs() const
{
    return m_info->minInputs;
}

int Transform::maxInputs() const
{
    return m_info->maxInputs;
}

bool Transform::usesDateFormats() const
{
    return m_info->traits.testFlag(TransformTrait::UsesDateFormats);
}

ColumnsRead Transform::columnsRead(int, const ColumnsRead &) const
{
    // The widest answer is the default: a kind that does not narrow it counts as reading every
    // column, so none it needs is taken for unused.
    return ColumnsRead::everything();
}

std::shared_ptr<RowMaker> Transform::rowMaker(const DataNode *) const
{
    return nullptr;
}

// True while no column option tied to this input holds a settled value. Script options are passed
// over, and so are options whose source is another input.
bool Transform::namesColumnsAsRead(const DataNode *input) const
{
    for (const Parameter *option : parameters()) {
        if (!option->isColumnKind() || option->kind() == ParameterKind::Script)
            continue;
        // An option without a source is not passed over: it could name a column of any input, so a
        // value in it counts here.
        if (option->columnSource() && option->columnSource() != input)
            continue;
        // Only a value that is neither pending nor empty makes the answer false; one such option
        // is enough.
        if (!option->hasPending() && !option->isEmpty())
            return false;
    }
    return true;
}

const MadeWhileRead &Transform::madeWhileRead() const
{
    // One empty object stands in for all transforms that have none, so callers can read the fields
    // without a null test and the reference stays valid after the call.
    static const MadeWhileRead none;
    return m_madeWhileRead ? *m_madeWhileRead : none;
}

bool Transform::hasMadeAhead() const
{
    return madeWhileRead().maker != nullptr;
}

qint64 Transform::rowsLeftOutAbove() const
{
    return madeWhileRead().rowsLeftOutAbove;
}

bool Transform::reportMadeBy(RowMaker &maker)
{
    // The order matters: madeOf compares the options' revision first, and where it differs report
    // is not called, as the rows were made under other options.
    MIROVANE_CHECK(maker.madeOf(*this) && maker.report(*this), return false);
    return true;
}

bool Transform::hasKeyColumns() const
{
    return m_info->traits.testFlag(TransformTrait::KeyColumns);
}

bool Transform::canExploreDuplicates() const
{
    return m_info->traits.testFlag(TransformTrait::ExploresDuplicates);
}

bool Transform::hideDisabledOptions() const
{
    return m_info->traits.testFlag(TransformTrait::HideDisabledOptions);
}

bool Transform::isHidden() const
{
    return m_info->traits.testFlag(TransformTrait::Hidden);
}

// Puts a failed check both in the log, with the file's path as given, and among the transform's
// warnings, with the bare file name, then marks the error.
void Transform::failCheck(const char *condition, const char *file, int line)
{
    qWarning("%s:%d: check failed: %s", file, line, condition);
    // For src/transform/Transform.cpp this points at the last slash, and name + 1 gives
    // Transform.cpp; a path without a slash gives null and is shown whole.
    const char *name = std::strrchr(file, '/');
    // The condition is filled in last, so that a percent sign and digit within it are not taken
    // for a place still to fill.
    addWarning(QStringLiteral("Internal error at %1:%2 (%3)")
                   .arg(QLatin1String(name ? name + 1 : file))
                   .arg(line)
                   .arg(QLatin1String(condition)));
    setError();
}

// The pairs of a document's options, packed into one text: for each pair, the key's length in
// two characters (low, high 16 bits), the key, the value's length likewise, the value.
struct Transform::DeferredOptions
{
    // Not owned: the pointers wait here until createParameters is given them, so the nodes must
    // live at least until then.
    QList<DataNode *> inputs;
    QString pairs;
    int version = 0;
};

namespace {

// Transforms whose options are still packed: deferParameters adds one, and making or dropping the
// options takes it off again. Relaxed order is enough, as no other data is read on the strength of
// this number.
std::atomic<qint64> deferredTransforms{0};

void appendPacked(QString &packed, const QString &text)
{
    const auto size = quint32(text.size());
    // The length is split over two 16-bit characters, low half first: 70000 is written as 4464 and
    // 1, since 65536 + 4464 = 70000. Texts may thus hold any character, there being no separator
    // to escape.
    packed.append(QChar(ushort(size & 0xFFFFu)));
    packed.append(QChar(ushort(size >> 16)));
    packed.append(text);
}

// Reads one text and moves at past it: a text of 5 characters read at 0 leaves at at 7. Before the
// call, at must stand on the first length character of a text written by appendPacked.
QString takePacked(const QString &packed, int *at)
{
    const quint32 size = quint32(packed.at(*at).unicode()) | (quint32(packed.at(*at + 1).unicode()) << 16);
    const QString text = packed.mid(*at + 2, int(size));
    *at += 2 + int(size);
    return text;
}

} // namespace

Transform::~Transform()
{
    // Goes through deleteParameters even when the options were never made, since letting
    // m_deferred go by itself would leave the count of deferred transforms one too high.
    deleteParameters();
}

qint64 Transform::deferredCount()
{
    return deferredTransforms.load(std::memory_order_relaxed);
}

void Transform::deferParameters(const QList<DataNode *> &inputs, const QList<QPair<QString, QString>> &pairs,
                                int version)
{
    // Options made or packed earlier go first, so a second call replaces the first and the
    // transform is counted once, not twice.
    deleteParameters();
    auto deferred = std::make_unique<DeferredOptions>();
    deferred->inputs = inputs;
    // The exact length, so that the text is allocated once: each pair takes 4 characters for its
    // two lengths besides its texts. A key of 5 and a value of 3 make 12.
    int size = 0;
    for (const auto &pair : pairs)
        size += 4 + pair.first.size() + pair.second.size();
    deferred->pairs.reserve(size);
    for (const auto &pair : pairs) {
        appendPacked(deferred->pairs, pair.first);
        appendPacked(deferred->pairs, pair.second);
    }
    deferred->version = version;
    m_deferred = std::move(deferred);
    deferredTransforms.fetch_add(1, std::memory_order_relaxed);
}

void Transform::dropDeferredParameters()
{
    // Without packed options nothing is counted, so the count must stay as it is; this lets
    // deleteParameters call here each time.
    if (!m_deferred)
        return;
    m_deferred.reset();
    deferredTransforms.fetch_sub(1, std::memory_order_relaxed);
}

// Makes the kind's options, then hands each packed value to the option of its key as a pending
// one. Call it only while m_deferred is set, as it is used without a test.
void Transform::makeDeferredParameters()
{
    // Moved out before anything else, so that m_deferred is null while the options are made. Both
    // addParameter and parameter settle the options first and must find nothing left to make, and
    // a deleteParameters on the way must not lower the count again.
    const std::unique_ptr<DeferredOptions> deferred = std::move(m_deferred);
    deferredTransforms.fetch_sub(1, std::memory_order_relaxed);
    // A kind may give an option a value as it makes it: that was part of the read, not an edit,
    // and nobody hears of it.
    const bool wasQuiet = std::exchange(m_quiet, true);
    // Saved defaults are not asked for: an option the document does not mention keeps the value
    // its kind gives it, whatever defaults the user has saved since.
    createParameters(deferred->inputs, false);
    // Puts back the earlier state rather than false, so that a transform already quiet stays so.
    m_quiet = wasQuiet;
    const QString &packed = deferred->pairs;
    for (int at = 0; at < packed.size();) {
        // Key and value are read in two statements because each call moves at: the order must be
        // the one deferParameters wrote them in.
        const QString key = takePacked(packed, &at);
        const QString value = takePacked(packed, &at);
        // A key the kind has no option for is dropped. Its value has been read by then, so at
        // already stands on the next key.
        if (Parameter *option = parameter(key))
            option->setPending(value, deferred->version);
    }
}

void Transform::deleteParameters()
{
    // Packed options are thrown away unread: there is no need to make them only to delete them.
    dropDeferredParameters();
    // Last first, as declared parameters may refer to earlier ones.
    while (!m_parameters.isEmpty())
        delete m_parameters.takeLast();
}

// Lower-case words a search can find the kind by: those of its display name and some for its
// category. A kind named Split Rows in the Row category gives split and rows, the set keeping the
// second rows out.
QSet<QString> Transform::keywords() const
{
    QSet<QString> words;
    const QStringList parts = displayName().toLower().split(QLatin1Char(' '));
    for (const QString &part : parts)
        words.insert(part);
    switch (category()) {
    case TransformCategory::Merge:
        words << QStringLiteral("blends") << QStringLiteral("merges");
        break;
    case TransformCategory::Column:
        words << QStringLiteral("columns");
        break;
    case TransformCategory::Row:
        words << QStringLiteral("rows");
        break;
    case TransformCategory::Format:
        words << QStringLiteral("formatting") << QStringLiteral("formats");
        break;
    case TransformCategory::Analysis:
        words << QStringLiteral("analyse") << QStringLiteral("analyze") << QStringLiteral("analysis");
        break;
    case TransformCategory::All:
    case TransformCategory::Other:
        break;
    }
    return words;
}

void Transform::createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults)
{
    Q_UNUSED(inputs);
    Q_UNUSED(useSavedDefaults);
    // The base declares no options of its own, so creating them leaves the list empty.
    deleteParameters();
}

void Transform::copyParametersTo(Transform &other) const
{
    // Options still packed are not in m_parameters yet, and the loop below would miss them.
    settleParameters();
    // Done before the cloning, so other must not be this transform: its options would be gone
    // before they were copied.
    other.deleteParameters();
    for (const Parameter *parameter : m_parameters)
        other.addParameter(parameter->clone());
}

Parameter *Transform::parameter(const QString &key) const
{
    // Settled first, or a key still in the packed text would seem to be missing. The first option
    // of that name is returned, null when there is none.
    settleParameters();
    for (Parameter *candidate : m_parameters) {
        if (candidate->name() == key)
            return candidate;
    }
    return nullptr;
}

Parameter *Transform::parameter(const char *key) const
{
    settleParameters();
    // Compared as Latin-1 text, which saves making a QString of the key at each lookup.
    const QLatin1String wanted(key);
    for (Parameter *candidate : m_parameters) {
        if (candidate->name() == wanted)
            return candidate;
    }
    return nullptr;
}

// The first option, in the order added, whose columns come from node; a null node finds the first
// option without a source.
Parameter *Transform::parameterForNode(const DataNode *node) const
{
    settleParameters();
    for (Parameter *candidate : m_parameters) {
        if (candidate->columnSource() == node)
            return candidate;
    }
    return nullptr;
}

QList<Parameter *> Transform::parametersForNode(const DataNode *node) const
{
    settleParameters();
    QList<Parameter *> found;
    for (Parameter *candidate : m_parameters) {
        if (candidate->columnSource() == node)
            found.append(candidate);
    }
    return found;
}

bool Transform::orderInputsByPosition(const QList<DataNode *> &inputs)
{
    // The base has no order by position to apply: it leaves the options alone and answers false.
    Q_UNUSED(inputs);
    return false;
}

QString Transform::helpHtml() const
{
    return QStringLiteral("<img src=':/images/%1'>").arg(iconName());
}

QString Transform::inputCountText() const
{
    const int minimum = minInputs();
    const int maximum = maxInputs();
    QString count;
    // The equal and unbounded cases are tested before the range, which would otherwise print the
    // largest int as a maximum. From 2 inputs without a bound reads as 2 or more, from 2 to 4 as 2
    // to 4.
    if (minimum == 1 && maximum == 1)
        count = QStringLiteral("1 Input/Transform item");
    else if (maximum == minimum)
        count = QStringLiteral("%1 Input/Transform items").arg(maximum);
    else if (maximum == std::numeric_limits<int>::max())
        count = QStringLiteral("%1 or more Input/Transform items").arg(minimum);
    else if (minimum < maximum)
        count = QStringLiteral("%1 to %2 Input/Transform items").arg(minimum).arg(maximum);
    // Reached with no text only where the maximum is below the minimum: no hint is then given.
    if (count.isEmpty())
        return count;
    return QStringLiteral("Select %1 in the Center pane\nand then click this button to perform "
                          "this transform.")
        .arg(count);
}

// Deals the inputs out to the column options in the order these were added. A kind of one input
// gives it to every column option; otherwise each option takes the next input, so with inputs A
// and B a third column option gets none.
void Transform::bindParametersToInputs(const QList<DataNode *> &inputs, bool connectionAdded)
{
    Q_UNUSED(connectionAdded);
    settleParameters();
    QList<DataNode *> remaining = inputs;
    for (Parameter *candidate : qAsConst(m_parameters)) {
        if (!candidate->isColumnKind())
            continue;
        // Tested first, as first and takeFirst need a list that is not empty; it also clears the
        // source of options whose input is gone.
        if (remaining.isEmpty())
            candidate->setColumnSource(nullptr, false);
        else if (maxInputs() < 2)
            candidate->setColumnSource(remaining.first(), false);
        else
            candidate->setColumnSource(remaining.takeFirst(), false);
    }
}

// Adds one warning naming all the empty options that are not disabled, or none when there are no
// such options.
void Transform::checkUnsetOptions()
{
    settleParameters();
    const QList<EnabledOption> states = parameterEnabledStates();
    QStringList names;
    for (const Parameter *candidate : qAsConst(m_parameters)) {
        if (!candidate->isEmpty())
            continue;
        // Only a state of 0 for this key counts as disabled: an option that the states do not
        // mention is taken as enabled and reported.
        const bool disabled = std::any_of(states.begin(), states.end(), [&](const EnabledOption &state) {
            return state.key == candidate->name() && state.enabled == 0;
        });
        if (!disabled)
            names.append(QStringLiteral("'%1'").arg(candidate->label()));
    }
    if (names.isEmpty())
        return;
    // The last two texts are filled in by one call, so that a percent sign in an option's label is
    // not taken for a place to fill.
    m_warnings.append(QStringLiteral("%1 %2 not set (%3)")
                          .arg(names.size())
                          .arg(names.size() == 1 ? QStringLiteral("option") : QStringLiteral("options"),
                               names.join(QLatin1Char(','))));
}

// Takes ownership: deleteParameters deletes the option later, so the caller must not. Null is
// ignored.
void Transform::addParameter(Parameter *parameter)
{
    if (!parameter)
        return;
    // Options still packed are made before this one is appended, so that it comes after them in
    // the list.
    settleParameters();
    parameter->setOwner(this);
    m_parameters.append(parameter);
}

void Transform::announceParameterChange(Parameter *parameter)
{
    // Raised even while quiet, since only the listener is to be spared: a RowMaker told revision 4
    // must see at 5 that its rows are no longer those of the options.
    ++m_optionsRevision;
    if (m_quiet)
        return;
    if (m_parameterListener)
        m_parameterListener->onParameterChanged(parameter);
}

void Transform::clearMessages()
{
    m_warnings.clear();
    m_infoMessages.clear();
    m_madeMessages.reset();
    m_resultMessage.clear();
    m_error = false;
}

// Hands over the last run's messages and leaves the transform as clearMessages would, so that
// restoreMessages can put them back later.
Transform::LastRunMessages Transform::takeMessages()
{
    LastRunMessages messages;
    messages.warnings = std::exchange(m_warnings, QStringList());
    messages.infoMessages = std::exchange(m_infoMessages, QStringList());
    messages.made = std::exchange(m_madeMessages, nullptr);
    messages.result = std::exchange(m_resultMessage, QString());
    messages.error = std::exchange(m_error, false);
    return messages;
}

void Transform::restoreMessages(LastRunMessages messages)
{
    // Replaces rather than appends: messages gathered since takeMessages are lost.
    m_warnings = std::move(messages.warnings);
    m_infoMessages = std::move(messages.infoMessages);
    m_madeMessages = std::move(messages.made);
    m_resultMessage = std::move(messages.result);
    m_error = messages.error;
}

void Transform::applySavedDefault(bool useSavedDefaults, Parameter *parameter)
{
    if (!useSavedDefaults || !parameter)
        return;
    // Set even where no default is saved yet, and left alone when defaults are not asked for.
    parameter->setRemembersValue(true);
    // Looked up by type name and option name, the pair saveParameterDefault writes under: after a
    // change of either name an earlier default is no longer found.
    if (TransformSettings::hasOptionDefault(typeName(), parameter->name()))
        parameter->setValue(TransformSettings::optionDefault(typeName(), parameter->name()));
}

void Transform::addDrilldownParameter(bool useSavedDefaults)
{
    auto *drilldown = new Parameter(ParameterKind::Bool, QStringLiteral("Drilldown"),
                                    QStringLiteral("allow drilldown"), QVariant(false));
    drilldown->setToolTip(QStringLiteral("Allow double click to drilldown in the data table."));
    // The false given above holds only until here: a saved default replaces it.
    applySavedDefault(useSavedDefaults, drilldown);
    addParameter(drilldown);
}

void Transform::saveParameterDefault(Parameter *parameter)
{
    if (parameter)
        TransformSettings::setOptionDefault(typeName(), parameter->name(), parameter->value());
}

// Finds the date format of each given column; a column in which none is detected has no entry in
// the result, so callers must look it up as possibly absent.
QHash<ColumnIndex, QString> Transform::detectDateFormats(const Dataset &dataset,
                                                         const QSet<ColumnIndex> &columns)
{
    QHash<ColumnIndex, QString> formats;
    const QStringList candidates = TransformSettings::dateFormats();
    for (const ColumnIndex column : columns) {
        // Columns the dataset does not have are passed over, before they are used to read its
        // cells.
        if (!column.isValid() || column.value() >= dataset.columnCount())
            continue;
        QString format;
        if (dataset.detectDateFormat(column, candidates, &format, 50))
            formats.insert(column, format);
    }
    return formats;
}

// Counts the words that begin some keyword, each once however many it begins: with the keywords
// split and rows, the words spl, ro and x give 2. Case matters, and the keywords made here are
// lower case, so the words should be too.
int Transform::keywordMatchCount(const QStringList &words) const
{
    const QSet<QString> known = keywords();
    int count = 0;
    for (const QString &word : words) {
        const bool matched = std::any_of(known.begin(), known.end(), [&](const QString &keyword) {
            return keyword.startsWith(word);
        });
        if (matched)
            ++count;
    }
    return count;
}
