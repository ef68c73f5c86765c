// Code and '...' literals read 64 bytes at a time: every width of vectors finds the same bytes,
// and a script splits as it does where each quote and backslash is read alone (a character set
// of several bytes takes the scan there, and reads bytes below 0x80 alike).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/script/LiteralBlocks.h"
#include "engine/script/SqlScriptParser.h"

namespace {

using tw::BlockVectors;

// A small generator, so that a failure names its case.
class BlockBytesSource {
public:
    explicit BlockBytesSource(std::uint32_t seed) : state_(seed) {}
    std::uint32_t Next(std::uint32_t below) {
        state_ = state_ * 1103515245u + 12345u;
        return (state_ >> 8) % below;
    }

private:
    std::uint32_t state_;
};

constexpr char kAlphabetBytes[] = "\\\\''--\"`#/*;$ax0\0\x80\xFF\n";
constexpr std::string_view kAlphabet(kAlphabetBytes, sizeof(kAlphabetBytes) - 1);

TEST(LiteralBlocks, EveryWidthFindsTheSameBytes) {
    for (const char delimiterFirst : {';', '$', '-', '#', 'B', '\0', '\x93', '\'', '\\'}) {
        for (std::uint32_t seed = 0; seed < 100; ++seed) {
            BlockBytesSource source(seed);
            std::string block(64, 'a');
            for (char& c : block) c = kAlphabet[source.Next(static_cast<std::uint32_t>(kAlphabet.size()))];
            const tw::BlockBytes bytes = tw::ClassifyBlock(block.data(), delimiterFirst, BlockVectors::None);
            ASSERT_EQ(tw::ClassifyBlock(block.data(), delimiterFirst, BlockVectors::Sixteen), bytes)
                << "delimiter " << int(delimiterFirst) << " seed " << seed;
            ASSERT_EQ(tw::ClassifyBlock(block.data(), delimiterFirst, BlockVectors::Widest), bytes)
                << "delimiter " << int(delimiterFirst) << " seed " << seed;
            for (std::size_t from = 0; from < 70; from += 3) {
                for (const tw::BlockScanRules rules : {tw::BlockScanRules{delimiterFirst, true, false},
                                                       tw::BlockScanRules{delimiterFirst, false, true}}) {
                    const std::string line = block + block.substr(0, seed % 64) + "\n";
                    for (const bool inQuote : {false, true}) {
                        const tw::BlockScanEnd end =
                            tw::ScanCodeAndLiterals(line, from, inQuote, rules, BlockVectors::None);
                        ASSERT_EQ(tw::ScanCodeAndLiterals(line, from, inQuote, rules, BlockVectors::Sixteen), end)
                            << "seed " << seed << " from " << from;
                        ASSERT_EQ(tw::ScanCodeAndLiterals(line, from, inQuote, rules, BlockVectors::Widest), end)
                            << "seed " << seed << " from " << from;
                    }
                }
            }
        }
    }
}

// Takes the statements out whenever the splitter stops at a backslash in a literal to let them
// run, as a restore does.
struct LiteralBlocksRunner : CAnalyzeCallBackBase {
    CSqlScriptParser* parser = nullptr;
    std::vector<std::string> ran;
    int OnScriptProgress(int kind, int64_t) override {
        if (kind == SCRIPT_PROGRESS_READING) {
            std::vector<std::string> taken;
            parser->TakeStatements(taken);
            parser->Reset();
            ran.insert(ran.end(), taken.begin(), taken.end());
        }
        return 1;
    }
};

std::vector<std::string> SplitIn(const std::string& text, const char* charset, bool escapes, bool running) {
    CSqlScriptParser parser;
    parser.ClientCharset = charset;
    parser.Quoting.BackslashEscapes = escapes;
    parser.Reset();
    LiteralBlocksRunner runner;
    runner.parser = &parser;
    parser.SplitText(running ? &runner : nullptr, text);
    parser.FinishText();
    std::vector<std::string> taken;
    parser.TakeStatements(taken);
    runner.ran.insert(runner.ran.end(), taken.begin(), taken.end());
    return runner.ran;
}

// Rows of a dump whose every quote, backslash, dash and delimiter falls on every offset of a
// block, after runs of plain bytes of every length up to past 64; and text of those bytes at
// random, with comments, other quotes and the client's commands among them.
std::vector<std::string> BlockEdgeScripts() {
    std::vector<std::string> scripts;
    std::string rows = "INSERT INTO t VALUES\n";
    for (std::size_t d = 0; d <= 70; ++d) {
        const std::string plain(d, 'a');
        rows += "(" + std::to_string(d) + ",-" + std::to_string(d) + ",'" + plain + "\\'" + plain + "\\\\','" + plain +
                "''" + plain + "\\\\\\'--;#/*'," + plain + "-1),\n";
    }
    rows += "(0,'end');\nSELECT 'a\\\n";  // an escape at the end of a line, and of the text
    scripts.push_back(rows);
    const std::vector<std::string> pieces = {
        "'",  "\\'", "\\\\", "''", "\\",       "-",  "--", "-- x\n", ";", "\"",        "`",           "#",
        "/*", "*/",  "/*!1", "\n", "\\d $$\n", "$$", "(",  "1,",     " ", "\\C gbk\n", "\\C latin1\n"};
    for (std::uint32_t seed = 0; seed < 60; ++seed) {
        BlockBytesSource source(seed);
        std::string text = "SELECT ";
        while (text.size() < 600) {
            if (source.Next(3) == 0)
                text += std::string(source.Next(70), 'x');
            else
                text += pieces[source.Next(static_cast<std::uint32_t>(pieces.size()))];
        }
        scripts.push_back(text);
    }
    return scripts;
}

TEST(LiteralBlocks, ScriptsSplitAsWhereEachByteIsReadAlone) {
    int index = 0;
    for (const std::string& script : BlockEdgeScripts()) {
        for (const bool escapes : {true, false}) {
            for (const bool running : {false, true}) {
                const std::vector<std::string> inBlocks = SplitIn(script, "", escapes, running);
                EXPECT_EQ(inBlocks, SplitIn(script, "gbk", escapes, running))
                    << "script " << index << " escapes " << escapes << " running " << running;
                if (index == 0 && escapes) {
                    ASSERT_EQ(inBlocks.size(), 2u);
                    EXPECT_EQ(inBlocks[1], "SELECT 'a\\");
                }
            }
        }
        ++index;
    }
}

}  // namespace
