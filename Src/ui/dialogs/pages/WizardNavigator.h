// The walk through a wizard's pages: where Next and Back lead (a restore from files shows only
// one of its two file pages), the step shown in the caption and when Next reads "Finish".
#pragma once

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "core/records/TaskType.h"

class CWizardNavigator {
public:
    // `notUseAllSourceFiles` is read at every step: the task's choice changes while the user
    // walks the pages.
    CWizardNavigator(TaskType taskType, std::function<int()> notUseAllSourceFiles);

    int PageCount() const { return static_cast<int>(pages_.size()); }
    int PageId(int index) const { return pages_[static_cast<std::size_t>(index)]; }

    // The page after `current` (-1: before the first); PageCount() when the wizard finishes.
    int Next(int current) const;
    // The page before `current`; never below 0.
    int Back(int current) const;

    // What the caption shows on page `index` (> 0).
    int StepNumber(int index) const;
    int StepCount() const;
    bool IsLastPage(int index) const { return index == PageCount() - 1; }

private:
    bool RestoresFromFiles() const;

    TaskType type_;
    std::span<const int> pages_;
    std::function<int()> notUseAll_;
};

// The lines of a UI text whose fields are separated by "\n" (as the text file writes it, or as
// a line feed).
std::vector<std::wstring> TextLines(const std::wstring& text);

// The caption of a page after the first: the format's "%s" becomes the type name and its two
// "%d" the step number and count, in that order; any other text stays as it is.
std::wstring FormatStepCaption(const std::wstring& format, const std::wstring& typeName, int step, int count);
