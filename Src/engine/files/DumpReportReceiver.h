// The receivers that log a dump's reports take them the same way: a failure becomes an error
// line, an event its line, anything else is ignored. Failures that follow a stop are the stop's
// own consequences and are not logged.
#pragma once

#include <string>

#include "engine/dump/session/MySQLCallBackBase.h"

class CDumpReportReceiver : public CMySQLCallBackBase {
public:
    int OnReport(int code, std::string text) final;

    // Set once the receiver has taken the stop request from its thread's queue.
    int Cancelled = 0;

protected:
    ~CDumpReportReceiver() = default;
    virtual void LogEvent(int code, const std::wstring& text) = 0;
    virtual void LogFailure(int code, const std::wstring& text) = 0;
};
