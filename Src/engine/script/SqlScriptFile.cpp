// The two drivers that read a script file into the parser: one hands the statements to a
// receiver as they complete (restore), the other records them in the catalogue (analysis).
#include <algorithm>
#include <new>

#include "engine/script/MappedFileReader.h"
#include "engine/script/SqlScriptParser.h"

namespace {

// Statements are catalogued as they complete, and unfinished ones read again with the next view,
// for as long as it lives.
class CataloguingScope {
public:
    CataloguingScope(int& cataloguing, int& holdBackTail) : cataloguing_(cataloguing), holdBackTail_(holdBackTail) {
        cataloguing = 1;
    }
    CataloguingScope(const CataloguingScope&) = delete;
    CataloguingScope& operator=(const CataloguingScope&) = delete;
    ~CataloguingScope() {
        cataloguing_ = 0;
        holdBackTail_ = 0;
    }

private:
    int& cataloguing_;
    int& holdBackTail_;
};

// Views of an analysed file: no statement is held whole, so they stay small, and the unfinished
// statement at the end of one is read again with the next (copied only when larger than this).
constexpr std::uint32_t kAnalysisViewBytes = 4u << 20;

bool ReadsWhole(const CMappedFileReader& reader, int chunk) {
    return chunk < 1 || reader.Size() <= static_cast<std::uint64_t>(chunk);
}

}  // namespace

int CSqlScriptParser::Finish(int count) {
    // The count includes the statements a receiver took out while splitting; ending the text
    // changes only those still held.
    const int held = static_cast<int>(Statements.size());
    const int finished = FinishText();
    return finished < 0 ? -1 : count - held + finished;
}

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
            return Finish(count);
        }
        if (receiver && !receiver->OnScriptProgress(SCRIPT_PROGRESS_FILE_SIZE, static_cast<int64_t>(reader.Size())))
            return -2;
        Reset();
        int count = 0;
        for (;;) {
            const int rc = reader.ReadChunk(text, static_cast<std::uint32_t>(chunk));
            if (rc == 1) return Finish(count);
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
            if (receiver && !receiver->OnScriptProgress(SCRIPT_PROGRESS_FILE_SIZE, static_cast<int64_t>(reader.Size())))
                return 2;
            Reset();
            // Statements go to the catalogue as they complete, read where they lie in the view;
            // only one that straddles two views is copied, so memory holds one view at a time.
            catalogued_ = 0;
            unplaced_ = 0;
            const CataloguingScope scope(cataloguing_, holdBackTail_);
            const std::uint32_t view = std::min(static_cast<std::uint32_t>(chunk), kAnalysisViewBytes);
            for (;;) {
                const int rc = reader.ReadChunk(text, view);
                if (rc == 1) break;
                if (rc != 0) return -1;
                holdBackTail_ = reader.Position() < reader.Size();
                heldBack_ = 0;
                if (SplitPiece(receiver, text) < 0) {
                    const int unplaced = unplaced_;
                    Reset();
                    return unplaced ? 1 : 2;
                }
                reader.Rewind(heldBack_);
            }
            count = static_cast<int>(catalogued_ + Statements.size());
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
