// The cipher of the data files: AES-128-CBC, zero IV, PKCS#7 padding, key = MD5 of the
// password's UTF-16LE bytes (no byte-order mark, no terminator).
#pragma once

#include <string>

namespace tw {

// Both work in place; false when the cipher fails (for decryption: wrong key or a size that
// is not a whole number of blocks, which the padding check reveals).
bool EncryptStoreBytes(std::string& bytes, const std::wstring& password);
bool DecryptStoreBytes(std::string& bytes, const std::wstring& password);

}  // namespace tw
