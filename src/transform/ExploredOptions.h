#pragma once

#include <QString>

// The options an explore window reads and sets on a kind, named by their keys. A kind that shows
// Explore Keys (TransformTrait::KeyColumns) or Explore Duplicates
// (TransformTrait::ExploresDuplicates) implements the matching one beside Transform.

// The key columns of a kind that matches the rows of two inputs, and whether keys compare by case.
class ExploreKeysOptions
{
public:
    virtual ~ExploreKeysOptions() = default;
    virtual QString topKeyParameterName() const = 0;
    virtual QString bottomKeyParameterName() const = 0;
    virtual QString caseSensitiveParameterName() const = 0;
};

// The columns and matching rules of a kind that finds duplicated rows.
class ExploreDuplicatesOptions
{
public:
    virtual ~ExploreDuplicatesOptions() = default;
    virtual QString duplicateColumnsParameterName() const = 0;
    virtual QString matchTypeParameterName() const = 0;
    virtual QString fuzzinessParameterName() const = 0;
    virtual QString caseSensitiveParameterName() const = 0;
    virtual QString ignoreSpacesParameterName() const = 0;
    virtual QString ignorePunctuationParameterName() const = 0;
};
