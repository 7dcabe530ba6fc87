#pragma once

#include "panels/editors/ParameterWidget.h"
#include "widgets/LineEditWithInsertControlChars.h"
#include "widgets/WarningFramed.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLocale>
#include <QMap>
#include <QPlainTextEdit>
#include <QSpinBox>

#include <functional>

class HighlightEmptyLineEdit;

// The editors of the options that one control shows: each writes every user change into its option
// as one undo step (the option announces it). Filling a control from the option writes nothing.

// What these editors share.
class ScalarParameterWidget : public ParameterWidget
{
public:
    using ParameterWidget::ParameterWidget;

    bool isPopupOpen() const override { return false; }

protected:
    // The refill of an editor that is one control: the pending document value goes to the option
    // first, then fill sets the control with its signals blocked, and the option's tooltip, when it
    // has one, goes on the control.
    void refillControl(QWidget *control, const std::function<void(const Parameter &)> &fill);
};

// A choice among the option's fixed texts; the stored text is kept until the user picks.
class SelectionParameterWidget : public WarningFramed<QComboBox>, public ScalarParameterWidget
{
    Q_OBJECT

public:
    SelectionParameterWidget(QWidget *parent, Parameter *parameter);

    void updateFromParameter() override;
    bool isPopupOpen() const override;
    QVariant value() const override;

protected:
    bool wantsInput() const override;
};

class BoolParameterWidget : public QCheckBox, public ScalarParameterWidget
{
    Q_OBJECT

public:
    BoolParameterWidget(QWidget *parent, Parameter *parameter);

    void updateFromParameter() override;
    QVariant value() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

// One line of text; every keystroke commits. A secret is typed behind a password echo.
class TextParameterWidget : public WarningFramed<LineEditWithInsertControlChars>, public ScalarParameterWidget
{
    Q_OBJECT

public:
    TextParameterWidget(QWidget *parent, Parameter *parameter);

    void updateFromParameter() override;
    QVariant value() const override;

protected:
    bool wantsInput() const override;
};

class IntParameterWidget : public WarningFramed<QSpinBox>, public ScalarParameterWidget
{
    Q_OBJECT

public:
    IntParameterWidget(QWidget *parent, Parameter *parameter);

    void updateFromParameter() override;
    QVariant value() const override;

protected:
    bool wantsInput() const override;
};

// A character: "Zeros", "Spaces" or "<Other>" with a one-character field.
class CharParameterWidget : public QWidget, public ScalarParameterWidget
{
    Q_OBJECT

public:
    CharParameterWidget(QWidget *parent, Parameter *parameter);

    void updateFromParameter() override;
    bool isPopupOpen() const override;
    QVariant value() const override;

    QComboBox *comboBox() const { return m_combo; }
    HighlightEmptyLineEdit *charEdit() const { return m_edit; }

protected slots:
    void onChanged();
    void onComboChanged();

private:
    void focusField();

    QComboBox *m_combo = nullptr;
    HighlightEmptyLineEdit *m_edit = nullptr;
};

class RealParameterWidget : public QDoubleSpinBox, public ScalarParameterWidget
{
    Q_OBJECT

public:
    RealParameterWidget(QWidget *parent, Parameter *parameter);

    void updateFromParameter() override;
    QVariant value() const override;
};

class LongTextParameterWidget : public WarningFramed<QPlainTextEdit>, public ScalarParameterWidget
{
    Q_OBJECT

public:
    LongTextParameterWidget(QWidget *parent, Parameter *parameter);

    void updateFromParameter() override;
    QVariant value() const override;

protected:
    bool wantsInput() const override;
};

// A fixed text; it never changes and never commits.
class LabelParameterWidget : public QLabel, public ScalarParameterWidget
{
    Q_OBJECT

public:
    LabelParameterWidget(QWidget *parent, Parameter *parameter);

    void updateFromParameter() override;
    QVariant value() const override;
};

class DateParameterWidget : public QDateEdit, public ScalarParameterWidget
{
    Q_OBJECT

public:
    DateParameterWidget(QWidget *parent, Parameter *parameter);

    void updateFromParameter() override;
    QVariant value() const override;
};

// A language and one of its countries; a new language brings its default country in the same step.
class LocaleParameterWidget : public QWidget, public ScalarParameterWidget
{
    Q_OBJECT

public:
    LocaleParameterWidget(QWidget *parent, Parameter *parameter);

    void updateFromParameter() override;
    bool isPopupOpen() const override;
    QVariant value() const override;

    QComboBox *languageCombo() const { return m_languageCombo; }
    QComboBox *countryCombo() const { return m_countryCombo; }

protected slots:
    void onLanguageChanged();
    void onCountryChanged();

private:
    void refillCountries();

    QComboBox *m_languageCombo = nullptr;
    QComboBox *m_countryCombo = nullptr;
    QMap<QString, QLocale::Language> m_languages;
    QMap<QString, QLocale::Country> m_countries;
};
