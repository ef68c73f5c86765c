#include "ui/controls/forms/MessageWrap.h"

#include <wx/arrstr.h>
#include <wx/dcscreen.h>
#include <wx/display.h>
#include <wx/settings.h>
#include <wx/window.h>

#include <algorithm>

namespace tw::ui {
namespace {

// The box's icon, margins and frame beside the text.
constexpr int kBoxChrome = 120;
constexpr int kLeastTextWidth = 240;

// One line that is too wide: the longest head that fits, cut where a reader expects it.
std::size_t BreakPoint(const wxString& line, int maxWidth, const std::function<int(const wxString&)>& measure) {
    // The longest head that fits, found by halving.
    std::size_t low = 1;
    std::size_t high = line.length();
    while (low < high) {
        const std::size_t middle = (low + high + 1) / 2;
        if (measure(line.Left(middle)) <= maxWidth)
            low = middle;
        else
            high = middle - 1;
    }
    const std::size_t fits = std::max<std::size_t>(low, 1);
    if (fits >= line.length()) return line.length();
    // A blank just after the head also ends a word that fits whole.
    for (std::size_t i = fits; i > 0; --i) {
        if (line[i] == ' ') return i;
    }
    for (std::size_t i = fits; i > 1; --i) {
        if (line[i - 1] == '/' || line[i - 1] == '\\') return i;
    }
    return fits;
}

// The width `measure` finds for the widest of `parts`.
int WidestOf(const wxArrayString& parts, const std::function<int(const wxString&)>& measure) {
    int widest = 0;
    for (const wxString& part : parts) widest = std::max(widest, measure(part));
    return widest;
}

}  // namespace

wxString WrapMessageText(const wxString& text, int maxWidth, const std::function<int(const wxString&)>& measure) {
    wxString out;
    wxString rest = text;
    for (;;) {
        const int newline = rest.Find('\n');
        wxString line = newline == wxNOT_FOUND ? rest : rest.Left(static_cast<std::size_t>(newline));
        while (!line.empty() && measure(line) > maxWidth) {
            const std::size_t at = BreakPoint(line, maxWidth, measure);
            if (at >= line.length()) break;
            out += line.Left(at) + "\n";
            line = line.Mid(at);
            if (!line.empty() && line[0] == ' ') line = line.Mid(1);
        }
        out += line;
        if (newline == wxNOT_FOUND) break;
        out += "\n";
        rest = rest.Mid(static_cast<std::size_t>(newline) + 1);
    }
    return out;
}

int WidestLine(const wxString& text, const std::function<int(const wxString&)>& measure) {
    return WidestOf(wxSplit(text, '\n', '\0'), measure);
}

int WidestWord(const wxString& text, const std::function<int(const wxString&)>& measure) {
    wxString words = text;
    words.Replace("\n", " ");
    return WidestOf(wxSplit(words, ' ', '\0'), measure);
}

wxString WrapForScreen(const wxString& text, wxWindow* parent) {
    const int index = parent ? wxDisplay::GetFromWindow(parent) : wxNOT_FOUND;
    const wxDisplay display(index == wxNOT_FOUND ? 0U : static_cast<unsigned>(index));
    // Two thirds of the screen read well and leave the window behind in view.
    const int width = std::max(kLeastTextWidth, display.GetClientArea().GetWidth() * 2 / 3 - kBoxChrome);
    wxScreenDC dc;
    dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
    return WrapMessageText(text, width, [&dc](const wxString& line) { return dc.GetTextExtent(line).x; });
}

}  // namespace tw::ui
