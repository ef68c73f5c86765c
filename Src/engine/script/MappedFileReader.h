// Reads a file one view at a time, so that files far larger than memory can be split. Views
// start on multiples of a fixed granularity; the bytes of a view are returned unchanged (SQL
// stays bytes, NUL bytes included). A view is read into the caller's string, which keeps its
// memory from one view to the next.
#pragma once

#include <cstdint>
#include <string>

#include "platform/UniqueFd.h"

class CMappedFileReader {
public:
    // The view granularity: views start at multiples of it and are sized in multiples of it.
    static constexpr std::uint32_t kGranularity = 65536;

    CMappedFileReader() = default;
    CMappedFileReader(const CMappedFileReader&) = delete;
    CMappedFileReader& operator=(const CMappedFileReader&) = delete;

    // 0, or -1 when the path is not a regular file that can be opened for reading.
    int Open(const std::wstring& path);
    // The next view: 0 with its bytes, 1 with empty text when everything was read, -1 on failure.
    int ReadChunk(std::string& text, std::uint32_t requested);
    // Moves the position back by `count` bytes (at most to the start), so that the next view
    // begins with the end of the last one.
    void Rewind(std::uint64_t count) { position_ -= count < position_ ? count : position_; }
    // Everything from the position to the end: 0, 1 when nothing is left, -1 on failure (also
    // when 4 GiB or more are left).
    int ReadAll(std::string& text);
    // 1, or 0 when the file could not be closed.
    int Close();

    std::uint64_t Position() const { return position_; }
    std::uint64_t Size() const { return size_; }

    int CodePage = 437;  // the bytes are SQL text in code page 437 (or UTF-8); kept for callers

private:
    int ReadView(std::uint64_t length, std::string& text);

    tw::UniqueFd file_;
    std::uint64_t position_ = 0;
    std::uint64_t size_ = 0;
};
