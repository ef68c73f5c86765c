// The icon in the notification area that stands for the hidden main window, with its balloon
// and menu. Where the desktop has no notification area there is no icon: the window is
// iconised instead, so it can never be stranded.
#pragma once

#include <wx/icon.h>
#include <wx/string.h>

#include <functional>
#include <memory>

class wxMenu;

enum class TTrayClick { Left, LeftDouble, Right };

class IFrameTray {
public:
    virtual ~IFrameTray() = default;
    // Shows the icon with its tip and a balloon (title and text) for a short while.
    virtual bool Add(const wxIcon& icon, const wxString& tip, const wxString& balloonTitle,
                     const wxString& balloonText) = 0;
    virtual void Remove() = 0;
    virtual bool Shown() const = 0;
    // The menu at the pointer; its commands go to the frame.
    virtual void PopUp(wxMenu& menu) = 0;
};

// Makes the tray of a frame: clicks go to `onClick`. nullptr where there is no notification
// area.
using TTrayFactory = std::function<std::unique_ptr<IFrameTray>(std::function<void(TTrayClick)> onClick)>;

// The desktop's notification area (wxTaskBarIcon), when it has one.
TTrayFactory DesktopTrayFactory();
