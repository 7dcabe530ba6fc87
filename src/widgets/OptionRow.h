#pragma once

#include <QSizePolicy>
#include <QString>

class QComboBox;
class QHBoxLayout;
class QToolButton;
class QWidget;

// The parts of an option row's editor in a panel form: the row stretches across the form, its
// combo box fills the row, and an edit button ("…") as tall as the combo may stand beside it.

// Gives the row its stretch and a tight horizontal layout, which it returns.
QHBoxLayout *makeOptionRow(QWidget *row);
// A combo box in the row that stretches, sizes to short contents and ignores a wheel that merely
// passes over it.
QComboBox *addOptionCombo(QWidget *row, QHBoxLayout *layout, const QString &objectName,
                          QSizePolicy::Policy horizontal = QSizePolicy::Preferred);
QToolButton *addEditButton(QWidget *row, QHBoxLayout *layout, const QComboBox *beside, const QString &objectName,
                           const QString &toolTip);
