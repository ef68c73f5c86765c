/*
 * Moves the highlight: the old item gets its own picture back and the new one its highlighted
 * picture.
 */
#include "ui/main/dialogs/CategoryMarks.h"

std::vector<CCategoryMarks::TPicture> CCategoryMarks::Mark(int c) {
    std::vector<TPicture> changes;
    if (c == current_ || c < 0 || c >= kCategories) return changes;
    if (current_ >= 0) changes.push_back({current_, current_});
    // For example, going from 1 to 3 gives {1,1}, then {3,11}.
    changes.push_back({c, kCategories + c});
    current_ = c;
    return changes;
}
