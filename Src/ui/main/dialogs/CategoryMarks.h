// Which picture each item of the task categories shows: its own, or its highlighted one (the
// number of items further on) for the current category.
#pragma once

#include <vector>

class CCategoryMarks {
public:
    static constexpr int kCategories = 8;

    struct TPicture {
        int Item;
        int Image;
    };

    int Current() const { return current_; }
    // Makes c the current category; the items whose picture changes. Nothing when c is
    // already current or out of range.
    std::vector<TPicture> Mark(int c);
    static int PictureOf(int item, int current) { return item == current ? kCategories + item : item; }

private:
    int current_ = -1;
};
