#pragma once

#include <QListWidgetItem>

// A list entry that sorts numbers and dates by value: two numbers compare as numbers, two dates (under
// the date formats of the settings) as dates, anything else as texts.
class SmartSortListWidgetitem : public QListWidgetItem
{
public:
    SmartSortListWidgetitem(const QString &text, QListWidget *list);

    bool operator<(const QListWidgetItem &other) const override;
};
