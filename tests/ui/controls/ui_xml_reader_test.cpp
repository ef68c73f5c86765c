// The reader of the UI-text file, from bytes on disk to element texts: encodings, markup faults
// and how a text content is taken.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/TextCodec.h"
#include "support/TestSupport.h"
#include "ui/controls/texts/UiXmlParser.h"

namespace {

using namespace std::string_literals;

// One row of the table: raw file bytes, whether SetText must report the markup well formed, the
// note words its result must hold, and where to find the element whose text is checked.
struct ReaderCase {
    const char* Name;
    std::string Bytes;
    bool WellFormed;
    std::vector<std::wstring> Notes;  // note words that must be in the result
    std::wstring Path;                // "/"-separated element names from the top
    std::wstring Text;                // the text of that element
};

// Walks down the path; false when an element is missing.
bool Walk(CUiXmlParser& document, const std::wstring& path) {
    // Each pass takes the name between `from` and the next slash. When no slash is left, `slash -
    // from` is so large that substr takes the rest. For "html/body": "html" is found at slash 4,
    // the walk enters it, `from` becomes 5, and "body" is the last name.
    std::size_t from = 0;
    for (;;) {
        const std::size_t slash = path.find(L'/', from);
        if (!document.FindChild(path.substr(from, slash - from))) return false;
        // The last element is found but not entered, so GetElementText reads that element itself.
        if (slash == std::wstring::npos) return true;
        document.EnterElement();
        from = slash + 1;
    }
}

// A word counts only as a whole tag name in the result. With word "bom" and result "<bom/>" the
// character after "<bom" is '/', which is a match. "<bomx" is not a match. A tag cut off at the
// end of the result reads '\0', which is also no match.
bool HasNote(const CUiXmlParser& document, const std::wstring& word) {
    const std::wstring& notes = document.GetResult();
    // Searching again from `at + 1` lets a longer tag that shares the prefix be skipped without
    // ending the search.
    for (std::size_t at = notes.find(L"<" + word); at != std::wstring::npos; at = notes.find(L"<" + word, at + 1)) {
        const wchar_t next = at + word.size() + 1 < notes.size() ? notes[at + word.size() + 1] : L'\0';
        if (next == L' ' || next == L'/') return true;
    }
    return false;
}

class ReaderCases : public testing::TestWithParam<ReaderCase> {};

// Each row goes through the full path: bytes written to a temporary file, decoded by LoadFile,
// then parsed by SetText. On a mismatch the parser's notes are printed.
TEST_P(ReaderCases, ReadsAsTheFileSays) {
    const ReaderCase& c = GetParam();
    tw::test::TempDir dir;
    const auto file = dir.path() / "texts.xml";
    tw::test::WriteFileBytes(file, c.Bytes);

    CUiXmlParser document;
    std::wstring text;
    // The row cannot be judged without the decoded text, so a failed load ends the row.
    ASSERT_TRUE(document.LoadFile(file, text));
    EXPECT_EQ(document.SetText(text), c.WellFormed) << tw::WideToUtf8(document.GetResult());
    for (const std::wstring& word : c.Notes)
        EXPECT_TRUE(HasNote(document, word))
            << tw::WideToUtf8(word) << " missing in " << tw::WideToUtf8(document.GetResult());
    // A failed walk would leave the cursor elsewhere, and the text check would compare the wrong
    // element.
    ASSERT_TRUE(Walk(document, c.Path)) << tw::WideToUtf8(c.Path);
    EXPECT_EQ(document.GetElementText(), c.Text);
}

// Rows with embedded zero bytes use the `s` suffix so the string keeps the bytes past the first
// zero. The UTF-16 little-endian row without a mark expects the ASCII letter kept and the lone
// 0xE9 read as U+FFFD once the zeros are removed.
const ReaderCase kCases[] = {
    {"Utf8WithMark", "\xEF\xBB\xBF<r>caf\xC3\xA9</r>", true, {L"bom"}, L"r", L"caf\u00E9"},
    {"Utf8WithoutMark", "<r>caf\xC3\xA9</r>", true, {L"read"}, L"r", L"caf\u00E9"},
    {"Utf16LeWithoutMarkKeepsAscii", "<\0r\0>\0A\0\xE9\0<\0/\0r\0>\0"s, true, {L"nulls_removed"}, L"r", L"A\uFFFD"},
    {"Utf16BeWithMark", "\xFE\xFF\0<\0r\0>\0\xE9\0<\0/\0r\0>"s, true, {L"bom", L"endian_swap"}, L"r", L"\u00E9"},
    {"DeclaredLatin1", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r>caf\xE9</r>", true, {}, L"r", L"caf\u00E9"},
    {"UnknownCharsetIsWindows1252",
     "<?xml version='1.0' encoding='x-no-such-set'?><r>\x80</r>",
     true,
     {},
     L"r",
     L"\u20AC"},
    {"Utf8UndeclaredIsDetected",
     " <r>\xE2\x82\xAC\xF0\x9F\x98\x80</r>",
     true,
     {L"utf8_detection"},
     L"r",
     L"\u20AC\U0001F600"},
    {"NotUtf8UndeclaredIsWindows1252", " <r>caf\xE9</r>", true, {L"utf8_detection"}, L"r", L"caf\u00E9"},
    {"HtmlMetaCharset",
     "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-1\"></head>"
     "<body>caf\xE9</body></html>",
     false,
     {L"unended_start_tag"},
     L"html/body",
     L"caf\u00E9"},
    {"EmptyElementAfterName", "<r><a/></r>", true, {}, L"r/a", L""},
    {"EmptyElementAfterSpace", "<r><a /></r>", true, {}, L"r/a", L""},
    {"EmptyElementAfterQuotedValue", "<r><a x=\"1\"/>t</r>", true, {}, L"r", L""},
    {"SlashOfUnquotedValueKeepsElementOpen", "<r><a x=1/>t</r>", false, {L"unended_start_tag"}, L"r/a", L""},
    {"WhiteSpaceBetweenElements", "<r>\r\n  <a>x</a>\r\n</r>", true, {}, L"r/a", L"x"},
    {"QuotedAndUnquotedValues", "<r a='1>' b=\"2\" c=3><x>t</x></r>", true, {}, L"r/x", L"t"},
    {"UnendedElementChildrenMoveUp", "<r><a><b>t</b></r>", false, {L"unended_start_tag"}, L"r/b", L"t"},
    {"LoneEndTag", "<r><a>t</a></x></r>", false, {L"lone_end_tag"}, L"r/a", L"t"},
    {"TwoRoots", "<r>1</r><s>2</s>", false, {L"root_has_sibling"}, L"s", L"2"},
    {"SyntaxError", "<r><a>t</a><1></r>", false, {L"first_tag_syntax"}, L"r/a", L"t"},
    {"ReferencesTo65", "<r>&#65;&#x41;&#X41;</r>", true, {}, L"r", L"AAA"},
    {"NamedReferences", "<r>&amp;&lt;&gt;&apos;&quot;&eacute;&Omega;</r>", true, {}, L"r", L"&<>'\"\u00E9\u03A9"},
    {"UnknownNameAndZeroStayText", "<r>&nosuch;&#0;&;&amp</r>", true, {}, L"r", L"&nosuch;&#0;&;&amp"},
    {"NameLongerThanNine", "<r>&abcdefghij;</r>", true, {}, L"r", L"&abcdefghij;"},
    {"AstralCodePointIsOneCharacter", "<r>&#x1F600;&#128512;</r>", true, {}, L"r", L"\U0001F600\U0001F600"},
    {"NoCharacterOutsideUnicode",
     "<r>&#xD800;&#x110000;&#99999999;</r>",
     true,
     {},
     L"r",
     L"&#xD800;&#x110000;&#99999999;"},
    {"CDataHoldsMarkup", "<r><![CDATA[<b>&amp;</b>]]></r>", true, {}, L"r", L"<b>&amp;</b>"},
    {"WhiteSpaceRunsBetweenMarkupDropped",
     "<r>  <!--c-->  x&amp; <![CDATA[ y ]]>  <?pi?>\n</r>",
     true,
     {},
     L"r",
     L"  x&  y "},
    {"NothingTrimmed", "<r>  a\r\nb  </r>", true, {}, L"r", L"  a\r\nb  "},
};

// The name generator turns each row's Name into the test name. gtest accepts only letters, digits
// and underscores there, and each name must differ.
INSTANTIATE_TEST_SUITE_P(Reader, ReaderCases, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<ReaderCase>& info) { return std::string(info.param.Name); });

TEST(ReaderFaults, DocumentsWithoutAUsableRoot) {
    // A comment alone and an empty text both lack an element, so both report no_root_element.
    for (const std::wstring& text : {std::wstring(L"<!-- only a comment -->"), std::wstring()}) {
        CUiXmlParser document;
        EXPECT_FALSE(document.SetText(text));
        EXPECT_TRUE(HasNote(document, L"no_root_element"));
        // FindChild without a name takes any element. Here there is none to take.
        EXPECT_FALSE(document.FindChild());
    }
    CUiXmlParser document;
    // Text that ends inside an open element fails as an unended start tag.
    EXPECT_FALSE(document.SetText(L"<r><a>text"));
    EXPECT_TRUE(HasNote(document, L"unended_start_tag"));
}

TEST(ReaderFaults, MissingFileIsNoted) {
    CUiXmlParser document;
    std::wstring text = L"old";
    // A missing file fails the load and still empties the output string, which held "old".
    EXPECT_FALSE(document.LoadFile("/nonexistent/texts.xml", text));
    EXPECT_TRUE(text.empty());
    EXPECT_TRUE(HasNote(document, L"file_error"));
}

// The cursor stays on the element that was entered, so LeaveElement returns to it and FindChild
// goes on from there. Leaving at the top level fails.
TEST(ReaderWalk, EnteringAndLeavingKeepsThePlace) {
    CUiXmlParser document;
    ASSERT_TRUE(document.SetText(L"<r><a><x>1</x></a><b>2</b><a>3</a></r>"));
    ASSERT_TRUE(document.FindChild(L"r"));
    ASSERT_TRUE(document.EnterElement());
    ASSERT_TRUE(document.FindChild(L"a"));
    EXPECT_EQ(document.GetElementText(), L"");  // has a child element
    ASSERT_TRUE(document.EnterElement());
    ASSERT_TRUE(document.FindChild());
    EXPECT_EQ(document.GetElementName(), L"x");
    ASSERT_TRUE(document.LeaveElement());
    EXPECT_EQ(document.GetElementName(), L"a");
    // In "<a>…</a><b>2</b><a>3</a>", the search starts after the current "a", skips "b", and lands
    // on the "a" holding "3".
    ASSERT_TRUE(document.FindChild(L"a"));  // the next "a" after the current one
    EXPECT_EQ(document.GetElementText(), L"3");
    EXPECT_FALSE(document.FindChild(L"A"));  // names are case-sensitive
    ASSERT_TRUE(document.LeaveElement());
    EXPECT_FALSE(document.LeaveElement());
}

}  // namespace
