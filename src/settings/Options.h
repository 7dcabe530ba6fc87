#pragma once

#include "data/CharacterClass.h"
#include "data/RankType.h"

#include <QList>
#include <QString>

// The option vocabularies of data processing. Every choice made from a fixed set is a small integer
// enumeration; documents and settings store the integer. Each enumeration offers its value list in
// display order (combo boxes are filled in that order and map their index back through the same list),
// the display name of a value and, where a fallback is fixed, a conversion from a stored integer.
// Lists are built on each call; callers take them by value.

// Identity conversion for enumerations that read their stored integer back unchanged.
template <typename Enum>
constexpr Enum enumFromInt(int value)
{
    return static_cast<Enum>(value);
}

template <typename Enum>
constexpr int enumToInt(Enum value)
{
    return static_cast<int>(value);
}

// Whether value lies in [0, count), tested on the unsigned value so that negative integers fall
// outside too.
constexpr bool enumInRange(int value, int count)
{
    return static_cast<unsigned>(value) < static_cast<unsigned>(count);
}

// The value of an enumeration numbered 0..count-1 when the integer is one of them, else fallback.
template <typename Enum>
constexpr Enum enumFromInt(int value, int count, Enum fallback)
{
    return enumInRange(value, count) ? static_cast<Enum>(value) : fallback;
}

// The values 0..count-1 of an enumeration, in value order.
template <typename Enum>
QList<Enum> enumValuesUpTo(int count)
{
    QList<Enum> list;
    list.reserve(count);
    for (int i = 0; i < count; ++i)
        list.append(static_cast<Enum>(i));
    return list;
}

// The display names of the Selection-kind enumerations (DedupeMode, FillDirection, InvalidNumberAction,
// InvalidDateAction, RankType) are stored in documents, and their list order is their value order.

enum class DedupeMode : int { RemoveDuplicates = 0, KeepOnlyDuplicates = 1, AddDuplicateInformation = 2 };
QList<DedupeMode> dedupeModes();
QString dedupeModeName(DedupeMode mode); // empty for other values

enum class FillDirection : int { Down = 0, Right = 1, Up = 2, Left = 3 };
QList<FillDirection> fillDirections();
QString fillDirectionName(FillDirection direction); // "Down" for other values

enum class InvalidNumberAction : int { Leave = 0, ChangeToZero = 1, ChangeToEmpty = 2, ChangeToNaN = 3 };
QList<InvalidNumberAction> invalidNumberActions();
QString invalidNumberActionName(InvalidNumberAction action); // "Leave" for other values
InvalidNumberAction invalidNumberActionFromInt(int value);   // 0..3 kept, else 0
QString invalidNumberReplacement(InvalidNumberAction action); // empty for Leave, ChangeToEmpty and others

enum class InvalidDateAction : int { Leave = 0, ChangeToEmpty = 1, ChangeToUserDefined = 2 };
QList<InvalidDateAction> invalidDateActions();
QString invalidDateActionName(InvalidDateAction action); // "Leave" for other values

QList<RankType> rankTypes();
QString rankTypeName(RankType type);        // "Minimum" for other values
QString rankTypeDescription(RankType type); // other values describe 0

enum class MatchType : int {
    Text = 0,
    ExactText = 1,
    Regex = 2,
    Empty = 3,
    Letters = 4,
    Digits = 5,
    Punctuation = 6,
    Symbols = 7,
    Whitespace = 8,
    Currency = 9,
    NonAscii = 10
};
QList<MatchType> matchTypes();
QString matchTypeName(MatchType type); // "Text" for other values
MatchType matchTypeFromInt(int value); // 0..10 kept, else 0
bool matchTypeNeedsText(MatchType type); // false for 3..10: those terms take no search text

enum class AggregateFunction : int {
    KeepUnique = 0,
    KeepFirst = 1,
    KeepLast = 2,
    Sum = 3,
    Maximum = 4,
    Minimum = 5,
    Average = 6,
    Concat = 7,
    ConcatDistinct = 8,
    KeepFirstNonEmpty = 9,
    KeepLastNonEmpty = 10,
    CountDistinct = 11,
    CountUnique = 12,
    CountDuplicate = 13,
    CountEmpty = 14,
    CountNonEmpty = 15,
    SetEmpty = 16
};
// Display order, not value order: 0, 1, 9, 2, 10, 3, 4, 5, 6, 7, 8, 12, 13, 11, 14, 15, 16.
QList<AggregateFunction> aggregateFunctions();
QString aggregateFunctionName(AggregateFunction function); // "Keep unique" for other values
int aggregateFunctionIndex(AggregateFunction function);     // position in the display order, -1 if absent
AggregateFunction aggregateFunctionAt(int position);        // position 0..16

// The 26 classes once each, "Punctuation" right after "Digit"; withAll appends All (26).
QList<CharacterClass> characterClasses(bool withAll = false);
QString characterClassName(CharacterClass characterClass); // empty for 26 and other values

enum class NodeStatus : int { NeedsUpdating = 0, Updating = 1, UpToDate = 2, Error = 3 };
QString nodeStatusName(NodeStatus status); // empty for other values
