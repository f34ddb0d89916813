#pragma once

#include "engine/io/bytes.h"

#include <filesystem>
#include <optional>
#include <system_error>

namespace engine {

/// Replaces the file's contents so that, whenever the process or the machine stops, the file holds either all of
/// the old contents or all of the new: it writes a file beside it, flushes that to the disk, and renames it over
/// the old one. Creates the folders on the way. Gives the reason for a failure, such as a full disk; the old file is
/// then untouched.
std::error_code WriteFileAtomically(const std::filesystem::path& file, ByteSpan contents);
inline std::error_code WriteFileAtomically(const std::filesystem::path& file, std::string_view contents) {
    return WriteFileAtomically(file, AsBytes(contents));
}

/// Writes the folder's list of names to the disk, so that a file renamed or made in it survives a power cut.
void SyncFolder(const std::filesystem::path& folder);

/// The whole file; nothing when it cannot be read, with the reason in `error`.
std::optional<std::string> ReadFile(const std::filesystem::path& file, std::error_code* error = nullptr);

/// Moves a file that cannot be read as what it should be out of the way, so that a fresh one can take its place
/// while the old bytes stay for whoever can mend them: "NAME.broken-DATE" beside it. Gives the new path, or nothing
/// when the file could not be moved (it is then left as it is).
std::optional<std::filesystem::path> MoveBrokenFileAside(const std::filesystem::path& file);
/// "NAME.broken-DATE" beside the file, the name under which a damaged file is kept.
std::filesystem::path BrokenFilePath(const std::filesystem::path& file);

/// Deletes, anywhere under the folder, the half-written files that an atomic write leaves when its process dies
/// before the rename ("NAME.PID-N.partial", and the journal "NAME.PID-N.partial-journal" of a database made so),
/// unless the process that wrote one still runs. Gives how many went.
int RemoveStalePartialFiles(const std::filesystem::path& folder);

} // namespace engine
