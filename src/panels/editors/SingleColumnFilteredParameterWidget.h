#pragma once

#include "panels/editors/ParameterWidget.h"
#include "widgets/SingleColumnFilteredWidget.h"

// The editor of a single-column option: the columns of the option's column source, the option's "none"
// text first; the choice is stored as the column's id.
class SingleColumnFilteredParameterWidget : public SingleColumnFilteredWidget, public ParameterWidget
{
    Q_OBJECT

public:
    SingleColumnFilteredParameterWidget(QWidget *parent, Parameter *parameter);

    void updateFromParameter() override;
    bool isPopupOpen() const override;
    QVariant value() const override;
};
