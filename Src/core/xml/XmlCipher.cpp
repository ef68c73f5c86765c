/*
 * Encrypts and decrypts store bytes in place with OpenSSL. Both public functions call Transform
 * with a direction flag. Transform derives the key from the password and runs one cipher pass into
 * a new buffer. It swaps that buffer in only on success, so a failure leaves the caller's bytes
 * unchanged.
 */
#include "core/xml/XmlCipher.h"

#include <openssl/evp.h>

#include <array>
#include <memory>

#include "platform/TextCodec.h"

namespace tw {

namespace {

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

bool DeriveKey(const std::wstring& password, std::array<unsigned char, 16>& key) {
    const std::string utf16 = WideToUtf16Le(password);
    unsigned int length = 0;
    // Succeeds only when the digest call works and yields exactly 16 bytes, the AES-128 key size.
    return EVP_Digest(utf16.data(), utf16.size(), key.data(), &length, EVP_md5(), nullptr) == 1 && length == key.size();
}

bool Transform(std::string& bytes, const std::wstring& password, bool encrypt) {
    std::array<unsigned char, 16> key{};
    const std::array<unsigned char, 16> iv{};
    if (!DeriveKey(password, key)) return false;
    CipherContext context(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!context) return false;
    if (EVP_CipherInit_ex(context.get(), EVP_aes_128_cbc(), nullptr, key.data(), iv.data(), encrypt ? 1 : 0) != 1)
        return false;
    // Keeps the input length plus a block of padding within int, the length type of the OpenSSL
    // calls.
    if (bytes.size() > static_cast<std::size_t>(INT32_MAX) - 32) return false;
    // One block more than the input: encryption with padding adds 1 to 16 bytes (32 in, 48 out),
    // and decryption's output is never longer than its input.
    std::string out(bytes.size() + 16, '\0');
    int written = 0, last = 0;
    auto* const outData = reinterpret_cast<unsigned char*>(out.data());
    if (EVP_CipherUpdate(context.get(), outData, &written, reinterpret_cast<const unsigned char*>(bytes.data()),
                         static_cast<int>(bytes.size())) != 1)
        return false;
    if (EVP_CipherFinal_ex(context.get(), outData + written, &last) != 1) return false;
    out.resize(static_cast<std::size_t>(written + last));
    bytes.swap(out);
    return true;
}

}  // namespace

bool EncryptStoreBytes(std::string& bytes, const std::wstring& password) { return Transform(bytes, password, true); }

bool DecryptStoreBytes(std::string& bytes, const std::wstring& password) { return Transform(bytes, password, false); }

}  // namespace tw
