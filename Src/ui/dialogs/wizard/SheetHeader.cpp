#include "ui/dialogs/wizard/SheetHeader.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combo.h>
#include <wx/combobox.h>
#include <wx/dcbuffer.h>
#include <wx/display.h>
#include <wx/radiobut.h>
#include <wx/scrolwin.h>
#include <wx/settings.h>
#include <wx/simplebook.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/toplevel.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "ui/controls/forms/MessageWrap.h"
#include "ui/controls/grid/ClassicScrollBars.h"
#include "ui/controls/widgets/ImageResources.h"
#include "ui/dialogs/pages/WizardPage.h"
#include "ui/dialogs/wizard/WizardPageFactory.h"

namespace {

// What a window manager's title bar and borders take, at most.
constexpr int kDecorationHeight = 48;
constexpr int kDecorationWidth = 16;

// The scrolled area of the pages. The toolkit would scroll the whole book into view whenever a
// control in it takes the focus, and the book is taller than the area: the page jumped on the
// first click. Here a focused control is scrolled into view only when it is not, and by as
// little as it takes.
class CPageScroller : public wxScrolledWindow {
public:
    explicit CPageScroller(wxWindow* parent)
        : wxScrolledWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxVSCROLL | wxHSCROLL) {
        Bind(wxEVT_CHILD_FOCUS, &CPageScroller::OnChildFocus, this);
        ShowClassicScrollBars(*this);
    }

protected:
    bool ShouldScrollToChildOnFocus(wxWindow*) override { return false; }

private:
    void OnChildFocus(wxChildFocusEvent& event) {
        event.Skip();
        wxWindow* focus = wxWindow::FindFocus();
        if (focus && IsDescendant(focus)) ShowControl(*this, *focus);
    }
};

// Where the header's texts stand in a band of some width, in the band's fonts: the title, and
// under it the description, each broken into lines that end left of the icon.
struct THeaderLines {
    wxFont TitleFont;
    wxFont TextFont;
    wxPoint Title;
    wxPoint Description;
    wxString TitleLines;
    wxString DescriptionLines;
    int Bottom = 0;  // below the last line's descenders
};

// The side of the task type's icon as the sheet loaded it (at the text scale).
int IconSide(const TSheetHeader& header) {
    int width = 0;
    int height = 0;
    if (header.Icons.GetImageCount() > 0 && header.Icons.GetSize(0, width, height) && height > 0) return height;
    return kSheetIconSide;
}

int IconBandHeight(const wxWindow& band, const TSheetHeader& header) { return IconSide(header) + 2 * band.FromDIP(8); }

// The icon's left edge: centred in a square of the icon band's height at the band's right end.
int IconLeft(const wxWindow& band, const TSheetHeader& header, int width) {
    return width - (IconBandHeight(band, header) + IconSide(header)) / 2;
}

THeaderLines PlaceHeaderLines(const wxWindow& band, const TSheetHeader& header, int width) {
    THeaderLines lines;
    lines.TextFont = band.GetParent() ? band.GetParent()->GetFont() : band.GetFont();
    lines.TitleFont = lines.TextFont;
    lines.TitleFont.SetWeight(wxFONTWEIGHT_BOLD);
    lines.TitleFont.SetPointSize(lines.TextFont.GetPointSize() + 1);
    const auto extent = [&band](const wxString& text, const wxFont& font) {
        wxSize size;
        band.GetTextExtent(text, &size.x, &size.y, nullptr, nullptr, &font);
        return size;
    };
    // Lines that end left of the icon, once the band's width is known.
    const auto wrapped = [&](const std::wstring& text, int left, const wxFont& font) {
        const int room = IconLeft(band, header, width) - band.FromDIP(8) - left;
        if (width <= 0 || room <= 0) return wxString(text);
        return tw::ui::WrapMessageText(wxString(text), room,
                                       [&](const wxString& line) { return extent(line, font).x; });
    };
    const auto count = [](const wxString& text) { return static_cast<int>(text.Freq('\n')) + 1; };
    // The height of a line, accents and descenders included.
    const wxString tallest(L"\u00c9gy");
    const int margin = band.FromDIP(12);
    lines.Title = wxPoint(margin, margin / 2 + band.FromDIP(4));
    lines.TitleLines = wrapped(header.Title, lines.Title.x, lines.TitleFont);
    const int descriptionLeft = margin + band.FromDIP(12);
    lines.Description = wxPoint(descriptionLeft, lines.Title.y + band.FromDIP(4) +
                                                     count(lines.TitleLines) * extent(tallest, lines.TitleFont).y);
    lines.DescriptionLines = wrapped(header.Description, descriptionLeft, lines.TextFont);
    lines.Bottom = lines.Description.y + count(lines.DescriptionLines) * extent(tallest, lines.TextFont).y;
    return lines;
}

// The band's height at `width`: the icon's with a margin, or more when large text or a long
// description needs it, so that the rule at the band's bottom passes under every line.
int SheetHeaderHeight(const wxWindow& band, const TSheetHeader& header, int width) {
    return std::max(IconBandHeight(band, header), PlaceHeaderLines(band, header, width).Bottom + band.FromDIP(8));
}

void PaintSheetHeader(wxWindow& band, const TSheetHeader& header) {
    wxAutoBufferedPaintDC dc(&band);
    const wxRect area(band.GetClientSize());
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    if (header.Band.IsOk()) StretchDrawBitmap(dc, wxRect(), area, header.Band);
    if (header.Icons.GetImageCount() > header.Type && header.Type >= 0) {
        header.Icons.Draw(header.Type, dc, IconLeft(band, header, area.GetWidth()),
                          (area.GetHeight() - IconSide(header)) / 2, wxIMAGELIST_DRAW_TRANSPARENT);
    }
    const THeaderLines lines = PlaceHeaderLines(band, header, area.GetWidth());
    dc.SetTextForeground(wxColour(0x20, 0x20, 0x20));
    dc.SetFont(lines.TitleFont);
    dc.DrawText(lines.TitleLines, lines.Title);
    dc.SetFont(lines.TextFont);
    dc.DrawText(lines.DescriptionLines, lines.Description);
}

// Gives the band the height its texts need at its width; the window is laid out again when
// that changed.
void FitSheetHeader(wxWindow& band, const TSheetHeader& header) {
    const int height = SheetHeaderHeight(band, header, band.GetClientSize().GetWidth());
    if (band.GetMinSize().GetHeight() == height) return;
    band.SetMinSize(wxSize(-1, height));
    // Not inside the size event that asked: the layout sends more of them.
    band.CallAfter([&band] {
        if (wxWindow* top = wxGetTopLevelParent(&band)) top->Layout();
    });
}

}  // namespace

void BindSheetHeader(wxWindow& band, const TSheetHeader& header) {
    // A picture with texts: Tab passes it by, where it took the keys and showed no focus.
    band.SetCanFocus(false);
    band.SetMinSize(wxSize(-1, SheetHeaderHeight(band, header, 0)));
    band.SetBackgroundStyle(wxBG_STYLE_PAINT);
    band.Bind(wxEVT_PAINT, [&band, header](wxPaintEvent&) { PaintSheetHeader(band, header); });
    band.Bind(wxEVT_SIZE, [&band, header](wxSizeEvent& event) {
        event.Skip();
        FitSheetHeader(band, header);
        // The picture is stretched to the whole band: all of it is drawn again, not only what
        // the new size uncovered.
        band.Refresh();
    });
}

void UpdateSheetHeader(wxWindow& band) {
    // The texts changed: the size handler measures them again and draws the band anew.
    band.SendSizeEvent();
}

wxSimplebook* CreatePageBook(wxWindow& place, std::span<const int> pageIds, CTaskSheet& sheet,
                             std::vector<CWizardPage*>& pages) {
    auto* book = new wxSimplebook(&place, wxID_ANY);
    for (const int id : pageIds) {
        CWizardPage* page = CreateWizardPage(id, sheet, book);
        book->AddPage(page, wxString());
        page->InitDialog();
        pages.push_back(page);
    }
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(book, 1, wxEXPAND);
    place.SetSizer(sizer);
    return book;
}

wxSimplebook* CreateScrolledPageBook(wxWindow& place, std::span<const int> pageIds, CTaskSheet& sheet,
                                     std::vector<CWizardPage*>& pages, wxScrolledWindow*& scroller) {
    scroller = new CPageScroller(&place);
    scroller->SetScrollRate(place.FromDIP(12), place.FromDIP(12));
    wxSimplebook* book = CreatePageBook(*scroller, pageIds, sheet, pages);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(scroller, 1, wxEXPAND);
    place.SetSizer(sizer);
    return book;
}

namespace {

// What the sheet and a window manager's frame take of the screen's width beyond the screen.
int ExcessWidth(const wxWindow& sheet, int screenWidth) {
    const int wanted = sheet.ClientToWindowSize(sheet.GetSizer()->GetMinSize()).GetWidth();
    return wanted + sheet.FromDIP(kDecorationWidth) - screenWidth;
}

// The sheet's own least width (its template's) is a wish for a roomy sheet too: it asks for no
// more than the screen holds, so that what the sheet is still too wide by is what its list and
// pages need (at twice the text size the wish alone was wider than the screen, and the pages
// gave up far more than they had to).
void KeepSheetWishWithinScreen(wxWindow& sheet, int screenWidth) {
    wxSizer* sizer = sheet.GetSizer();
    const wxSize least = sizer->GetMinSize();
    const int frame = sheet.ClientToWindowSize(least).GetWidth() - least.GetWidth();
    const int room = screenWidth - sheet.FromDIP(kDecorationWidth) - frame;
    if (least.GetWidth() > room) sizer->SetMinSize(wxSize(std::max(0, room), least.GetHeight()));
}

// Calls `visit` with each page of the books in `scroller`, then lets each book measure its pages
// again.
template <class Visit>
void ForEachPage(wxScrolledWindow& scroller, Visit visit) {
    for (wxWindow* book : scroller.GetChildren()) {
        for (wxWindow* page : book->GetChildren()) {
            if (page->GetSizer()) visit(*page);
        }
        book->InvalidateBestSize();
    }
}

void NarrowPanelBy(wxWindow& panel, int excess) {
    wxSizer* sizer = panel.GetSizer();
    const wxSize least = sizer->GetMinSize();
    sizer->SetMinSize(wxSize(std::max(0, least.GetWidth() - excess), least.GetHeight()));
    panel.InvalidateBestSize();
}

// The panels a page holds that a template of their own made (a connection's settings) give up
// their roomy width as well.
void NarrowInnerPanelsBy(wxWindow& window, int excess) {
    for (wxWindow* child : window.GetChildren()) {
        if (child->IsTopLevel()) continue;
        NarrowInnerPanelsBy(*child, excess);
        if (dynamic_cast<CVexaCustomPage*>(child) && child->GetSizer()) NarrowPanelBy(*child, excess);
    }
}

// A page's least width from its template is a wish for a roomy page: on a screen too narrow for
// it the pages give up as much of it as the sheet is too wide, down to the width their controls
// need, which saves scrolling sideways.
void NarrowPagesBy(wxScrolledWindow& scroller, int excess) {
    ForEachPage(scroller, [excess](wxWindow& page) {
        NarrowInnerPanelsBy(page, excess);
        NarrowPanelBy(page, excess);
    });
}

// The texts a page broke into lines, each with its words as they were.
using TBrokenTexts = std::map<wxWindow*, wxString>;

// Which texts a step may break: those of choices and labels, or those of buttons.
enum class TTexts { Labels, Buttons };

// Where the page breaks texts: those wider than `Least`, of the kinds it names, into lines no
// narrower than `Shortest` (a label's lines keep some length; a button's words may stand each
// on a line of its own).
struct TLongTexts {
    int Least = 0;
    TTexts Kinds = TTexts::Labels;
    int Shortest = 0;
};

bool IsLabel(const wxWindow& window) {
    return dynamic_cast<const wxCheckBox*>(&window) || dynamic_cast<const wxRadioButton*>(&window) ||
           dynamic_cast<const wxStaticText*>(&window);
}

// The texts below `window` of the kinds `which` names that are shown and wider than its least,
// or were broken before.
void CollectLongTexts(wxWindow& window, const TLongTexts& which, const TBrokenTexts& broken,
                      std::vector<wxWindow*>& texts) {
    for (wxWindow* child : window.GetChildren()) {
        if (child->IsTopLevel()) continue;
        CollectLongTexts(*child, which, broken, texts);
        const bool text = which.Kinds == TTexts::Labels
                              ? IsLabel(*child)
                              : dynamic_cast<wxButton*>(child) && !child->GetLabel().empty();
        if (text && child->IsShown() && (broken.contains(child) || child->GetBestSize().GetWidth() > which.Least))
            texts.push_back(child);
    }
}

// How wide `window` draws a line of text.
int TextWidth(const wxWindow& window, const wxString& line) { return window.GetTextExtent(line).GetWidth(); }

// The width of the widest line of `window`'s text.
int LinesWidth(const wxWindow& window) {
    return tw::ui::WidestLine(window.GetLabel(), [&window](const wxString& line) { return TextWidth(window, line); });
}

// The texts a step broke, each with the lines it had before.
using TTextsBefore = std::vector<std::pair<wxWindow*, wxString>>;

// Breaks those of `texts` wider than `lines` into lines no wider, each anew from its words and
// never inside a word (a word wider than `lines` takes a line of its own).
TTextsBefore WrapTextsTo(const std::vector<wxWindow*>& texts, int lines, TBrokenTexts& broken) {
    TTextsBefore before;
    for (wxWindow* text : texts) {
        const wxString words = broken.contains(text) ? broken.at(text) : text->GetLabel();
        const auto measure = [text](const wxString& line) { return TextWidth(*text, line); };
        const int fit = std::max(lines, tw::ui::WidestWord(words, measure));
        if (LinesWidth(*text) <= fit) continue;
        before.emplace_back(text, text->GetLabel());
        broken.try_emplace(text, words);
        text->SetLabel(tw::ui::WrapMessageText(words, fit, measure));
        text->InvalidateBestSize();
    }
    return before;
}

void TakeBack(const TTextsBefore& before) {
    for (const auto& [text, lines] : before) {
        text->SetLabel(lines);
        text->InvalidateBestSize();
    }
}

// Keeps a step that made the page narrower than `width`, and takes back one that did not.
bool KeptNarrower(wxWindow& page, int width, const TTextsBefore& before) {
    page.InvalidateBestSize();
    if (page.GetBestSize().GetWidth() < width) return true;
    TakeBack(before);
    page.InvalidateBestSize();
    return false;
}

// One step that makes the page narrower by breaking its long texts, and true when there was one.
// First all of them at once, no wider than the widest less what the page is too wide by (a column
// of labels narrows only with all of its labels); where that gains nothing (another control in
// the row decides the width), each alone, the widest first, as narrow as it can give up.
bool NarrowPageTexts(wxWindow& page, int width, int excess, const TLongTexts& which, TBrokenTexts& broken) {
    std::vector<wxWindow*> texts;
    CollectLongTexts(page, which, broken, texts);
    const int least = which.Shortest;
    int widest = 0;
    for (const wxWindow* text : texts) widest = std::max(widest, LinesWidth(*text));
    if (KeptNarrower(page, width, WrapTextsTo(texts, std::max(widest - excess, least), broken))) return true;
    std::stable_sort(texts.begin(), texts.end(),
                     [](const wxWindow* a, const wxWindow* b) { return LinesWidth(*a) > LinesWidth(*b); });
    for (wxWindow* text : texts) {
        const int lines = std::max(LinesWidth(*text) - excess, least);
        if (KeptNarrower(page, width, WrapTextsTo({text}, lines, broken))) return true;
    }
    return false;
}

// Breaks the page's long texts until the page fits `room` or no text that can be narrower makes
// the page narrower.
void WrapPageTextsTo(wxWindow& page, int room, const TLongTexts& which, TBrokenTexts& broken) {
    for (int width = page.GetBestSize().GetWidth(); width > room; width = page.GetBestSize().GetWidth()) {
        if (!NarrowPageTexts(page, width, width - room, which, broken)) break;
    }
}

// Where the pages still need more than `room` after giving up their roomy width, their longest
// texts are broken into lines: first those that run across half the page, then, where that is
// not enough, the shorter ones in a column of labels beside fields, and last the long words of
// a row of buttons (four of them side by side in text twice as large), after which the labels
// may break further.
void WrapPagesTextsTo(wxScrolledWindow& scroller, int room) {
    ForEachPage(scroller, [room](wxWindow& page) {
        TBrokenTexts broken;
        const auto labels = [&page, room, &broken] {
            WrapPageTextsTo(page, room, {room / 2, TTexts::Labels, page.FromDIP(160)}, broken);
            WrapPageTextsTo(page, room, {room / 3, TTexts::Labels, page.FromDIP(160)}, broken);
        };
        labels();
        TBrokenTexts buttons;
        WrapPageTextsTo(page, room, {room / 8, TTexts::Buttons, page.FromDIP(40)}, buttons);
        // Narrower buttons may leave a label the widest: it breaks now where it gained nothing before.
        labels();
    });
}

// Each page as large as its controls ask for now. The least size a page took when its texts
// came (before a page wrapped them or hid rows it does not need) would still count otherwise.
void MeasurePagesAnew(wxScrolledWindow& scroller) {
    for (wxWindow* book : scroller.GetChildren()) book->SetMinSize(wxDefaultSize);
    ForEachPage(scroller, [](wxWindow& page) {
        page.SetMinSize(wxDefaultSize);
        page.InvalidateBestSize();
    });
}

}  // namespace

void FitScrolledPages(wxWindow& sheet, wxScrolledWindow& scroller, int height) {
    // Measured with every page: the tallest decides the sheet.
    MeasurePagesAnew(scroller);
    const int screenWidth = WorkAreaWidth(sheet);
    if (screenWidth > 0) KeepSheetWishWithinScreen(sheet, screenWidth);
    scroller.SetMinSize(scroller.GetSizer()->GetMinSize());
    scroller.InvalidateBestSize();
    sheet.GetSizer()->SetSizeHints(&sheet);
    if (const int over = ExcessWidth(sheet, screenWidth); screenWidth > 0 && over > 0) {
        // Room for the bar of a page that scrolls up and down as well.
        const int excess = over + std::max(0, wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, &scroller));
        const int room = scroller.GetSizer()->GetMinSize().GetWidth() - excess;
        NarrowPagesBy(scroller, excess);
        WrapPagesTextsTo(scroller, room);
    }
    const wxSize pages = scroller.GetSizer()->GetMinSize();
    scroller.SetMinSize(pages);
    scroller.InvalidateBestSize();
    sheet.GetSizer()->SetSizeHints(&sheet);
    // What the sizers ask for: the toolkit may already have cut the window's sizes to the screen.
    const int wanted = sheet.ClientToWindowSize(sheet.GetSizer()->GetMinSize()).GetHeight();
    const int excess = wanted + sheet.FromDIP(kDecorationHeight) - height;
    // Large text (a text scale of 2, say) can make the pages wider than the screen too: they
    // then scroll sideways within a sheet that fits.
    const int excessWidth = ExcessWidth(sheet, screenWidth);
    if ((height > 0 && excess > 0) || (screenWidth > 0 && excessWidth > 0)) {
        const int bar = wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, &scroller);
        const int fitHeight =
            height > 0 && excess > 0 ? std::max(pages.GetHeight() - excess, sheet.FromDIP(120)) : pages.GetHeight();
        const int fitWidth = screenWidth > 0 && excessWidth > 0
                                 ? std::max(pages.GetWidth() - excessWidth, sheet.FromDIP(240))
                                 : pages.GetWidth() + std::max(bar, 0);
        scroller.SetMinSize(wxSize(fitWidth, fitHeight));
        scroller.InvalidateBestSize();  // the windows around it measure it again
        sheet.GetSizer()->SetSizeHints(&sheet);
    }
    scroller.FitInside();
}

namespace {

// How far the view moves along one of its axes to show a control that lies from `first` to
// `last` of it, in pixels: a control partly shown or out of view comes into view whole when it
// fits, else its start does.
int ShiftToShow(int first, int last, int view) {
    if (first < 0) return first;
    if (first >= view) return std::min(last - view + 1, first);
    if (last >= view && last - first + 1 <= view) return last - view + 1;
    return 0;
}

// A shift in pixels as whole scroll units, rounded away from the view.
int ScrollUnits(int shift, int unit) { return shift > 0 ? (shift + unit - 1) / unit : -((-shift + unit - 1) / unit); }

}  // namespace

// Up and down, and sideways for a page wider than the sheet (large text on a narrow screen): a
// control the keys reach is seen.
void ShowControl(wxScrolledWindow& scroller, const wxWindow& control) {
    const wxRect area(scroller.ScreenToClient(control.GetScreenPosition()), control.GetSize());
    const wxSize view = scroller.GetClientSize();
    int unitX = 1, unitY = 1;
    scroller.GetScrollPixelsPerUnit(&unitX, &unitY);
    if (unitX <= 0 || unitY <= 0 || view.GetWidth() <= 0 || view.GetHeight() <= 0) return;
    const int shiftX = ShiftToShow(area.GetLeft(), area.GetRight(), view.GetWidth());
    const int shiftY = ShiftToShow(area.GetTop(), area.GetBottom(), view.GetHeight());
    if (shiftX == 0 && shiftY == 0) return;
    int x = 0, y = 0;
    scroller.GetViewStart(&x, &y);
    scroller.Scroll(std::max(0, x + ScrollUnits(shiftX, unitX)), std::max(0, y + ScrollUnits(shiftY, unitY)));
}

void ShowPageTop(wxScrolledWindow& scroller) { scroller.Scroll(0, 0); }

void FitBookToPage(wxScrolledWindow& scroller, wxWindow& book, const wxWindow& page) {
    // The page's own size: the scroller's sizer stretches the book over an area that is larger,
    // and an area that shrinks later (the wizard's first page hides the header band, and the
    // sheet fits itself again) leaves no height behind that would scroll. A page narrower than
    // the widest scrolls no further sideways than its own controls need (large text on a narrow
    // screen).
    book.SetMinSize(page.GetBestSize());
    scroller.FitInside();
    scroller.Layout();
}

namespace {

// Shown within its window: every parent up to the top level is.
bool ShownInItsWindow(const wxWindow* window) {
    for (; window && !window->IsTopLevel(); window = window->GetParent()) {
        if (!window->IsShown()) return false;
    }
    return window != nullptr;
}

}  // namespace

void FocusShownPage(CWizardPage& page, wxWindow* fallback, bool always) {
    const wxWindow* focus = wxWindow::FindFocus();
    if (!always && focus && ShownInItsWindow(focus) &&
        wxGetTopLevelParent(const_cast<wxWindow*>(focus)) == wxGetTopLevelParent(&page))
        return;
    wxWindow* target = page.InitialFocus();
    if (!target) target = fallback;
    if (target) target->SetFocus();
}

namespace {

// Closes the list of a combo box that is open below `root`; true when there was one.
bool CloseOpenDropDown(wxWindow& root) {
    for (wxWindow* child : root.GetChildren()) {
        if (auto* combo = dynamic_cast<wxComboCtrl*>(child); combo && combo->IsPopupShown()) {
            combo->HidePopup();
            return true;
        }
        if (!child->IsTopLevel() && CloseOpenDropDown(*child)) return true;
    }
    return false;
}

}  // namespace

void KeepEscapeForDropDowns(wxWindow& sheet) {
    sheet.Bind(wxEVT_CHAR_HOOK, [&sheet](wxKeyEvent& event) {
        if (event.GetKeyCode() == WXK_ESCAPE && !event.HasAnyModifiers() && CloseOpenDropDown(sheet)) return;
        event.Skip();
    });
}

namespace {

// A field of one line, where Return has nothing of its own to do: not a field of several lines,
// nor the field of a combo control whose list is open (Return picks from the list there).
bool IsOneLineField(const wxWindow* focus) {
    if (const auto* text = dynamic_cast<const wxTextCtrl*>(focus)) {
        const auto* combo = dynamic_cast<const wxComboCtrl*>(focus->GetParent());
        return !text->IsMultiLine() && !(combo && combo->IsPopupShown());
    }
    return dynamic_cast<const wxComboBox*>(focus) != nullptr;
}

}  // namespace

void PressDefaultAtOnceOnReturn(wxTopLevelWindow& sheet) {
    sheet.Bind(wxEVT_CHAR_HOOK, [&sheet](wxKeyEvent& event) {
        const int key = event.GetKeyCode();
        // The window the key went to: the toolkit's focus, whatever the last click told.
        auto* field = dynamic_cast<wxWindow*>(event.GetEventObject());
        wxWindow* button = sheet.GetDefaultItem();
        const bool returnKey = (key == WXK_RETURN || key == WXK_NUMPAD_ENTER) && !event.HasAnyModifiers();
        // Only the sheet's own fields: a dialog it opened has its own default button.
        const bool ownField = field && wxGetTopLevelParent(field) == &sheet && IsOneLineField(field);
        if (returnKey && ownField && button && button->IsEnabled() && button->IsShownOnScreen()) {
            wxCommandEvent click(wxEVT_BUTTON, button->GetId());
            click.SetEventObject(button);
            button->GetEventHandler()->ProcessEvent(click);
            return;
        }
        event.Skip();
    });
}

namespace {

// The work area of the screen that shows `window` (the first screen's while it is not shown).
wxRect WorkAreaOf(const wxWindow& window) {
    const int display = wxDisplay::GetFromWindow(&window);
    return wxDisplay(display == wxNOT_FOUND ? 0u : static_cast<unsigned>(display)).GetClientArea();
}

}  // namespace

int WorkAreaWidth(const wxWindow& window) { return WorkAreaOf(window).GetWidth(); }

int WorkAreaHeight(const wxWindow& window) { return WorkAreaOf(window).GetHeight(); }
