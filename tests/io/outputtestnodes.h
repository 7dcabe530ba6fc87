#pragma once

#include "graph/Connection.h"
#include "graph/GraphScene.h"
#include "graph/IONode.h"
#include "io/OutputNode.h"
#include "settings/Prompter.h"
#include "settings/Settings.h"

#include <QTemporaryDir>

namespace outputtest {

// An item that hands a fixed table downstream, as an input does after reading its file.
class SourceNode : public IONode
{
public:
    SourceNode(const Dataset &table, const QString &alias = QString(), const QString &path = QString(),
               const QString &sheet = QString(), int fileType = 0)
        : IONode(0, -1, fileType, QString(), alias, path, sheet, 1, QChar('*'), QStringLiteral("UTF-8"))
    {
        dataset() = table;
        assignColumnIds();
        setStatus(NodeStatus::UpToDate, false);
    }
    int type() const override { return InputType; }
    Node *clone() const override { return nullptr; }
    QString defaultName() const override { return QStringLiteral("source"); }
    QColor borderColor(bool) const override { return Qt::black; }
    QColor boxColor(bool) const override { return Qt::white; }
    QColor textColor(bool) const override { return Qt::black; }
    bool isReady() const override { return true; }
    int maxInputs() const override { return 0; }
    int maxOutputs() const override { return 100; }
    void process(bool, bool) override {}
    QString description() const override { return QString(); }
    QString helpTopic() const override { return QString(); }
    void inputsChanged() override {}
    void updateColumnReferences(const QHash<int, int> &) override {}
    SummaryRows infoTable(bool, bool) const override { return {}; }
    SummaryRows optionList() const override { return {}; }
    QString statusText() const override { return QString(); }

    // A new table as an upstream edit would give it: columns keep their identities.
    void setTable(const Dataset &table)
    {
        dataset() = table;
        assignColumnIds();
    }
};

// Answers the multi-file question as told and remembers what was asked.
class RecordingPrompter : public Prompter
{
public:
    bool answer = true;
    QStringList summaries;

    bool askRaiseMemoryLimit(QWidget *, double, double, double *) override { return false; }
    bool confirmMultipleFiles(QWidget *, const QString &summary) override
    {
        summaries << summary;
        return answer;
    }
    bool askFileType(QWidget *, const QString &, const QList<FileType> &, FileType *) override { return false; }
    QStringList chooseWorksheets(QWidget *, const QStringList &, const QString &, bool, int) override
    {
        return {};
    }
};

// A scene with one source feeding one output, settings in a temporary ini file and a document
// path of the test's choosing.
class OutputFixture
{
public:
    explicit OutputFixture(const Dataset &table, FileType type = FileType::DelimitedText,
                           const QString &fileName = QStringLiteral("out.csv"), const QString &sheet = QString())
    {
        Settings::setCurrent(new Settings(dir.filePath(QStringLiteral("settings.ini"))));
        Prompter::setCurrent(&prompter);
        OutputNode::setDocumentPathSource([this]() { return documentPath; });
        source = new SourceNode(table, QStringLiteral("in"), dir.filePath(QStringLiteral("in.csv")));
        output = new OutputNode(type, dir.filePath(fileName), sheet, QStringLiteral("out"));
        scene.addNode(source);
        scene.addNode(output);
        source->setPos(0, 0);
        output->setPos(300, 0);
        scene.addConnection(source, output);
    }
    ~OutputFixture()
    {
        Prompter::setCurrent(nullptr);
        OutputNode::setDocumentPathSource(nullptr);
    }

    QString path(const QString &name) const { return dir.filePath(name); }

    // One processing of the output, as a run does it.
    void run()
    {
        output->setStatus(NodeStatus::NeedsUpdating, false);
        output->process(false, false);
    }

    QTemporaryDir dir;
    QString documentPath;
    RecordingPrompter prompter;
    GraphScene scene;
    SourceNode *source = nullptr;
    OutputNode *output = nullptr;
};

} // namespace outputtest
