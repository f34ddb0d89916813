#pragma once

#include "framework/config/config_node.h"
#include "framework/core/core_service.h"

#include <functional>
#include <string>
#include <vector>

namespace holdvane::platform {
enum class SignInStatus;
}

namespace holdvane {

/// Which scores a leaderboard screen shows.
enum class TimeScope { Today = 0, Week = 1, AllTime = 2 };

/// One leaderboard or achievement: the game's name for it and the platform's id.
struct GameServicesDataContainer {
    std::string Name;
    std::string Id;

    static void Describe(engine::TypeBuilder<GameServicesDataContainer>& type);
};

/// The settings under "GameServices".
class GameServicesConfigNode : public Velmoran::Config::ConfigNode {
public:
    static constexpr std::string_view ConfigKey = "GameServices";
    std::string Key() const override { return std::string(ConfigKey); }

    /// No sign-in at start: the player starts it from the game.
    bool manualAuthentication = false;
    std::string applicationId; ///< for the platform's own set-up; the game does not read it
    std::string webClientId;   ///< the same
    std::vector<GameServicesDataContainer> androidLeaderboards;
    std::vector<GameServicesDataContainer> androidAchievements;
    std::vector<GameServicesDataContainer> iosLeaderboards;
    std::vector<GameServicesDataContainer> iosAchievements;

    static void Describe(engine::TypeBuilder<GameServicesConfigNode>& type);
};

/// The player's games service: sign-in, the player, achievements and leaderboards. The cloud save waits for its
/// sign-in events, so each sign-in attempt raises exactly one of them.
class IGameServicesService : public virtual Velmoran::ICoreService {
public:
    engine::Event<> LogInSuccessful;
    engine::Event<> LogInFailed;
    engine::Event<> GetAchievementsSuccessful;
    engine::Event<> GetAchievementsFailed;

    /// The interactive sign-in.
    virtual void LogIn() = 0;
    virtual bool IsLoggedIn() const = 0;
    /// The last sign-in attempt has ended, and failed: no sign-in event is coming until the next attempt.
    virtual bool HasLogInFailed() const = 0;
    virtual std::string DisplayName() const = 0;
    virtual std::string PlayerID() const = 0;
    /// Whether the achievement of that platform id is completed, as far as the service knows at this moment.
    virtual bool IsAchievementReached(const std::string& achievementId) = 0;
    /// `achievementName` is the game's name from the configured list, or its platform id; `percent` from 0 to 100.
    virtual void ReportAchievement(const std::string& achievementName, float percent) = 0;
    virtual void ResetAchievements() = 0;
    virtual void ShowAchievements() = 0;
    virtual void GetAchievements() = 0;
    virtual void ReportScore(int score, const std::string& leaderboardId) = 0;
    virtual void GetWorldRank(const std::string& leaderboard) = 0;
    virtual void ShowLeaderboards(TimeScope timeScope) = 0;
};

/// The games service over the player's games platform.
class AndroidGameServicesService : public Velmoran::CoreService, public IGameServicesService {
public:
    void LogIn() override;
    bool IsLoggedIn() const override;
    bool IsSignedIn() const { return IsLoggedIn(); }
    bool HasLogInFailed() const override { return logInFailed; }
    /// Whether the platform has been activated.
    bool PlayGamesAvailable() const;
    /// "no_name" without a platform.
    std::string DisplayName() const override;
    /// "no_id" without a platform.
    std::string PlayerID() const override;
    /// Signed out, the answer is an empty text at once.
    void RequestServerSideAccess(bool forceRefreshToken, std::function<void(std::string)> callback);

    bool IsAchievementReached(const std::string& achievementId) override;
    /// Adds the whole part of `percent` as steps; a name that is not configured reports nothing.
    void ReportAchievement(const std::string& achievementName, float percent) override;
    void ResetAchievements() override;
    void ShowAchievements() override;
    void GetAchievements() override;
    void ReportScore(int score, const std::string& leaderboardId) override;
    void GetWorldRank(const std::string& leaderboard) override;
    void ShowLeaderboard(const std::string& leaderboardId);
    void ShowLeaderboards(TimeScope timeScope) override;

    const std::vector<GameServicesDataContainer>& Leaderboards() const { return leaderboards; }
    const std::vector<GameServicesDataContainer>& Achievements() const { return achievements; }

    static void Describe(engine::TypeBuilder<AndroidGameServicesService>& type);

protected:
    void OnInitialize() override;
    void OnDeinitialize() override {}

private:
    void OnGameServiceLogin(platform::SignInStatus status);

    bool logInFailed = false;
    std::vector<GameServicesDataContainer> leaderboards;
    std::vector<GameServicesDataContainer> achievements;
    /// What the last load of the player's achievements said, by platform id.
    std::vector<std::pair<std::string, bool>> loadedAchievements;
};

void Describe(engine::TypeBuilder<IGameServicesService>& type);

} // namespace holdvane
