/*
 * Writes log lines to a file or the standard output and keeps count of the bytes to hold a limit.
 * Open picks the target and starts the count from what is already there; Write then works under
 * the mutex, deals with a reached limit first and passes the text to Put. The failure flag and the
 * count of lost lines carry over from one Write to the next, so that a later success can report
 * the gap.
 */
#include "log_file.h"

#include <fmt/format.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace asyncserver {

LogFile::LogFile(std::string logPath, std::int64_t bytes, std::function<void(std::string_view)> told)
    : path(std::move(logPath)), limit(bytes), complain(std::move(told)) {
    Open();
}

LogFile::~LogFile() {
    if (ownFile && file)
        std::fclose(file);
}

void LogFile::Open() {
    if (path.empty()) {
        file = stdout;
        // Only a file fills a disk: a pipe or a terminal is read as it goes.
        struct stat about {};
        if (fstat(fileno(stdout), &about) == 0 && S_ISREG(about.st_mode))
            written = static_cast<std::int64_t>(about.st_size);
        else
            limit = -1;
        return;
    }
    file = std::fopen(path.c_str(), "a");
    ownFile = true;
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    written = error ? 0 : static_cast<std::int64_t>(size);
}

bool LogFile::Put(std::string_view text) {
    if (!file)
        return false;
    // fwrite may only fill the buffer, so a full disk can show first at the flush; both results
    // count.
    const bool all = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    const bool flushed = std::fflush(file) == 0;
    if (all && flushed) {
        written += static_cast<std::int64_t>(text.size());
        return true;
    }
    std::clearerr(file);
    return false;
}

void LogFile::Write(std::string_view line) {
    std::lock_guard guard(mutex);
    const std::string text = fmt::format("holdvane-async-server: {}\n", line);
    if (stopped)
        return;
    // With a limit of 100 and 90 bytes written, a line of 10 still fits and one of 11 does not. A
    // negative limit turns the check off.
    if (limit >= 0 && written + static_cast<std::int64_t>(text.size()) > limit) {
        if (!ownFile) {
            stopped = true;
            Put(fmt::format("holdvane-async-server: the log reached {} bytes: the lines after this one are left out "
                            "(--log FILE keeps a log that goes on)\n",
                            limit));
            return;
        }
        std::fclose(file);
        std::error_code error;
        std::filesystem::rename(path, path + ".1", error);
        if (error)
            std::filesystem::remove(path, error);
        file = std::fopen(path.c_str(), "w");
        written = 0;
        Put(fmt::format("holdvane-async-server: the log reached {} bytes: the lines before are in {}.1\n", limit,
                        path));
    }
    // The notice goes before the new line. If it fails too, the new line joins the lost ones: 3
    // become 4.
    if (failing && leftOut > 0 &&
        !Put(fmt::format("holdvane-async-server: {} lines were left out while the log could not be written\n",
                         leftOut))) {
        ++leftOut;
        return;
    }
    if (Put(text)) {
        failing = false;
        leftOut = 0;
        return;
    }
    ++leftOut;
    if (!failing && complain)
        complain(
            fmt::format("the log cannot be written ({}): its lines are left out until it can", std::strerror(errno)));
    failing = true;
}

} // namespace asyncserver
