#pragma once

#include "devtools/testplugins/test_plugins_service.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Velmoran::TestPlugins {

/// The social network's log-in, invitations and requests. The log-in state lives in the shared node.
class Facebook {
public:
    engine::Event<> Initialized;
    engine::Event<const FacebookLoginResult&> LoginSuccess;
    engine::Event<> LoginFail;
    engine::Event<> LogoutSuccess;
    engine::Event<> InviteSuccess;
    engine::Event<> InviteFail;
    engine::Event<> AppRequestSuccess;
    engine::Event<> AppRequestFail;
    engine::Event<const std::string&> FacebookUserNameDownloaded;

    bool IsInitialized() const { return node && node->social.facebook.isInitialized; }
    bool IsAvailable() const { return node && node->social.facebook.isAvailable; }
    void Initialize();
    void Deinitialize() {}
    bool IsLoggedIn() const { return node && node->social.facebook.isLoggedIn; }
    std::string GetUserId() const { return node ? node->social.facebook.userId : std::string(); }
    void GetUserName();
    /// Against a game server, logged in when the server's graph knows the player; else only when the configured
    /// result is a success. A failed attempt leaves the state as it was, and its log line says why.
    void Login();
    void Login(const std::vector<std::string>& permissions);
    void Logout();
    void Invite(const std::string& subject, const std::string& message, const std::string& link,
                const std::vector<std::string>& toUsers = {});
    /// The selector: a success answers `completion` with the chosen ids under "to" (those given, else against a game
    /// server every friend not excluded, up to the limit), then the outcome comes through the events.
    void AppRequest(const std::string& message, const std::vector<std::string>& to = {}, const std::string& data = {},
                    const std::string& title = {}, const std::vector<std::string>& excludeIds = {},
                    std::optional<int> maxRecipents = {},
                    const std::function<void(const std::string&)>& completion = {});
    enum class HttpMethod { Get, Post, Delete };
    using GraphCompletion = std::function<void(const std::optional<std::string>&, const std::optional<std::string>&)>;
    /// Against a game server, answered from its players; else, or logged out, `completion` gets an error text.
    void GraphRequest(const std::string& path, HttpMethod method,
                      const std::vector<std::pair<std::string, std::string>>& parameters, GraphCompletion completion);
    void GraphRequest(const std::string& path, HttpMethod method, GraphCompletion completion) {
        GraphRequest(path, method, {}, std::move(completion));
    }
    void GraphRequest(const std::string& path, GraphCompletion completion) {
        GraphRequest(path, HttpMethod::Get, {}, std::move(completion));
    }
    void Share() { Log::Info("Facebook share"); }
    void ShareWithTexture() { Log::Info("Facebook share with texture"); }
    void Like() { Log::Info("Facebook like"); }

private:
    /// Held by the log-in's call to the server, whose answer may come after the stand-in has gone.
    std::shared_ptr<int> alive = std::make_shared<int>(0);
    std::shared_ptr<TestPluginsConfigNode> node;
    FacebookLoginResult loginResult;
    TestEvent login;
    TestEvent invite;
    TestEvent appRequest;
};

class Sms {
public:
    void Initialize() { node = SharedNode(); }
    void Deinitialize() {}
    bool IsAvailable() const { return node && node->social.sms.isAvailable; }
    bool ShowComposer(const std::string& body) { return ShowComposer({}, body); }
    bool ShowComposer(const std::vector<std::string>& recipients, const std::string& body);

private:
    std::shared_ptr<TestPluginsConfigNode> node;
};

class Mail {
public:
    void Initialize() {}
    void Deinitialize() {}
    void ShowComposer(const std::string& to, const std::string& subject, const std::string& text, bool isHtml);
    void ShowComposer(const std::string& to, const std::string& subject, const std::string& text,
                      const std::string& imageUrl);
};

class Whatsapp {
public:
    void Initialize() { node = SharedNode(); }
    void Deinitialize() {}
    bool IsAvailable() const { return node && node->social.whatsapp.isAvailable; }
    void SendMessage(const std::string& message);

private:
    std::shared_ptr<TestPluginsConfigNode> node;
};

/// The rate page. One request is pending at a time: a new one replaces the callback of the one before.
class Rating {
public:
    engine::Event<> RatingPageOpened;
    engine::Event<> RatingSuccess;
    engine::Event<> RatingFail;

    void Initialize() { node = SharedNode(); }
    void Deinitialize() {}
    bool IsAvailable() const { return node && node->social.rating.isAvailable; }
    void OpenRatePage(std::function<void(bool)> callback);

private:
    std::shared_ptr<TestPluginsConfigNode> node;
    std::function<void(bool)> latest;
    TestEvent pending;
};

class SocialPlugins {
public:
    void Initialize();
    void Deinitialize();
    void OpenSharePanel() { Log::Info("Open Share Panel"); }
    void OpenSharePanelWithTexture() { Log::Info("Open Share Panel With Texture"); }

    Facebook facebook;
    Sms sms;
    Mail mail;
    Whatsapp whatsapp;
    Rating rating;
};

enum class LeaderboardTimeScope { All, Today, Week };

/// The games service's player, log-in and achievements.
class GameServicesPlugin {
public:
    engine::Event<> LoginSuccess;
    engine::Event<> LoginFail;
    engine::Event<> LoggedOut;

    /// With auto log-in, logs in one second of real time later unless stopped first.
    void Initialize();
    void Deinitialize();
    bool IsAvailable() const { return !node || node->gameServices.isAvailable; }
    std::string GetPlayerName() const { return node ? node->gameServices.playerName : "Player1"; }
    std::string GetPlayerUniqueId() const {
        return node ? node->gameServices.playerUniqueId : "Player1UniqueIdentifier";
    }
    std::string GetGamePlayerId() const { return GetPlayerUniqueId(); }
    std::string GetTeamPlayerId() const { return GetPlayerUniqueId(); }
    bool IsLoggedIn() const { return node && node->gameServices.isLoggedIn; }
    void LogIn();
    void LogOut();
    std::optional<std::string> GetGooglePlayGamesServerAuthCode() const;
    void GetAnotherGooglePlayGamesServerAuthCode(bool reAuthenticateIfNeeded,
                                                 const std::function<void(const std::string&)>& callback);
    using VerificationCallback = std::function<void(
        const std::optional<std::string>&, const std::optional<std::string>&, const std::optional<std::string>&,
        const std::optional<std::string>&, const std::optional<std::string>& error)>;
    void FetchGameCenterVerificationSignature(const VerificationCallback& callback) const;
    void ShowAchievements() { Log::Info("Show Achievements Window"); }
    /// Completed when its first entry has reached full progress.
    bool IsAchivementCompleted(std::string_view achievementId) const;
    void ReportAchievement(std::string_view achievementId, float progress);
    void ResetAchievements() { Log::Info("Resetting Achievements"); }
    void ShowLeaderboards(LeaderboardTimeScope scope);
    void ShowLeaderboard(std::string_view leaderboardId);
    void ReportLeaderboardsScore(long long score, std::string_view leaderboardId);

private:
    std::shared_ptr<TestPluginsConfigNode> node;
    IEngineHostService::DelayedCall autoLogin;
};

enum class VibrationLevel { Lowest, Low, Medium, High, Highest };

/// Device facts from the node, and the return from the background.
/// Never raises the two input notices: a desktop has no native side that blocks input.
class SystemNative : public ISystem, public engine::Tracked {
public:
    engine::Event<> BackFromBackground;

    /// The pause subscription outlives a stop: it goes with the engine host.
    void Initialize();
    void Deinitialize() {}
    void CopyToClipboard(const std::string&) { Log::Info("Copy to clipboard"); }
    std::string GetDeviceLocalization() const { return node ? node->system.deviceLocalization : std::string(); }
    std::string GetDeviceLanguage() const { return node ? node->system.deviceLanguage : std::string(); }
    std::string GetDeviceTypeString() const { return node ? node->system.deviceTypeString : std::string(); }
    void Vibrate() { Vibrate(VibrationLevel::Medium); }
    void Vibrate(VibrationLevel level);
    void EnableOnDemandVibration();
    void DisableOnDemandVibration();
    bool IsOnDemandVibrationEnabled() const { return false; }

private:
    void OnPause(bool paused);
    std::shared_ptr<TestPluginsConfigNode> node;
};

class PushNotification {
public:
    void Initialize() { node = SharedNode(); }
    void Deinitialize() {}
    /// The node's own list, so changes to it are seen by everyone.
    std::vector<Push>& Notifications() {
        if (node)
            return node->pushNotification.notifications;
        empty.clear();
        return empty;
    }
    std::string PushToken() const { return node ? node->pushNotification.pushToken : std::string(); }
    void SetNotificationAlert(bool enable);

private:
    std::shared_ptr<TestPluginsConfigNode> node;
    std::vector<Push> empty; ///< without a node; emptied before each answer
};

class LocalNotification {
public:
    void RequestNotificationsPermission() { Log::Info("Requesting permission for local notifications"); }
    void ScheduleNotification(std::string_view message, std::string_view date);
    /// With parameters: the line counts them, 0 when none were given.
    void ScheduleNotification(std::string_view message, std::string_view date, std::size_t parameterCount);
    void ClearNotifications() { Log::Info("Clear local notifications"); }
};

enum class GameAnalyticsProgressionStatus { Start = 1, Complete = 2, Fail = 3 };
enum class GameAnalyticsResourceFlowType { Source = 1, Sink = 2 };

/// Analytics events, only logged. Parameter lists keep their order; an entry may have no value.
class Tracking : public ITracking {
public:
    using Parameters = std::vector<std::pair<std::string, std::optional<std::string>>>;

    void Initialize() {}
    void Deinitialize() {}
    void LogEvent(std::string_view eventName) override;
    void LogEvent(std::string_view eventName, const Parameters& parameters);
    void LogFiksuEvent(std::string_view eventName);
    void LogGAEvent(const std::vector<std::string>& parameters, float value);
    void LogGAEvent(const std::vector<std::string>& parameters);
    void LogGABusinessEvent(std::string_view currency, int ammount, std::string_view itemType, std::string_view itemId,
                            std::string_view cartType, std::string_view receipt);
    void LogGAProgressionEvent(GameAnalyticsProgressionStatus status, std::string_view progression1,
                               std::string_view progression2, std::string_view progression3,
                               std::optional<int> score = std::nullopt);
    void LogGAResourcessEvent(GameAnalyticsResourceFlowType flowType, std::string_view currency, float amount,
                              std::string_view itemType, std::string_view itemId);
    void IdentifyExponeaUser(std::string_view userIdentity);
    std::string GetExponeaInappBaseCost(std::string_view inappId);
    int GetExponeaSessionNumber();
    void UpdateExponeaParameter(std::string_view key, std::string_view value);
    void UpdateExponeaParameters(const Parameters& parameters);
    void LogExponeaEvent(std::string_view eventName);
    void LogExponeaEvent(std::string_view eventName, const Parameters& parameters);
};

} // namespace Velmoran::TestPlugins
