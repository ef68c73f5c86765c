#include "stores/StoreBlocks.h"

#include <cstdlib>

#include "core/store/TaskFieldTable.h"
#include "core/text/TextHelpers.h"

namespace tw {
namespace {

// The children of the node that the "/"-separated key path names in the task layout.
const FieldNodes& ChildrenAt(const wchar_t* path) {
    const std::vector<std::wstring> keys = SplitString(path, L"/");
    const FieldNodes* nodes = &TaskFieldTable();
    for (const auto& key : keys) {
        const FieldNode* found = nullptr;
        for (const auto& node : *nodes) {
            if (node.key == key) {
                found = &node;
                break;
            }
        }
        // The paths are constants of this file; a miss is a programming error that the
        // tests catch at once.
        if (!found) std::abort();
        nodes = &found->children;
    }
    return *nodes;
}

}  // namespace

const FieldNodes& ConnectionBlockFields() {
    static const FieldNodes& nodes = ChildrenAt(L"DataBase/SourceServer");
    return nodes;
}

const FieldNodes& FtpConnectFields() {
    static const FieldNodes& nodes = ChildrenAt(L"Backup/BackupFilesOptions/FtpConnect");
    return nodes;
}

}  // namespace tw
