// The UI-text table: what a document puts into it, its lookups, and the texts it gives a dialog.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/TestSupport.h"
#include "ui/controls/texts/ApplyUiStrings.h"
#include "ui/controls/texts/UiStringTable.h"

namespace {

// Each line tests one reading rule. The tests below expect that an id is taken from the digits
// after the tag's first four letters, with none giving 0. They also expect that the first
// occurrence wins for a repeated item, group or language, that entities are decoded, that blanks
// are kept, and that group names are matched with their case.
const wchar_t kDocument[] =
    L"<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    L"<UiString>\n"
    L" <Common>\n"
    L"  <Item2104><Lang0409>English</Lang0409><Lang0407>Deutsch</Lang0407></Item2104>\n"
    L"  <Item><Lang0409>four letters only</Lang0409></Item>\n"
    L"  <Itemxyz><Lang0409>no digits</Lang0409></Itemxyz>\n"
    L"  <Item2104><Lang0409>later item</Lang0409></Item2104>\n"
    L"  <Item7><Lang0407>German only</Lang0407></Item7>\n"
    L"  <Text8><Lang409>short language tag</Lang409></Text8>\n"
    L"  <Item9><Lang0409>first language</Lang0409><Lang0409>second language</Lang0409></Item9>\n"
    L"  <Item10><Lang0409> spaced &amp; kept </Lang0409></Item10>\n"
    L" </Common>\n"
    L" <Common><Item5><Lang0409>later group</Lang0409></Item5></Common>\n"
    L" <mid_216><Item216><Lang0409>lower case</Lang0409></Item216></mid_216>\n"
    L" <MID_215>\n"
    L"  <Item215><Lang0409>Dialog caption</Lang0409></Item215>\n"
    L"  <Item1001><Lang0409>Label</Lang0409></Item1001>\n"
    L"  <Item1003><Lang0409>Edit text</Lang0409></Item1003>\n"
    L"  <Item1004><Lang0409>A;;B;</Lang0409></Item1004>\n"
    L"  <Item1005><Lang0409>Name;Size</Lang0409></Item1005>\n"
    L"  <Item1006><Lang0409>One;Two</Lang0409></Item1006>\n"
    L"  <Item1007><Lang0409>G1;G2;G3</Lang0409></Item1007>\n"
    L"  <Item1008><Lang0409>not for this class</Lang0409></Item1008>\n"
    L"  <Item1009><Lang0409>ABC</Lang0409></Item1009>\n"
    L" </MID_215>\n"
    L"</UiString>\n";

// Each test gets a fresh table loaded from the same document.
class UiTable : public testing::Test {
protected:
    void SetUp() override { table.LoadText(kDocument); }
    CUiStringTable table;
};

TEST_F(UiTable, FirstOccurrenceHoldsAtEveryLevel) {
    const TUiStringGroup common = table.GetGroup(L"Common");
    ASSERT_FALSE(common.IsEnd());
    EXPECT_EQ(common.GetText(2104), L"English");
    EXPECT_EQ(common.GetText(0), L"four letters only");  // "Item" alone and "Itemxyz" are both id 0
    EXPECT_EQ(common.GetText(7), L"");                   // only another language
    EXPECT_EQ(common.GetText(8), L"short language tag");
    EXPECT_EQ(common.GetText(9), L"first language");
    EXPECT_EQ(common.GetText(10), L" spaced & kept ");
    EXPECT_EQ(common.GetText(5), L"");  // the second "Common" is ignored
    // An id with no item gives an empty text.
    EXPECT_EQ(common.GetText(11), L"");
}

TEST_F(UiTable, GroupNamesAreCaseSensitive) {
    // The dialog group of 216 is not found under a lower-case name, while 215 is found under
    // MID_215.
    EXPECT_TRUE(table.GetGroup(L"common").IsEnd());
    EXPECT_TRUE(table.GetDialogGroup(216).IsEnd());
    EXPECT_FALSE(table.GetDialogGroup(215).IsEnd());
    // An absent group still answers a lookup, with an empty text.
    EXPECT_EQ(table.GetGroup(L"Absent").GetText(2104), L"");
}

TEST_F(UiTable, DialogTextsByChildClass) {
    // Covers every child class once. 1002 has no entry, 1009 is a Button that has text, and -1 is
    // a child with no id.
    const std::vector<TUiChildControl> children{
        {1001, TUiChildClass::Static},   {1002, TUiChildClass::Button},     {1003, TUiChildClass::Edit},
        {1004, TUiChildClass::ComboBox}, {1005, TUiChildClass::ListReport}, {1006, TUiChildClass::ListIcon},
        {1007, TUiChildClass::Grid},     {1008, TUiChildClass::Other},      {1009, TUiChildClass::Button},
        {-1, TUiChildClass::Static},
    };
    const TUiDialogTexts texts = ApplyUiStrings(table, 215, children);
    EXPECT_EQ(texts.Caption, L"Dialog caption");
    // There is one action for each child, in the children's order.
    ASSERT_EQ(texts.Actions.size(), children.size());
    struct Expected {
        TUiChildActionKind Kind;
        std::wstring Text;
        std::vector<std::wstring> Pieces;
    };
    // Static, Button and Edit set their text. Combo boxes, report and icon lists, and grids get
    // the text split at ';'. In "A;;B;" the empty piece in the middle is kept and the trailing one
    // is dropped. Other keeps its template text even when it has an entry.
    const std::vector<Expected> expected{
        {TUiChildActionKind::SetText, L"Label", {}},
        {TUiChildActionKind::Keep, L"", {}},  // no text: the template's stays
        {TUiChildActionKind::SetText, L"Edit text", {}},
        {TUiChildActionKind::AppendItems, L"", {L"A", L"", L"B"}},
        {TUiChildActionKind::InsertColumns, L"", {L"Name", L"Size"}},
        {TUiChildActionKind::InsertItems, L"", {L"One", L"Two"}},
        {TUiChildActionKind::AddGridColumns, L"", {L"G1", L"G2", L"G3"}},
        {TUiChildActionKind::Keep, L"", {}},
        {TUiChildActionKind::SetText, L"ABC", {}},
        {TUiChildActionKind::Keep, L"", {}},
    };
    for (std::size_t i = 0; i < children.size(); ++i) {
        SCOPED_TRACE(children[i].Id);
        EXPECT_EQ(texts.Actions[i].Id, children[i].Id);
        EXPECT_EQ(texts.Actions[i].Kind, expected[i].Kind);
        EXPECT_EQ(texts.Actions[i].Text, expected[i].Text);
        EXPECT_EQ(texts.Actions[i].Pieces, expected[i].Pieces);
    }
}

TEST_F(UiTable, MissingGroupKeepsTemplateTexts) {
    const TUiDialogTexts texts = ApplyUiStrings(
        table, 999, {{1001, TUiChildClass::Static}, {1004, TUiChildClass::ComboBox}, {1007, TUiChildClass::Grid}});
    // With no group the caption is empty and every child keeps its template text, with no pieces.
    EXPECT_EQ(texts.Caption, L"");
    ASSERT_EQ(texts.Actions.size(), 3u);
    EXPECT_EQ(texts.Actions[0].Kind, TUiChildActionKind::Keep);
    EXPECT_TRUE(texts.Actions[1].Pieces.empty());
    EXPECT_TRUE(texts.Actions[2].Pieces.empty());
}

TEST(UiTableLoad, IllFormedDocumentLeavesTableEmptyAndLookupsRetry) {
    tw::test::TempDir dir;
    const auto file = dir.path() / "lumidex.xml";
    tw::test::WriteFileBytes(file, "<UiString><Common><Item1><Lang0409>x</Lang0409></Item1></Common>");
    // The global table reads its document from this path on a lookup made while the table is
    // empty.
    g_UiStringFilePath = file.wstring();
    // Emptied so that the next lookup reads the file just written.
    g_UiStringTable.Clear();

    EXPECT_TRUE(g_UiStringTable.GetGroup(L"Common").IsEnd());  // unended root: nothing taken
    EXPECT_TRUE(g_UiStringTable.IsEmpty());

    // A well-formed document with a UTF-8 byte order mark. The table is still empty, so the next
    // lookup reads the file again.
    tw::test::WriteFileBytes(file,
                             "\xEF\xBB\xBF<UiString><Common><Item1><Lang0409>caf\xC3\xA9</Lang0409></Item1>"
                             "</Common></UiString>");
    EXPECT_EQ(g_UiStringTable.GetGroup(L"Common").GetText(1), L"caf\u00E9");
    // Restores the global state so that later tests do not read this temporary file.
    g_UiStringTable.Clear();
    g_UiStringFilePath.clear();
}

}  // namespace
