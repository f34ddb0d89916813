// Reads arbitrary bytes as the two files of the games platform that a player's machine keeps: a saved-games snapshot,
// whose contents are then unpacked as the cloud copy of the player's data, and the player's state `player.txt`.
//
// A snapshot that is no cloud copy must be refused; one that is must pack again into bytes that read back to the same
// copy. The player's state must always give a player, keep what is damaged aside, and leave a state behind that reads
// back as it was written, without a damage.

#include "platform/saved_games.h"

#include "data/cloud/cloud_save_utility.h"
#include "engine/core/log.h"
#include "engine/engine.h"
#include "engine/io/files.h"
#include "game_types.h"
#include "platform/games_platform.h"

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

void Write(const fs::path& file, const std::uint8_t* data, std::size_t size) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

void Snapshot(const fs::path& folder, const std::uint8_t* data, std::size_t size) {
    const std::string name(Velmoran::Data::CloudSaveProfiles::DefaultProfile);
    Write(folder / (name + ".snapshot"), data, size);
    holdvane::platform::FolderSavedGames games(folder);
    const auto bytes = games.Stored(name);
    if (!bytes)
        return;
    const auto cache = Velmoran::Data::CloudSaveUtility::ParseCompressedCloudData(*bytes);
    if (!cache)
        return;
    const engine::Bytes packed = Velmoran::Data::CloudSaveUtility::CompressCloudCache(*cache);
    const auto again = Velmoran::Data::CloudSaveUtility::ParseCompressedCloudData(packed);
    if (!again || Velmoran::Data::CloudSaveUtility::CompressCloudCache(*again) != packed)
        std::abort();
}

void PlayerState(const fs::path& folder, const std::uint8_t* data, std::size_t size) {
    const fs::path file = folder / "player.txt";
    Write(file, data, size);
    std::string player;
    {
        const holdvane::platform::DesktopGamesPlatform platform;
        player = platform.PlayerId();
    }
    if (player.empty())
        std::abort();
    const auto stored = engine::ReadFile(file);
    // What was read is stored again when anything was wrong; the state that is left reads as a whole.
    if (!stored)
        std::abort();
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder))
        ++files;
    const holdvane::platform::DesktopGamesPlatform again;
    std::size_t after = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder))
        ++after;
    if (again.PlayerId() != player || after != files || engine::ReadFile(file) != stored)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fs::path root = fs::temp_directory_path() / ("fuzz-saved-games-" + std::to_string(getpid()));
    static engine::Engine* running = [] {
        engine::SetTerminalLogLevel(engine::LogLevel::Fault);
        holdvane::RegisterGameTypes();
        engine::EngineOptions options;
        options.video = engine::EngineOptions::Video::None;
        options.sound = engine::EngineOptions::Sound::None;
        options.simulatedTime = true;
        options.dataFolder = root / "data";
        return new engine::Engine(options);
    }();
    (void)running;
    fs::remove_all(root / "snapshots");
    fs::remove_all(root / "data" / "GamesPlatform");
    Snapshot(root / "snapshots", data, size);
    PlayerState(root / "data" / "GamesPlatform", data, size);
    return 0;
}
