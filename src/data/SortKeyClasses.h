#pragma once

// How a sort types each key column, and the class of one cell under a typed key. Shared by the
// sort of a held table and the selection of a sort's first rows as they are read, which must
// order rows exactly alike.
namespace SortKeys {

enum KeyKind
{
    TextKey,
    NumberKey,
    DateKey
};

// Empty cells come first ascending and last descending, values that parse before those that
// don't, which compare as text.
enum CellClass : unsigned char
{
    EmptyCell = 0,
    ParsedCell = 1,
    UnparsedCell = 2
};

} // namespace SortKeys
