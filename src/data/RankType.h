#pragma once

// How tied values are ranked; stored as its integer in documents.
enum class RankType : int { Minimum = 0, Average = 1, Maximum = 2, Dense = 3, Cumulative = 4 };

// 0..4 kept, any other value Minimum.
constexpr RankType rankTypeFromInt(int value)
{
    return value >= 0 && value <= 4 ? static_cast<RankType>(value) : RankType::Minimum;
}
