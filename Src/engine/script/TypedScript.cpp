/*
 * Splits typed text into statements: the UTF-16 script goes to UTF-8, through the script parser
 * with the caller's quoting, and each statement comes back converted to wide text.
 */
#include "engine/script/TypedScript.h"

#include "engine/script/SqlScriptParser.h"
#include "platform/TextCodec.h"

namespace tw {

std::vector<std::wstring> SplitTypedScript(const std::wstring& script, const ScriptQuoting& quoting) {
    CSqlScriptParser parser;
    parser.Reset();
    parser.Quoting = quoting;
    parser.SplitText(nullptr, WideToUtf8(script));
    // FinishText comes after SplitText so that a last statement without a delimiter is still among
    // those taken.
    parser.FinishText();
    std::vector<std::string> complete;
    parser.TakeStatements(complete);
    std::vector<std::wstring> statements;
    statements.reserve(complete.size());
    for (const std::string& statement : complete) statements.push_back(Utf8ToWide(statement));
    return statements;
}

}  // namespace tw
