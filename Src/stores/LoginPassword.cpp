/*
 * Hashes and checks the login password with OpenSSL PBKDF2-HMAC-SHA256. Hashing draws a 16-byte
 * random salt, derives a 32-byte hash over 210000 iterations, and joins the marker, the count, the
 * salt hex and the hash hex with '$'. Matching parses that text back, derives again from the
 * stored salt and count, and compares with CRYPTO_memcmp. A stored value without the marker is
 * compared as clear text. LoginMatches checks the user name and the password together.
 */
#include "stores/LoginPassword.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/text/HexText.h"
#include "platform/TextCodec.h"

namespace tw {
namespace {

// Enough to make guessing slow while the login still opens at once.
constexpr unsigned kIterations = 210000;
constexpr std::size_t kSaltBytes = 16;
constexpr std::size_t kHashBytes = 32;
// Upper bound for a parsed iteration count, so that a damaged stored value cannot make one check
// run for a very long time.
constexpr unsigned kMaxIterations = 10'000'000;

std::wstring Hex(const unsigned char* bytes, std::size_t size) {
    return Utf8ToWide(HexOf(std::string_view(reinterpret_cast<const char*>(bytes), size)));
}

// False for empty text or text that does not decode, so an empty salt or hash field fails the
// parse. On failure `bytes` is left as it was.
bool FromHex(std::wstring_view text, std::vector<unsigned char>& bytes) {
    const std::optional<std::string> decoded = BytesOfHex(WideToUtf8(std::wstring(text)));
    if (text.empty() || !decoded) return false;
    bytes.assign(decoded->begin(), decoded->end());
    return true;
}

// The password is hashed as UTF-8 bytes, so the same text gives the same hash whatever the size of
// wchar_t.
bool Derive(const std::wstring& clear, const std::vector<unsigned char>& salt, unsigned iterations,
            std::array<unsigned char, kHashBytes>& out) {
    const std::string bytes = WideToUtf8(clear);
    return PKCS5_PBKDF2_HMAC(bytes.data(), static_cast<int>(bytes.size()), salt.data(), static_cast<int>(salt.size()),
                             static_cast<int>(iterations), EVP_sha256(), static_cast<int>(out.size()), out.data()) == 1;
}

bool SameText(const std::wstring& a, const std::wstring& b) {
    const std::string left = WideToUtf8(a);
    const std::string right = WideToUtf8(b);
    // The length shows, the content does not.
    return left.size() == right.size() && CRYPTO_memcmp(left.data(), right.data(), left.size()) == 0;
}

// "pbkdf2-sha256$<iterations>$<salt hex>$<hash hex>"
struct ParsedHash {
    unsigned iterations = 0;
    std::vector<unsigned char> salt;
    std::vector<unsigned char> hash;
};

// Precondition: `stored` begins with the marker, which remove_prefix cuts off unchecked. Both
// callers test IsHashedLoginPassword first.
bool Parse(const std::wstring& stored, ParsedHash& parsed) {
    std::wstring_view rest(stored);
    rest.remove_prefix(std::wstring_view(kLoginHashMarker).size());
    const auto first = rest.find(L'$');
    // Both '$' must be present after the marker. Without them the value is damaged.
    const auto second = first == std::wstring_view::npos ? first : rest.find(L'$', first + 1);
    if (second == std::wstring_view::npos) return false;
    const std::wstring_view count = rest.substr(0, first);
    // At most 8 digits keeps the value below 100,000,000, so the loop cannot overflow before the
    // cap check. "210000$..." gives 210000.
    if (count.empty() || count.size() > 8) return false;
    unsigned long iterations = 0;
    for (const wchar_t c : count) {
        if (c < L'0' || c > L'9') return false;
        iterations = iterations * 10 + static_cast<unsigned long>(c - L'0');
    }
    if (iterations == 0 || iterations > kMaxIterations) return false;
    parsed.iterations = static_cast<unsigned>(iterations);
    // The salt is the text between the two '$' and may have any non-empty length. The hash is the
    // rest and must be exactly 32 bytes.
    return FromHex(rest.substr(first + 1, second - first - 1), parsed.salt) &&
           FromHex(rest.substr(second + 1), parsed.hash) && parsed.hash.size() == kHashBytes;
}

}  // namespace

bool IsHashedLoginPassword(const std::wstring& stored) { return stored.starts_with(kLoginHashMarker); }

std::wstring HashLoginPassword(const std::wstring& clear) {
    // An empty result means no login is asked.
    if (clear.empty()) return {};
    std::vector<unsigned char> salt(kSaltBytes);
    std::array<unsigned char, kHashBytes> hash{};
    // On failure only the marker comes back. Parse finds no '$' after it, so that value matches no
    // typed password.
    if (RAND_bytes(salt.data(), static_cast<int>(salt.size())) != 1 || !Derive(clear, salt, kIterations, hash)) {
        // Never fall back to the clear text: a password that cannot be hashed is not set.
        return kLoginHashMarker;
    }
    return kLoginHashMarker + std::to_wstring(kIterations) + L"$" + Hex(salt.data(), salt.size()) + L"$" +
           Hex(hash.data(), hash.size());
}

bool LoginPasswordMatches(const std::wstring& stored, const std::wstring& typed) {
    // A value without the marker is a clear password and is compared as text.
    if (!IsHashedLoginPassword(stored)) return SameText(stored, typed);
    ParsedHash parsed;
    std::array<unsigned char, kHashBytes> hash{};
    if (!Parse(stored, parsed) || !Derive(typed, parsed.salt, parsed.iterations, hash)) return false;
    // Parse has checked that the stored hash has 32 bytes, the same size as `hash`.
    return CRYPTO_memcmp(hash.data(), parsed.hash.data(), hash.size()) == 0;
}

bool LoginMatches(const TOptions& options, const std::wstring& username, const std::wstring& password) {
    // Both always compared, so the time does not tell which one was wrong.
    const bool user = SameText(options.Username, username);
    const bool pass = LoginPasswordMatches(options.Password, password);
    return user && pass;
}

}  // namespace tw

// An empty `clear` stores an empty password, which removes the login.
void SetLoginPassword(TOptions& options, const std::wstring& clear) { options.Password = tw::HashLoginPassword(clear); }
