/*
 * Turns the hot-key control's bits and a virtual-key code into an X11 modifier mask and a key
 * symbol, then grabs the matching keycode on the root window over a connection of its own.
 * Register first gives up any former grab and grabs once per Caps Lock and Num Lock state. It then
 * starts a thread in Serve that calls onPress on key presses. Unregister wakes that thread through
 * stop_, joins it and drops the connection, whose destructor releases the grabs.
 */
#include "ui/main/startup/ShowHotKey.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace tw {
namespace {

constexpr std::uint32_t kNumLockKeysym = 0xff7f;

struct KeyRow {
    int virtualKey;
    std::uint32_t keysym;
};

constexpr std::array kNamedKeys{
    KeyRow{0x08, 0xff08}, KeyRow{0x09, 0xff09}, KeyRow{0x0D, 0xff0d}, KeyRow{0x13, 0xff13}, KeyRow{0x1B, 0xff1b},
    KeyRow{0x20, 0x0020}, KeyRow{0x21, 0xff55}, KeyRow{0x22, 0xff56}, KeyRow{0x23, 0xff57}, KeyRow{0x24, 0xff50},
    KeyRow{0x25, 0xff51}, KeyRow{0x26, 0xff52}, KeyRow{0x27, 0xff53}, KeyRow{0x28, 0xff54}, KeyRow{0x2C, 0xff61},
    KeyRow{0x2D, 0xff63}, KeyRow{0x2E, 0xffff}, KeyRow{0x6A, 0xffaa}, KeyRow{0x6B, 0xffab}, KeyRow{0x6D, 0xffad},
    KeyRow{0x6E, 0xffae}, KeyRow{0x6F, 0xffaf}, KeyRow{0xBA, 0x003b}, KeyRow{0xBB, 0x003d}, KeyRow{0xBC, 0x002c},
    KeyRow{0xBD, 0x002d}, KeyRow{0xBE, 0x002e}, KeyRow{0xBF, 0x002f}, KeyRow{0xC0, 0x0060}, KeyRow{0xDB, 0x005b},
    KeyRow{0xDC, 0x005c}, KeyRow{0xDD, 0x005d}, KeyRow{0xDE, 0x0027},
};

// xcb replies are for the caller to free with std::free; this pointer frees them when it goes out
// of scope.
template <class Reply>
using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

template <class Reply>
ReplyPtr<Reply> Owned(Reply* reply) {
    return ReplyPtr<Reply>(reply, &std::free);
}

}  // namespace

std::uint16_t HotKeyModifiers(int bits) {
    std::uint16_t mask = 0;
    // Example: bits 3 (Shift and Ctrl) give SHIFT | CONTROL. Bit 8 is never tested, so 11 gives
    // the same mask.
    if (bits & 1) mask |= XCB_MOD_MASK_SHIFT;
    if (bits & 2) mask |= XCB_MOD_MASK_CONTROL;
    if (bits & 4) mask |= XCB_MOD_MASK_1;
    return mask;
}

std::uint32_t KeysymOfVirtualKey(int virtualKey) {
    // Letters map to their lower-case symbol: 'C' (0x43) gives 0x43 - 0x41 + 0x61 = 0x63. Digits
    // keep their code. The next two ranges map by offset, so 0x62 gives 0xffb2 and 0x71 gives
    // 0xffbf.
    if (virtualKey >= 'A' && virtualKey <= 'Z') return static_cast<std::uint32_t>(virtualKey - 'A' + 'a');
    if (virtualKey >= '0' && virtualKey <= '9') return static_cast<std::uint32_t>(virtualKey);
    if (virtualKey >= 0x60 && virtualKey <= 0x69) return 0xffb0 + static_cast<std::uint32_t>(virtualKey - 0x60);
    if (virtualKey >= 0x70 && virtualKey <= 0x87) return 0xffbe + static_cast<std::uint32_t>(virtualKey - 0x70);
    for (const KeyRow& row : kNamedKeys) {
        if (row.virtualKey == virtualKey) return row.keysym;
    }
    return 0;
}

}  // namespace tw

struct CShowHotKey::Connection {
    xcb_connection_t* link = nullptr;
    xcb_window_t root = 0;
    xcb_keycode_t keycode = 0;
    std::vector<std::uint16_t> grabbed;

    ~Connection() {
        if (!link) return;
        for (const std::uint16_t mods : grabbed) xcb_ungrab_key(link, keycode, root, mods);
        xcb_flush(link);
        xcb_disconnect(link);
    }

    // The keycodes that carry one of the key symbols, first found first.
    std::vector<xcb_keycode_t> KeycodesOf(std::uint32_t keysym) const {
        const xcb_setup_t* setup = xcb_get_setup(link);
        // The mapping covers every keycode from min to max, with keysyms_per_keycode symbols each,
        // laid out row by row; with min 8 and max 255 that is 248 rows.
        const int count = setup->max_keycode - setup->min_keycode + 1;
        const auto reply = tw::Owned(xcb_get_keyboard_mapping_reply(
            link, xcb_get_keyboard_mapping(link, setup->min_keycode, static_cast<std::uint8_t>(count)), nullptr));
        std::vector<xcb_keycode_t> codes;
        if (!reply) return codes;
        const xcb_keysym_t* symbols = xcb_get_keyboard_mapping_keysyms(reply.get());
        const int perCode = reply->keysyms_per_keycode;
        for (int code = 0; code < count; ++code) {
            for (int column = 0; column < perCode; ++column) {
                if (symbols[code * perCode + column] == keysym) {
                    codes.push_back(static_cast<xcb_keycode_t>(setup->min_keycode + code));
                    // One match is enough for a keycode, so each keycode appears once, in rising
                    // order.
                    break;
                }
            }
        }
        return codes;
    }

    // The modifier bit that Num Lock sets on this keyboard; 0 when it has none.
    std::uint16_t NumLockMask() const {
        const std::vector<xcb_keycode_t> numLock = KeycodesOf(tw::kNumLockKeysym);
        const auto reply = tw::Owned(xcb_get_modifier_mapping_reply(link, xcb_get_modifier_mapping(link), nullptr));
        if (!reply || numLock.empty()) return 0;
        const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(reply.get());
        const int perModifier = reply->keycodes_per_modifier;
        // The modifier map has 8 rows of keycodes_per_modifier slots, with 0 marking an unused
        // slot. The first row holding a Num Lock keycode gives the bit; row 4, for example, gives
        // 0x10.
        for (int modifier = 0; modifier < 8; ++modifier) {
            for (int i = 0; i < perModifier; ++i) {
                const xcb_keycode_t code = codes[modifier * perModifier + i];
                for (const xcb_keycode_t wanted : numLock) {
                    if (code != 0 && code == wanted) return static_cast<std::uint16_t>(1u << modifier);
                }
            }
        }
        return 0;
    }
};

CShowHotKey::CShowHotKey() = default;

CShowHotKey::~CShowHotKey() { Unregister(); }

void CShowHotKey::Unregister() {
    if (thread_.IsStarted()) {
        // The thread's only wait also watches the stop.
        stop_.Set();
        thread_.Join(tw::kInfinite);
    }
    // The stop is cleared only after the join, so the next thread Register starts does not end at
    // once. The connection goes last because Serve reads it until it returns.
    stop_.Reset();
    connection_.reset();
}

CShowHotKey::Result CShowHotKey::Register(int bits, int virtualKey, std::function<void()> onPress) {
    Unregister();
    auto connection = std::make_unique<Connection>();
    int screenNumber = 0;
    connection->link = xcb_connect(nullptr, &screenNumber);
    // xcb_connect returns a connection object even when it fails, so the error is checked on that
    // object rather than on null.
    if (xcb_connection_has_error(connection->link)) {
        // Without X11 there is no hot key; the handle is freed all the same.
        xcb_disconnect(connection->link);
        connection->link = nullptr;
        return kNoDisplay;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection->link));
    for (int i = 0; i < screenNumber && screens.rem; ++i) xcb_screen_next(&screens);
    connection->root = screens.data->root;
    const std::vector<xcb_keycode_t> codes = connection->KeycodesOf(tw::KeysymOfVirtualKey(virtualKey));
    // On these early returns nothing is grabbed yet, and the local Connection's destructor
    // disconnects. Only the first keycode carrying the symbol is grabbed.
    if (tw::KeysymOfVirtualKey(virtualKey) == 0 || codes.empty()) return kNoKey;
    connection->keycode = codes.front();
    const std::uint16_t mods = tw::HotKeyModifiers(bits);
    const std::uint16_t numLock = connection->NumLockMask();
    // X matches a grab's modifiers exactly, so the key is also grabbed with Caps Lock, Num Lock
    // and both set. Without a Num Lock bit, the last two entries repeat the first two and are
    // skipped below, giving two grabs instead of four.
    const std::array<std::uint16_t, 4> locks{0, XCB_MOD_MASK_LOCK, numLock,
                                             static_cast<std::uint16_t>(XCB_MOD_MASK_LOCK | numLock)};
    for (const std::uint16_t lock : locks) {
        const std::uint16_t combination = mods | lock;
        if (std::find(connection->grabbed.begin(), connection->grabbed.end(), combination) != connection->grabbed.end())
            continue;
        const xcb_void_cookie_t cookie =
            xcb_grab_key_checked(connection->link, 1, connection->root, combination, connection->keycode,
                                 XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
        // xcb_request_check waits for the server's answer to the checked request, so a refused
        // grab is known here rather than as a later error event.
        if (xcb_generic_error_t* error = xcb_request_check(connection->link, cookie)) {
            std::free(error);
            std::fprintf(stderr, "tarnwell: the hot key is taken by another program\n");
            return kTaken;  // the combinations grabbed so far go with the connection
        }
        connection->grabbed.push_back(combination);
    }
    // The stop's descriptor is made once and kept across registrations.
    if (stop_.Fd() < 0 && !stop_.Create()) return kNoDisplay;
    connection_ = std::move(connection);
    onPress_ = std::move(onPress);
    if (!thread_.Start([this] {
            Serve();
            return 0;
        })) {
        std::fprintf(stderr, "tarnwell: no thread could serve the hot key\n");
        connection_.reset();
        return kNoThread;
    }
    return kRegistered;
}

void CShowHotKey::Serve() {
    xcb_connection_t* link = connection_->link;
    const int fd = xcb_get_file_descriptor(link);
    for (;;) {
        // Events already queued inside xcb would not make the descriptor readable, so the queue is
        // drained before each wait.
        while (xcb_generic_event_t* event = xcb_poll_for_event(link)) {
            // The top bit of response_type marks an event sent by another client; masking it off
            // counts such presses too.
            const bool press = (event->response_type & 0x7f) == XCB_KEY_PRESS;
            std::free(event);
            if (press && onPress_) onPress_();
        }
        if (xcb_connection_has_error(link)) return;
        // The wait has no time limit. The loop goes on only when the wait reports 1, the X
        // connection's place in the list; the stop or any other result ends the thread.
        if (tw::WaitReadable({stop_.Fd(), fd}, -1) != 1) return;
    }
}
