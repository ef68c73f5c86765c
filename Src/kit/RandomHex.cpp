/*
 * Returns `bytes` random bytes as lowercase hex, two digits per byte. The bytes come from
 * RAND_bytes, or from std::random_device when that call fails.
 */
#include "kit/RandomHex.h"

#include <openssl/rand.h>

#include <random>
#include <vector>

namespace tw {

std::string RandomHex(std::size_t bytes) {
    std::vector<unsigned char> raw(bytes);
    if (bytes > 0 && RAND_bytes(raw.data(), static_cast<int>(bytes)) != 1) {
        std::random_device device;
        // Only the low byte of each random_device value is kept.
        for (auto& b : raw) b = static_cast<unsigned char>(device());
    }
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes * 2);
    for (const unsigned char b : raw) {
        out += kDigits[b >> 4];
        out += kDigits[b & 15];
    }
    return out;
}

}  // namespace tw
