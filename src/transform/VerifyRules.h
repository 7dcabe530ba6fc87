#pragma once

#include <QString>

// The rules model of the Verify transform. So far only the display names of the rule kinds,
// which verification failure texts need.
class VerifyRules
{
public:
    // Dataset rule kinds 0-5; other kinds give the empty text. With appendColon, ":" follows the
    // kinds that take a value (1 to 4).
    static QString datasetRuleName(int kind, bool appendColon);
    // Column rule kinds 0-53; other kinds give the empty text. With appendColon, ":" follows the
    // kinds that take a value.
    static QString columnRuleName(int kind, bool appendColon);
};
