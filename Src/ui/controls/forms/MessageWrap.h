// Message texts broken into lines that fit the screen: a box as wide as its longest line (a
// path, a server's long reason) would otherwise stand out of the screen, its end unreadable.
#pragma once

#include <wx/string.h>

#include <functional>

class wxWindow;

namespace tw::ui {

// Breaks every line of `text` that `measure` finds wider than `maxWidth` pixels: after the last
// blank that keeps it inside, else after the last "/" or "\" (a path), else between characters.
// Line breaks already there stay; nothing is dropped but the blank a break replaces.
wxString WrapMessageText(const wxString& text, int maxWidth, const std::function<int(const wxString&)>& measure);

// The width `measure` finds for the widest line of `text`.
int WidestLine(const wxString& text, const std::function<int(const wxString&)>& measure);

// The width `measure` finds for the widest word of `text` (words stand between blanks and line
// ends): lines narrower than that break inside a word.
int WidestWord(const wxString& text, const std::function<int(const wxString&)>& measure);

// The text wrapped for a message box over `parent` (or the primary display), in the font such a
// box shows it in.
wxString WrapForScreen(const wxString& text, wxWindow* parent);

}  // namespace tw::ui
