/*
 * Turns one rule into a four-element list and back, and its value into text and back. The two
 * public readers differ only in the kind that marks a missing rule, and the two text methods in
 * the lookup that tells what the value holds, because the same kind number means different things
 * for a column and for a dataset.
 */
#include "transform/VerifyRule.h"

#include "transform/VerifyRules.h"

namespace {

VerifyRule ruleFromVariant(const QVariant &variant, int noKind)
{
    const QVariantList list = variant.toList();
    VerifyRule rule;
    // Stays set when the list is too short, so the caller can tell that there is no rule and skip
    // it.
    rule.kind = noKind;
    if (list.size() < 4)
        return rule;
    rule.kind = list.at(0).toInt();
    rule.value = list.at(1);
    rule.severity = list.at(2).toInt();
    rule.enabled = list.at(3).toBool();
    return rule;
}

} // namespace

QVariant VerifyRule::toVariant() const
{
    return QVariantList{kind, value, severity, enabled};
}

VerifyRule VerifyRule::columnRuleFromVariant(const QVariant &variant)
{
    return ruleFromVariant(variant, NoColumnKind);
}

VerifyRule VerifyRule::datasetRuleFromVariant(const QVariant &variant)
{
    return ruleFromVariant(variant, NoDatasetKind);
}

QString VerifyRule::columnValueText() const
{
    return verifyValueToText(value, VerifyRules::columnRuleValueKind(kind));
}

QString VerifyRule::datasetValueText() const
{
    return verifyValueToText(value, VerifyRules::datasetRuleValueKind(kind));
}

QStringList VerifyRule::listValue() const
{
    // An empty value gives one empty part, not an empty list.
    return value.toString().split(QLatin1Char(','));
}

QString verifyValueToText(const QVariant &value, VerifyValueKind kind)
{
    switch (kind) {
    case VerifyValueKind::Text:
    case VerifyValueKind::List:
        return value.toString();
    case VerifyValueKind::Real:
        // Six significant digits: 1234567.0 reads 1.23457e+06.
        return QString::number(value.toDouble(), 'g', 6);
    case VerifyValueKind::Integer:
    case VerifyValueKind::Count:
        return QString::number(value.toInt());
    case VerifyValueKind::Date:
        return value.toDate().toString(Qt::ISODate);
    case VerifyValueKind::None:
        break;
    }
    return QString();
}

QVariant verifyValueFromText(VerifyValueKind kind, const QString &text)
{
    switch (kind) {
    case VerifyValueKind::Text:
    case VerifyValueKind::List:
        return text;
    case VerifyValueKind::Real:
        // Text that is no number gives 0, here and for integers.
        return text.toDouble();
    case VerifyValueKind::Integer:
    case VerifyValueKind::Count:
        return text.toInt();
    case VerifyValueKind::Date:
        // Text in another form gives an invalid date.
        return QDate::fromString(text, Qt::ISODate);
    case VerifyValueKind::None:
        break;
    }
    return QVariant();
}
