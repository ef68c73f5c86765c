#include <cstdlib>
#include <mutex>

#include "core/EncryptedXmlDocument.h"
#include "platform/TextCodec.h"

namespace tw {

namespace {

std::mutex g_passwordLock;
std::wstring g_passwordSetting;

}  // namespace

const std::wstring& BuiltInStorePassword() {
    static const std::wstring value = L"Tw-Store#Key!2026@Mq";
    return value;
}

std::wstring StorePassword() {
    {
        std::lock_guard<std::mutex> guard(g_passwordLock);
        if (!g_passwordSetting.empty()) return g_passwordSetting;
    }
    if (const char* fromEnvironment = std::getenv("TW_STORE_PASSWORD"); fromEnvironment && *fromEnvironment)
        return Utf8ToWide(fromEnvironment);
    return BuiltInStorePassword();
}

void SetStorePassword(const std::wstring& password) {
    std::lock_guard<std::mutex> guard(g_passwordLock);
    g_passwordSetting = password;
}

}  // namespace tw
