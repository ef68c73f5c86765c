/*
 * Supplies the store cipher's password: the TW_STORE_PASSWORD environment variable, converted from
 * UTF-8, when it is set and non-empty, otherwise the built-in value.
 */
#include <cstdlib>

#include "core/xml/EncryptedXmlDocument.h"
#include "platform/NoDestructor.h"
#include "platform/TextCodec.h"

namespace tw {

const std::wstring& BuiltInStorePassword() {
    static const NoDestructor<std::wstring> value(L"Tw-Store#Key!2026@Mq");
    return value.get();
}

std::wstring StorePassword() {
    if (const char* fromEnvironment = std::getenv("TW_STORE_PASSWORD"); fromEnvironment && *fromEnvironment)
        return Utf8ToWide(fromEnvironment);
    return BuiltInStorePassword();
}

}  // namespace tw
