/*
 * Gives the game sign-in, achievements and leaderboards on top of the platform's games client.
 * Sign-in begins at initialization, unless the config asks for manual authentication, or through
 * LogIn; both activate the platform, and its answer returns through one handler that records the
 * outcome and raises an event. Before activation there is no platform object, so the methods that
 * need one return a placeholder or false, or do nothing. Achievement states come from a local list
 * that a signed-in query refreshes for later ones.
 */
#include "services/gameservices/game_services_service.h"

#include "engine/reflect/type_builder.h"
#include "framework/config/config.h"
#include "framework/core/core.h"
#include "framework/logging/log.h"
#include "platform/games_platform.h"

#include <cmath>
#include <exception>

namespace holdvane {

using Velmoran::Log;

namespace {

constexpr std::string_view ServiceName = "AndroidGameServicesService";

// Can return null, at the latest when no config is loaded, so the caller has to check it.
std::shared_ptr<GameServicesConfigNode> Node() {
    if (!Velmoran::Core::Config)
        return nullptr;
    return Velmoran::Core::Config->GetConfigNode<GameServicesConfigNode>(GameServicesConfigNode::ConfigKey);
}

/// The platform once activated: the service never activates it behind the game's back.
platform::IGamesPlatform* Platform() {
    return platform::IGamesPlatform::Instance();
}

} // namespace

void AndroidGameServicesService::OnInitialize() {
    const auto node = Node();
    // The tables are copied before the check for manual authentication, because achievements are
    // looked up in them even when the player signs in later through LogIn. Without a node both
    // stay as they are and the automatic sign-in still runs.
    if (node) {
        leaderboards = node->androidLeaderboards;
        achievements = node->androidAchievements;
    }
    if (node && node->manualAuthentication)
        return;
    try {
        auto& games = platform::IGamesPlatform::Activate();
        logInFailed = false;
        games.SetDebugLogging(true);
        // The answer may arrive after this call has returned, so the callback tests its reference
        // before it touches the service.
        engine::Ref<AndroidGameServicesService> self(this);
        games.Authenticate(false, [self](platform::SignInStatus status) {
            if (self)
                self->OnGameServiceLogin(status);
        });
    } catch (const std::exception&) {
        // The exception stops here, so initialization goes on without a sign-in. This path sets
        // the flag and writes the log; the login events are raised only in OnGameServiceLogin.
        logInFailed = true;
        Log::InfoFormat("{0} {1}.", ServiceName, "Login Error");
    }
}

void AndroidGameServicesService::LogIn() {
    Log::InfoFormat("{0} {1}.", ServiceName, "LogIn");
    try {
        auto& games = platform::IGamesPlatform::Activate();
        logInFailed = false;
        engine::Ref<AndroidGameServicesService> self(this);
        // Passes true where the automatic sign-in passes false. The config is not read again here,
        // so the tables from OnInitialize stay in use.
        games.Authenticate(true, [self](platform::SignInStatus status) {
            if (self)
                self->OnGameServiceLogin(status);
        });
    } catch (const std::exception&) {
        logInFailed = true;
        Log::InfoFormat("{0} {1}.", ServiceName, "Login Error");
    }
}

void AndroidGameServicesService::OnGameServiceLogin(platform::SignInStatus status) {
    Log::InfoFormat("{0} {1}.", ServiceName, platform::NameOf(status));
    // Set before either event is raised, so a listener that reads the flag already sees the new
    // outcome. Every status other than Success counts as a failure.
    logInFailed = status != platform::SignInStatus::Success;
    if (status == platform::SignInStatus::Success)
        LogInSuccessful.Raise();
    else
        LogInFailed.Raise();
}

bool AndroidGameServicesService::IsLoggedIn() const {
    const auto* games = Platform();
    return games && games->IsAuthenticated();
}

bool AndroidGameServicesService::PlayGamesAvailable() const {
    return Platform() != nullptr;
}

// The placeholder stands for a platform that is not activated. Once it is activated, the
// platform's own answer is returned, signed in or not.
std::string AndroidGameServicesService::DisplayName() const {
    const auto* games = Platform();
    return games ? games->DisplayName() : "no_name";
}

std::string AndroidGameServicesService::PlayerID() const {
    const auto* games = Platform();
    return games ? games->PlayerId() : "no_id";
}

void AndroidGameServicesService::RequestServerSideAccess(bool forceRefreshToken,
                                                         std::function<void(std::string)> callback) {
    Log::InfoFormat("{0} {1}.", ServiceName, "RequestServerSideAccess");
    // IsLoggedIn() is true only when the platform object exists, which is why Platform() is used
    // here without a null check.
    if (IsLoggedIn()) {
        Platform()->RequestServerSideAccess(forceRefreshToken, std::move(callback));
        return;
    }
    // Without a sign-in the callback still runs, at once and with an empty string, so that the
    // caller is not left waiting.
    if (callback)
        callback({});
}

bool AndroidGameServicesService::IsAchievementReached(const std::string& achievementId) {
    if (!IsLoggedIn())
        return false;
    // The answer is what the last load said; this asks again, so that a later question hears the news.
    engine::Ref<AndroidGameServicesService> self(this);
    Platform()->LoadAchievements([self](std::vector<platform::PlatformAchievementState> states) {
        if (!self)
            return;
        // The list is replaced as a whole, so an achievement absent from the new answer counts as
        // not reached.
        self->loadedAchievements.clear();
        for (const auto& state : states)
            self->loadedAchievements.emplace_back(state.id, state.completed);
    });
    // Read after the load was requested, so an answer delivered during that call already counts.
    // Otherwise the first question finds an empty list and gets false, even for a completed
    // achievement.
    for (const auto& [id, completed] : loadedAchievements)
        if (id == achievementId)
            return completed;
    return false;
}

void AndroidGameServicesService::ReportAchievement(const std::string& achievementName, float percent) {
    // A match by name beats a match by id, wherever it stands in the list. With entries {Name "A",
    // Id "x"} and {Name "x", Id "y"}, reporting "x" first takes the former by its id, then the
    // latter by its name, and so reports "y". Among equal names the last one wins, among equal ids
    // the first.
    const GameServicesDataContainer* found = nullptr;
    // The tiered achievements name theirs; the statistics-decided ones report the platform's id itself.
    for (const auto& entry : achievements)
        if (entry.Name == achievementName || (!found && entry.Id == achievementName))
            found = &entry;
    auto* games = Platform();
    if (!found || !games)
        return;
    // Whole steps from 0 to 100, rounded down: 33.9 gives 33, -5 gives 0 and 250 gives 100. Since
    // 99.9 gives 99, the last step takes a full 100 percent.
    const int steps = percent >= 100.f ? 100 : static_cast<int>(std::floor(std::max(percent, 0.f)));
    games->IncrementAchievement(found->Id, steps, {});
}

void AndroidGameServicesService::ResetAchievements() {
    Log::Info("RESET ACHIEVEMENTS NOT IMPLEMENTED ON ANDROID PLATFORM");
}

void AndroidGameServicesService::ShowAchievements() {
    if (!IsLoggedIn())
        return;
    Platform()->ShowAchievements();
    // Raised as soon as the platform call returns, without waiting for an answer. Without a
    // sign-in there is neither a screen nor an event.
    GetAchievementsSuccessful.Raise();
}

void AndroidGameServicesService::GetAchievements() {
    Log::Info("GET ACHIEVEMENTS NOT IMPLEMENTED ON ANDROID PLATFORM");
    // Raises the failure event each time, so that a listener waiting for an outcome gets one.
    GetAchievementsFailed.Raise();
}

void AndroidGameServicesService::ReportScore(int score, const std::string& leaderboardId) {
    // Requires an activated platform but does not ask for a sign-in. The id goes to the platform
    // as given, without the table lookup that ReportAchievement does, and a refused score leaves
    // no log entry.
    auto* games = Platform();
    if (!games)
        return;
    games->ReportScore(score, leaderboardId, [](bool success) {
        if (success)
            Log::Info("Score reported successfuly");
    });
}

void AndroidGameServicesService::GetWorldRank(const std::string& /*leaderboard*/) {
    Log::Info("GET WORLD RANK NOT IMPLEMENTED ON ANDROID PLATFORM");
}

void AndroidGameServicesService::ShowLeaderboard(const std::string& leaderboardId) {
    if (auto* games = Platform())
        games->ShowLeaderboard(leaderboardId);
}

// The time scope is not passed on; every value opens the same screen.
void AndroidGameServicesService::ShowLeaderboards(TimeScope /*timeScope*/) {
    if (auto* games = Platform())
        games->ShowAllLeaderboards();
}

void GameServicesDataContainer::Describe(engine::TypeBuilder<GameServicesDataContainer>& type) {
    type.Field("Name", &GameServicesDataContainer::Name);
    type.Field("Id", &GameServicesDataContainer::Id);
}

void GameServicesConfigNode::Describe(engine::TypeBuilder<GameServicesConfigNode>& type) {
    using Node = GameServicesConfigNode;
    type.Base<Velmoran::Config::ConfigNode>();
    type.Field("manualAuthentication", &Node::manualAuthentication);
    type.Field("applicationId", &Node::applicationId);
    type.Field("webClientId", &Node::webClientId);
    type.Field("androidLeaderboards", &Node::androidLeaderboards);
    type.Field("androidAchievements", &Node::androidAchievements);
    type.Field("iosLeaderboards", &Node::iosLeaderboards);
    type.Field("iosAchievements", &Node::iosAchievements);
}

void Describe(engine::TypeBuilder<IGameServicesService>& type) {
    type.Base<Velmoran::ICoreService>();
    type.Attribute(Velmoran::ServiceIdentifyingType{});
    // The cloud save hangs on the sign-in, so a start without this service is no start.
    type.Attribute(Velmoran::ServiceInitializationConfiguration{true});
}

void AndroidGameServicesService::Describe(engine::TypeBuilder<AndroidGameServicesService>& type) {
    type.Base<Velmoran::CoreService, IGameServicesService>();
    type.Attribute(Velmoran::RequiredServices{});
}

} // namespace holdvane
