/*
 * Turns the binary values that row events carry into SQL literal text. A packed decimal is read as
 * groups of nine digits in four big-endian bytes, with the sign kept in the top bit of the first
 * byte. The temporal types are offset big-endian integers whose bit fields hold the date and time
 * parts, followed by a signed fraction. Timestamps become FROM_UNIXTIME calls. Each Append
 * function adds to the end of the caller's string, and each that returns false does so before it
 * writes anything.
 */
#include "engine/binlog/BinlogValueText.h"

#include <cstdio>

#include "kit/text/HexText.h"

namespace tw {
namespace {

// A full group of nine decimal digits is one four-byte big-endian number, since 999999999 fits in
// 32 bits.
constexpr int kDigitsPerGroup = 9;
constexpr int kGroupBytes = 4;
// Bytes of a leading or trailing group of 0 to 8 digits.
constexpr int kLeftoverBytes[kDigitsPerGroup] = {0, 1, 1, 2, 2, 3, 3, 4, 4};

// AppendDateTime2 subtracts this from the five stored bytes before it unpacks the fields, and
// refuses any smaller value.
constexpr uint64_t kDateTimeIntOffset = 0x8000000000ULL;
// Subtracted from the three integer bytes of a TIME2 whose fraction takes no more than two bytes.
constexpr int64_t kTimeIntOffset = 0x800000;
// Subtracted from all six bytes at once when the TIME2 fraction takes three bytes.
constexpr int64_t kTimeOffset = 0x800000000000LL;

// snprintf returns the length it would have written, so a longer text is cut to the 63 characters
// the buffer kept; a negative return appends nothing.
void AppendFormatted(std::string& out, const char* format, auto... values) {
    char buffer[64];
    const int n = std::snprintf(buffer, sizeof buffer, format, values...);
    if (n > 0) out.append(buffer, static_cast<size_t>(n) < sizeof buffer ? static_cast<size_t>(n) : sizeof buffer - 1);
}

// The fraction of a packed temporal value in microseconds, read as the server writes it:
// a signed big-endian number of 1, 2 or 3 bytes scaled to six digits.
int64_t ReadFraction(const unsigned char* bytes, int fsp) {
    // One byte holds two fraction digits and two bytes hold four, so each is scaled to
    // microseconds: for example, a byte of 50 gives 500000.
    switch (TemporalFractionBytes(fsp)) {
        case 1:
            return static_cast<int64_t>(static_cast<signed char>(bytes[0])) * 10000;
        case 2:
            return static_cast<int64_t>(static_cast<int16_t>(ReadBigEndian(bytes, 2))) * 100;
        case 3: {
            int64_t value = static_cast<int64_t>(ReadBigEndian(bytes, 3));
            // Sign-extends 24 bits, so 0xFFFFFF reads as -1.
            if (value & 0x800000) value -= 0x1000000;
            return value;
        }
        default:
            return 0;
    }
}

// Prints all six digits and then keeps the first fsp of them, so 120000 microseconds with fsp 2
// gives ".12".
void AppendFractionDigits(std::string& out, int64_t microseconds, int fsp) {
    if (fsp <= 0) return;
    char digits[8];
    std::snprintf(digits, sizeof digits, "%06lld", static_cast<long long>(microseconds % 1000000));
    out += '.';
    out.append(digits, static_cast<size_t>(fsp));
}

bool ValidFsp(int fsp) { return fsp >= 0 && fsp <= 6; }

}  // namespace

// Builds the value from the last byte down, so {0x34, 0x12} gives 0x1234; with more than eight
// bytes the first ones shift out.
uint64_t ReadLittleEndian(const unsigned char* bytes, size_t count) {
    uint64_t value = 0;
    for (size_t i = count; i > 0; --i) value = (value << 8) | bytes[i - 1];
    return value;
}

// Builds the value from the first byte, so {0x12, 0x34} gives 0x1234.
uint64_t ReadBigEndian(const unsigned char* bytes, size_t count) {
    uint64_t value = 0;
    for (size_t i = 0; i < count; ++i) value = (value << 8) | bytes[i];
    return value;
}

// Full groups take four bytes and a partial group takes its leftover count. For DECIMAL(10,2), the
// 8 integer digits take kLeftoverBytes[8] = 4 and the 2 fraction digits take 1, for a total of 5.
int PackedDecimalSize(int precision, int scale) {
    if (precision < 1 || scale < 0 || scale > precision || precision > 81) return -1;
    const int integral = precision - scale;
    return integral / kDigitsPerGroup * kGroupBytes + kLeftoverBytes[integral % kDigitsPerGroup] +
           scale / kDigitsPerGroup * kGroupBytes + kLeftoverBytes[scale % kDigitsPerGroup];
}

bool AppendPackedDecimal(std::string& out, const unsigned char* bytes, size_t size, int precision, int scale) {
    const int total = PackedDecimalSize(precision, scale);
    if (total < 0 || size < static_cast<size_t>(total)) return false;
    // Works on a copy, so undoing the sign never touches the event's bytes.
    std::string copy(reinterpret_cast<const char*>(bytes), static_cast<size_t>(total));
    // A clear top bit marks a negative value, whose bytes are all stored inverted. For example,
    // -12.34 in DECIMAL(4,2) is 0x73 0xDD; inverted it is 0x8C 0x22, and with the top bit cleared
    // that gives 12 and 34.
    const bool negative = (static_cast<unsigned char>(copy[0]) & 0x80) == 0;
    if (negative) {
        for (char& c : copy) c = static_cast<char>(~c);
    }
    copy[0] = static_cast<char>(static_cast<unsigned char>(copy[0]) & 0x7F);
    const auto* p = reinterpret_cast<const unsigned char*>(copy.data());

    std::string text = negative ? "-" : "";
    bool wroteInteger = false;
    // Zero groups before the first non-zero one print nothing. The first non-zero group prints
    // without padding, and every later group is padded to nine digits.
    auto integerGroup = [&](uint64_t value) {
        if (!wroteInteger) {
            if (value == 0) return;
            AppendFormatted(text, "%u", static_cast<unsigned>(value));
            wroteInteger = true;
        } else {
            AppendFormatted(text, "%09u", static_cast<unsigned>(value));
        }
    };
    const int integral = precision - scale;
    const int leading = kLeftoverBytes[integral % kDigitsPerGroup];
    if (leading > 0) {
        integerGroup(ReadBigEndian(p, static_cast<size_t>(leading)));
        p += leading;
    }
    for (int g = 0; g < integral / kDigitsPerGroup; ++g, p += kGroupBytes) integerGroup(ReadBigEndian(p, kGroupBytes));
    // With no non-zero integer group the text still gets its "0", so one half prints as "0.5", or
    // "-0.5" when negative.
    if (!wroteInteger) text += '0';
    if (scale > 0) {
        text += '.';
        // Fraction groups keep their leading zeros, so each full group prints all nine digits.
        for (int g = 0; g < scale / kDigitsPerGroup; ++g, p += kGroupBytes)
            AppendFormatted(text, "%09u", static_cast<unsigned>(ReadBigEndian(p, kGroupBytes)));
        const int trailingDigits = scale % kDigitsPerGroup;
        if (trailingDigits > 0) {
            const int trailing = kLeftoverBytes[trailingDigits];
            // The last group is padded to its own digit count: a scale of 2 with a stored 5 gives
            // "05".
            AppendFormatted(text, "%0*u", trailingDigits,
                            static_cast<unsigned>(ReadBigEndian(p, static_cast<size_t>(trailing))));
        }
    }
    out += text;
    return true;
}

void AppendDouble(std::string& out, double value) { AppendFormatted(out, "%.17g", value); }

void AppendHexLiteral(std::string& out, std::string_view bytes) {
    if (bytes.empty()) {
        out += "''";
        return;
    }
    out += "0x";
    AppendHex(out, bytes, HexDigits::Upper);
}

// Maps fsp 0 to 0 bytes, fsp 1 and 2 to 1, fsp 3 and 4 to 2, and fsp 5 and 6 to 3.
int TemporalFractionBytes(int fsp) { return (fsp + 1) / 2; }

bool AppendDateTime2(std::string& out, const unsigned char* bytes, int fsp) {
    if (!ValidFsp(fsp)) return false;
    // No DATETIME lies below the stored offset (0000-00-00 is the offset itself): a smaller
    // value is not one the server writes.
    const uint64_t stored = ReadBigEndian(bytes, 5);
    if (stored < kDateTimeIntOffset) return false;
    const auto integral = static_cast<int64_t>(stored - kDateTimeIntOffset);
    // The integer part sits above 24 bits of microseconds, as the fields below unpack it.
    int64_t packed = integral * (int64_t{1} << 24) + ReadFraction(bytes + 5, fsp);
    if (packed < 0) return false;
    const int64_t microseconds = packed % (int64_t{1} << 24);
    const int64_t ymdhms = packed >> 24;
    // Above the low 17 bits of hour, minute and second lie five bits of day. Above those, year
    // times 13 plus month.
    const int64_t ymd = ymdhms >> 17;
    const int64_t ym = ymd >> 5;
    const int64_t hms = ymdhms % (1 << 17);
    AppendFormatted(out, "'%04d-%02d-%02d %02d:%02d:%02d", static_cast<int>(ym / 13), static_cast<int>(ym % 13),
                    static_cast<int>(ymd % 32), static_cast<int>(hms >> 12), static_cast<int>((hms >> 6) % 64),
                    static_cast<int>(hms % 64));
    AppendFractionDigits(out, microseconds, fsp);
    out += '\'';
    return true;
}

// A negative TIME2 keeps its fraction counted down from the next whole second, so the two parts
// are recombined here before the sign is taken.
bool AppendTime2(std::string& out, const unsigned char* bytes, int fsp) {
    if (!ValidFsp(fsp)) return false;
    int64_t packed = 0;
    const int fractionBytes = TemporalFractionBytes(fsp);
    // With three fraction bytes, the six bytes read as one number less the offset are already the
    // signed packed value.
    if (fractionBytes == 3) {
        packed = static_cast<int64_t>(ReadBigEndian(bytes, 6)) - kTimeOffset;
    } else {
        int64_t integral = static_cast<int64_t>(ReadBigEndian(bytes, 3)) - kTimeIntOffset;
        int64_t fraction = 0;
        if (fractionBytes == 1) {
            fraction = bytes[3];
            // A negative time with a fraction stores an integer part one below and the fraction
            // counted from 0x100. For example, an integer of -1 and a byte of 206 become 0 and
            // -50, which gives -500000 microseconds and prints as '-00:00:00.50' with fsp 2.
            if (integral < 0 && fraction != 0) {
                ++integral;
                fraction -= 0x100;
            }
            fraction *= 10000;
        } else if (fractionBytes == 2) {
            fraction = static_cast<int64_t>(ReadBigEndian(bytes + 3, 2));
            if (integral < 0 && fraction != 0) {
                ++integral;
                fraction -= 0x10000;
            }
            fraction *= 100;
        }
        packed = integral * (int64_t{1} << 24) + fraction;
    }
    // The sign prints once, and every field comes from the magnitude.
    const bool negative = packed < 0;
    if (negative) packed = -packed;
    const int64_t hms = packed >> 24;
    // The hour takes ten bits above the minute's six and the second's six.
    AppendFormatted(out, "'%s%02d:%02d:%02d", negative ? "-" : "", static_cast<int>((hms >> 12) % (1 << 10)),
                    static_cast<int>((hms >> 6) % 64), static_cast<int>(hms % 64));
    AppendFractionDigits(out, packed % (int64_t{1} << 24), fsp);
    out += '\'';
    return true;
}

bool AppendTimestamp2(std::string& out, const unsigned char* bytes, int fsp) {
    if (!ValidFsp(fsp)) return false;
    const uint64_t seconds = ReadBigEndian(bytes, 4);
    const int64_t microseconds = ReadFraction(bytes + 4, fsp);
    // Second 0 is the zero timestamp, which FROM_UNIXTIME cannot give.
    if (seconds == 0 && microseconds == 0) {
        out += '0';
        return true;
    }
    // Gives an unquoted call such as "FROM_UNIXTIME(100.123)" for 100 seconds and 123000
    // microseconds with fsp 3.
    AppendFormatted(out, "FROM_UNIXTIME(%llu", static_cast<unsigned long long>(seconds));
    AppendFractionDigits(out, microseconds, fsp);
    out += ')';
    return true;
}

}  // namespace tw
