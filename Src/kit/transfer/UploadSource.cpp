/*
 * Opens a local file for a curl upload and lets curl read and seek it through callbacks that share
 * the FILE; Open must succeed before Attach, which passes the size Open took from fstat.
 */
#include "kit/transfer/UploadSource.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "platform/CallbackGuard.h"

namespace tw {

// The 'e' in the mode is the glibc flag for close-on-exec.
bool UploadSource::Open(const std::filesystem::path& path, std::string* error) {
    file_.reset(std::fopen(path.c_str(), "rbe"));
    struct stat st {};
    if (!file_ || ::fstat(fileno(file_.get()), &st) != 0 || !S_ISREG(st.st_mode)) {
        // errno is 0 when only the not-a-regular-file test failed, so EINVAL's text is shown then.
        if (error) *error = "Cannot read " + path.string() + ": " + std::strerror(errno ? errno : EINVAL);
        file_.reset();
        return false;
    }
    size_ = static_cast<std::uint64_t>(st.st_size);
    return true;
}

void UploadSource::Attach(CURL* handle) {
    curl_easy_setopt(handle, CURLOPT_READFUNCTION, (GuardedCallback<&UploadSource::OnRead, CURL_READFUNC_ABORT>));
    curl_easy_setopt(handle, CURLOPT_READDATA, this);
    curl_easy_setopt(handle, CURLOPT_SEEKFUNCTION, (GuardedCallback<&UploadSource::OnSeek, CURL_SEEKFUNC_FAIL>));
    curl_easy_setopt(handle, CURLOPT_SEEKDATA, this);
    curl_easy_setopt(handle, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(size_));
}

std::size_t UploadSource::OnRead(char* buffer, std::size_t size, std::size_t count, void* self) {
    auto* me = static_cast<UploadSource*>(self);
    const std::size_t n = std::fread(buffer, 1, size * count, me->file_.get());
    // 0 without a stream error is end of file, which tells curl the upload is complete.
    if (n == 0 && std::ferror(me->file_.get())) return CURL_READFUNC_ABORT;
    return n;
}

int UploadSource::OnSeek(void* self, curl_off_t offset, int origin) {
    auto* me = static_cast<UploadSource*>(self);
    return fseeko(me->file_.get(), static_cast<off_t>(offset), origin) == 0 ? CURL_SEEKFUNC_OK : CURL_SEEKFUNC_FAIL;
}

}  // namespace tw
