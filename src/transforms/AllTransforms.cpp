// The table of every kind: its type id, display and type name, category, inputs, traits and
// icon, and the process-wide registry made from it on first use. Type ids and type names are
// stored in documents and settings.
#include "transforms/AllTransforms.h"

#include "transform/Transform.h"
#include "transforms/analysis/TransformBin.h"
#include "transforms/analysis/TransformCluster.h"
#include "transforms/analysis/TransformCorrelate.h"
#include "transforms/analysis/TransformCount.h"
#include "transforms/analysis/TransformDiff.h"
#include "transforms/analysis/TransformNgram.h"
#include "transforms/analysis/TransformPivot.h"
#include "transforms/analysis/TransformStats.h"
#include "transforms/analysis/TransformSummary.h"
#include "transforms/analysis/TransformTotal.h"
#include "transforms/column/TransformCalculate.h"
#include "transforms/column/TransformCompare.h"
#include "transforms/column/TransformConcat.h"
#include "transforms/column/TransformCopy.h"
#include "transforms/column/TransformGather.h"
#include "transforms/column/TransformIf.h"
#include "transforms/column/TransformMoving.h"
#include "transforms/column/TransformNewCol.h"
#include "transforms/column/TransformOffset.h"
#include "transforms/column/TransformPseudonym.h"
#include "transforms/column/TransformRemoveCols.h"
#include "transforms/column/TransformRenameCols.h"
#include "transforms/column/TransformReorder.h"
#include "transforms/column/TransformReshape.h"
#include "transforms/column/TransformSplit.h"
#include "transforms/column/TransformSplitName.h"
#include "transforms/column/TransformSpread.h"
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
#include "transforms/merge/TransformCross.h"
#include "transforms/merge/TransformInterpolate.h"
#include "transforms/merge/TransformIntersect.h"
#include "transforms/merge/TransformJoin.h"
#include "transforms/merge/TransformLookup.h"
#include "transforms/merge/TransformStack.h"
#include "transforms/merge/TransformSubtract.h"
#include "transforms/other/TransformClone.h"
#include "transforms/other/TransformHash.h"
#include "transforms/other/TransformImpute.h"
#include "transforms/other/TransformJavascript.h"
#include "transforms/other/TransformOutliers.h"
#include "transforms/other/TransformRandom.h"
#include "transforms/other/TransformStamp.h"
#include "transforms/other/TransformSubstitute.h"
#include "transforms/other/TransformTranspose.h"
#include "transforms/other/TransformUUID.h"
#include "transforms/other/TransformUnits.h"
#include "transforms/other/TransformVerify.h"
#include "transforms/row/TransformConcatRows.h"
#include "transforms/row/TransformDedupe.h"
#include "transforms/row/TransformFilter.h"
#include "transforms/row/TransformHeader.h"
#include "transforms/row/TransformNewRows.h"
#include "transforms/row/TransformRowNum.h"
#include "transforms/row/TransformSample.h"
#include "transforms/row/TransformSequence.h"
#include "transforms/row/TransformSlice.h"
#include "transforms/row/TransformSort.h"
#include "transforms/row/TransformSplitRows.h"
#include "transforms/row/TransformUnique.h"

#include <QtGlobal>

namespace {

// Gives each transform kind a static identity record and gathers one object of every kind into a
// registry. The short constants come first so that a record fits on one line. allTransformKinds
// hands its type list to addKinds, which creates the kinds one after another, reads each record
// through identity() and adds the kind after checking for repeats. transformRegistry runs this
// once and returns the same const registry from then on. Record and type list are separate: a kind
// with a record that is not in the list is not registered.
constexpr TransformCategory Row = TransformCategory::Row;
// The initializer of a static member is looked up in its class first and in this namespace only
// afterwards. A kind that gained or inherited a member called Column, Row or None would therefore
// hide the constant of that name in its own record.
constexpr TransformCategory Column = TransformCategory::Column;
constexpr TransformCategory Merge = TransformCategory::Merge;
constexpr TransformCategory Format = TransformCategory::Format;
constexpr TransformCategory Analysis = TransformCategory::Analysis;
constexpr TransformCategory Other = TransformCategory::Other;
// Default-constructed, so it holds no trait. Unlike the constants below it has the set type
// TransformTraits, not the single-flag type, and it fills the traits place of records such as
// Sample and Transpose.
constexpr TransformTraits None;
// A single flag. Records join several with |, and a record with just one flag relies on its
// conversion to the set type.
constexpr TransformTrait Advanced = TransformTrait::Advanced;
constexpr TransformTrait ChangesValuesInPlace = TransformTrait::ChangesValuesInPlace;
constexpr TransformTrait KeepsDrilldown = TransformTrait::KeepsDrilldown;
constexpr TransformTrait KeepsVerifyResults = TransformTrait::KeepsVerifyResults;
constexpr TransformTrait UsesDateFormats = TransformTrait::UsesDateFormats;
constexpr TransformTrait HideDisabledOptions = TransformTrait::HideDisabledOptions;
constexpr TransformTrait KeyColumns = TransformTrait::KeyColumns;
constexpr TransformTrait ExploresDuplicates = TransformTrait::ExploresDuplicates;
// Shorter name for AddsCellToTakenRows. No record below combines it with ChangesValuesInPlace or
// ChangesTaken.
constexpr TransformTrait AddsCell = TransformTrait::AddsCellToTakenRows;
// Shorter name for ChangesTakenRows. In the table it appears only together with
// ChangesValuesInPlace, but the reverse does not hold: Unfill, Fill, Slide, Replace, Impute and
// Outliers change values in place without it.
constexpr TransformTrait ChangesTaken = TransformTrait::ChangesTakenRows;
// Stands in the maximum inputs place for kinds without an upper limit: "2, Unbounded" means two
// inputs or more.
constexpr int Unbounded = TransformInfo::Unbounded;

} // namespace

// Every kind: type id, display name, type name, category, minimum and maximum inputs, traits and
// icon. Type ids and type names are stored in documents and settings: never change one.
// clang-format off
// Row
const TransformInfo TransformConcatRows::info{
    8, "Concat Rows", "Concat_Rows", Row, 1, 1, Advanced | HideDisabledOptions};
// The fields are given by position, and the display name and type name are both plain strings.
// Swapping them still compiles, but would put the display text where the stored name belongs.
const TransformInfo TransformDedupe::info{
    15, "Dedupe", "Dedupe", Row, 1, 1, KeepsDrilldown | HideDisabledOptions | ExploresDuplicates};
const TransformInfo TransformFilter::info{
    19, "Filter", "Filter", Row, 1, 1, UsesDateFormats};
const TransformInfo TransformHeader::info{
    22, "Header", "Header", Row, 1, 1, Advanced};
const TransformInfo TransformNewRows::info{
    33, "New Rows", "New_Rows", Row, 1, 1, Advanced | HideDisabledOptions};
const TransformInfo TransformRowNum::info{
    50, "Row Num", "Row_Num", Row, 1, 1, AddsCell};
const TransformInfo TransformSample::info{
    51, "Sample", "Sample", Row, 1, 1, None};
const TransformInfo TransformSequence::info{
    53, "Sequence", "Sequence", Row, 1, 1, Advanced | HideDisabledOptions};
const TransformInfo TransformSlice::info{
    54, "Slice", "Slice", Row, 1, 1, Advanced | HideDisabledOptions};
const TransformInfo TransformSort::info{
    56, "Sort", "Sort", Row, 1, 1, UsesDateFormats | HideDisabledOptions};
const TransformInfo TransformSplitRows::info{
    59, "Split Rows", "Split_Rows", Row, 1, 1, Advanced | UsesDateFormats};
// Shares KeepsDrilldown with Dedupe but not ExploresDuplicates, which Dedupe alone carries.
const TransformInfo TransformUnique::info{
    71, "Unique", "Unique", Row, 1, 1, Advanced | KeepsDrilldown};

// Column
const TransformInfo TransformCalculate::info{
    1, "Calculate", "Calculate", Column, 1, 1, UsesDateFormats | HideDisabledOptions | AddsCell};
const TransformInfo TransformCompare::info{
    6, "Compare Cols", "Compare_Cols", Column, 1, 1, Advanced | UsesDateFormats | HideDisabledOptions | AddsCell};
// The display name and the type name differ by more than the underscore: users see "Concat Cols"
// while documents hold "Concat". Copy, Remove, Reorder and Split drop their suffix in the same
// way, yet Rename Cols keeps it as "Rename_Cols". The type name can't be worked out from the
// display name, so look it up in the record.
const TransformInfo TransformConcat::info{
    7, "Concat Cols", "Concat", Column, 1, 1, HideDisabledOptions | AddsCell};
const TransformInfo TransformCopy::info{
    9, "Copy Cols", "Copy", Column, 1, 1, None};
const TransformInfo TransformGather::info{
    20, "Gather", "Gather", Column, 1, 1, Advanced};
const TransformInfo TransformIf::info{
    23, "If", "If", Column, 1, 1, Advanced | UsesDateFormats | AddsCell};
const TransformInfo TransformMoving::info{
    31, "Moving", "Moving", Column, 1, 1, Advanced | HideDisabledOptions | AddsCell};
const TransformInfo TransformNewCol::info{
    32, "New Col", "New_Col", Column, 1, 1, AddsCell};
// The one Column kind that changes values in place, so the category does not tell whether a kind
// alters existing values or adds cells. Only the traits do.
const TransformInfo TransformOffset::info{
    37, "Offset", "Offset", Column, 1, 1, Advanced | ChangesValuesInPlace | HideDisabledOptions | ChangesTaken};
const TransformInfo TransformPseudonym::info{
    41, "Pseudonym", "Pseudonym", Column, 1, 1, Advanced | HideDisabledOptions | AddsCell};
const TransformInfo TransformRemoveCols::info{
    43, "Remove Cols", "Remove", Column, 1, 1, None};
const TransformInfo TransformRenameCols::info{
    45, "Rename Cols", "Rename_Cols", Column, 1, 1, None};
const TransformInfo TransformReorder::info{
    46, "Reorder Cols", "Reorder", Column, 1, 1, None};
const TransformInfo TransformReshape::info{
    49, "Reshape", "Reshape", Column, 1, 1, Advanced};
const TransformInfo TransformSplit::info{
    57, "Split Col", "Split", Column, 1, 1, HideDisabledOptions};
const TransformInfo TransformSplitName::info{
    58, "Split Name", "Split_Name", Column, 1, 1, Advanced | HideDisabledOptions};
const TransformInfo TransformSpread::info{
    60, "Spread", "Spread", Column, 1, 1, Advanced};

// Merge
const TransformInfo TransformCross::info{
    12, "Cross", "Cross", Merge, 2, Unbounded, Advanced, "cross.png"};
// Takes exactly two inputs like Join and Lookup but has no KeyColumns flag, so two inputs must not
// be taken to mean that a kind has key columns.
const TransformInfo TransformInterpolate::info{
    27, "Interpolate", "Interpolate", Merge, 2, 2, Advanced | HideDisabledOptions | AddsCell};
// Has id 26 although it follows Interpolate with id 27. The place of a record in the table says
// nothing about its id.
const TransformInfo TransformIntersect::info{
    26, "Intersect", "Intersect", Merge, 2, 2, Advanced | KeyColumns};
const TransformInfo TransformJoin::info{
    29, "Join", "Join", Merge, 2, 2, HideDisabledOptions | KeyColumns, "join.png"};
const TransformInfo TransformLookup::info{
    30, "Lookup", "Lookup", Merge, 2, 2, HideDisabledOptions | KeyColumns | AddsCell};
// The minimum is 1, so a single input is enough, whereas the other Merge kinds need two.
const TransformInfo TransformStack::info{
    61, "Stack", "Stack", Merge, 1, Unbounded, HideDisabledOptions, "stack.png"};
const TransformInfo TransformSubtract::info{
    65, "Subtract", "Subtract", Merge, 2, 2, Advanced | KeyColumns};

// Format
const TransformInfo TransformCase::info{
    2, "Case", "Case", Format, 1, 1, ChangesValuesInPlace | HideDisabledOptions | ChangesTaken};
// Has 75, the highest id in the table, although it is second in its section. The ids run from 0 to
// 75 without 44, 47 and 69, so choosing a number for a new kind means checking the whole table,
// not the last record.
const TransformInfo TransformWhitespace::info{
    75, "Whitespace", "Whitespace", Format, 1, 1, ChangesValuesInPlace | ChangesTaken};
const TransformInfo TransformInsert::info{
    25, "Insert", "Insert", Format, 1, 1, ChangesValuesInPlace | ChangesTaken};
const TransformInfo TransformPad::info{
    39, "Pad", "Pad", Format, 1, 1, ChangesValuesInPlace | ChangesTaken};
const TransformInfo TransformChop::info{
    3, "Chop", "Chop", Format, 1, 1, ChangesValuesInPlace | ChangesTaken};
const TransformInfo TransformExtract::info{
    17, "Extract", "Extract", Format, 1, 1, ChangesValuesInPlace | HideDisabledOptions | ChangesTaken};
// Changes values in place but has no ChangesTaken, unlike Case or Pad. The same holds for Fill,
// Slide and Replace in this section, so the flag has to be decided for each kind and not copied
// from the record above.
const TransformInfo TransformUnfill::info{
    70, "Unfill", "Unfill", Format, 1, 1, Advanced | ChangesValuesInPlace | HideDisabledOptions};
const TransformInfo TransformFillDown::info{
    18, "Fill", "Fill", Format, 1, 1, ChangesValuesInPlace | HideDisabledOptions};
const TransformInfo TransformSlide::info{
    55, "Slide", "Slide", Format, 1, 1, Advanced | ChangesValuesInPlace | HideDisabledOptions};
const TransformInfo TransformScale::info{
    52, "Scale", "Scale", Format, 1, 1, Advanced | ChangesValuesInPlace | HideDisabledOptions | ChangesTaken};
// Class, display name and type name all differ here: TransformReplaceMulti is shown as "Replace"
// and stored as "Replace_Multi".
const TransformInfo TransformReplaceMulti::info{
    48, "Replace", "Replace_Multi", Format, 1, 1, ChangesValuesInPlace};
const TransformInfo TransformNumberFormat::info{
    36, "Num Format", "Num_Format", Format, 1, 1, ChangesValuesInPlace | HideDisabledOptions | ChangesTaken};
// Shown as "DateTime Format" but stored as "Date_Format". It does not carry UsesDateFormats,
// despite its name.
const TransformInfo TransformDateFormat::info{
    13, "DateTime Format", "Date_Format", Format, 1, 1, ChangesValuesInPlace | HideDisabledOptions | ChangesTaken};
const TransformInfo TransformNumBase::info{
    35, "Num Base", "Num_Base", Format, 1, 1, Advanced | ChangesValuesInPlace | ChangesTaken};
const TransformInfo TransformDecode::info{
    14, "Decode", "Decode", Format, 1, 1, Advanced | ChangesValuesInPlace | ChangesTaken};

// Analysis
const TransformInfo TransformBin::info{
    0, "Bin", "Bin", Analysis, 1, 1, Advanced | KeepsDrilldown | HideDisabledOptions};
const TransformInfo TransformCluster::info{
    5, "Cluster", "Cluster", Analysis, 1, 1, Advanced | HideDisabledOptions};
const TransformInfo TransformCorrelate::info{
    10, "Correlate", "Correlate", Analysis, 1, 1, Advanced};
const TransformInfo TransformCount::info{
    11, "Count", "Count", Analysis, 1, 1, KeepsDrilldown | HideDisabledOptions};
// The only Analysis kind with two inputs, and it needs both. Code that has to know the number of
// inputs must read the two limits, not test for the Merge category.
const TransformInfo TransformDiff::info{
    16, "Difference", "Difference", Analysis, 2, 2, Advanced | HideDisabledOptions};
const TransformInfo TransformNgram::info{
    34, "Ngram", "Ngram", Analysis, 1, 1, Advanced | KeepsDrilldown};
const TransformInfo TransformPivot::info{
    40, "Pivot", "Pivot", Analysis, 1, 1, Advanced | KeepsDrilldown | HideDisabledOptions};
const TransformInfo TransformStats::info{
    63, "Stats", "Stats", Analysis, 1, 1, Advanced | HideDisabledOptions};
const TransformInfo TransformSummary::info{
    66, "Summary", "Summary", Analysis, 1, 1, UsesDateFormats};
const TransformInfo TransformTotal::info{
    67, "Total", "Total", Analysis, 1, 1, Advanced | HideDisabledOptions | AddsCell};

// Other
const TransformInfo TransformClone::info{
    4, "Clone", "Clone", Other, 1, 1, Advanced};
const TransformInfo TransformHash::info{
    21, "Hash", "Hash", Other, 1, 1, Advanced | ChangesValuesInPlace | HideDisabledOptions | ChangesTaken};
// Changes values in place without ChangesTaken, as Outliers does, while Hash and Units in this
// section have both flags.
const TransformInfo TransformImpute::info{
    24, "Impute", "Impute", Other, 1, 1, Advanced | ChangesValuesInPlace | HideDisabledOptions};
const TransformInfo TransformJavascript::info{
    28, "Javascript", "Javascript", Other, 1, 1, Advanced};
const TransformInfo TransformOutliers::info{
    38, "Outliers", "Outliers", Other, 1, 1, Advanced | ChangesValuesInPlace | HideDisabledOptions};
const TransformInfo TransformRandom::info{
    42, "Random", "Random", Other, 1, 1, Advanced | HideDisabledOptions | AddsCell};
const TransformInfo TransformStamp::info{
    62, "Stamp", "Stamp", Other, 1, 1, Advanced | HideDisabledOptions};
const TransformInfo TransformSubstitute::info{
    64, "Substitute", "Substitute", Other, 1, 1, Advanced | AddsCell};
// The only kind in this section without Advanced.
const TransformInfo TransformTranspose::info{
    68, "Transpose", "Transpose", Other, 1, 1, None};
const TransformInfo TransformUUID::info{
    73, "UUID", "UUID", Other, 1, 1, Advanced | HideDisabledOptions | AddsCell};
const TransformInfo TransformUnits::info{
    72, "Units", "Units", Other, 1, 1, Advanced | ChangesValuesInPlace | HideDisabledOptions | ChangesTaken};
// The only record with KeepsVerifyResults.
const TransformInfo TransformVerify::info{
    74, "Verify", "Verify", Other, 1, 1, Advanced | KeepsVerifyResults | HideDisabledOptions};
// clang-format on

namespace {

// Makes one default-constructed object per type in the pack and passes each to the lambda. The
// fold over the comma operator runs from left to right, so kinds are added in the order in which
// the caller lists them.
template<typename... Kinds>
void addKinds(TransformRegistry &registry)
{
    // A kind whose type id or type name another kind already has would make documents
    // ambiguous: stop at once rather than run without one of them.
    const auto add = [&registry](std::unique_ptr<Transform> kind) {
        // A reference, not a copy, and the message below reads it after the object may have been
        // moved into add(). It therefore has to refer to a record that outlives the object, as a
        // static info does.
        const TransformInfo &info = kind->identity();
        // The id is looked up first, and when it is already taken the || stops before the object
        // is moved. Otherwise add() takes ownership, and its false result counts as a repeated
        // type name. A second kind with id 15 would stop at the first test, and one with a new id
        // but the name "Dedupe" depends on the second.
        if (registry.findById(info.typeId) || !registry.add(std::move(kind)))
            qFatal("the kind %s (type id %d) repeats a type name or type id", info.typeName, info.typeId);
    };
    (add(std::make_unique<Kinds>()), ...);
}

} // namespace

// Builds a new registry with its own kind objects on every call. Callers that only need to look
// kinds up should use transformRegistry, which does this work once.
TransformRegistry allTransformKinds()
{
    TransformRegistry registry;
    // Names all 73 kinds, section by section in the order of the records above. A new kind needs
    // its header, its record and an entry here. Listing a type twice compiles, but ends the
    // program through qFatal when the registry is built, because the second object repeats the id
    // of the first.
    addKinds<TransformConcatRows, TransformDedupe, TransformFilter, TransformHeader, TransformNewRows,
             TransformRowNum, TransformSample, TransformSequence, TransformSlice, TransformSort,
             TransformSplitRows, TransformUnique, TransformCalculate, TransformCompare, TransformConcat,
             TransformCopy, TransformGather, TransformIf, TransformMoving, TransformNewCol, TransformOffset,
             TransformPseudonym, TransformRemoveCols, TransformRenameCols, TransformReorder, TransformReshape,
             TransformSplit, TransformSplitName, TransformSpread, TransformCross, TransformInterpolate,
             TransformIntersect, TransformJoin, TransformLookup, TransformStack, TransformSubtract,
             TransformCase, TransformWhitespace, TransformInsert, TransformPad, TransformChop,
             TransformExtract, TransformUnfill, TransformFillDown, TransformSlide, TransformScale,
             TransformReplaceMulti, TransformNumberFormat, TransformDateFormat, TransformNumBase,
             TransformDecode, TransformBin, TransformCluster, TransformCorrelate, TransformCount,
             TransformDiff, TransformNgram, TransformPivot, TransformStats, TransformSummary, TransformTotal,
             TransformClone, TransformHash, TransformImpute, TransformJavascript, TransformOutliers,
             TransformRandom, TransformStamp, TransformSubstitute, TransformTranspose, TransformUUID,
             TransformUnits, TransformVerify>(registry);
    return registry;
}

// The shared, read-only registry. The reference stays valid until static objects are destroyed at
// program exit, so callers may keep it but should not use it from destructors that run later than
// that.
const TransformRegistry &transformRegistry()
{
    // A function-local static is initialized on the first call, and the language makes other
    // threads wait until that is done, so no lock is needed. A repeated id or name therefore shows
    // up at the first call, not at program start.
    static const TransformRegistry registry = allTransformKinds();
    return registry;
}
