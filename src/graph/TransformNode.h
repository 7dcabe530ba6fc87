#pragma once

#include "graph/Node.h"
#include "transform/ParameterListener.h"

#include <memory>

class Parameter;
class Transform;

// The canvas item that hosts one transform: it hands its inputs to the transform, takes the
// result table, reports the transform's messages with its own and hands on downstream.
class TransformNode : public Node, private ParameterListener
{
    Q_OBJECT

public:
    enum { Type = TransformType };
    enum ChangeMark { RowsAdded = 0, RowsRemoved = 1, ColumnsRemoved = 2, ColumnsAdded = 3 };

    // Take ownership of transform.
    TransformNode(int id, const QString &comment, Transform *transform);
    explicit TransformNode(Transform *transform);
    ~TransformNode() override;

    int type() const override { return Type; }
    Node *clone() const override;
    Transform *transform() const { return m_transform.get(); }

    QString defaultName() const override;
    QString documentName() const override;
    QString helpTopic() const override;
    QString description() const override;
    QString statusText() const override;
    int maxInputs() const override;
    int maxOutputs() const override { return 2147483647; }
    virtual int minInputs() const;
    bool changesValuesInPlace() const;
    bool keepsVerifyResults() const;
    QColor borderColor(bool raw) const override;
    QColor boxColor(bool raw) const override;
    QColor textColor(bool raw) const override;
    bool isReady() const override;
    int shapeKind() const override { return 1; }
    bool hasWarnings() const override;
    QStringList allWarnings() const override;
    bool hasInfo() const override;
    QStringList allInfoMessages() const override;
    QVariantList properties() const override;
    // The transform's messages go with the result.
    void takeResultOf(Node &live) override;
    void dropResult() override;
    // Counts the rows of the result written on as they were made, beside those its table holds.
    int rowCount() const override;

    void process(bool recursive, bool releaseInputs) override;
    int cellsAddedInPlaceTo(const Node *input) const override;
    void inputsChanged() override;
    void updateColumnReferences(const QHash<int, int> &oldToNewIds) override;
    void removeConnection(Connection *connection) override;
    void settleOptions() override;
    SummaryRows optionList() const override;
    SummaryRows infoTable(bool brief, bool withOptions) const override;

    virtual void bindParametersToInputs(bool revalidate);
    bool orderInputsByPosition();
    bool hasSeveralInputs() const;
    int columnOptionCount() const;

    // Which change marks the item shows against its first input (empty when none apply).
    QList<ChangeMark> changeMarks() const;

    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

private:
    void onParameterChanged(Parameter *parameter) override;
    // Runs the transform over the inputs into the item's table, with what was made of their rows
    // as they were read, and takes the messages of the maker that made its rows ahead; false, the
    // table left as it was made before, when a stop of the run ended it.
    bool executeUnlessStopped(const QList<DataNode *> &inputs);
    // Where every row of the result was made by the kind's maker while the input read and the kind
    // is those rows alone: the result, the input's header with the maker's columns; false where the
    // kind must run.
    bool takeResultMadeAhead(const QList<DataNode *> &inputs);
    void paintChangeMark(QPainter *painter, ChangeMark mark, const QRectF &rect) const;

    // Its progress reaches the item from the first run on (a connection made once, only then: an
    // item read and never run holds none).
    std::unique_ptr<Transform> m_transform;
};
