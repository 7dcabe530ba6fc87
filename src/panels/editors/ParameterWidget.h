#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

class DataNode;
class Parameter;

// The announcements of an option editor about the user, beside the value it writes. Every editor
// owns one, so that no editor declares them.
class ParameterSignals : public QObject
{
    Q_OBJECT

signals:
    // The user asks for the transform to be processed at once.
    void processNow();
    // The user is working in the editor without a committed change.
    void userInteraction();
};

// What the transform panel sees of every option editor. It is the second base of each editor (the
// first is the editor's Qt widget class), so the panel keeps plain QWidget pointers and reaches this
// interface by dynamic_cast; the editor's announcements come from its parameterSignals().
//
// Contract: building or refilling an editor writes nothing; every change the user makes (and every
// value set on a control from code) is written into the Parameter as one undo step. The editor
// announces no change itself: the Parameter tells its transform, and the item, the scene, auto run
// and the panel hear of it from there. The Parameter belongs to its transform and outlives the editor.
class ParameterWidget
{
public:
    explicit ParameterWidget(Parameter *parameter);
    virtual ~ParameterWidget();

    // Sets the controls from the Parameter (value, choices, tooltip) with their signals blocked.
    virtual void updateFromParameter() = 0;
    // A drop-down list, pop-up or cell editor of the editor is open.
    virtual bool isPopupOpen() const = 0;
    // The edited value in the Parameter's value form for its kind.
    virtual QVariant value() const = 0;

    // Where the editor's announcements are connected to.
    ParameterSignals *parameterSignals() { return &m_signals; }
    // The announcements, emitted by the editor.
    void processNow() { emit m_signals.processNow(); }
    void userInteraction() { emit m_signals.userInteraction(); }

    Parameter *parameter() const { return m_parameter; }
    QString parameterKey() const;
    QString parameterToolTip() const;

    // What a commit writes: only a value that differs from the Parameter's, or the value as it is
    // too (the item is then marked for a run all the same: a script's Eval runs it again).
    enum class Commit { Changed, Always };
    // Writes value() into the Parameter (writeValue). Nothing is written while the Parameter still
    // holds a value a document left pending: the controls cannot show that value, so writing theirs
    // would lose it; nor, unless asked to, when it holds value() already: a gesture that changed
    // nothing is no edit, and neither marks the item nor starts a run. Returns whether the value was
    // written.
    bool commitValue(Commit commit = Commit::Changed);
    // Writes the value into the option as the user's edit: one undo step named "'<label>' change"
    // (unnamed without a label), which joins a step that is already open; an option that remembers
    // its value keeps it as the default of new items of its kind.
    static void writeValue(Parameter *parameter, const QVariant &value);

protected:
    // Gives a pending document value to the Parameter when its column source allows it, before the
    // controls are filled. True while the value is still pending (the controls must not edit it).
    bool applyPendingValue();
    // The Parameter's column source exists and has been run (up to date or failed), so its columns
    // are known.
    bool isColumnSourceProcessed() const;
    const DataNode *columnSource() const;
    // The processed column source's column names and sample texts (first three values, each cut to
    // 20 characters); false, with both lists empty, while there is no processed source.
    bool sourceColumns(QStringList *names, QStringList *samples) const;
    // Whether controls that would rewrite stored columns may be used: the value is not pending and
    // the column source is processed.
    bool canEditColumns() const;

private:
    Parameter *m_parameter = nullptr;
    ParameterSignals m_signals;
};
