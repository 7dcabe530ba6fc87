#pragma once

#include "data/KeyGroups.h"
#include "data/KeyHash.h"

#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <vector>

// About how many groups the keys of a table's rows will make, judged from the hashes of the keys
// of a few thousand rows spread over the table: for grouping that can take room for its groups at
// once (KeyGroups::expectGroups) rather than growing its index and its lists step by step, which
// for keys of mostly distinct values copies every group several times. The judgement only sizes
// memory; the groups are the same whatever it says.
namespace ExpectedGroups {

// Rows taken to judge, and the fewest rows worth judging: below that, growing costs little.
constexpr int sampleRows = 4096;
constexpr int fewestRows = 65536;

// The groups that rowCount rows of keys with these sampled hashes are likely to make: the number
// of groups of equal size whose sample would hold as many distinct keys (a sample holds
// g * (1 - e^(-s/g)) of g such groups). Repeated keys only lower it: a table of a few frequent keys
// and many rare ones is judged below its count of groups, which then grow as without a judgement.
inline int fromSample(std::vector<uint> hashes, int rowCount)
{
    const int sampled = int(hashes.size());
    if (sampled == 0)
        return 0;
    std::sort(hashes.begin(), hashes.end());
    const int distinct = int(std::unique(hashes.begin(), hashes.end()) - hashes.begin());
    if (distinct >= sampled)
        return rowCount;
    // distinct grows with the groups: the smallest count of groups that holds as many is found
    // by halving the interval.
    auto held = [sampled](double groups) { return groups * (1.0 - std::exp(-double(sampled) / groups)); };
    double low = distinct;
    double high = rowCount;
    if (held(high) <= distinct)
        return rowCount;
    for (int step = 0; step < 40 && high - low > 1.0; ++step) {
        const double middle = 0.5 * (low + high);
        if (held(middle) < distinct)
            low = middle;
        else
            high = middle;
    }
    return int(std::min<double>(rowCount, std::ceil(high)));
}

// The groups likely for rowCount rows whose key's hash hashOf(row) gives; 0 for tables too small
// to judge. hashOf is called on this thread for sampleRows rows, one from each of as many equal
// runs of rows, at a place in its run that a fixed sequence of scrambled numbers gives: rows at
// equal steps would meet keys that repeat with a period (ids of a cycle, say) in step with it.
template <typename HashOf>
int judge(int rowCount, HashOf hashOf)
{
    if (rowCount < fewestRows)
        return 0;
    std::vector<uint> hashes;
    hashes.reserve(size_t(sampleRows));
    for (int i = 0; i < sampleRows; ++i) {
        const qint64 begin = qint64(i) * rowCount / sampleRows;
        const qint64 end = qint64(i + 1) * rowCount / sampleRows;
        quint64 scrambled = (quint64(i) + 1) * 0x9E3779B97F4A7C15ull;
        scrambled = (scrambled ^ (scrambled >> 30)) * 0xBF58476D1CE4E5B9ull;
        scrambled = (scrambled ^ (scrambled >> 27)) * 0x94D049BB133111EBull;
        scrambled ^= scrambled >> 31;
        hashes.push_back(hashOf(int(begin + qint64(scrambled % quint64(end - begin)))));
    }
    return fromSample(std::move(hashes), rowCount);
}

// Tells groups, which will take rowCount rows whose keys keyOf(row, scratch) gives (as
// KeyGroups::addRows takes them), how many groups to expect, judged from a sample of the keys.
template <typename Key, typename KeyOf>
void tell(KeyGroups<Key> &groups, int rowCount, const KeyOf &keyOf)
{
    groups.expectGroups(judge(rowCount, [&keyOf](int row) {
        Key scratch;
        return KeyHash::of(keyOf(row, scratch));
    }));
}

} // namespace ExpectedGroups
