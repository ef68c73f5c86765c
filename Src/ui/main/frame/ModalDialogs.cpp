#include "ui/main/frame/ModalDialogs.h"

#include <wx/dialog.h>

#include <algorithm>

#include "ui/controls/forms/OwnCancel.h"

namespace {

// How often the end looks whether the dialogs' loops have unwound.
constexpr int kUnwindTickMs = 50;

}  // namespace

CModalDialogs::CModalDialogs() {
    timer_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { OnTick(); });
    Register();
}

CModalDialogs::~CModalDialogs() {
    timer_.Stop();
    Unregister();
}

void CModalDialogs::EndAllThen(std::function<void()> unwound) {
    ending_ = true;
    unwound_ = std::move(unwound);
    EndInnermost();
    // Never from here: this may itself run inside one of the loops being ended.
    timer_.Start(kUnwindTickMs);
}

int CModalDialogs::Enter(wxDialog* dialog) {
    if (ending_) return wxID_CANCEL;
    open_.push_back(dialog);
    return wxID_NONE;
}

void CModalDialogs::Exit(wxDialog* dialog) {
    const auto found = std::find(open_.rbegin(), open_.rend(), dialog);
    if (found != open_.rend()) open_.erase(std::next(found).base());
}

void CModalDialogs::EndInnermost() {
    // One at a time: the toolkit ends the loop that runs now, so an outer dialog's end asked
    // for while an inner loop runs would be lost. The next one ends at a later tick, from its
    // own loop, once the inner dialog's code has returned.
    if (open_.empty() || !open_.back()->IsModal()) return;
    wxDialog* innermost = open_.back();
    // A wait ends through its own cancel, so that its caller never reads what a still running
    // worker writes.
    if (auto* own = dynamic_cast<IOwnCancel*>(innermost)) {
        own->CancelFromOutside();
    } else {
        innermost->EndModal(wxID_CANCEL);
    }
}

void CModalDialogs::OnTick() {
    if (AnyOpen()) {
        EndInnermost();
        return;
    }
    timer_.Stop();
    if (auto unwound = std::move(unwound_)) unwound();
}
