// The progress bar of a long read: a total of any size is shown on at most 100,000 positions,
// so a file of billions of characters still moves the bar smoothly and never overflows it.
#pragma once

#include <cstdint>

class CProgressBarScale {
public:
    static constexpr std::int64_t kMaxPositions = 100000;

    // A new total: the bar starts again at 0.
    void NewTotal(std::uint64_t total);
    // The bar's current position becomes the base that later positions add to.
    void MarkBase();
    // One unit of work done: with scaling the bar moves once per factor of units.
    void Step();
    // A position within the current text, added to the base.
    void MoveWithin(std::int64_t position);

    std::int64_t Range() const { return range_; }
    std::int64_t Position() const { return position_; }
    bool Scaled() const { return scaled_; }
    double Factor() const { return factor_; }

private:
    void MoveTo(std::int64_t position);

    std::int64_t range_ = 100;
    std::int64_t position_ = 0;
    std::int64_t base_ = 0;
    bool scaled_ = false;
    double factor_ = 1.0;
    std::int64_t steps_ = 0;
};
