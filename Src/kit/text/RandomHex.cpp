/*
 * Fills a buffer with random bytes and returns them as lower-case hexadecimal text.
 */
#include "kit/text/RandomHex.h"

#include <openssl/rand.h>

#include <random>
#include <string_view>
#include <vector>

#include "kit/text/HexText.h"

namespace tw {

std::string RandomHex(std::size_t bytes) {
    std::vector<unsigned char> raw(bytes);
    // Zero bytes skip the generator and give an empty string; when OpenSSL's generator fails,
    // std::random_device fills each byte instead.
    if (bytes > 0 && RAND_bytes(raw.data(), static_cast<int>(bytes)) != 1) {
        std::random_device device;
        for (auto& b : raw) b = static_cast<unsigned char>(device());
    }
    return HexOf(std::string_view(reinterpret_cast<const char*>(raw.data()), raw.size()));
}

}  // namespace tw
