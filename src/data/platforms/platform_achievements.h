#pragma once

#include "framework/config/config_node.h"
#include "framework/core/core_service.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Velmoran::Data {

/// One achievement of the desktop stores: the game's name, the store's id and the console's number.
struct PlatformAchievement {
    std::string name;
    std::string id;
    std::int64_t xboxID = 0;

    static void Describe(engine::TypeBuilder<PlatformAchievement>& type);
};

/// The settings under "PlatformAchievementsConfigNode": every achievement that the game tracks.
class PlatformAchievementsConfigNode : public Config::ConfigNode {
public:
    static constexpr std::string_view ConfigKey = "PlatformAchievementsConfigNode";
    static constexpr std::string_view DefaultFileName = "Platform Achievements Config Node";
    std::string Key() const override { return std::string(ConfigKey); }

    const std::vector<PlatformAchievement>& Achievements() const { return achievements; }

    std::vector<PlatformAchievement> achievements;

    static void Describe(engine::TypeBuilder<PlatformAchievementsConfigNode>& type);
};

/// The achievements of one store.
class IPlatformAchievements {
public:
    virtual ~IPlatformAchievements() = default;
    virtual void Initialize() = 0;
    virtual void Deinitialize() = 0;
    virtual bool IsAchieved(const PlatformAchievement& achievement) = 0;
    virtual void Lock(const PlatformAchievement& achievement) = 0;
    virtual void Unlock(const PlatformAchievement& achievement) = 0;
    /// `progress` in whole percent.
    virtual void Progress(const PlatformAchievement& achievement, std::int32_t progress) = 0;
};

/// The back end that this build uses: it only logs.
class DummyAchievements : public IPlatformAchievements {
public:
    void Initialize() override {}
    void Deinitialize() override {}
    bool IsAchieved(const PlatformAchievement&) override { return false; }
    void Lock(const PlatformAchievement& achievement) override;
    void Unlock(const PlatformAchievement& achievement) override;
    void Progress(const PlatformAchievement& achievement, std::int32_t progress) override;
};

/// The stores' own back ends, which this build never selects: what would reach a store throws
/// `NotSupportedError`.
class SteamAchievements : public IPlatformAchievements {
public:
    void Initialize() override {}
    void Deinitialize() override {}
    bool IsAchieved(const PlatformAchievement& achievement) override;
    void Lock(const PlatformAchievement& achievement) override;
    void Unlock(const PlatformAchievement& achievement) override;
    void Progress(const PlatformAchievement& achievement, std::int32_t progress) override;
    bool IsInitialized() const { return false; }
    static std::string ExtractID(const PlatformAchievement& achievement) { return achievement.id; }
};

class EpicGamesAchievements : public SteamAchievements {};

class XboxAchievements : public SteamAchievements {
public:
    void Progress(const PlatformAchievement& achievement, std::int32_t progress) override;
    static std::string ExtractID(const PlatformAchievement& achievement) { return std::to_string(achievement.xboxID); }
};

/// The game's achievements on the desktop stores, by name or id from the configured list.
class PlatformAchievementService : public CoreService {
public:
    const std::shared_ptr<PlatformAchievementsConfigNode>& Config() const { return config; }
    IPlatformAchievements* PlatformAchievements() const { return platformAchievements.get(); }

    /// False for an achievement that is not listed.
    bool IsAchieved(const std::string& nameOrId);
    void Lock(const std::string& nameOrId);
    void Unlock(const std::string& nameOrId);
    void Set(const std::string& nameOrId, bool unlocked);
    void Progress(const std::string& nameOrId, std::int32_t progress);
    /// Every configured achievement, in list order.
    void LockAll();
    bool TryFindAchievement(const std::string& nameOrId, PlatformAchievement& achievement);
    /// A name match first, then an id match; none, with an error, when neither is listed.
    std::optional<PlatformAchievement> FindAchievement(const std::string& nameOrId);

    static void Describe(engine::TypeBuilder<PlatformAchievementService>& type);

protected:
    void OnInitialize() override;
    void OnDeinitialize() override;

private:
    std::shared_ptr<PlatformAchievementsConfigNode> config;
    std::unique_ptr<IPlatformAchievements> platformAchievements;
};

/// The desktop store's platform service, which has nothing to do in this build.
class PlatformService : public CoreService {
public:
    /// Never set here.
    std::optional<std::string> DataErrorCode;

    static void Describe(engine::TypeBuilder<PlatformService>& type);

protected:
    void OnInitialize() override {}
    void OnDeinitialize() override {}
};

} // namespace Velmoran::Data
