#include "stores/TaskFolderNames.h"

#include <openssl/evp.h>

#include <vector>

#include "platform/TextCodec.h"

namespace {

std::wstring Base64OfBytes(const std::string& bytes)
{
    // Four output characters per three input bytes, plus the terminator EVP writes.
    std::vector<unsigned char> out(4 * ((bytes.size() + 2) / 3) + 1);
    const int written = EVP_EncodeBlock(out.data(), reinterpret_cast<const unsigned char*>(bytes.data()),
                                        static_cast<int>(bytes.size()));
    return std::wstring(out.begin(), out.begin() + (written > 0 ? written : 0));
}

}  // namespace

void EncodeText(const std::wstring& text, std::wstring& out)
{
    out = Base64OfBytes(tw::WideToUtf16Le(text));
}

void EncodeTaskFolderName(const std::wstring& tag, const std::wstring& id, std::wstring& name)
{
    EncodeText(id + tag + id, name);
}

namespace tw {

std::wstring TaskFolderNameForId(int taskId)
{
    std::wstring name;
    EncodeTaskFolderName(kTaskFolderTag, std::to_wstring(taskId), name);
    return name;
}

}  // namespace tw
