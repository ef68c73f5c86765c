// A local file read by a curl upload: the read and seek callbacks (a resumed upload seeks to
// the size already on the server) and the file's size.
#pragma once

#include <curl/curl.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

namespace tw {

class UploadSource {
public:
    // False with *error set when the file cannot be opened.
    bool Open(const std::filesystem::path& path, std::string* error);
    std::uint64_t Size() const { return size_; }
    // Points the handle's read, seek and size options at this file.
    void Attach(CURL* handle);

private:
    struct FileClose {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    static std::size_t OnRead(char* buffer, std::size_t size, std::size_t count, void* self);
    static int OnSeek(void* self, curl_off_t offset, int origin);

    std::unique_ptr<std::FILE, FileClose> file_;
    std::uint64_t size_ = 0;
};

}  // namespace tw
