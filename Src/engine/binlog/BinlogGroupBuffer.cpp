#include "engine/binlog/BinlogGroupBuffer.h"

#include <cstdint>

namespace tw {
namespace {

void PutLength(std::string& out, uint32_t length) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((length >> (8 * i)) & 0xFF);
}

uint32_t GetLength(const unsigned char* bytes) {
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

}  // namespace

int BinlogGroupBuffer::Append(const unsigned char* event, size_t length) {
    if (length > UINT32_MAX) return -1;
    // What is held goes to the file before it would grow past the limit; the memory is taken
    // once, at its full size, so that it is never copied to grow.
    if (!memory_.empty() && memory_.size() + 4 + length > memoryLimit_ && Spill() != 0) return -1;
    if (memory_.capacity() < memoryLimit_) memory_.reserve(memoryLimit_);
    PutLength(memory_, static_cast<uint32_t>(length));
    memory_.append(reinterpret_cast<const char*>(event), length);
    ++count_;
    // An event larger than the limit does not stay either.
    return memory_.size() > memoryLimit_ ? Spill() : 0;
}

int BinlogGroupBuffer::Spill() {
    if (!file_) {
        file_.reset(std::tmpfile());
        if (!file_) return -1;
        // Events are read back one by one: a buffer of the memory's size makes that a read
        // per megabyte.
        std::setvbuf(file_.get(), nullptr, _IOFBF, memoryLimit_);
    }
    if (std::fwrite(memory_.data(), 1, memory_.size(), file_.get()) != memory_.size()) return -1;
    memory_.clear();
    return 0;
}

int BinlogGroupBuffer::ForEach(const std::function<int(const unsigned char*, size_t)>& visit) {
    if (file_) {
        // What is still in memory follows what went to the file.
        if (!memory_.empty() && Spill() != 0) return -1;
        if (std::fflush(file_.get()) != 0 || std::fseek(file_.get(), 0, SEEK_SET) != 0) return -1;
        unsigned char header[4];
        while (std::fread(header, 1, 4, file_.get()) == 4) {
            scratch_.resize(GetLength(header));
            if (std::fread(scratch_.data(), 1, scratch_.size(), file_.get()) != scratch_.size()) return -1;
            const int answer = visit(reinterpret_cast<const unsigned char*>(scratch_.data()), scratch_.size());
            if (answer != 0) return answer;
        }
        return std::ferror(file_.get()) ? -1 : 0;
    }
    const auto* at = reinterpret_cast<const unsigned char*>(memory_.data());
    const auto* end = at + memory_.size();
    while (end - at >= 4) {
        const uint32_t length = GetLength(at);
        at += 4;
        if (length > static_cast<size_t>(end - at)) return -1;
        const int answer = visit(at, length);
        if (answer != 0) return answer;
        at += length;
    }
    return 0;
}

void BinlogGroupBuffer::Clear() {
    memory_.clear();
    file_.reset();
    count_ = 0;
}

}  // namespace tw
