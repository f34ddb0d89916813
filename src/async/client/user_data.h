#pragma once

#include "engine/reflect/boxed.h"
#include "engine/reflect/type_info.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace engine {
template <class T>
class TypeBuilder;
}

namespace QORVX {

struct Stats;

/// The player's custom data as the game server keeps it: an avatar, statistics and free data as JSON values.
struct UserData {
    /// -1 shows the social-network picture; other values are avatar item ids.
    int avatarId = -1;
    /// JSON value texts; none when absent.
    std::optional<std::string> stats;
    std::optional<std::string> dataPointId;
    std::optional<std::string> customData;

    /// The record as a JSON object with the keys "A", "S", "DP" and "CD".
    std::string ToJson() const;
    /// None for a text that is no JSON object.
    static std::optional<UserData> FromJson(std::string_view json);
    /// The server's text form: "-1|||" and the JSON.
    std::string ToString() const { return "-1|||" + ToJson(); }
    /// From the server's text form; a text without a JSON part gives a fresh record.
    static UserData FromString(std::string_view text);

    /// `stats` read as the configured statistics record; none without statistics or when they do not read as one.
    std::shared_ptr<Stats> GetStats() const;
    /// Keeps `value` in `stats` as its JSON.
    void SetStats(const Stats& value);
    /// Keeps `value` in `customData` as its JSON.
    template <class T>
    void SetCustomData(const T& value) {
        customData = JsonOf(engine::TypeOf<T>(), &value);
    }
    /// `customData` read as a `T`; none without custom data or when it does not read as one.
    template <class T>
    std::shared_ptr<T> GetCustomData() const {
        return CustomDataAs(engine::TypeOf<T>()).template ShareAs<T>();
    }

    bool operator==(const UserData&) const = default;
    static void Describe(engine::TypeBuilder<UserData>& type);

private:
    static std::string JsonOf(const engine::TypeInfo& type, const void* value);
    engine::Boxed CustomDataAs(const engine::TypeInfo& type) const;
};

} // namespace QORVX
