/*
 * Names a task's folders after its id only: the Base64 of the UTF-16LE bytes of the decimal id
 * around the tag, so id 7 encodes "7TWS-Task7".
 */
#include "stores/TaskFolderNames.h"

#include "kit/text/Base64.h"
#include "platform/TextCodec.h"

void EncodeText(const std::wstring& text, std::wstring& out) {
    // Base64 output is plain ASCII, so reading it as UTF-8 yields the same characters.
    out = tw::Utf8ToWide(tw::EncodeBase64(tw::WideToUtf16Le(text)));
}

void EncodeTaskFolderName(const std::wstring& tag, const std::wstring& id, std::wstring& name) {
    EncodeText(id + tag + id, name);
}

namespace tw {

std::wstring TaskFolderNameForId(int taskId) {
    std::wstring name;
    EncodeTaskFolderName(kTaskFolderTag, std::to_wstring(taskId), name);
    return name;
}

}  // namespace tw
