#pragma once

#include "engine/engine.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace holdvane::platform {

class ISavedGames;

/// How a sign-in ended.
enum class SignInStatus { Success, InternalError, Canceled };
std::string_view NameOf(SignInStatus status);

/// One achievement of the signed-in player.
struct PlatformAchievementState {
    std::string id;
    bool completed = false;
};

/// The games platform of the player: sign-in, the player's name, achievements, leaderboards and saved games. Every
/// answer comes on a later frame, on the main thread, and always comes.
class IGamesPlatform {
public:
    virtual ~IGamesPlatform() = default;

    virtual void SetDebugLogging(bool on) = 0;
    /// The silent sign-in at start; `interactive` asks the player, who may cancel.
    virtual void Authenticate(bool interactive, std::function<void(SignInStatus)> answer) = 0;
    virtual bool IsAuthenticated() const = 0;
    virtual std::string DisplayName() const = 0;
    virtual std::string PlayerId() const = 0;
    /// A one-time code for the game's server; empty when the player is not signed in.
    virtual void RequestServerSideAccess(bool forceRefreshToken, std::function<void(std::string)> answer) = 0;

    virtual void LoadAchievements(std::function<void(std::vector<PlatformAchievementState>)> answer) = 0;
    /// An achievement is completed at 100 steps.
    virtual void IncrementAchievement(const std::string& id, int steps, std::function<void(bool)> answer) = 0;
    virtual void ShowAchievements() = 0;
    virtual void ReportScore(long long score, const std::string& leaderboardId, std::function<void(bool)> answer) = 0;
    virtual void ShowLeaderboard(const std::string& leaderboardId) = 0;
    virtual void ShowAllLeaderboards() = 0;

    /// The player's saved games.
    virtual ISavedGames& SavedGames() = 0;

    /// The platform once the game has activated it, else null.
    static IGamesPlatform* Instance();
    /// Makes the platform's instance, which then exists until the engine stops.
    static IGamesPlatform& Activate();
};

/// The desktop stand-in: the player is the desktop's user, signed in at once; achievement steps and best scores are
/// kept in "GamesPlatform/" of the data folder, and the platform's screens are log lines.
class DesktopGamesPlatform : public engine::EngineSystem, public IGamesPlatform {
public:
    DesktopGamesPlatform();

    void SetDebugLogging(bool on) override { debugLogging = on; }
    void Authenticate(bool interactive, std::function<void(SignInStatus)> answer) override;
    bool IsAuthenticated() const override { return authenticated; }
    std::string DisplayName() const override;
    std::string PlayerId() const override;
    void RequestServerSideAccess(bool forceRefreshToken, std::function<void(std::string)> answer) override;
    void LoadAchievements(std::function<void(std::vector<PlatformAchievementState>)> answer) override;
    void IncrementAchievement(const std::string& id, int steps, std::function<void(bool)> answer) override;
    void ShowAchievements() override;
    void ReportScore(long long score, const std::string& leaderboardId, std::function<void(bool)> answer) override;
    void ShowLeaderboard(const std::string& leaderboardId) override;
    void ShowAllLeaderboards() override;
    ISavedGames& SavedGames() override;

    /// What the next sign-ins answer: a machine without the platform, or a player who cancels.
    void SetSignInAnswer(SignInStatus status) { signInAnswer = status; }
    int StepsOf(const std::string& achievementId) const;
    std::optional<long long> BestScore(const std::string& leaderboardId) const;
    bool IsActive() const { return active; }

    void BeginFrame() override;

private:
    friend class IGamesPlatform;

    void Later(std::function<void()> answer) { answers.push_back(std::move(answer)); }
    void Load();
    bool Store() const;

    bool active = false;
    bool debugLogging = false;
    bool authenticated = false;
    SignInStatus signInAnswer = SignInStatus::Success;
    std::string playerId;
    std::map<std::string, int> achievementSteps;
    std::map<std::string, long long> bestScores;
    std::vector<std::function<void()>> answers;
};

} // namespace holdvane::platform
