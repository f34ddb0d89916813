// Opens arbitrary bytes as the preferences store, the file that holds a player's progress: whatever the file holds,
// the store opens (moving a file that is no store aside), reads every key as each kind without a crash, saves a value
// written to it unless the disk is full, and keeps it once it is closed and opened again.

#include "engine/core/log.h"
#include "engine/io/preferences.h"

#include <sys/statvfs.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

/// Whether the disk under the folder is nearly full: a save may then fail, and rightly keep its changes for later.
bool DiskNearlyFull(const std::filesystem::path& folder) {
    struct statvfs disk {};
    return statvfs(folder.c_str(), &disk) != 0 || disk.f_bavail * disk.f_frsize < 256u << 20;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::filesystem::path folder = [] {
        engine::SetTerminalLogLevel(engine::LogLevel::Fault);
        auto path = std::filesystem::temp_directory_path() / ("fuzz-preferences-" + std::to_string(getpid()));
        std::filesystem::create_directories(path);
        return path;
    }();
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = folder / "preferences.db";
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    {
        engine::Preferences store(file);
        for (const char* key : {"", "coins", "player", "settings", "a"}) {
            (void)store.Has(key);
            (void)store.HasString(key);
            (void)store.GetInt(key, 7);
            (void)store.GetFloat(key, 7);
            (void)store.GetString(key, "seven");
        }
        store.SetInt("fuzz.written", 12345);
        if (store.GetInt("fuzz.written") != 12345)
            std::abort();
        if (!store.Flush()) {
            // Only a full disk may refuse the save: a file that the store opened, whatever it held, takes it.
            if (!DiskNearlyFull(folder))
                std::abort();
            return 0;
        }
    }
    // What was written survives closing, whatever the file held before.
    engine::Preferences again(file);
    if (again.GetInt("fuzz.written") != 12345)
        std::abort();
    return 0;
}
