#include "ui/main/tray/FrameTray.h"

#include <wx/log.h>
#include <wx/menu.h>
#include <wx/notifmsg.h>
// After the toolkit's own: it builds on its base.
#include <wx/generic/notifmsg.h>
#include <wx/taskbar.h>

namespace {

constexpr int kBalloonSeconds = 2;
// The fields of the notification area's tip and balloon title.
constexpr std::size_t kTipLength = 127;
constexpr std::size_t kTitleLength = 63;

class CDesktopTray final : public IFrameTray, private wxTaskBarIcon {
public:
    explicit CDesktopTray(std::function<void(TTrayClick)> onClick) : onClick_(std::move(onClick)) {
        // The toolkit reports a single click as "activate", which some trays send only on the
        // button's release or as a double click: every one of them opens the window. The
        // answer runs after the tray's own signal, since it removes this very icon.
        const auto open = [this](wxTaskBarIconEvent&) { Answer(TTrayClick::Left); };
        Bind(wxEVT_TASKBAR_LEFT_DOWN, open);
        Bind(wxEVT_TASKBAR_LEFT_UP, open);
        Bind(wxEVT_TASKBAR_LEFT_DCLICK, open);
        Bind(wxEVT_TASKBAR_RIGHT_DOWN, [this](wxTaskBarIconEvent&) { Answer(TTrayClick::Right); });
    }
    ~CDesktopTray() override { RemoveIcon(); }

    bool Add(const wxIcon& icon, const wxString& tip, const wxString& balloonTitle,
             const wxString& balloonText) override {
        if (!SetIcon(icon, tip.Left(kTipLength))) return false;
        // No notification service is not worth a box: the icon is there all the same.
        const wxLogNull quiet;
        auto balloon = std::make_unique<wxNotificationMessage>(balloonTitle.Left(kTitleLength), balloonText);
        balloon->SetFlags(wxICON_INFORMATION);
        if (balloon->Show(kBalloonSeconds)) {
            balloon_ = std::move(balloon);
        } else {
            // No notification service on the desktop: a small window of our own says it.
            auto generic = std::make_unique<wxGenericNotificationMessage>(balloonTitle.Left(kTitleLength), balloonText);
            generic->SetFlags(wxICON_INFORMATION);
            generic->Show(kBalloonSeconds);
            balloon_ = std::move(generic);
        }
        return true;
    }
    void Remove() override { RemoveIcon(); }
    bool Shown() const override { return IsIconInstalled(); }
    void PopUp(wxMenu& menu) override { PopupMenu(&menu); }

private:
    void Answer(TTrayClick click) {
        // One answer for the press, release and double click of one click.
        if (answerPending_) return;
        answerPending_ = true;
        CallAfter([this, click] {
            answerPending_ = false;
            onClick_(click);
        });
    }

    std::function<void(TTrayClick)> onClick_;
    bool answerPending_ = false;
    // Kept while it shows.
    std::unique_ptr<wxNotificationMessageBase> balloon_;
};

}  // namespace

TTrayFactory DesktopTrayFactory() {
    return [](std::function<void(TTrayClick)> onClick) -> std::unique_ptr<IFrameTray> {
        if (!wxTaskBarIcon::IsAvailable()) return nullptr;
        return std::make_unique<CDesktopTray>(std::move(onClick));
    };
}
