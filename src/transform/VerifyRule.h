#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>

// What a verification rule's value holds.
enum class VerifyValueKind { None = 0, Text = 1, List = 2, Real = 3, Integer = 4, Count = 5, Date = 6 };

// One check of the Verify transform: a dataset rule (kinds 0-5) or a column rule (kinds 0-53);
// the list holding it says which. Kind 6 stands for no dataset rule, 54 for no column rule.
class VerifyRule
{
public:
    enum { NoDatasetKind = 6, NoColumnKind = 54 };

    VerifyRule() = default;
    VerifyRule(int kind, const QVariant &value, int severity, bool enabled)
        : value(value), severity(severity), enabled(enabled), kind(kind)
    {
    }

    bool operator==(const VerifyRule &other) const
    {
        return kind == other.kind && value == other.value && severity == other.severity
               && enabled == other.enabled;
    }
    bool operator!=(const VerifyRule &other) const { return !(*this == other); }

    // [int kind, value, int severity, bool enabled]
    QVariant toVariant() const;
    static VerifyRule columnRuleFromVariant(const QVariant &variant);
    static VerifyRule datasetRuleFromVariant(const QVariant &variant);

    QString columnValueText() const;
    QString datasetValueText() const;

    QString textValue() const { return value.toString(); }
    int intValue() const { return value.toInt(); }
    double realValue() const { return value.toDouble(); }
    QDate dateValue() const { return value.toDate(); }
    // The value split at every ",", empty parts kept and nothing trimmed.
    QStringList listValue() const;

    QVariant value;
    int severity = 1;
    bool enabled = false;
    int kind = NoColumnKind;
};

// Locale-independent text forms of rule values, by value kind.
QString verifyValueToText(const QVariant &value, VerifyValueKind kind);
QVariant verifyValueFromText(VerifyValueKind kind, const QString &text);
