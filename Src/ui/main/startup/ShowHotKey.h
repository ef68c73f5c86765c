// The key combination that brings the program window back from anywhere: an X11 key grab on a
// connection of its own, served by a thread of its own. A press is passed on from that thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "execution/link/ServiceChannels.h"
#include "platform/WorkerThread.h"

namespace tw {

// The X11 modifier mask of the hot-key control's bits: 1 Shift, 2 Ctrl, 4 Alt. Bit 8 marks an
// extended key, not a modifier, and is ignored.
std::uint16_t HotKeyModifiers(int bits);
// The X11 key symbol of a virtual-key code (letters, digits, function, editing, cursor, key
// pad and punctuation keys); 0 for a code without one.
std::uint32_t KeysymOfVirtualKey(int virtualKey);

}  // namespace tw

// The owner of the hot key, as the main window reaches it: the application object. Window
// tests run the main window under an application of their own, which has none.
class IShowHotKeyOwner {
public:
    // The bits of the hot-key control and a virtual-key code; also after the general options
    // change.
    virtual void RegisterShowHotKey(int bits, int key) = 0;
    virtual void UnregisterShowHotKey() = 0;

protected:
    ~IShowHotKeyOwner() = default;
};

class CShowHotKey {
public:
    enum Result {
        kRegistered = 0,
        kTaken = 1,       // another client holds the combination
        kNoDisplay = -1,  // no X11 display: no hot key
        kNoKey = -2,      // the key code has no key on this keyboard
        kNoThread = -3,   // no thread could serve the key
    };

    CShowHotKey();
    ~CShowHotKey();
    CShowHotKey(const CShowHotKey&) = delete;
    CShowHotKey& operator=(const CShowHotKey&) = delete;

    // Gives up the former combination, then grabs this one for every Caps Lock and Num Lock
    // state. `onPress` runs on the hot key's thread.
    Result Register(int bits, int virtualKey, std::function<void()> onPress);
    void Unregister();

private:
    struct Connection;
    void Serve();

    std::unique_ptr<Connection> connection_;
    tw::WakeEvent stop_;
    std::function<void()> onPress_;
    tw::WorkerThread thread_;
};
