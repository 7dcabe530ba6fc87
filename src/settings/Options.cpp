/*
 * Supplies the lists, display names and integer conversions of the processing options. The name
 * functions switch over the enumerators without a default branch; where a fallback name exists,
 * its enumerator breaks out to the return after the switch, which also serves integers outside the
 * enumeration. Lists are in display order, which for the aggregate functions differs from the
 * stored numbers, so a position there has to be translated through the order table and not cast.
 */
#include "settings/Options.h"

QList<DedupeMode> dedupeModes()
{
    return {DedupeMode::RemoveDuplicates, DedupeMode::KeepOnlyDuplicates, DedupeMode::AddDuplicateInformation};
}

QString dedupeModeName(DedupeMode mode)
{
    switch (mode) {
    case DedupeMode::RemoveDuplicates: return QStringLiteral("Remove duplicates");
    case DedupeMode::KeepOnlyDuplicates: return QStringLiteral("Keep only duplicates");
    case DedupeMode::AddDuplicateInformation: return QStringLiteral("Add duplicate information");
    }
    // Reached by an integer outside 0 to 2, which the one-argument enumFromInt lets through
    // unchanged.
    return QString();
}

QList<FillDirection> fillDirections()
{
    return {FillDirection::Down, FillDirection::Right, FillDirection::Up, FillDirection::Left};
}

// An unknown direction, such as a stored 9, reads "Down", the same as value 0.
QString fillDirectionName(FillDirection direction)
{
    switch (direction) {
    case FillDirection::Down: break;
    case FillDirection::Right: return QStringLiteral("Right");
    case FillDirection::Up: return QStringLiteral("Up");
    case FillDirection::Left: return QStringLiteral("Left");
    }
    return QStringLiteral("Down");
}

QList<InvalidNumberAction> invalidNumberActions()
{
    return {InvalidNumberAction::Leave, InvalidNumberAction::ChangeToZero, InvalidNumberAction::ChangeToEmpty,
            InvalidNumberAction::ChangeToNaN};
}

// The names for zero and NaN are built from the replacement text itself, giving "Change to 0" and
// "Change to NaN", so the label cannot differ from what is written. ChangeToEmpty has its own text
// because its replacement is empty and would leave the label unfinished.
QString invalidNumberActionName(InvalidNumberAction action)
{
    switch (action) {
    case InvalidNumberAction::Leave: break;
    case InvalidNumberAction::ChangeToZero:
    case InvalidNumberAction::ChangeToNaN:
        return QStringLiteral("Change to %1").arg(invalidNumberReplacement(action));
    case InvalidNumberAction::ChangeToEmpty: return QStringLiteral("Change to empty");
    }
    return QStringLiteral("Leave");
}

InvalidNumberAction invalidNumberActionFromInt(int value)
{
    // 4 is the number of values, not the last one: 3 gives ChangeToNaN, while 4 and -1 give Leave.
    return enumFromInt(value, 4, InvalidNumberAction::Leave);
}

// Leave and ChangeToEmpty both return an empty string, so a caller has to look at the action
// itself to tell "keep the value" from "clear it".
QString invalidNumberReplacement(InvalidNumberAction action)
{
    switch (action) {
    case InvalidNumberAction::ChangeToZero: return QStringLiteral("0");
    case InvalidNumberAction::ChangeToNaN: return QStringLiteral("NaN");
    case InvalidNumberAction::Leave:
    case InvalidNumberAction::ChangeToEmpty: break;
    }
    return QString();
}

QList<InvalidDateAction> invalidDateActions()
{
    return {InvalidDateAction::Leave, InvalidDateAction::ChangeToEmpty, InvalidDateAction::ChangeToUserDefined};
}

// Values past 2 end at the last return and read "Leave".
QString invalidDateActionName(InvalidDateAction action)
{
    switch (action) {
    case InvalidDateAction::Leave: break;
    case InvalidDateAction::ChangeToEmpty: return QStringLiteral("Change to empty");
    case InvalidDateAction::ChangeToUserDefined: return QStringLiteral("Change to user defined");
    }
    return QStringLiteral("Leave");
}

QList<RankType> rankTypes()
{
    return {RankType::Minimum, RankType::Average, RankType::Maximum, RankType::Dense, RankType::Cumulative};
}

QString rankTypeName(RankType type)
{
    switch (type) {
    case RankType::Minimum: break;
    case RankType::Average: return QStringLiteral("Average");
    case RankType::Maximum: return QStringLiteral("Maximum");
    case RankType::Dense: return QStringLiteral("Dense");
    case RankType::Cumulative: return QStringLiteral("Cumulative");
    }
    return QStringLiteral("Minimum");
}

// Falls back to the same type as rankTypeName, so the name and the description shown for an
// unknown value belong together.
QString rankTypeDescription(RankType type)
{
    switch (type) {
    case RankType::Minimum: break;
    case RankType::Average: return QStringLiteral("Average rank of each group.");
    case RankType::Maximum: return QStringLiteral("Maximum rank of each group");
    case RankType::Dense: return QStringLiteral("No gaps between groups.");
    case RankType::Cumulative: return QStringLiteral("Proportion of rows with the same or lower numbered rank.");
    }
    return QStringLiteral("Minimum rank of each group.");
}

QList<MatchType> matchTypes()
{
    // The argument is a count, so this lists 0 to 10. It has to grow together with the count in
    // matchTypeFromInt when a type is added; otherwise the new type is missing from the list or is
    // read back as Text.
    return enumValuesUpTo<MatchType>(11);
}

QString matchTypeName(MatchType type)
{
    switch (type) {
    case MatchType::Text: break;
    case MatchType::ExactText: return QStringLiteral("Exact text");
    case MatchType::Regex: return QStringLiteral("Regex");
    case MatchType::Empty: return QStringLiteral("Empty");
    case MatchType::Letters: return QStringLiteral("Letters");
    case MatchType::Digits: return QStringLiteral("Digits");
    case MatchType::Punctuation: return QStringLiteral("Punctuation");
    case MatchType::Symbols: return QStringLiteral("Symbols");
    case MatchType::Whitespace: return QStringLiteral("Whitespace");
    case MatchType::Currency: return QStringLiteral("Currency");
    case MatchType::NonAscii: return QStringLiteral("Non-ASCII");
    }
    return QStringLiteral("Text");
}

MatchType matchTypeFromInt(int value)
{
    return enumFromInt(value, 11, MatchType::Text);
}

// Tests the unbroken run from Empty (3) to NonAscii (10). Text, ExactText and Regex lie below it
// and need a search text. A type numbered 11 would count as needing text too, so a new type
// without text means widening the range.
bool matchTypeNeedsText(MatchType type)
{
    const int value = static_cast<int>(type);
    return !(value >= 3 && value <= 10);
}

namespace {

// Maps a display position to a stored value: position 2 holds 9, which puts KeepFirstNonEmpty
// right behind KeepFirst. Each value from 0 to 16 must stand here exactly once, or a function
// disappears from the list or shows twice. To reorder the display, change this table and leave the
// enumeration's numbers alone, since documents store them.
const int aggregateOrder[] = {0, 1, 9, 2, 10, 3, 4, 5, 6, 7, 8, 12, 13, 11, 14, 15, 16};
// Taken from the table, so the bounds checks below follow when an entry is added.
const int aggregateCount = int(sizeof(aggregateOrder) / sizeof(aggregateOrder[0]));

} // namespace

QList<AggregateFunction> aggregateFunctions()
{
    QList<AggregateFunction> list;
    for (int value : aggregateOrder)
        list.append(static_cast<AggregateFunction>(value));
    return list;
}

QString aggregateFunctionName(AggregateFunction function)
{
    switch (function) {
    case AggregateFunction::KeepUnique: break;
    case AggregateFunction::KeepFirst: return QStringLiteral("Keep first");
    case AggregateFunction::KeepLast: return QStringLiteral("Keep last");
    case AggregateFunction::Sum: return QStringLiteral("Sum");
    case AggregateFunction::Maximum: return QStringLiteral("Maximum");
    case AggregateFunction::Minimum: return QStringLiteral("Minimum");
    case AggregateFunction::Average: return QStringLiteral("Average");
    case AggregateFunction::Concat: return QStringLiteral("Concat");
    case AggregateFunction::ConcatDistinct: return QStringLiteral("Concat distinct");
    case AggregateFunction::KeepFirstNonEmpty: return QStringLiteral("Keep first non-empty");
    case AggregateFunction::KeepLastNonEmpty: return QStringLiteral("Keep last non-empty");
    case AggregateFunction::CountDistinct: return QStringLiteral("Count distinct");
    case AggregateFunction::CountUnique: return QStringLiteral("Count unique");
    case AggregateFunction::CountDuplicate: return QStringLiteral("Count duplicate");
    case AggregateFunction::CountEmpty: return QStringLiteral("Count empty");
    case AggregateFunction::CountNonEmpty: return QStringLiteral("Count non-empty");
    case AggregateFunction::SetEmpty: return QStringLiteral("Set empty");
    }
    return QStringLiteral("Keep unique");
}

// The inverse of aggregateFunctionAt, found by searching the table: CountDistinct has value 11 and
// stands at position 13, and position 13 gives CountDistinct back.
int aggregateFunctionIndex(AggregateFunction function)
{
    for (int i = 0; i < aggregateCount; ++i) {
        if (aggregateOrder[i] == static_cast<int>(function))
            return i;
    }
    // Only a value missing from the table gets here. Passed on to aggregateFunctionAt, -1 becomes
    // KeepUnique.
    return -1;
}

AggregateFunction aggregateFunctionAt(int position)
{
    // Callers pass only valid positions; anything else gives the first entry rather than reading past
    // the table.
    if (!enumInRange(position, aggregateCount))
        return AggregateFunction::KeepUnique;
    return static_cast<AggregateFunction>(aggregateOrder[position]);
}

QList<CharacterClass> characterClasses(bool withAll)
{
    // These five lead the list whatever their numbers are; the rest follow in value order.
    QList<CharacterClass> list{CharacterClass::Null, CharacterClass::Uppercase, CharacterClass::Lowercase,
                               CharacterClass::Digit, CharacterClass::Punctuation};
    // Relies on the classes from Dot to LineFeed being numbered without gaps and on Punctuation
    // lying outside that run; inside it, Punctuation would be listed twice.
    for (int value = static_cast<int>(CharacterClass::Dot); value <= static_cast<int>(CharacterClass::LineFeed);
         ++value)
        list.append(static_cast<CharacterClass>(value));
    if (withAll)
        list.append(CharacterClass::All);
    return list;
}

QString characterClassName(CharacterClass characterClass)
{
    switch (characterClass) {
    case CharacterClass::Null: return QStringLiteral("Null");
    case CharacterClass::Uppercase: return QStringLiteral("Uppercase");
    case CharacterClass::Lowercase: return QStringLiteral("Lowercase");
    case CharacterClass::Digit: return QStringLiteral("Digit");
    case CharacterClass::Dot: return QStringLiteral("Dot");
    case CharacterClass::Comma: return QStringLiteral("Comma");
    case CharacterClass::Semicolon: return QStringLiteral("Semicolon");
    case CharacterClass::Colon: return QStringLiteral("Colon");
    case CharacterClass::Quote: return QStringLiteral("Quote");
    case CharacterClass::Apostrophe: return QStringLiteral("Apostrophe");
    case CharacterClass::Dash: return QStringLiteral("Dash");
    case CharacterClass::BackSlash: return QStringLiteral("Back Slash");
    case CharacterClass::ForwardSlash: return QStringLiteral("Forward Slash");
    case CharacterClass::Currency: return QStringLiteral("Currency");
    case CharacterClass::Symbol: return QStringLiteral("Symbol");
    case CharacterClass::Other: return QStringLiteral("Other");
    case CharacterClass::NonAscii: return QStringLiteral("Non-ASCII");
    case CharacterClass::Whitespace: return QStringLiteral("Whitespace");
    case CharacterClass::Space: return QStringLiteral("Space");
    case CharacterClass::LeadingSpace: return QStringLiteral("Leading Space");
    case CharacterClass::TrailingSpace: return QStringLiteral("Trailing Space");
    case CharacterClass::DoubleSpace: return QStringLiteral("Double Space");
    case CharacterClass::Tab: return QStringLiteral("Tab");
    case CharacterClass::CarriageReturn: return QStringLiteral("Carriage Return");
    case CharacterClass::LineFeed: return QStringLiteral("Line Feed");
    case CharacterClass::Punctuation: return QStringLiteral("Punctuation");
    // All shares the empty name with unknown values, so a list made with withAll holds one entry
    // for which this function gives no text.
    case CharacterClass::All: break;
    }
    return QString();
}

QString nodeStatusName(NodeStatus status)
{
    switch (status) {
    case NodeStatus::NeedsUpdating: return QStringLiteral("Needs updating");
    case NodeStatus::Updating: return QStringLiteral("Updating");
    case NodeStatus::UpToDate: return QStringLiteral("Up to date");
    case NodeStatus::Error: return QStringLiteral("Error");
    }
    return QString();
}
