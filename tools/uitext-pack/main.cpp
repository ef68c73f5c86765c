// uitext-pack SOURCE OUTPUT: checks the clear UI-text source with the program's own reader and
// writes it encrypted with the built-in key, as the program loads it. The texts are no secret:
// a store password set for the data files must not make them unreadable.
#include <cstdio>
#include <string>

#include "core/xml/EncryptedXmlDocument.h"
#include "platform/PathText.h"
#include "platform/TextCodec.h"
#include "ui/controls/texts/UiStringTable.h"
#include "ui/controls/texts/UiXmlParser.h"

namespace {

int Fail(const std::string& message) {
    std::fprintf(stderr, "uitext-pack: %s\n", message.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) return Fail("usage: uitext-pack SOURCE OUTPUT");
    const std::string source = argv[1];
    const std::string output = argv[2];

    CUiXmlParser reader;
    std::wstring text;
    if (!reader.LoadFile(source, text)) return Fail(source + ": cannot be read");
    if (!reader.SetText(text)) return Fail(source + ": not well formed: " + tw::WideToUtf8(reader.GetResult()));

    CUiStringTable table;
    table.LoadText(text);
    if (table.IsEmpty()) return Fail(source + ": no group of texts under \"UiString\"");

    CEncryptedXmlDocument document;
    if (document.Load(tw::PathToWide(source), L"", L"UiString") != 0)
        return Fail(source + ": the document store cannot read it");
    if (document.Save(tw::PathToWide(output), tw::BuiltInStorePassword()) != 0)
        return Fail(output + ": cannot be written");
    return 0;
}
