#pragma once

#include "panels/editors/ParameterWidget.h"
#include "widgets/MultipleColumnsWidget.h"

// The editor of options that name several columns of one input: the input's columns, ticked when
// chosen; every change of the ticks is one undo step.
class MultipleColumnsParameterWidget : public MultipleColumnsWidget, public ParameterWidget
{
    Q_OBJECT

public:
    MultipleColumnsParameterWidget(QWidget *parent, Parameter *parameter);

    void updateFromParameter() override;
    bool isPopupOpen() const override { return false; }
    QVariant value() const override;

    // Flips the ticks of these 0-based positions; commits nothing.
    void toggleColumns(const QList<int> &indexes);
    // Ticks exactly these 0-based positions; commits nothing.
    void showCheckedColumns(const QList<int> &columns);

protected slots:
    void onChanged() override;
    void onWand();
};
