#pragma once

#include <filesystem>
#include <string>

namespace holdvane::platform {

/// The identifier that the device gives this game: the same on every run, different from what other programs get
/// from the same machine, and empty when the machine has none.
std::string DeviceUniqueIdentifier();

/// The game's identifier derived from the machine id in `file`; empty when the file holds none.
std::string DeviceUniqueIdentifier(const std::filesystem::path& file);

} // namespace holdvane::platform
