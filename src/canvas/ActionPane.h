#pragma once

#include <QString>
#include <QWidget>

class Transform;

// The left pane of item buttons: inputs, transforms, outputs and charts that can be added.
class ActionPane : public QWidget
{
    Q_OBJECT

public:
    explicit ActionPane(QWidget *parent = nullptr);

public slots:
    void onTransformNodeAddedByUser(const QString &typeName);

signals:
    void inputFileClicked();
    void inputClipboardClicked();
    void addedTransform(Transform *transform);
    void outputFileClicked();
    void outputChartClicked();
    void highlightTransformNodes(bool on, int category);
};
