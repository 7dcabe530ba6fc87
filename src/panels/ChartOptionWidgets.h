#pragma once

#include "settings/ChartOptions.h"

#include <QWidget>

class DelayedEditLineEdit;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QSpinBox;

// Small editors of the chart options that are a choice plus a value. Each shows its second control
// only when the choice needs it, keeps that control's value while it is hidden, and reports every
// change through one signal; building one reports nothing.

// An axis label format: the format letter and, for e, E, f, g and G, the precision.
class ChartLabelFormatWidget : public QWidget
{
    Q_OBJECT

public:
    ChartLabelFormatWidget(QWidget *parent, NumberFormatLetter format, int precision);
    ~ChartLabelFormatWidget() override;

    NumberFormatLetter format() const;
    int precision() const;
    QComboBox *formatCombo() const { return m_formatCombo; }
    QSpinBox *precisionSpinBox() const { return m_precisionSpinBox; }

signals:
    void valueChanged();

public slots:
    void onComboChanged();
    void onPrecisionChanged();

private:
    void updateVisibility();

    QComboBox *m_formatCombo = nullptr;
    QLabel *m_precisionLabel = nullptr;
    QSpinBox *m_precisionSpinBox = nullptr;
};

// An axis minimum or maximum: Automatic, or Custom with its value.
class ChartRangeWidget : public QWidget
{
    Q_OBJECT

public:
    ChartRangeWidget(QWidget *parent, AutoCustomChoice option, double value, const QString &toolTip);
    ~ChartRangeWidget() override;

    AutoCustomChoice option() const;
    double value() const;
    QComboBox *optionCombo() const { return m_optionCombo; }
    QDoubleSpinBox *valueSpinBox() const { return m_valueSpinBox; }

signals:
    void valueChanged();

public slots:
    void onComboChanged();
    void onValueChanged();

private:
    QComboBox *m_optionCombo = nullptr;
    QDoubleSpinBox *m_valueSpinBox = nullptr;
};

// A title: Automatic, Custom with its text, or Hidden.
class ChartTitleWidget : public QWidget
{
    Q_OBJECT

public:
    ChartTitleWidget(QWidget *parent, AxisTitleMode option, const QString &text, const QString &toolTip);
    ~ChartTitleWidget() override;

    AxisTitleMode option() const;
    // The field's text, also while its delayed report is pending.
    QString text() const;
    QComboBox *optionCombo() const { return m_optionCombo; }
    DelayedEditLineEdit *textEdit() const { return m_textEdit; }

signals:
    void titleChanged();

public slots:
    void onComboChanged();
    void onTextChanged();

private:
    QComboBox *m_optionCombo = nullptr;
    DelayedEditLineEdit *m_textEdit = nullptr;
};
