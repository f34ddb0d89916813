/*
 * Turns the first line of a machine id file into 32 hex digits, keeping the result of the first of
 * two system files that gives one.
 */
#include "platform/device_identity.h"

#include "engine/io/crypto.h"
#include "engine/io/files.h"

#include <optional>
#include <string_view>

namespace holdvane::platform {

namespace {

/// Mixed into the hash, so that the machine id itself never leaves this file.
constexpr std::string_view AppKey = "holdvane.device";

} // namespace

std::string DeviceUniqueIdentifier(const std::filesystem::path& file) {
    const std::optional<std::string> text = engine::ReadFile(file);
    if (!text)
        return {};
    // Without a line break the search gives npos, and the whole text is taken.
    const std::string_view id = std::string_view(*text).substr(0, text->find_first_of("\r\n"));
    if (id.empty())
        return {};
    const engine::Sha256Digest digest = engine::HmacSha256(engine::AsBytes(id), engine::AsBytes(AppKey));
    return engine::ToHex(engine::ByteSpan(digest.data(), 16));
}

std::string DeviceUniqueIdentifier() {
    // Worked out once per run; an empty result is kept as well.
    static const std::string identifier = [] {
        for (const char* file : {"/etc/machine-id", "/var/lib/dbus/machine-id"})
            if (std::string id = DeviceUniqueIdentifier(file); !id.empty())
                return id;
        return std::string();
    }();
    return identifier;
}

} // namespace holdvane::platform
