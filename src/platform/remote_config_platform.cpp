#include "platform/remote_config_platform.h"

#include "engine/io/files.h"
#include "engine/resources/json_value.h"

#include <fmt/format.h>

#include <system_error>

namespace holdvane::platform {

namespace {

// Kept outside the object because the setters are static, so values can be given before the system
// exists.
std::map<std::string, std::string>& LaunchValues() {
    static std::map<std::string, std::string> values;
    return values;
}

std::map<std::string, std::string>& ShippedValues() {
    static std::map<std::string, std::string> values;
    return values;
}

} // namespace

IRemoteConfigPlatform& IRemoteConfigPlatform::Instance() {
    return engine::Engine::System<DesktopRemoteConfig>();
}

DesktopRemoteConfig::DesktopRemoteConfig() : StandIn("RemoteConfig") {}

void DesktopRemoteConfig::SetShippedValues(std::map<std::string, std::string> values) {
    ShippedValues() = std::move(values);
}

void DesktopRemoteConfig::SetLaunchValues(std::map<std::string, std::string> values) {
    LaunchValues() = std::move(values);
}

std::filesystem::path DesktopRemoteConfig::ValuesFile() const {
    return engine::Engine::Options().dataFolder / "RemoteValues.json";
}

std::map<std::string, std::string> DesktopRemoteConfig::CurrentValues() const {
    std::map<std::string, std::string> values;
    const std::filesystem::path file = ValuesFile();
    std::error_code error;
    // With an empty data folder the path would be relative to the working directory, so no file is
    // looked for. A failing existence check counts as no file.
    if (!engine::Engine::Options().dataFolder.empty() && std::filesystem::exists(file, error)) {
        const auto text = engine::ReadFile(file, &error);
        if (!text)
            throw engine::ContentError(fmt::format("{} cannot be read: {}", file.string(), error.message()));
        engine::JsonValue parsed;
        try {
            parsed = engine::JsonValue::Parse(*text);
        } catch (const engine::ContentError& damage) {
            throw engine::ContentError(fmt::format("{}: {}", file.string(), damage.what()));
        }
        if (!parsed.IsObject())
            throw engine::ContentError(fmt::format("{}: the values are one object of names and values", file.string()));
        // With {"a": true, "b": 5} in the file and b=7 given at launch, the result is a = "TRUE"
        // and b = "7". A value of another kind, such as a list, throws, and nothing read so far is
        // delivered.
        for (const auto& [key, value] : parsed.AsObject()) {
            if (value.IsText())
                values[key] = value.AsText();
            else if (value.IsBool())
                values[key] = value.AsBool() ? "TRUE" : "FALSE";
            else if (value.IsInteger())
                values[key] = std::to_string(value.AsInteger());
            else if (value.IsNumber())
                values[key] = fmt::format("{}", value.AsNumber());
            else
                throw engine::ContentError(fmt::format("{}: \"{}\" is no text, number or flag", file.string(), key));
        }
    } else {
        values = ShippedValues();
    }
    for (const auto& [key, value] : LaunchValues())
        values.insert_or_assign(key, value);
    return values;
}

void DesktopRemoteConfig::Initialize(std::int64_t minimumFetchIntervalSeconds) {
    Record("Initialize", std::to_string(minimumFetchIntervalSeconds));
    // The SDK starts whatever the outcome: a failure shows in the fetches only.
    Later(
        [this] {
            if (listener)
                listener->InitializeSucceeded();
        },
        AnswerDelay());
}

void DesktopRemoteConfig::Fetch() {
    Answer(
        "Fetch",
        [this] {
            if (!listener)
                return;
            RemoteFetchResult result;
            try {
                // Lists all current values, not just those that differ from the last fetch;
                // removedKeys stays empty.
                for (auto& [key, value] : CurrentValues())
                    result.changedEntries.emplace_back(key, value);
                result.fetched = true;
            } catch (const engine::ContentError& damage) {
                // A damaged file is no remote answer: the fetch fails and the values of earlier fetches stay.
                Warn(damage.what());
                listener->FetchFailed();
                return;
            }
            // Stands outside the try, so a ContentError thrown by the listener is not taken for a
            // damaged file.
            listener->FetchSucceeded(result);
        },
        [this] {
            if (listener)
                listener->FetchFailed();
        });
}

void DesktopRemoteConfig::PushUpdate(RemoteFetchResult update) {
    Record("UpdateValues");
    Later([this, update = std::move(update)] {
        if (listener)
            listener->UpdateValues(update);
    });
}

} // namespace holdvane::platform
