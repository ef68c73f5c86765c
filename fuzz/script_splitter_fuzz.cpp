// Feeds the statement splitter a script made of the fuzzer's bytes, split whole and in pieces of
// lengths the input chooses, as a restore reads a file in chunks. Both must give the same
// statements, and every statement must be bytes of the script in its order (line ends, carriage
// returns and NUL bytes kept): one run of it, or runs joined where a command of the client
// ("\C gbk", "\d $$") stood inside it. The one statement that is not the script's bytes is the
// USE that the client's own "use" command (or "\u") becomes.
//
// Input: a mode byte, a byte that chooses the pieces' lengths, then the script. The mode says
// the script's character set, how literals are read at its start, whether a receiver runs the
// statements as the restore does (taking them out and resetting the splitter from its reports,
// and switching backslash escapes as a statement "nbe" or "bse" would set them), and whether the
// analysis of a file is compared instead, whole against views of a few bytes.
//
// Before that, the bulk search of the bytes the scan stops at (a block of sixteen bytes, or a
// word, at a time) must find in the script, from each stop to the next, what a look at one byte
// after another finds; the blocks of 64 bytes in which code and '...' literals are read must give
// the same with every width of vectors; and the script with its bytes cut below 0x80 must split
// alike in a character set whose characters may hold ASCII bytes (where each quote and backslash
// is read alone) and in one without (where they are read in blocks).
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/script/LiteralBlocks.h"
#include "engine/script/ScanStops.h"
#include "engine/script/SqlScriptParser.h"
#include "platform/TextCodec.h"

namespace {

constexpr const char* kCharsets[] = {"", "gbk", "utf8mb4", "sjis"};

struct Mode {
    const char* charset = "";
    bool backslashEscapes = true;
    bool ansiQuotes = false;
    bool receiver = false;
    bool switchesQuoting = false;
    bool analysis = false;
    bool takeBetweenPieces = false;
};

Mode ModeOf(uint8_t byte) {
    Mode mode;
    mode.charset = kCharsets[byte & 3];
    mode.backslashEscapes = (byte & 4) == 0;
    mode.ansiQuotes = (byte & 8) != 0;
    mode.receiver = (byte & 16) != 0;
    mode.switchesQuoting = mode.receiver && (byte & 32) != 0;
    mode.analysis = (byte & 64) != 0;
    mode.takeBetweenPieces = (byte & 128) != 0;
    return mode;
}

void Configure(CSqlScriptParser& parser, const Mode& mode) {
    parser.ClientCharset = mode.charset;
    parser.Quoting.BackslashEscapes = mode.backslashEscapes;
    parser.Quoting.AnsiQuotes = mode.ansiQuotes;
    parser.Reset();
}

// Runs the statements as a restore does: each batch is taken out of the splitter, which is
// reset, from inside its reports; what a statement "runs" may switch how literals are read.
class Runner final : public CAnalyzeCallBackBase {
public:
    Runner(CSqlScriptParser& parser, bool switchesQuoting, int batch)
        : parser_(parser), switchesQuoting_(switchesQuoting), batch_(batch) {}

    int OnScriptProgress(int kind, std::int64_t) override {
        if (kind == SCRIPT_PROGRESS_STATEMENTS && ++pending_ >= batch_) Run();
        if (kind == SCRIPT_PROGRESS_READING && pending_ > 0) Run();
        return 1;
    }

    void Run() {
        pending_ = 0;
        std::vector<std::string> taken;
        parser_.TakeStatements(taken);
        parser_.Reset();
        for (std::string& statement : taken) {
            if (switchesQuoting_) {
                if (statement.find("nbe") != std::string::npos) parser_.Quoting.BackslashEscapes = false;
                if (statement.find("bse") != std::string::npos) parser_.Quoting.BackslashEscapes = true;
            }
            ran.push_back(std::move(statement));
        }
    }

    std::vector<std::string> ran;

private:
    CSqlScriptParser& parser_;
    bool switchesQuoting_;
    int batch_;
    int pending_ = 0;
};

// The lengths of the pieces: a small generator seeded by the input.
class PieceLengths {
public:
    explicit PieceLengths(uint8_t seed) : state_(seed * 2654435761u + 1), longest_(1 + seed % 48) {}
    std::size_t Next() {
        state_ = state_ * 1103515245u + 12345u;
        return 1 + (state_ >> 16) % longest_;
    }

private:
    std::uint32_t state_;
    std::uint32_t longest_;
};

std::vector<std::string> Split(const std::string& text, const Mode& mode, uint8_t seed, bool inPieces) {
    CSqlScriptParser parser;
    Configure(parser, mode);
    Runner runner(parser, mode.switchesQuoting, 1 + seed % 3);
    CAnalyzeCallBackBase* receiver = mode.receiver ? &runner : nullptr;
    std::vector<std::string> statements;
    const auto take = [&] {
        std::vector<std::string> taken;
        parser.TakeStatements(taken);
        statements.insert(statements.end(), taken.begin(), taken.end());
    };
    if (!inPieces) {
        if (parser.SplitText(receiver, text) < 0) __builtin_trap();
    } else {
        PieceLengths lengths(seed);
        for (std::size_t at = 0; at < text.size();) {
            const std::size_t length = std::min(lengths.Next(), text.size() - at);
            if (parser.SplitText(receiver, std::string_view(text).substr(at, length)) < 0) __builtin_trap();
            at += length;
            // What the runner took out came before anything taken here.
            if (mode.takeBetweenPieces && !mode.receiver) take();
        }
    }
    if (parser.FinishText() < 0) __builtin_trap();
    std::vector<std::string> all = std::move(runner.ran);
    all.insert(all.end(), statements.begin(), statements.end());
    statements.clear();
    take();
    all.insert(all.end(), statements.begin(), statements.end());
    return all;
}

// The USE statement that the client's "use" command becomes: "USE `name`". The same words may
// stand in the text further on, so it is not looked for there.
bool IsClientUse(const std::string& statement) {
    return statement.size() >= 6 && statement.starts_with("USE `") && statement.ends_with('`');
}

// Whether `statement` is bytes of `text` from `from` on, in their order; `from` moves past them.
// Without a backslash in the text a statement is one run; with one, runs may be joined where a
// command of the client was left out.
bool TakenFrom(const std::string& text, const std::string& statement, std::size_t& from, bool oneRun) {
    if (oneRun) {
        const std::size_t at = text.find(statement, from);
        if (at == std::string::npos) return false;
        from = at + statement.size();
        return true;
    }
    std::size_t at = from;
    for (const char byte : statement) {
        while (at < text.size() && text[at] != byte) ++at;
        if (at == text.size()) return false;
        ++at;
    }
    from = at;
    return true;
}

void CheckRuns(const std::string& text, const std::vector<std::string>& statements) {
    const bool oneRun = text.find('\\') == std::string::npos;
    std::size_t from = 0;
    for (const std::string& statement : statements) {
        if (statement.empty()) __builtin_trap();
        if (IsClientUse(statement)) continue;
        if (!TakenFrom(text, statement, from, oneRun)) __builtin_trap();
    }
}

void CheckBulkSearch(const tw::ByteSet& set, std::string_view text) {
    for (std::size_t from = 0;;) {
        std::size_t expected = from;
        while (expected < text.size() && !set.Has(static_cast<unsigned char>(text[expected]))) ++expected;
        if (set.FindIn(text, from) != expected || set.FindInWords(text, from) != expected) __builtin_trap();
        if (expected >= text.size()) return;
        from = expected + 1;
    }
}

// Every set the scan uses, the code's with the script's first byte as the delimiter's.
void CheckStops(std::string_view text) {
    tw::ScanStops stops;
    for (const bool multiByte : {false, true}) {
        CheckBulkSearch(stops.InCode(text.empty() ? ';' : text.front(), multiByte), text);
        for (const char quote : {'\'', '"', '`'}) CheckBulkSearch(stops.InQuote(quote, multiByte), text);
        CheckBulkSearch(stops.InLineComment(multiByte), text);
        CheckBulkSearch(stops.InBlockComment(multiByte), text);
    }
}

void CheckBlocks(std::string_view text) {
    using tw::BlockVectors;
    const char delimiterFirst = text.empty() ? ';' : text.back();
    for (std::size_t at = 0; at + 64 <= text.size(); at += 7) {
        const tw::BlockBytes bytes = tw::ClassifyBlock(text.data() + at, delimiterFirst, BlockVectors::None);
        if (!(tw::ClassifyBlock(text.data() + at, delimiterFirst, BlockVectors::Sixteen) == bytes) ||
            !(tw::ClassifyBlock(text.data() + at, delimiterFirst, BlockVectors::Widest) == bytes))
            __builtin_trap();
    }
    if (delimiterFirst == '\'' || delimiterFirst == '\\') return;
    for (const bool escapes : {false, true}) {
        for (const bool inQuote : {false, true}) {
            const tw::BlockScanRules rules{delimiterFirst, escapes, !escapes};
            for (std::size_t from = 0; from < text.size();) {
                const tw::BlockScanEnd end = tw::ScanCodeAndLiterals(text, from, inQuote, rules, BlockVectors::None);
                if (!(tw::ScanCodeAndLiterals(text, from, inQuote, rules, BlockVectors::Sixteen) == end) ||
                    !(tw::ScanCodeAndLiterals(text, from, inQuote, rules, BlockVectors::Widest) == end))
                    __builtin_trap();
                from = end.At + 1;
            }
        }
    }
}

std::string g_folder;

void RemoveFolder() {
    std::error_code ignored;
    if (!g_folder.empty()) std::filesystem::remove_all(g_folder, ignored);
}

// The analysis of the script as a file, whole and in views of `view` bytes: its result and the
// catalogue it leaves.
struct Analysis {
    int result = 0;
    std::vector<TDatabaseItem> catalogue;
    bool operator==(const Analysis&) const = default;
};

Analysis Analyse(const std::wstring& path, const Mode& mode, int view) {
    CSqlScriptParser parser;
    Configure(parser, mode);
    Analysis analysis;
    analysis.result = parser.AnalyzeFile(path, nullptr, view);
    parser.ExportCatalogue(analysis.catalogue);
    return analysis;
}

void CompareAnalyses(const std::string& text, const Mode& mode, uint8_t seed) {
    const std::string path = g_folder + "/script.sql";
    {
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file.write(text.data(), static_cast<std::streamsize>(text.size()));
        if (!file) __builtin_trap();
    }
    const std::wstring widePath = tw::Utf8ToWide(path);
    if (!(Analyse(widePath, mode, 0) == Analyse(widePath, mode, 1 + seed % 64))) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/tw-splitter-fuzz.XXXXXX";
    if (!::mkdtemp(pattern.data())) std::abort();
    g_folder = pattern;
    std::atexit(RemoveFolder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const Mode mode = ModeOf(data[0]);
    const uint8_t seed = data[1];
    const std::string text(reinterpret_cast<const char*>(data + 2), size - 2);
    CheckStops(text);
    CheckBlocks(text);
    if (mode.analysis) {
        if (!text.empty()) CompareAnalyses(text, mode, seed);
        return 0;
    }
    const std::vector<std::string> whole = Split(text, mode, seed, false);
    if (Split(text, mode, seed, true) != whole) __builtin_trap();
    CheckRuns(text, whole);
    std::string ascii = text;
    for (char& c : ascii) c = static_cast<char>(c & 0x7F);
    Mode oneByte = mode;
    oneByte.charset = "";
    Mode asciiTrails = mode;
    asciiTrails.charset = "gbk";
    if (Split(ascii, oneByte, seed, false) != Split(ascii, asciiTrails, seed, false)) __builtin_trap();
    if (mode.receiver && !mode.switchesQuoting) {
        // Running the statements as they come changes nothing of how they are split.
        Mode alone = mode;
        alone.receiver = false;
        if (Split(text, alone, seed, false) != whole) __builtin_trap();
    }
    return 0;
}
