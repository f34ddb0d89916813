#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

namespace asyncserver {

/// Where the server's lines go, bounded on disk. Into a file of its own, which past `limit` bytes is moved aside to
/// FILE.1 (the one before goes) and begun anew, so that the two hold at most twice the limit; or onto the standard
/// output, which past the limit (if it is a file) stops with one line saying so. A line that cannot be written, on a
/// full disk, is left out: the first failure of a stretch is told once through `complain`, and the next line written
/// says how many were left out.
class LogFile {
public:
    /// An empty path writes onto the standard output.
    LogFile(std::string path, std::int64_t limit, std::function<void(std::string_view)> complain);
    ~LogFile();
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    void Write(std::string_view line);
    /// Whether the file could be opened.
    bool Opened() const { return file != nullptr; }

private:
    /// Writes the whole text and flushes it: whether it all went.
    bool Put(std::string_view text);
    void Open();

    std::mutex mutex;
    std::string path;
    std::int64_t limit;
    std::function<void(std::string_view)> complain;
    std::FILE* file = nullptr;
    bool ownFile = false;
    std::int64_t written = 0;
    bool stopped = false;
    bool failing = false;
    std::int64_t leftOut = 0;
};

} // namespace asyncserver
