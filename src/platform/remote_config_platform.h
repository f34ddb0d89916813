#pragma once

#include "platform/stand_in.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace holdvane::platform {

/// What one fetch, or one update pushed by the server, delivered.
struct RemoteFetchResult {
    bool fetched = false; ///< false: nothing new since the last fetch
    std::vector<std::pair<std::string, std::string>> changedEntries;
    std::vector<std::string> removedKeys;
};

/// Where the device's remote configuration reports, on the main thread.
class IRemoteConfigListener {
public:
    virtual ~IRemoteConfigListener() = default;
    virtual void InitializeSucceeded() = 0;
    virtual void FetchSucceeded(const RemoteFetchResult& result) = 0;
    virtual void FetchFailed() = 0;
    virtual void UpdateValues(const RemoteFetchResult& result) = 0;
};

/// The device's remote-configuration SDK. Every fetch is answered exactly once.
class IRemoteConfigPlatform {
public:
    virtual ~IRemoteConfigPlatform() = default;
    /// Null stops the reports.
    virtual void SetListener(IRemoteConfigListener* listener) = 0;
    virtual void Initialize(std::int64_t minimumFetchIntervalSeconds) = 0;
    virtual void Fetch() = 0;

    static IRemoteConfigPlatform& Instance();
};

/// The desktop stand-in. Its values come from "RemoteValues.json" of the data folder (one object of texts, numbers
/// or flags), else from the shipped test parameters ("testPlugins" → "config" → "parameters"); the values given when
/// the game was launched lie over either.
class DesktopRemoteConfig : public StandIn, public IRemoteConfigPlatform {
public:
    DesktopRemoteConfig();
    void SetListener(IRemoteConfigListener* listener) override { this->listener = listener; }
    void Initialize(std::int64_t minimumFetchIntervalSeconds) override;
    void Fetch() override;

    /// Values that every fetch delivers over the file's: the launch option's "KEY=VALUE" pairs.
    static void SetLaunchValues(std::map<std::string, std::string> values);
    /// Pushes an update, as the server would.
    void PushUpdate(RemoteFetchResult update);
    /// The values a fetch would deliver now. Throws `engine::ContentError` naming the file and place when the file
    /// cannot be used.
    std::map<std::string, std::string> CurrentValues() const;
    std::filesystem::path ValuesFile() const;

private:
    IRemoteConfigListener* listener = nullptr;
};

} // namespace holdvane::platform
