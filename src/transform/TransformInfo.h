#pragma once

#include "transform/TransformCategory.h"

#include <QFlags>

#include <limits>

// Yes-or-no facts about a kind that never change for it.
enum class TransformTrait : unsigned
{
    // Listed only when the palette shows advanced kinds.
    Advanced = 1u << 0,
    // Its result has its input's rows and columns; only values change, so "compare changes" can
    // show them cell by cell.
    ChangesValuesInPlace = 1u << 1,
    // Its result rows keep the input rows they came from.
    KeepsDrilldown = 1u << 2,
    // Its result keeps the cell checks made by Verify.
    KeepsVerifyResults = 1u << 3,
    // Reads the date_formats setting (kinds that decide it by their options answer themselves).
    UsesDateFormats = 1u << 4,
    // Its panel hides disabled options rather than greying them.
    HideDisabledOptions = 1u << 5,
    // Never offered in the palette.
    Hidden = 1u << 6,
    // Matches rows of two inputs by key columns.
    KeyColumns = 1u << 7,
    // Its result rows can be explored as duplicates.
    ExploresDuplicates = 1u << 8,
    // Offered its input's table, it takes it and adds one cell to each row, which grows in place.
    AddsCellToTakenRows = 1u << 9,
    // Offered its input's table, it takes it and changes cells of its rows where they are.
    ChangesTakenRows = 1u << 10,
};
Q_DECLARE_FLAGS(TransformTraits, TransformTrait)
Q_DECLARE_OPERATORS_FOR_FLAGS(TransformTraits)

// Who a kind is: everything about it that does not depend on its options. Every kind's info is
// in one table (transforms/AllTransforms.cpp), and each kind hands its own to the base class.
struct TransformInfo
{
    // No upper bound on the number of inputs.
    static constexpr int Unbounded = std::numeric_limits<int>::max();

    constexpr TransformInfo(int typeId, const char *displayName, const char *typeName,
                            TransformCategory category, int minInputs, int maxInputs, TransformTraits traits,
                            const char *iconName = nullptr, const char *helpTopic = nullptr)
        : typeId(typeId), displayName(displayName), typeName(typeName), category(category),
          minInputs(minInputs), maxInputs(maxInputs), traits(traits), iconName(iconName), helpTopic(helpTopic)
    {}

    // Stored in documents: never change one.
    int typeId;
    const char *displayName;
    // Stored in documents and settings keys: never change one.
    const char *typeName;
    TransformCategory category;
    int minInputs;
    int maxInputs;
    TransformTraits traits;
    // The picture shown with the description; none when null.
    const char *iconName;
    // The help page; the type name when null.
    const char *helpTopic;
};
