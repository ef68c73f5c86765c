// The two drivers that read a script file into the parser: one hands the statements to a
// receiver as they complete (restore), the other records them in the catalogue (analysis).
#include <new>

#include "engine/script/MappedFileReader.h"
#include "engine/script/SqlScriptParser.h"

namespace {

bool ReadsWhole(const CMappedFileReader& reader, int chunk) {
    return chunk < 1 || reader.Size() <= static_cast<std::uint64_t>(chunk);
}

}  // namespace

int CSqlScriptParser::ReadAndSplitFile(const std::wstring& path, CAnalyzeCallBackBase* receiver, int chunk) {
    CMappedFileReader reader;
    if (reader.Open(path) != 0 || reader.Size() == 0) return -1;
    try {
        std::string text;
        if (ReadsWhole(reader, chunk)) {
            if (reader.ReadAll(text) != 0) return -1;
            Reset();
            const int count = SplitPiece(receiver, text);
            if (count < 0) {
                Reset();
                return -2;
            }
            return count;
        }
        if (receiver && !receiver->OnScriptProgress(SCRIPT_PROGRESS_FILE_SIZE, static_cast<int64_t>(reader.Size())))
            return -2;
        Reset();
        int count = 0;
        for (;;) {
            const int rc = reader.ReadChunk(text, static_cast<std::uint32_t>(chunk));
            if (rc == 1) return count;
            if (rc != 0) return -1;
            count = SplitPiece(receiver, text);
            if (count < 0) {
                Reset();
                return -2;
            }
        }
    } catch (const std::bad_alloc&) {
        Reset();
        return -1;
    }
}

void CSqlScriptParser::DropStatementsBeforeLast() {
    if (Statements.size() < 2) return;
    for (auto it = Statements.begin(); it != Statements.end() - 1; ++it) KeepSpare(std::move(*it));
    Statements.erase(Statements.begin(), Statements.end() - 1);
    Delimiters.erase(Delimiters.begin(), Delimiters.end() - 1);
}

int CSqlScriptParser::RecordHeldStatements(CAnalyzeCallBackBase* receiver) {
    if (receiver && !receiver->OnScriptProgress(SCRIPT_PROGRESS_COUNT, static_cast<int64_t>(Statements.size()))) {
        Reset();
        return 2;
    }
    // Strictly in file order: a USE changes the database of every statement after it.
    for (const std::string& statement : Statements) {
        if (CatalogueStatement(statement) == 1) return 1;
        if (receiver && !receiver->OnScriptProgress(SCRIPT_PROGRESS_POSITION, 1)) {
            Reset();
            return 2;
        }
    }
    Reset();
    return 0;
}

int CSqlScriptParser::AnalyzeFile(const std::wstring& path, CAnalyzeCallBackBase* receiver, int chunk) {
    CMappedFileReader reader;
    if (reader.Open(path) != 0 || reader.Size() == 0) return -1;
    try {
        std::string text;
        int count = 0;
        if (ReadsWhole(reader, chunk)) {
            if (reader.ReadAll(text) != 0) return -1;
            Reset();
            count = SplitPiece(receiver, text);
            if (count < 0) {
                Reset();
                return 2;
            }
        } else {
            if (receiver &&
                !receiver->OnScriptProgress(SCRIPT_PROGRESS_FILE_SIZE, static_cast<int64_t>(reader.Size())))
                return 2;
            Reset();
            for (;;) {
                const int rc = reader.ReadChunk(text, static_cast<std::uint32_t>(chunk));
                if (rc == 1) break;
                if (rc != 0) return -1;
                // Only the last statement (perhaps unfinished) is carried into the next view, so
                // memory holds one view and its statements at a time.
                if (Statements.size() > 2) {
                    for (size_t i = 0; i + 1 < Statements.size(); ++i)
                        if (CatalogueStatement(Statements[i]) == 1) return 1;
                    DropStatementsBeforeLast();
                }
                count = SplitPiece(receiver, text);
                if (count < 0) {
                    Reset();
                    return 2;
                }
            }
        }
        if (count == 0) {
            Reset();
            return 1;
        }
        return RecordHeldStatements(receiver);
    } catch (const std::bad_alloc&) {
        Reset();
        return -1;
    }
}
