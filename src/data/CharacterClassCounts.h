#pragma once

#include "data/CharacterClass.h"
#include "data/ColumnIndex.h"
#include "data/RowIndex.h"

#include <QChar>
#include <QList>
#include <QVector>

#include <array>

// Classes are counted by their CharacterClass numbers (names and display order belong to the option
// vocabularies); All is given to every character so that its count is the number of characters.
constexpr int CharacterClassAll = static_cast<int>(CharacterClass::All);
constexpr int CharacterClassSlots = CharacterClassAll + 1;

// Fills classes with the classes of one character in their fixed order; returns how many.
int classifyCharacter(QChar character, std::array<int, 8> &classes);
QList<int> classifyCharacter(QChar character);

// Characters of each class in each column over some rows, with the first few rows as examples.
class CharacterClassCounts
{
public:
    CharacterClassCounts() = default;
    CharacterClassCounts(int columnCount, int exampleLimit);

    // Counts characters of a class in a cell of that row (one unless told); the row becomes an
    // example while there are fewer than the limit.
    void add(RowIndex row, ColumnIndex column, int characterClass, int characters = 1);
    // Adds what was counted over rows that come after these: counts summed, examples kept in order.
    void append(const CharacterClassCounts &later);

    // Counts are 64-bit: a table of some tens of millions of rows holds more than 2^31 characters.
    qint64 count(ColumnIndex column, int characterClass) const;
    qint64 total(int characterClass) const;
    QList<RowIndex> exampleRows(ColumnIndex column, int characterClass) const;
    int columnCount() const { return m_counts.size(); }

private:
    struct Column
    {
        std::array<qint64, CharacterClassSlots> counts{};
        std::array<QList<RowIndex>, CharacterClassSlots> examples;
    };
    static bool validClass(int characterClass)
    {
        return characterClass >= 0 && characterClass < CharacterClassSlots;
    }

    int m_exampleLimit = 3;
    QVector<Column> m_counts;
    std::array<qint64, CharacterClassSlots> m_totals{};
};
