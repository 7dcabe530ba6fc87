/*
 * Creates one default-constructed object for each Format kind included here and hands them to the
 * caller's list of prototypes. A new kind needs both its include and its own line in the function,
 * or the list will lack it.
 */
#include "transforms/format/FormatTransforms.h"

#include "transform/Transform.h"
#include "transforms/format/TransformCase.h"
#include "transforms/format/TransformChop.h"
#include "transforms/format/TransformDateFormat.h"
#include "transforms/format/TransformDecode.h"
#include "transforms/format/TransformExtract.h"
#include "transforms/format/TransformFillDown.h"
#include "transforms/format/TransformInsert.h"
#include "transforms/format/TransformNumBase.h"
#include "transforms/format/TransformNumberFormat.h"
#include "transforms/format/TransformPad.h"
#include "transforms/format/TransformReplaceMulti.h"
#include "transforms/format/TransformScale.h"
#include "transforms/format/TransformSlide.h"
#include "transforms/format/TransformUnfill.h"
#include "transforms/format/TransformWhitespace.h"

// Only appends: entries already in the list stay in front, and a second call on the same list
// would add every kind again. The list owns the new objects through its unique_ptrs.
void appendFormatTransforms(std::vector<std::unique_ptr<Transform>> &prototypes)
{
    // The order of these lines is the order of the kinds in the list, so moving a line changes the
    // position of its kind for whoever walks the list.
    prototypes.push_back(std::make_unique<TransformCase>());
    prototypes.push_back(std::make_unique<TransformWhitespace>());
    prototypes.push_back(std::make_unique<TransformInsert>());
    prototypes.push_back(std::make_unique<TransformPad>());
    prototypes.push_back(std::make_unique<TransformChop>());
    prototypes.push_back(std::make_unique<TransformExtract>());
    prototypes.push_back(std::make_unique<TransformUnfill>());
    prototypes.push_back(std::make_unique<TransformFillDown>());
    prototypes.push_back(std::make_unique<TransformSlide>());
    prototypes.push_back(std::make_unique<TransformScale>());
    prototypes.push_back(std::make_unique<TransformReplaceMulti>());
    prototypes.push_back(std::make_unique<TransformNumberFormat>());
    prototypes.push_back(std::make_unique<TransformDateFormat>());
    prototypes.push_back(std::make_unique<TransformNumBase>());
    prototypes.push_back(std::make_unique<TransformDecode>());
}
