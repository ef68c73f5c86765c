// The default data folder, task logs and work-for options without their windows.
#pragma once

#include <string>

#include "ui/controls/forms/VexaCustomImpl.h"
#include "ui/dialogs/options/OptionValidators.h"

class COptionDataFolderLogic {
public:
    explicit COptionDataFolderLogic(CVexaCustomImpl& impl) : impl_(impl) {}

    std::wstring Folder;

    void Load();
    // Creates the folder with its parents; the text is stored as typed.
    TCheckResult Ok();
    // The user's documents folder.
    void Reset();

private:
    CVexaCustomImpl& impl_;
};

class COptionTaskLogsLogic {
public:
    explicit COptionTaskLogsLogic(CVexaCustomImpl& impl) : impl_(impl) {}

    int DeleteLogMethod = 0;  // 0 keep all, 1 by age, 2 by count
    int DeleteLogNumberByTimes = 30;
    int DeleteLogNumberByDays = 30;

    void Load();
    // Only the number of the chosen rule is checked; both are stored.
    TCheckResult Ok();
    void Reset();

private:
    CVexaCustomImpl& impl_;
};

class COptionWorkForLogic {
public:
    explicit COptionWorkForLogic(CVexaCustomImpl& impl) : impl_(impl) {}

    int WorkForUser = 0;  // 0 only the current user, 1 every user

    // `userName` is the account the program runs under.
    void Load(const std::wstring& userName);
    // True when the choice differs from the one at opening: the program must restart.
    bool Ok();
    void Reset();

private:
    CVexaCustomImpl& impl_;
    int atOpening_ = 0;
};

// The name of the account the program runs under, or an empty text.
std::wstring CurrentUserName();
