/*
 * Maps a work total of any size onto a bar of at most kMaxPositions positions; a caller sets the
 * total, then moves the bar by whole steps or by positions inside a text, which are added to the
 * base it marked last.
 */
#include "ui/dialogs/progress/ProgressBarScale.h"

#include <algorithm>
#include <cmath>

void CProgressBarScale::NewTotal(std::uint64_t total) {
    if (total <= static_cast<std::uint64_t>(kMaxPositions)) {
        range_ = static_cast<std::int64_t>(total);
        scaled_ = false;
        factor_ = 1.0;
    } else {
        range_ = kMaxPositions;
        scaled_ = true;
        factor_ = static_cast<double>(total) / static_cast<double>(kMaxPositions);
        steps_ = 0;
    }
    position_ = 0;
    base_ = 0;
}

void CProgressBarScale::MarkBase() { base_ = position_; }

void CProgressBarScale::Step() {
    if (!scaled_) {
        ++base_;
        MoveTo(base_);
        return;
    }
    ++steps_;
    // A scaled factor is always above 1, so the bar moves once per at least two steps: a total of
    // 250,000 gives a factor of 2.5, the threshold is 3.0, and the bar moves once every three
    // steps.
    if (static_cast<double>(steps_) >= factor_ + 0.5) {
        ++base_;
        MoveTo(base_);
        steps_ = 0;
    }
}

void CProgressBarScale::MoveWithin(std::int64_t position) {
    if (scaled_) position = std::llround(static_cast<double>(position) / factor_);
    MoveTo(base_ + position);
}

// The bar itself never leaves its range, whatever the reports add up to.
void CProgressBarScale::MoveTo(std::int64_t position) { position_ = std::clamp<std::int64_t>(position, 0, range_); }
