// The events of one transaction, held until its last event says when it committed: only
// then is it known which window the whole group belongs to. Past a megabyte the events move
// to a temporary file, so that memory stays flat whatever a transaction writes.
#pragma once

#include <cstddef>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

namespace tw {

class BinlogGroupBuffer {
public:
    explicit BinlogGroupBuffer(size_t memoryLimit = size_t{1} << 20) : memoryLimit_(memoryLimit) {}

    // 0, or -1 when the temporary file cannot be written.
    int Append(const unsigned char* event, size_t length);
    // Hands every event, in order, to `visit`; a nonzero answer ends the walk and is returned.
    // -1 when the temporary file cannot be read back.
    int ForEach(const std::function<int(const unsigned char*, size_t)>& visit);
    void Clear();
    size_t Count() const { return count_; }
    bool Empty() const { return count_ == 0; }

private:
    struct FileClose {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };

    int Spill();

    size_t memoryLimit_;
    std::string memory_;
    std::unique_ptr<std::FILE, FileClose> file_;
    size_t count_ = 0;
    std::string scratch_;
};

}  // namespace tw
