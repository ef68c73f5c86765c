/*
 * Maps between the four-entry encryption list and the record's method and key strength. Example:
 * method 4 with strength 192 gives index 2, and index 2 stores method 4 with strength 192.
 */
#include "ui/dialogs/options/CompressionChoice.h"

namespace {

constexpr int kAesMethod = 4;
constexpr int kAesStrengths[] = {128, 192, 256};

}  // namespace

int EncryptionIndexOf(const TCompress& compress) {
    if (compress.EncryptMethod != kAesMethod) return 0;
    for (int i = 0; i < 3; ++i)
        if (compress.Strength == kAesStrengths[i]) return i + 1;
    return 0;
}

void StoreEncryptionIndex(int index, TCompress& compress) {
    if (index == 0) {
        compress.EncryptMethod = -1;
        compress.Strength = 0;
    } else if (index >= 1 && index <= 3) {
        compress.EncryptMethod = kAesMethod;
        compress.Strength = kAesStrengths[index - 1];
    } else {
        compress.EncryptMethod = 0;
        compress.Strength = 0;
    }
}
