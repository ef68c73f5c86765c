#include "ui/controls/forms/UiMessageBox.h"

#include <wx/msgdlg.h>
// After the dialog base it builds on.
#include <wx/generic/msgdlgg.h>
#include <wx/thread.h>

#include <cstdio>
#include <cwchar>
#include <utility>

#include "platform/TextCodec.h"
#include "stores/MessageHook.h"
#include "ui/controls/forms/MessageWrap.h"

namespace tw::ui {

namespace {

MessageAnswerHook& AnswerHook() {
    static MessageAnswerHook hook;
    return hook;
}

long IconStyle(MessageIcon icon) {
    switch (icon) {
        case MessageIcon::Information:
            return wxICON_INFORMATION;
        case MessageIcon::Warning:
            return wxICON_WARNING;
        case MessageIcon::Error:
            return wxICON_ERROR;
    }
    return wxICON_INFORMATION;
}

}  // namespace

void SetMessageAnswerHook(MessageAnswerHook hook) { AnswerHook() = std::move(hook); }

bool HasMessageAnswerHook() { return static_cast<bool>(AnswerHook()); }

int ShowMessage(const wxString& text, long style, wxWindow* parent) {
    const wxString caption(kProductTitle);
    if (AnswerHook()) return AnswerHook()(text, caption, style);
    // The toolkit's own box runs a loop of its own that no code can end; this one runs the
    // program's modal loop, which the end of the program ends with the other dialogs.
    wxGenericMessageDialog box(parent, WrapForScreen(text, parent), caption, style);
    // Left to itself the dialog presses its affirmative button for Escape when it has no
    // Cancel: Yes, the answer that discards or replaces something.
    box.SetEscapeId(MessageEscapeId(style));
    return MessageAnswerOf(box.ShowModal(), style);
}

int MessageEscapeId(long style) {
    if (style & wxCANCEL) return wxID_CANCEL;
    if (style & wxYES_NO) return wxID_NO;
    return wxID_OK;
}

int MessageAnswerOf(int endId, long style) {
    switch (endId) {
        case wxID_OK:
            if (style & wxOK) return wxOK;
            break;
        case wxID_YES:
            if (style & wxYES_NO) return wxYES;
            break;
        case wxID_NO:
            if (style & wxYES_NO) return wxNO;
            break;
        default:
            break;
    }
    // Any other end (the box closed from outside, the program ending) is the escape answer.
    switch (MessageEscapeId(style)) {
        case wxID_CANCEL:
            return wxCANCEL;
        case wxID_NO:
            return wxNO;
        default:
            return wxOK;
    }
}

void RouteLibraryMessagesToWindows() {
    SetMessageBoxHook([](const std::wstring& caption, const std::wstring& text, MessageIcon icon) {
        // Worker threads never touch a window: their messages go to standard error.
        if (!wxIsMainThread()) {
            std::fwprintf(stderr, L"%ls: %ls\n", caption.c_str(), text.c_str());
            return;
        }
        ShowMessage(wxString(text), wxOK | IconStyle(icon));
    });
}

}  // namespace tw::ui
