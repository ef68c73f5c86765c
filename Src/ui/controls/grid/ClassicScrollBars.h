// Scroll bars that are always there. The toolkit's own show only while the pointer moves over
// them: a list or page cut at its edge would not say that it scrolls.
#pragma once

class wxWindow;

// Asks the toolkit for its classic bars on the window's scrolled area (it is loaded already: the
// call is looked up in it, the build needs no headers of it). Nothing where the toolkit lacks it.
void ShowClassicScrollBars(wxWindow& window);
