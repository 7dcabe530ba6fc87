#pragma once

// Holds the hash seed at 0 for its scope, so that what is built inside (the attribute order of a
// saved document) comes out the same in every run. A seed that was fixed before stays fixed after;
// Qt can only fix the seed or draw a new random one, so a random seed comes back as a new random one.
class FixedHashSeed
{
public:
    FixedHashSeed();
    ~FixedHashSeed();
    FixedHashSeed(const FixedHashSeed &) = delete;
    FixedHashSeed &operator=(const FixedHashSeed &) = delete;

private:
    bool m_wasFixed;
};
