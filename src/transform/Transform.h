#pragma once

#include "data/CancelToken.h"
#include "data/ColumnIndex.h"
#include "transform/ColumnsRead.h"
#include "transform/EnabledOption.h"
#include "transform/ParameterListener.h"
#include "transform/TransformCategory.h"
#include "transform/TransformCheck.h"
#include "transform/TransformInfo.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>

class DataNode;
class Dataset;
class Parameter;
class RowMaker;
struct MadeWhileRead;

// Lines of a run's messages that are made when they are read: a kind whose report would run to
// millions of lines keeps what they are made from instead. They come before the lines added one
// at a time.
class MadeMessages
{
public:
    virtual ~MadeMessages() = default;
    virtual QStringList warnings() const = 0;
    virtual QStringList infoMessages() const = 0;
    virtual bool hasWarnings() const = 0;
    virtual bool hasInfoMessages() const = 0;
};

// The base of every transform kind. A kind says who it is, declares its options as Parameters,
// says how many inputs it takes and computes one result table from its inputs' tables. The
// hosting item drives it: clearMessages, execute, checkUnsetOptions, then it reads the error
// flag and the messages. A failed run sets the error flag; messages never throw.
class Transform : public QObject
{
    Q_OBJECT

public:
    // A kind hands its own entry of the table of kinds, which outlives every transform.
    explicit Transform(const TransformInfo &info);
    ~Transform() override;

    const TransformInfo &identity() const { return *m_info; }

    // Identity, answered from the info. Virtual for the kinds whose answer depends on their
    // options (usesDateFormats) and for stand-ins in tests.
    virtual int typeId() const;
    // Lower-case search words: the display name's words and the category's words.
    virtual QSet<QString> keywords() const;
    virtual TransformCategory category() const;
    virtual bool isAdvanced() const;
    virtual bool changesValuesInPlace() const;
    virtual bool keepsDrilldown() const;
    virtual bool keepsVerifyResults() const;

    // Deletes the current parameters; each kind calls the base first, then declares its own in
    // order. useSavedDefaults is true for a new item from the palette, false for one being read.
    virtual void createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults);
    // The options of a transform read from a document, made when first asked for: then
    // createParameters(inputs, false) runs (announcing nothing, as it belongs to the read) and
    // each stored pair (key, raw text) goes to the option of that key as a pending text of the
    // document's version, in the order stored. Until then only the pairs are held. Whoever is
    // about to change the inputs or what they hold settles the options first (the graph does),
    // so that they come out as they would have at the read.
    void deferParameters(const QList<DataNode *> &inputs, const QList<QPair<QString, QString>> &pairs,
                         int version);
    bool hasDeferredParameters() const { return m_deferred != nullptr; }
    // An option as stored by a document of an older version, brought to what this version reads:
    // a kind whose options changed renames the key or rewrites the raw (percent-encoded) value.
    virtual void upgradeStoredOption(QString &key, QString &value, int version) const;
    // Makes deferred options now; nothing when there are none waiting.
    void settleParameters() const
    {
        if (m_deferred)
            const_cast<Transform *>(this)->makeDeferredParameters();
    }
    // Forgets deferred options without making them, for a transform that goes with its item.
    void dropDeferredParameters();
    // How many transforms hold deferred options (any thread).
    static qint64 deferredCount();

    // A new object of the same kind holding a clone of each parameter; messages are not copied.
    // Kinds implement it as `return cloneAs<MyKind>();` (and copy any state of their own).
    virtual std::unique_ptr<Transform> clone() const = 0;

    QList<Parameter *> parameters() const
    {
        settleParameters();
        return m_parameters;
    }
    // The first parameter with exactly this key, or null.
    Parameter *parameter(const QString &key) const;
    Parameter *parameter(const char *key) const;
    // Whether every one of the keys names a parameter; kinds check theirs before they run.
    template <size_t N>
    bool hasParameters(const char *const (&keys)[N]) const
    {
        for (const char *key : keys) {
            if (!parameter(QLatin1String(key)))
                return false;
        }
        return true;
    }
    Parameter *parameterForNode(const DataNode *node) const;
    QList<Parameter *> parametersForNode(const DataNode *node) const;

    virtual QString displayName() const;
    // The name stored in documents and settings keys.
    virtual QString typeName() const;
    // The help page of the kind.
    QString helpTopic() const;
    // The kind's computation over its inputs' tables (DataNode::dataset). On failure it calls
    // setError() and returns what it has (usually an empty table). A stop of the run ends it by
    // throwing Cancelled (see runStop), and nothing it made is kept.
    virtual Dataset execute(const QList<DataNode *> &inputs) = 0;
    // The stop request of the run this transform computes for, given by the item that hosts it
    // for the length of execute; a token nobody cancels outside a run. A request comes in while
    // the window takes its events, which it does at the kind's reports on the calling thread
    // (reportProgress, reportStillWorking), and the kind answers it right there. Work shared out
    // to the cores ends with its step, after which the calling thread reports; a helper that
    // takes long is handed a report to make between its steps (Dataset::sort), or this token.
    const CancelToken &runStop() const { return m_runStop ? *m_runStop : CancelToken::none(); }
    void setRunStop(const CancelToken *token) { m_runStop = token; }
    // Reports the fraction of the work done (the processed signal, through which the window takes
    // its events now and then, a Stop among them), then throws Cancelled when the run has been
    // asked to stop. Kinds report at most once per 1000 rows as a rule, and the same fractions
    // whatever the number of threads.
    void reportProgress(double fraction)
    {
        emit processed(fraction);
        runStop().throwIfCancelled();
    }
    // For a stretch of work that moves no fraction on and may take long (one row against a great
    // many others, a step of unknown length): tells that the work goes on (the stillWorking
    // signal, through which the window takes its events when they are due), then does what
    // reportProgress does about a stop. Every few thousand steps; no progress is reported.
    void reportStillWorking()
    {
        emit stillWorking();
        runStop().throwIfCancelled();
    }
    // The columns of input number `input` (in the order execute() gets them) that a run reads
    // when only `used` of its result's columns are read below it. A kind that names fewer than
    // every column promises that the used columns of its result, its row count, its messages and
    // its drill-down come out the same whatever the other columns of that input hold: a run whose
    // tables nobody looks at afterwards may then read those columns as empty texts.
    virtual ColumnsRead columnsRead(int input, const ColumnsRead &used) const;
    // How this kind makes each row of its result of one row of input `input` alone (see
    // RowMaker), for a run that writes its result while that input reads; null when its options
    // do not make rows so. Asked before the run, every other input already up to date.
    virtual std::shared_ptr<RowMaker> rowMaker(const DataNode *input) const;
    // Whether every option of columns that reads the columns of input (a script's aside) still
    // names them as the document does, by number, or names none: its maker then reads them
    // against the columns as the rows come. An option settled against a table read before names
    // that table's columns, not those the input reads next. The options of another input, read
    // in full before, are read as settled.
    bool namesColumnsAsRead(const DataNode *input) const;
    // What the stream made of the inputs' rows for this run, given by the item that hosts the kind
    // for the length of execute (as the stop request is); nothing outside a run.
    const MadeWhileRead &madeWhileRead() const;
    void setMadeWhileRead(const MadeWhileRead *made) { m_madeWhileRead = made; }
    // Whether this run's rows were made while the input read (a maker in madeWhileRead): the
    // input's table is then its header alone, and the maker that made them gives the messages.
    bool hasMadeAhead() const;
    // The rows the input left out as it read (see MadeWhileRead), which the kind counts among the
    // rows it read.
    qint64 rowsLeftOutAbove() const;
    // Whether the kind is its maker's rows alone, for a run whose rows the maker made while the
    // input read: the result is then the input's header with the columns the maker named
    // (placeMadeColumns), its messages the maker's report, and the kind has nothing left to run.
    // Else the kind runs over its inputs as they hold (their header alone) besides.
    virtual bool madeByMakerAlone() const { return false; }
    // Right after a run whose rows were made ahead: takes the messages of the maker that made them;
    // false where its options read otherwise than when the rows were made (the rows are not the
    // kind's, and the file written of them must go).
    bool reportMadeBy(RowMaker &maker);
    // Aligns the roles of the inputs (top, bottom) with the given order; true when anything changed.
    virtual bool orderInputsByPosition(const QList<DataNode *> &inputs);
    virtual QString description() const = 0;
    QString helpHtml() const;
    QString iconName() const;
    QString inputCountText() const;
    virtual int minInputs() const;
    virtual int maxInputs() const;
    // Gives each column parameter its input: with one input allowed every column parameter gets
    // the first input, otherwise successive ones take successive inputs. Values are kept.
    virtual void bindParametersToInputs(const QList<DataNode *> &inputs, bool connectionAdded);
    virtual bool usesDateFormats() const;
    virtual bool hasKeyColumns() const;
    bool canExploreDuplicates() const;
    virtual bool hideDisabledOptions() const;
    bool isHidden() const;
    virtual QList<EnabledOption> parameterEnabledStates() const { return {}; }
    // Adds "%1 %2 not set (%3)" to the warnings for enabled options without a value.
    void checkUnsetOptions();

    // Takes ownership.
    void addParameter(Parameter *parameter);
    // The one listener told of option changes (null: none); a clone has none.
    void setParameterListener(ParameterListener *listener) { m_parameterListener = listener; }
    // The option was given a value (by an editor, a command, the kind itself): the listener hears of it.
    void announceParameterChange(Parameter *parameter);
    // Counts every change made to an option's value (a document's text read against the columns
    // changes none): a maker made of the options as they read at one count makes the kind's rows
    // only while the count stays.
    quint64 optionsRevision() const { return m_optionsRevision; }

    // Messages of the last run. clearMessages also clears the error flag.
    void clearMessages();
    // The messages of the last run with its error flag, taken out (leaving none, as clearMessages
    // does) to be given back when the next run is stopped before its end.
    struct LastRunMessages
    {
        QStringList warnings;
        QStringList infoMessages;
        std::shared_ptr<const MadeMessages> made;
        QString result;
        bool error = false;
    };
    LastRunMessages takeMessages();
    void restoreMessages(LastRunMessages messages);
    QStringList warnings() const
    {
        return m_madeMessages ? m_madeMessages->warnings() + m_warnings : m_warnings;
    }
    QStringList infoMessages() const
    {
        return m_madeMessages ? m_madeMessages->infoMessages() + m_infoMessages : m_infoMessages;
    }
    QString resultMessage() const { return m_resultMessage; }
    bool hasWarnings() const
    {
        return !m_warnings.isEmpty() || (m_madeMessages && m_madeMessages->hasWarnings());
    }
    bool hasInfoMessages() const
    {
        return !m_infoMessages.isEmpty() || (m_madeMessages && m_madeMessages->hasInfoMessages());
    }
    // Lines made when read, ahead of those added; until the messages are cleared.
    void setMadeMessages(std::shared_ptr<const MadeMessages> messages)
    {
        m_madeMessages = std::move(messages);
    }
    bool hasError() const { return m_error; }
    void setError(bool error = true) { m_error = error; }
    void addWarning(const QString &line) { m_warnings.append(line); }
    void addInfoMessage(const QString &line) { m_infoMessages.append(line); }
    void setResultMessage(const QString &text) { m_resultMessage = text; }

    // Saved option defaults of this kind (per typeName and parameter key).
    void applySavedDefault(bool useSavedDefaults, Parameter *parameter);
    void saveParameterDefault(Parameter *parameter);
    // Declares "Drilldown", the option of the kinds whose result rows can be drilled down to the
    // input rows behind them; off unless a saved default says otherwise.
    void addDrilldownParameter(bool useSavedDefaults);

    // The date format of each column of the set that holds dates in one of the date_formats
    // setting's formats; other columns are absent.
    static QHash<ColumnIndex, QString> detectDateFormats(const Dataset &dataset,
                                                         const QSet<ColumnIndex> &columns);
    // How many of the words begin at least one keyword.
    int keywordMatchCount(const QStringList &words) const;

signals:
    // Fraction of the run done, 0 to 1; kinds send it through reportProgress.
    void processed(double fraction);
    // The work goes on without a new fraction (reportStillWorking).
    void stillWorking();

protected:
    template <typename Kind>
    std::unique_ptr<Transform> cloneAs() const
    {
        auto copy = std::make_unique<Kind>();
        copyParametersTo(*copy);
        return copy;
    }
    // For stand-ins in tests that answer every identity question themselves.
    Transform();

    void copyParametersTo(Transform &other) const;
    void deleteParameters();

    // What MIROVANE_CHECK does when its condition fails.
    void failCheck(const char *condition, const char *file, int line);

private:
    struct DeferredOptions;
    void makeDeferredParameters();

    const TransformInfo *m_info;
    std::unique_ptr<DeferredOptions> m_deferred;
    ParameterListener *m_parameterListener = nullptr;
    QList<Parameter *> m_parameters;
    QStringList m_warnings;
    QStringList m_infoMessages;
    std::shared_ptr<const MadeMessages> m_madeMessages;
    QString m_resultMessage;
    bool m_error = false;
    bool m_quiet = false; // while deferred options are made
    quint64 m_optionsRevision = 0;
    const CancelToken *m_runStop = nullptr;
    const MadeWhileRead *m_madeWhileRead = nullptr;
};
