// The receiver of the progress of reading and splitting an SQL script. The restore receiver
// also executes the statements from here. Called on the reading thread only.
#pragma once

#include <cstdint>

// Kinds of OnScriptProgress.
constexpr int SCRIPT_PROGRESS_COUNT = 0;        // statements of a script read and split
constexpr int SCRIPT_PROGRESS_POSITION = 1;     // characters processed; 0 or 1: one more unit
constexpr int SCRIPT_PROGRESS_TEXT_LENGTH = 2;  // length of the text about to be split
constexpr int SCRIPT_PROGRESS_FILE_SIZE = 3;    // bytes of a file read in chunks, once
constexpr int SCRIPT_PROGRESS_STATEMENTS = 4;   // statements completed in the current text
// A backslash inside a literal is next, and statements were completed since the last report:
// a receiver that runs them may run them now and bring the parser's Quoting up to date.
constexpr int SCRIPT_PROGRESS_READING = 5;

class CAnalyzeCallBackBase {
public:
    // Nonzero goes on, 0 stops the reading or splitting.
    virtual int OnScriptProgress(int kind, std::int64_t value) = 0;

protected:
    // Owned by its concrete type for one run, never deleted through this interface.
    CAnalyzeCallBackBase() = default;
    CAnalyzeCallBackBase(const CAnalyzeCallBackBase&) = default;
    CAnalyzeCallBackBase& operator=(const CAnalyzeCallBackBase&) = default;
    ~CAnalyzeCallBackBase() = default;
};
