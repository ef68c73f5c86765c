// The SQL literal forms of the values the binary log stores in binary: packed decimals,
// IEEE floats, the temporal encodings and raw bytes. Pure functions over bytes, shared by
// the statement events and the row events.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tw {

// Bytes that a packed DECIMAL(precision, scale) takes; -1 when the pair is not valid.
int PackedDecimalSize(int precision, int scale);

// Appends the decimal text of a packed DECIMAL(precision, scale) read from `bytes`; false when
// `size` is too small or the pair is not valid.
bool AppendPackedDecimal(std::string& out, const unsigned char* bytes, size_t size, int precision, int scale);

// Every digit that a value needs to be read back bit for bit ("%.17g"); a FLOAT goes through
// the double it converts to exactly.
void AppendDouble(std::string& out, double value);

// "0x" and the bytes in upper-case hexadecimal; "''" for no bytes, since "0x" alone is no literal.
void AppendHexLiteral(std::string& out, std::string_view bytes);

// Temporal columns in their stored forms; `fsp` is the number of fraction digits (0-6).
// Each appends a complete literal (quoted where the type needs it) or returns false.
bool AppendDateTime2(std::string& out, const unsigned char* bytes, int fsp);
bool AppendTime2(std::string& out, const unsigned char* bytes, int fsp);
bool AppendTimestamp2(std::string& out, const unsigned char* bytes, int fsp);
// Bytes that the fraction of a temporal value with `fsp` digits takes.
int TemporalFractionBytes(int fsp);

// Little- and big-endian unsigned integers of up to eight bytes.
uint64_t ReadLittleEndian(const unsigned char* bytes, size_t count);
uint64_t ReadBigEndian(const unsigned char* bytes, size_t count);

}  // namespace tw
