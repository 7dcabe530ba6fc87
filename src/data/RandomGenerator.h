#pragma once

// The process's reproducible pseudo-random sequence: x = x * 214013 + 2531011, each value
// (x >> 16) & 0x7FFF (0 to 32767), starting from seed 1, the same on every platform and run.
class RandomGenerator
{
public:
    static constexpr int maximum = 0x7FFF;

    explicit RandomGenerator(unsigned int seed = 1) : m_state(seed) {}

    void seed(unsigned int seed) { m_state = seed; }
    int next()
    {
        m_state = m_state * 214013u + 2531011u;
        return int((m_state >> 16) & 0x7FFFu);
    }

    // The one generator shared by the whole process (GUI thread only).
    static RandomGenerator &global();

private:
    unsigned int m_state;
};
