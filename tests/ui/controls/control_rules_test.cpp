// The rules of the in-house controls that need no window: number trimming, the progress cell,
// the link's size and the three-state tree.
#include <gtest/gtest.h>
#include <wx/arrstr.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ui/controls/forms/MessageWrap.h"
#include "ui/controls/grid/ProgressCellLayout.h"
#include "ui/controls/trees/TriStateTree.h"
#include "ui/controls/widgets/LinkAutoSize.h"
#include "ui/controls/widgets/NumberTrim.h"
#include "ui/controls/widgets/ReadableColour.h"

namespace {

TEST(NumberTrim, DropsCharactersFromTheEndWhileTheValueExceedsTheMaximum) {
    struct Case {
        const wchar_t* Text;
        std::uint32_t Maximum;
        const wchar_t* Kept;
    };
    const Case cases[] = {
        {L"65535", 65535, L"65535"},                    // a port edit holding 6553 takes a typed 5
        {L"65536", 65535, L"6553"},                     // ... and drops a typed 6
        {L"919999", 99999, L"91999"},                   // a digit typed in the middle: the last one goes
        {L"1234567", 99999, L"12345"},                  // seven pasted digits keep five
        {L"", 99999, L""},                              // empty and
        {L"abc", 99999, L"abc"},                        // non-digits are left alone
        {L"12ab", 10, L"1"},                            // only the leading number counts
        {L"99999999999", 4294967295u, L"99999999999"},  // past 2^32 counts as the largest
        {L"99999999999", 4294967294u, L"999999999"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "\"" << std::wstring(c.Text).size() << "\" max " << c.Maximum);
        EXPECT_EQ(TrimNumberText(c.Text, c.Maximum), c.Kept);
    }
    EXPECT_EQ(ParseLeadingNumber(L"abc"), 0u);
    EXPECT_EQ(ParseLeadingNumber(L"4294967296"), 4294967295u);
    EXPECT_EQ(ParseLeadingNumber(L"00042x"), 42u);
}

TEST(NumberEdit, ButtonsStepFromTheValueShownWithinTheRange) {
    struct Case {
        const wchar_t* Text;
        int Direction;
        int Minimum, Maximum;
        int Stepped;
    };
    const Case cases[] = {
        {L"3306", 1, 1, 65535, 3307},   {L"21", -1, 1, 65535, 20},
        {L"65535", 1, 1, 65535, 65535}, {L"1", -1, 1, 65535, 1},
        {L"", 1, 1, 65535, 1},          {L"0", -1, 0, 99999, 0},
        {L"0", 1, 1, 99999, 1},         {L"2147483647", 1, 0, 2147483647, 2147483647},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StepNumber(c.Text, c.Direction, c.Minimum, c.Maximum), c.Stepped)
            << std::wstring(c.Text).size() << " " << c.Direction;
    }
}

TEST(ProgressCell, TextDropsZeroDecimalsOnly) {
    EXPECT_EQ(FormatProgressText(0), L"0%");
    EXPECT_EQ(FormatProgressText(100), L"100%");
    EXPECT_EQ(FormatProgressText(42.5), L"42.50%");
    EXPECT_EQ(FormatProgressText(10), L"10%");
    EXPECT_EQ(FormatProgressText(99.99), L"99.99%");
    EXPECT_EQ(FormatProgressText(7.05), L"7.05%");
}

TEST(ProgressCell, BarBesideTheTextOnlyWhenItIsWiderThanTenPixels) {
    const int textWidth = 40;  // of "99.99%"
    // At most 19 pixels wider than the text: only the text, over the narrowed cell.
    const TProgressCellLayout narrow = LayOutProgressCell({100, 10, textWidth + 19, 20}, 50, textWidth);
    EXPECT_FALSE(narrow.ShowBar);
    EXPECT_EQ(narrow.TextArea, wxRect(103, 10, textWidth + 13, 20));

    const TProgressCellLayout wide = LayOutProgressCell({100, 10, textWidth + 20, 20}, 50, textWidth);
    EXPECT_TRUE(wide.ShowBar);
    EXPECT_EQ(wide.Bar, wxRect(103, 12, 11, 16));
    EXPECT_EQ(wide.FilledWidth, 5);
    EXPECT_EQ(wide.TextArea.x, 117);
    EXPECT_EQ(wide.TextArea.GetRight(), 100 + textWidth + 20 - 3 - 1);

    const wxRect cell(0, 0, 200, 22);
    EXPECT_EQ(LayOutProgressCell(cell, 0, textWidth).FilledWidth, 0);
    const TProgressCellLayout full = LayOutProgressCell(cell, 100, textWidth);
    EXPECT_EQ(full.FilledWidth, full.Bar.width);
    EXPECT_EQ(LayOutProgressCell(cell, 42.5, textWidth).FilledWidth, static_cast<int>(full.Bar.width * 0.425));
    EXPECT_EQ(LayOutProgressCell(cell, 250, textWidth).FilledWidth, full.Bar.width);
}

TEST(LinkAutoSize, SizesToTheLinesAndKeepsTheAlignedEdge) {
    EXPECT_EQ(SplitLinkLines(L"one\r\ntwo\n"), (std::vector<std::wstring>{L"one\r", L"two", L""}));
    EXPECT_EQ(SplitLinkLines(L"<a>x</a>"), std::vector<std::wstring>{L"<a>x</a>"});

    const wxRect old(50, 20, 100, 15);
    const std::vector<wxSize> twoLines{{80, 15}, {120, 17}};
    EXPECT_EQ(AutoSizeLinkRect(old, TLinkAlign::Left, twoLines), wxRect(50, 20, 120, 32));
    EXPECT_EQ(AutoSizeLinkRect(old, TLinkAlign::Right, twoLines), wxRect(30, 20, 120, 32));
    EXPECT_EQ(AutoSizeLinkRect(old, TLinkAlign::Centre, twoLines), wxRect(40, 20, 120, 32));
    // A shorter text shrinks the control.
    const std::vector<wxSize> shorter{{30, 15}};
    EXPECT_EQ(AutoSizeLinkRect(old, TLinkAlign::Left, shorter), wxRect(50, 20, 30, 15));
    EXPECT_EQ(AutoSizeLinkRect(old, TLinkAlign::Right, shorter), wxRect(120, 20, 30, 15));
}

// A tree of named items, each with a state.
class PlainTree : public ITriStateTree {
public:
    struct Node {
        std::string Name;
        int State = kCheckUnchecked;
        Node* Parent = nullptr;
        std::vector<std::unique_ptr<Node>> Children;
    };

    Node* Add(const std::string& name, int state, const std::string& parent = {}) {
        Node* up = parent.empty() ? &root_ : byName_.at(parent);
        auto node = std::make_unique<Node>(Node{name, state, up, {}});
        Node* added = node.get();
        up->Children.push_back(std::move(node));
        byName_[name] = added;
        return added;
    }
    Item operator[](const std::string& name) const { return byName_.at(name); }
    int State(const std::string& name) const { return byName_.at(name)->State; }
    // "name=state ..." in tree order.
    std::string States() const {
        std::string out;
        Dump(root_, out);
        return out;
    }

    Item FirstTopItem() const override { return First(root_); }
    Item ParentItem(Item item) const override {
        Node* up = Of(item)->Parent;
        return up == &root_ ? nullptr : up;
    }
    Item FirstChildItem(Item item) const override { return First(*Of(item)); }
    Item NextSiblingItem(Item item) const override { return Sibling(item, +1); }
    Item PrevSiblingItem(Item item) const override { return Sibling(item, -1); }
    int CheckStateOf(Item item) const override { return Of(item)->State; }
    void PutCheckState(Item item, int state) override { Of(item)->State = state; }

private:
    static Node* Of(Item item) { return static_cast<Node*>(item); }
    static Item First(const Node& node) { return node.Children.empty() ? nullptr : node.Children.front().get(); }
    Item Sibling(Item item, int step) const {
        const auto& list = Of(item)->Parent->Children;
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (list[i].get() != item) continue;
            const std::size_t j = i + step;
            return j < list.size() ? list[j].get() : nullptr;
        }
        return nullptr;
    }
    static void Dump(const Node& node, std::string& out) {
        for (const auto& child : node.Children) {
            out += (out.empty() ? "" : " ") + child->Name + "=" + std::to_string(child->State);
            Dump(*child, out);
        }
    }

    Node root_;
    std::map<std::string, Node*> byName_;
};

// db1 (partly): Tables (partly): t1 checked, t2 unchecked; Views (checked): v1 checked.
// db2 (unchecked): Tables: t3. A placeholder without a box at the end.
std::unique_ptr<PlainTree> SampleTree() {
    auto tree = std::make_unique<PlainTree>();
    tree->Add("db1", kCheckPartly);
    tree->Add("Tables", kCheckPartly, "db1");
    tree->Add("t1", kCheckChecked, "Tables");
    tree->Add("t2", kCheckUnchecked, "Tables");
    tree->Add("Views", kCheckChecked, "db1");
    tree->Add("v1", kCheckChecked, "Views");
    tree->Add("db2", kCheckUnchecked);
    tree->Add("Tables2", kCheckUnchecked, "db2");
    tree->Add("t3", kCheckUnchecked, "Tables2");
    tree->Add("none", kCheckNone);
    return tree;
}

TEST(TriStateTree, ToggleGivesTheSubtreeItsStateAndRecomputesTheAncestors) {
    auto tree = SampleTree();
    // A partly checked database becomes checked with all its objects.
    EXPECT_TRUE(ToggleCheckState(*tree, (*tree)["db1"]));
    EXPECT_EQ(tree->States(), "db1=3 Tables=3 t1=3 t2=3 Views=3 v1=3 db2=1 Tables2=1 t3=1 none=0");

    // Unchecking one of several checked objects: every ancestor partly checked.
    EXPECT_TRUE(ToggleCheckState(*tree, (*tree)["t1"]));
    EXPECT_EQ(tree->States(), "db1=2 Tables=2 t1=1 t2=3 Views=3 v1=3 db2=1 Tables2=1 t3=1 none=0");

    // Unchecking the last checked object of a category makes it unchecked; its database stays
    // partly checked while the views are checked.
    EXPECT_TRUE(ToggleCheckState(*tree, (*tree)["t2"]));
    EXPECT_EQ(tree->States(), "db1=2 Tables=1 t1=1 t2=1 Views=3 v1=3 db2=1 Tables2=1 t3=1 none=0");
    EXPECT_TRUE(ToggleCheckState(*tree, (*tree)["v1"]));
    EXPECT_EQ(tree->States(), "db1=1 Tables=1 t1=1 t2=1 Views=1 v1=1 db2=1 Tables2=1 t3=1 none=0");

    // An item without a box is not toggled; nor is no item.
    EXPECT_FALSE(ToggleCheckState(*tree, (*tree)["none"]));
    EXPECT_FALSE(ToggleCheckState(*tree, nullptr));
    EXPECT_EQ(tree->State("none"), kCheckNone);
}

TEST(TriStateTree, SubtreeSkipsItemsWithoutABoxAndParentsSkipThemToo) {
    PlainTree tree;
    tree.Add("top", kCheckUnchecked);
    tree.Add("label", kCheckNone, "top");
    tree.Add("deep", kCheckUnchecked, "label");
    tree.Add("other", kCheckUnchecked, "top");
    SetCheckState(tree, tree["top"], kCheckChecked);
    EXPECT_EQ(tree.States(), "top=3 label=0 deep=3 other=3");
    // "deep" unchecked: its parent has no box, whose sibling "other" is still checked.
    SetCheckState(tree, tree["deep"], kCheckUnchecked);
    EXPECT_EQ(tree.States(), "top=2 label=0 deep=1 other=3");
    // Setting "no box" touches neither the subtree nor the ancestors.
    SetCheckState(tree, tree["other"], kCheckNone);
    EXPECT_EQ(tree.States(), "top=2 label=0 deep=1 other=0");
}

TEST(TriStateTree, CheckAllUncheckAllAndInvert) {
    auto tree = SampleTree();
    // Inverting swaps each object of the partly checked database; its state follows them.
    InvertChecks(*tree);
    EXPECT_EQ(tree->States(), "db1=2 Tables=2 t1=1 t2=3 Views=1 v1=1 db2=3 Tables2=3 t3=3 none=0");
    InvertChecks(*tree);
    EXPECT_EQ(tree->States(), "db1=2 Tables=2 t1=3 t2=1 Views=3 v1=3 db2=1 Tables2=1 t3=1 none=0");

    SetAllCheckStates(*tree, kCheckUnchecked);
    EXPECT_EQ(tree->States(), "db1=1 Tables=1 t1=1 t2=1 Views=1 v1=1 db2=1 Tables2=1 t3=1 none=1");
    SetAllCheckStates(*tree, kCheckChecked);
    EXPECT_EQ(tree->States(), "db1=3 Tables=3 t1=3 t2=3 Views=3 v1=3 db2=3 Tables2=3 t3=3 none=3");
}

}  // namespace

namespace {

// A message wider than the screen is broken into lines that fit: at blanks, else after a path's
// separators, else anywhere; its own line breaks and every character but a replaced blank stay.
TEST(MessageWrap, LinesFitAndNothingIsLost) {
    const auto chars = [](const wxString& line) { return static_cast<int>(line.length()); };
    const struct {
        const char* what;
        const char* text;
        int width;
        const char* wrapped;
    } cases[] = {
        {"short stays", "Short line.", 20, "Short line."},
        {"at blanks", "one two three four", 9, "one two\nthree\nfour"},
        {"own breaks kept", "aaaa bbbb\ncc", 6, "aaaa\nbbbb\ncc"},
        {"a path after its separators", "/home/ann/backups/night.zip", 12, "/home/ann/\nbackups/\nnight.zip"},
        {"one long word", "abcdefghij", 4, "abcd\nefgh\nij"},
        {"blank at the edge", "abcd efgh", 4, "abcd\nefgh"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const wxString wrapped = tw::ui::WrapMessageText(c.text, c.width, chars);
        EXPECT_EQ(wrapped, wxString(c.wrapped));
        for (const wxString& line : wxSplit(wrapped, '\n', '\0')) EXPECT_LE(static_cast<int>(line.length()), c.width);
    }
}

}  // namespace

namespace readable_colour {

using tw::ui::ContrastRatio;
using tw::ui::IsReadableOn;
using tw::ui::ReadableOn;

TEST(ReadableColour, ContrastRunsFromOneForEqualColoursToTwentyOneForBlackOnWhite) {
    EXPECT_DOUBLE_EQ(ContrastRatio(wxColour(0x33, 0x33, 0x33), wxColour(0x33, 0x33, 0x33)), 1.0);
    EXPECT_NEAR(ContrastRatio(*wxBLACK, *wxWHITE), 21.0, 1e-9);
    EXPECT_NEAR(ContrastRatio(*wxWHITE, *wxBLACK), 21.0, 1e-9);
}

// A colour that reads stays as it is; one that does not moves toward white on a dark background
// and toward black on a light one, the least that makes it read, and a blue stays blue.
TEST(ReadableColour, KeepsWhatReadsAndMovesTheRestTheLeastThatReads) {
    struct Case {
        wxColour Wanted;
        wxColour Background;
        bool Kept;
    };
    const Case cases[] = {
        {{0x1b, 0x6a, 0xcb}, {0xf6, 0xf5, 0xf4}, true},   // a light theme's link on its status bar
        {{0x35, 0x84, 0xe4}, {0x35, 0x35, 0x35}, false},  // a dark theme's link on its dark bar
        {{0x00, 0x00, 0x00}, {0xf1, 0xf0, 0xee}, true},   // black titles on a light theme's header
        {{0x00, 0x00, 0x00}, {0x33, 0x33, 0x33}, false},  // ... and on a dark theme's
        {{0xdc, 0xe8, 0xf6}, {0xff, 0xff, 0xff}, false},  // a pale blue on white: darker
        {{0x80, 0x80, 0x80}, {0x80, 0x80, 0x80}, false},  // the background's own grey: toward black, as white cannot read there
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Wanted.GetAsString(wxC2S_HTML_SYNTAX) + " on " + c.Background.GetAsString(wxC2S_HTML_SYNTAX));
        const wxColour got = ReadableOn(c.Wanted, c.Background);
        EXPECT_TRUE(IsReadableOn(got, c.Background));
        EXPECT_EQ(got == c.Wanted, c.Kept);
        if (c.Kept) continue;
        // The least move: a step back toward the wanted colour no longer reads.
        const auto back = [&](unsigned char moved, unsigned char wanted) {
            return static_cast<unsigned char>(moved + (wanted > moved ? 4 : wanted < moved ? -4 : 0));
        };
        const wxColour before(back(got.Red(), c.Wanted.Red()), back(got.Green(), c.Wanted.Green()),
                              back(got.Blue(), c.Wanted.Blue()));
        EXPECT_FALSE(IsReadableOn(before, c.Background)) << got.GetAsString(wxC2S_HTML_SYNTAX) << " moved too far";
    }
    // The dark theme's link: lighter, and still a blue.
    const wxColour link = ReadableOn({0x35, 0x84, 0xe4}, {0x35, 0x35, 0x35});
    EXPECT_GT(link.Blue(), link.Red());
    EXPECT_GT(link.Blue(), link.Green());
    EXPECT_GT(link.Red(), 0x35);
}

}  // namespace readable_colour
