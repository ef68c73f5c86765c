/*
 * Routes library message boxes through one process-wide hook function, guarded by a mutex.
 */
#include "stores/MessageHook.h"

#include <cstdio>
#include <mutex>

#include "platform/NoDestructor.h"
#include "platform/TextCodec.h"

namespace tw {
namespace {

std::mutex& HookMutex() {
    static NoDestructor<std::mutex> m;
    return m.get();
}

MessageBoxHook& Hook() {
    static NoDestructor<MessageBoxHook> hook;
    return hook.get();
}

}  // namespace

void SetMessageBoxHook(MessageBoxHook hook) {
    const std::lock_guard lock(HookMutex());
    Hook() = std::move(hook);
}

void ShowMessageBox(const std::wstring& caption, const std::wstring& text, MessageIcon icon) {
    // The hook is copied under the lock and called after the lock is released. A hook that blocks
    // on a dialog, or calls SetMessageBoxHook itself, then does not hold the mutex, which is not
    // recursive.
    MessageBoxHook hook;
    {
        const std::lock_guard lock(HookMutex());
        hook = Hook();
    }
    if (hook) {
        hook(caption, text, icon);
        return;
    }
    const std::string line = WideToUtf8(caption) + ": " + WideToUtf8(text) + "\n";
    std::fputs(line.c_str(), stderr);
}

}  // namespace tw
