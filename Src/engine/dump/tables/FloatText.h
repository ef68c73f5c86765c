// The text of a FLOAT value that restores its exact bits: the value widened to DOUBLE, in the
// fewest digits that read back as that DOUBLE, laid out as the server lays out a DOUBLE result
// (so a dump reads as before, when the server widened the column itself).
#pragma once

#include <string>

namespace tw {

// Appends the text of `value` (finite). Negative zero is written "-0e0", which keeps its sign.
void AppendFloatText(std::string& out, float value);

// The server's layout of a DOUBLE result, from the fewest digits that read back as `value`:
// plain notation for 1e-15 < |value| < 1e15 or when the digits reach past the point, else
// "d.ddde[-]x".
void AppendDoubleText(std::string& out, double value);

}  // namespace tw
