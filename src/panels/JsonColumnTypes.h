#pragma once

#include "panels/ColumnChoiceEditors.h"
#include "settings/IoOptions.h"

// How a JSON output types its values: automatically, all strings, or chosen per column in
// JsonColumnTypesDialog (the "…" button, shown for Manual only).
class JsonColumnTypesWidget : public ColumnChoiceModeWidget
{
    Q_OBJECT

public:
    JsonColumnTypesWidget(QWidget *parent, JsonTypesMode mode);

    JsonTypesMode mode() const { return jsonTypesModeFromInt(currentMode()); }
};

class JsonColumnTypesTableWidget : public ColumnChoiceTableWidget
{
    Q_OBJECT

public:
    explicit JsonColumnTypesTableWidget(QWidget *parent);
};

// The JSON value type of each column; types() gives them in row order after the dialog ran.
class JsonColumnTypesDialog : public ColumnChoiceDialog
{
    Q_OBJECT

public:
    JsonColumnTypesDialog(QWidget *parent, const QStringList &names, const QList<JsonValueType> &types);

    QList<JsonValueType> types() const;
};

QStringList jsonValueTypeNames();
