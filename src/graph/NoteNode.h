#pragma once

#include "graph/Node.h"

#include <QColor>
#include <QList>
#include <QPair>
#include <limits>
#include <optional>

// A comment box on the canvas: a coloured rectangle, optionally with a pointer on one side,
// showing its comment scaled to fit. It is never processed and always up to date.
class NoteNode : public Node
{
    Q_OBJECT

public:
    enum { Type = NoteType };

    NoteNode();
    NoteNode(int id, const QString &comment, int arrow, const QColor &color);

    int type() const override { return Type; }
    Node *clone() const override;

    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    int arrow() const { return m_arrow; }
    void setArrow(int arrow);
    void setComment(const QString &comment) override;
    // The text size found by the last fitting; empty until the first paint after a change.
    std::optional<int> fittedPixelSize() const
    {
        return m_fittedPixelSize == noFittedSize ? std::nullopt : std::optional<int>(m_fittedPixelSize);
    }
    // The text the note shows: the trimmed comment cut to 128 characters, 100 with a pointer.
    QString shownText() const;

    QString defaultName() const override;
    QString description() const override;
    QString helpTopic() const override;
    QString statusText() const override;
    NodeStatus status() const override;
    NodeStatusIcon statusIcon() const override;
    bool isReady() const override { return false; }
    bool isProcessable() const override { return false; }
    int maxInputs() const override { return 0; }
    int maxOutputs() const override { return 0; }
    void process(bool recursive, bool releaseInputs) override;
    void inputsChanged() override {}
    void updateColumnReferences(const QHash<int, int> &) override {}
    SummaryRows infoTable(bool, bool) const override { return {}; }
    SummaryRows optionList() const override { return {}; }
    QVariantList properties() const override;
    QColor borderColor(bool raw) const override;
    QColor boxColor(bool raw) const override;
    QColor textColor(bool raw) const override;
    QString toolTip(bool wide) const override;

    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

private:
    static constexpr qint16 noFittedSize = std::numeric_limits<qint16>::min();

    // Small first, in the room the item's own small members leave (see Node): a document may
    // hold a great many notes, each then 128 bytes. A fitted size is at most half the note's
    // height, far inside 16 bits.
    qint16 m_fittedPixelSize = noFittedSize;
    int m_arrow = 0;
    QColor m_color;
};

// The note palette: (colour, name) in display order; a new note takes the first.
QList<QPair<QColor, QString>> noteColors();
