#pragma once

#include <QList>

// The parsed form of a lengths list such as "2,-3,*,4": pieces taken from the front, pieces
// taken from the back, and what happens to the characters left between them. A positive length
// takes that many characters as a piece, a negative one drops them; 0 is never stored.
class SplitLengths
{
public:
    // Written before the "*" or "-*" item, in written order.
    QList<int> leading;
    // Written after it, last-written first.
    QList<int> trailing;
    // "*": the characters left between form a piece of their own.
    bool keepRest = false;
    // "-*": those characters are dropped.
    bool skipRest = false;

    bool takesNothing() const { return leading.isEmpty() && trailing.isEmpty() && !keepRest; }
    // How many pieces every value gives, whatever its length.
    int pieceCount() const
    {
        int count = keepRest ? 1 : 0;
        for (int n : leading)
            count += n > 0 ? 1 : 0;
        for (int n : trailing)
            count += n > 0 ? 1 : 0;
        return count;
    }
};
