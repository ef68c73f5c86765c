// The four schedule dialogs without their windows. Each edits a copy of the task's schedule;
// the caller takes the copy back only after OK, so Cancel leaves the task as it was.
#pragma once

#include "core/records/ScheduleRecord.h"
#include "ui/controls/forms/VexaCustomImpl.h"
#include "ui/dialogs/options/OptionValidators.h"

class CScheduleLogicBase {
public:
    explicit CScheduleLogicBase(CVexaCustomImpl& impl) : impl_(impl) {}
    virtual ~CScheduleLogicBase() = default;
    CScheduleLogicBase(const CScheduleLogicBase&) = delete;
    CScheduleLogicBase& operator=(const CScheduleLogicBase&) = delete;

    TSchedulerData Data;

    virtual void Load() = 0;
    virtual TCheckResult Ok() = 0;

protected:
    // The hour and minute lists, set from the local time of day of `hms`.
    void LoadStartTime(std::int64_t hms);
    // The same local date and seconds as `hms` with the chosen hour and minute.
    std::int64_t ChosenStartTime(std::int64_t hms) const;
    // A whole number from 1 to 99999 in the edit.
    TCheckResult RequireCount(int id, const wchar_t* label) const;
    void FillList(int id, std::initializer_list<const wchar_t*> items);

    CVexaCustomImpl& impl_;
};

class CSchedulerMinutelyLogic : public CScheduleLogicBase {
public:
    using CScheduleLogicBase::CScheduleLogicBase;
    void Load() override;
    TCheckResult Ok() override;
};

class CSchedulerDailyLogic : public CScheduleLogicBase {
public:
    using CScheduleLogicBase::CScheduleLogicBase;
    void Load() override;
    TCheckResult Ok() override;
};

class CSchedulerWeeklyLogic : public CScheduleLogicBase {
public:
    using CScheduleLogicBase::CScheduleLogicBase;
    void Load() override;
    TCheckResult Ok() override;
};

class CSchedulerMonthlyLogic : public CScheduleLogicBase {
public:
    using CScheduleLogicBase::CScheduleLogicBase;
    void Load() override;
    TCheckResult Ok() override;
};
