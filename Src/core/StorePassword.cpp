/*
 * Picks the password the store uses. A value set at run time wins, then a non-empty environment
 * variable, then the built-in value. The setting is guarded by a mutex because saves on worker
 * threads read it.
 */
#include <cstdlib>
#include <mutex>

#include "core/EncryptedXmlDocument.h"
#include "platform/NoDestructor.h"
#include "platform/TextCodec.h"

namespace tw {

namespace {

// Read by every save, on worker threads too: never destroyed.
NoDestructor<std::mutex> g_passwordLock;
NoDestructor<std::wstring> g_passwordSetting;

}  // namespace

const std::wstring& BuiltInStorePassword() {
    static const NoDestructor<std::wstring> value(L"Tw-Store#Key!2026@Mq");
    return value.get();
}

std::wstring StorePassword() {
    {
        std::lock_guard<std::mutex> guard(g_passwordLock.get());
        // The copy is made while the lock is held, so a concurrent SetStorePassword cannot change
        // it mid-copy.
        if (!g_passwordSetting.get().empty()) return g_passwordSetting.get();
    }
    // The environment is read on each call rather than cached, and is converted from UTF-8.
    if (const char* fromEnvironment = std::getenv("TW_STORE_PASSWORD"); fromEnvironment && *fromEnvironment)
        return Utf8ToWide(fromEnvironment);
    return BuiltInStorePassword();
}

void SetStorePassword(const std::wstring& password) {
    std::lock_guard<std::mutex> guard(g_passwordLock.get());
    g_passwordSetting.get() = password;
}

}  // namespace tw
