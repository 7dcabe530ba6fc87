#pragma once

#include "graph/GraphScene.h"
#include "graph/Node.h"
#include "graph/NodeLinks.h"
#include "graph/RunMode.h"

#include <QElapsedTimer>
#include <QStringList>

#include <functional>

// A node kind for tests: it follows the processing contract, copies its first input's table (or
// makes rows of its own when it has none), records the order in which nodes worked, and can be
// told to fail or to run code while it works.
class FakeNode : public Node
{
public:
    // The defaults make an input node that accepts no connections. The journal may be null; it is
    // not owned, can be shared by several nodes to record their common order, and must outlive
    // them.
    FakeNode(const QString &name, int kind = InputType, int maxIn = 0, QStringList *journal = nullptr)
        : Node(-1, QString(), name)
        , m_name(name)
        , m_kind(kind)
        , m_maxInputs(maxIn)
        , m_journal(journal)
    {
    }

    int type() const override { return m_kind; }
    // Passes on only the constructor arguments. The copy writes to the same journal but starts
    // with default values for fail, rowsToMake, warningToAdd and the hook.
    Node *clone() const override { return new FakeNode(m_name, m_kind, m_maxInputs, m_journal); }
    QString defaultName() const override { return m_name; }
    QColor borderColor(bool raw) const override { return raw ? QColor(0x30, 0x30, 0x30) : QColor(0x60, 0x60, 0x60); }
    QColor boxColor(bool raw) const override { return raw ? QColor(0x40, 0x80, 0xC0) : QColor(0xA0, 0xC0, 0xE0); }
    QColor textColor(bool raw) const override { return raw ? QColor(Qt::black) : QColor(Qt::gray); }
    bool isReady() const override { return inputsUpToDate(); }
    int maxInputs() const override { return m_maxInputs; }
    // The largest 32-bit int, so in practice the number of outputs is not limited.
    int maxOutputs() const override { return 2147483647; }
    QString description() const override { return QStringLiteral("A test item."); }
    QString helpTopic() const override { return QString(); }
    void inputsChanged() override {}
    void updateColumnReferences(const QHash<int, int> &) override {}
    SummaryRows infoTable(bool, bool) const override { return m_info; }
    SummaryRows optionList() const override { return m_options; }
    QString statusText() const override { return QStringLiteral("fine"); }

    void process(bool recursive, bool releaseInputs) override
    {
        // A stopped run ends here, before the outputs are reached, so nothing further down the
        // graph is started from this node.
        if (isRunStopped())
            return;
        // A node that is up to date or not ready does no work and is not counted, but still passes
        // the call on to its outputs below.
        if (status() != NodeStatus::UpToDate && isReady()) {
            dataset().clear();
            clearMessages();
            setStatus(NodeStatus::Updating, false);
            announceProcessingStart();
            ++processCount;
            if (m_journal)
                m_journal->append(m_name);
            // The hook runs after the start is announced and before the inputs are read, so
            // whatever it changes upstream is still picked up. An empty std::function must not be
            // called, hence the test.
            if (whileWorking)
                whileWorking(this);
            const QList<Node *> inputs = inputsOf(this, true);
            if (inputs.isEmpty()) {
                // Without inputs the rows are "0", "x" then "1", "x" and so on. With rowsToMake at
                // 0 the table still has its two columns.
                dataset().setColumnCount(2);
                for (int row = 0; row < rowsToMake; ++row)
                    dataset().appendRow({QString::number(row), QStringLiteral("x")});
            } else {
                dataset() = inputs.first()->dataset();
            }
            assignColumnIds();
            setProcessingTime(1, QDateTime::currentDateTime());
            if (!warningToAdd.isEmpty())
                addWarning(warningToAdd);
            // A failing node has its table filled all the same; only the status differs. It is set
            // after the data is in place, so nobody sees UpToDate with an unfinished table.
            setStatus(fail ? NodeStatus::Error : NodeStatus::UpToDate, false);
            announceProcessingEnd();
            // Upstream data may be released only now, after it has been copied.
            if (releaseInputs)
                releaseUpstreamData();
        }
        processOutputs(recursive, releaseInputs);
    }

    int processCount = 0;
    int rowsToMake = 3;
    bool fail = false;
    QString warningToAdd;
    std::function<void(FakeNode *)> whileWorking;
    SummaryRows m_info;
    SummaryRows m_options;

    using Node::setProcessingTime;

private:
    QString m_name;
    int m_kind;
    int m_maxInputs;
    QStringList *m_journal;
};

// Collects what a scene writes to its log.
// An input (or, with inputs, an output) centred at a point of the scene.
inline FakeNode *addCentredAt(GraphScene &scene, const QString &name, QPointF center, int maxInputs = 0)
{
    // A node that takes inputs is made an output, any other an input.
    auto *node = new FakeNode(name, maxInputs > 0 ? Node::OutputType : Node::InputType, maxInputs);
    scene.addNode(node);
    node->setCenter(center);
    return node;
}

inline QStringList *collectLog(GraphScene *scene, QStringList *lines)
{
    // The scene is also the context object, so the connection ends with it. The list is held by
    // pointer and must stay alive as long as the scene can write messages.
    QObject::connect(scene, &GraphScene::showLogMessage, scene, [lines](const QString &line) { lines->append(line); });
    return lines;
}
