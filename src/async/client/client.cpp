#include "async/client/client.h"

#include "async/client/application_info.h"
#include "async/client/chat_manager.h"
#include "async/client/configuration.h"
#include "async/client/facebook_client.h"
#include "async/client/forms.h"
#include "async/client/matchmaking.h"
#include "async/client/matchmaking_manager.h"
#include "async/client/message_manager.h"
#include "async/client/multiplayer_state.h"
#include "async/client/name_generator.h"
#include "async/client/pictures_cache.h"
#include "async/client/player_profile.h"
#include "async/client/qorvx_handler.h"
#include "async/client/qorvx_requests.h"
#include "async/client/qorvx_util.h"
#include "async/client/reward_manager.h"
#include "async/client/server_message_box.h"
#include "async/modes/betting_manager.h"
#include "async/modes/betting_statistics.h"
#include "async/modes/qorvx_config.h"
#include "async/modes/vanity_items_manager.h"
#include "data/service/data_service_interface.h"
#include "devtools/testplugins/social_plugins.h"
#include "devtools/testplugins/test_plugins_service.h"
#include "engine/core/log.h"
#include "engine/core/routine_scheduler.h"
#include "engine/engine.h"
#include "engine/io/preferences.h"
#include "engine/scene/scene.h"
#include "framework/core/core.h"
#include "platform/social_sharing.h"

#include <algorithm>
#include <cctype>
#include <random>
#include <utility>

namespace QORVX {

namespace {

Velmoran::TestPlugins::TestPluginsService* Plugins() {
    const auto plugins = Velmoran::Core::GetService<Velmoran::TestPlugins::TestPluginsService>();
    return plugins && plugins->IsInitialized() ? plugins.get() : nullptr;
}

Velmoran::TestPlugins::GameServicesPlugin* GameServices() {
    auto* plugins = Plugins();
    return plugins ? &plugins->GameServices() : nullptr;
}

bool SocialLoggedIn() {
    auto* plugins = Plugins();
    return plugins && plugins->Social().facebook.IsLoggedIn();
}

bool InternetReachable() {
    return holdvane::platform::ISocialSharing::Shared().IsInternetReachable();
}

const char* Bool(bool value) {
    return value ? "True" : "False";
}

float Uniform(float from, float to) {
    static std::mt19937 random(std::random_device{}());
    return std::uniform_real_distribution<float>(from, to)(random);
}

/// Headers whose values are secrets: cookies, credentials, and whatever names a token, key or session.
bool IsSecretHeader(std::string_view name) {
    std::string lower(name);
    std::ranges::transform(lower, lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const std::string_view part : {"cookie", "auth", "token", "key", "secret", "session", "signature"})
        if (lower.find(part) != std::string::npos)
            return true;
    return false;
}

/// An answer's headers as a JSON object, in the order they came, with the values of secret ones masked; a name that
/// comes twice keeps its first place and its last value.
std::string HeadersJson(const std::vector<std::pair<std::string, std::string>>& headers) {
    // A hostile answer's headers may be many and long: the line shows a few, each cut short, as the body's excerpt.
    constexpr std::size_t longestValue = 200, mostHeaders = 32;
    JsonObject object;
    for (const auto& [name, value] : headers) {
        if (object.size() >= mostHeaders) {
            object.emplace_back("...", fmt::format("({} headers in all)", headers.size()));
            break;
        }
        JsonValue shown = IsSecretHeader(name) ? std::string("***")
                          : value.size() <= longestValue
                              ? value
                              : fmt::format("{}... ({} bytes in all)", value.substr(0, longestValue), value.size());
        const auto same = std::ranges::find(object, name, &std::pair<std::string, JsonValue>::first);
        if (same != object.end())
            same->second = std::move(shown);
        else
            object.emplace_back(name, std::move(shown));
    }
    return JsonText::Write(JsonValue(std::move(object)));
}

/// The line that a failed call leaves in the log: the error, its code's name, the request and, for a web request,
/// a short printable excerpt of the answer's body and its headers. Nothing secret shows. A failure of a kind already
/// told gives the first line and the address alone, so that a server that keeps failing the same way fills no log.
std::string FailedRequestText(ErrorType errorType, const std::string& msg, const Request& request, bool toldBefore) {
    std::string text = "QORVX Request Failed:\nerror: " + AnswerExcerpt(msg, 300);
    if (errorType == ErrorType::QORVX)
        text += " " + std::string(ErrorCodes::GetErrorMessage(msg));
    text += " , errorType: " + std::string(ErrorTypeName(errorType)) + "\n";
    const auto* web = dynamic_cast<const WebFormRequest*>(&request);
    if (toldBefore)
        return MaskSecrets(text + (web ? web->adress : request.ToString()) + " (told before)");
    text += request.ToString();
    if (web)
        text += "\n" + AnswerExcerpt(web->response) + "\n" + HeadersJson(web->responseHeaders);
    return MaskSecrets(text);
}

/// What makes two failures the same kind for the log: their type and text without the figures (durations, sizes
/// and ports) that vary from one call to the next.
std::string FailureKind(ErrorType errorType, std::string_view msg) {
    std::string kind(ErrorTypeName(errorType));
    kind += ':';
    for (const char c : msg.substr(0, 200))
        if (!std::isdigit(static_cast<unsigned char>(c)) || errorType == ErrorType::QORVX)
            kind += c;
    return kind;
}

/// The player's custom data as the server keeps it, with the statistics when the settings keep them there.
UserData CurrentUserData() {
    UserData userData = PlayerProfile::GetUserData();
    if (Betting::Config().saveStatsOnServer)
        userData.SetStats(*BettingStatistics::GetStats());
    return userData;
}

} // namespace

Client::Client() = default;

Client::~Client() {
    requestQueue.Abandon();
}

Client& Client::Initialize() {
    if (!initialized || !instance) {
        engine::SceneObject& object = engine::SceneObject::Create("QORVX");
        engine::Scenes::KeepAcrossLoads(object);
        instance = &object.AddComponent<Client>();
        instance->Init();
    }
    return *instance;
}

Client* Client::Instance() {
    return instance.Get();
}

void Client::Destroy() {
    if (instance)
        engine::DestroyImmediately(engine::Ref<engine::SceneObject>(&instance->Object()));
}

void Client::OnDestroy() {
    if (instance.Get() != this)
        return;
    instance = nullptr;
    initialized = false;
    requestQueue.Abandon();
    // A client made afterwards starts from the beginning.
    MultiplayerState::isInitialized = false;
    MultiplayerState::pluginsInitialized = false;
    MatchmakingManager::Reset();
}

void Client::Init() {
    if (initialized)
        return;
    initialized = true;
    // The competitive settings with their pictures, and the levelling when it is on.
    BettingManager::Init();
    // The social-network handler: the player's name and friends there, the friend selector and invitations.
    Object().AddComponent<FacebookClient>();
    // The presence follows the application: this client itself is the presence handler.
    engine::Engine::PauseChanged.Add(this, [this](bool paused) { OnApplicationPause(paused); });
    // Gaining the focus counts as coming back, and quitting leaves the player offline.
    engine::Engine::FocusChanged.Add(this, [this](bool focused) {
        if (focused)
            OnBackFromBackground();
    });
    engine::Engine::Quitting.Add(this, [this] { OnApplicationQuit(); });
    // The message channel, over the server's message box unless another back end was chosen; gifts come as its
    // text messages.
    if (!MessageManager::firebaseManager)
        MessageManager::firebaseManager = std::make_shared<ServerMessageBox>();
    Object().AddComponent<MessageManager>();
    MessageManager::TextMessageReceived.Add(this, &GiftManager::OnMessageReceived);
    // The chat rooms, over the same back end.
    Object().AddComponent<ChatManager>();
    // The invitation handshake, over the channel.
    Object().AddComponent<Matchmaking>();
    MatchmakingManager::Initialize();
    Initialized.Add(this, &Client::GetRewardRequest);
    MultiplayerState::DayEnded.Add(this, &Client::OnDayEnded);
    MultiplayerState::WeekEnded.Add(this, &Client::OnWeekEnded);
    // Whenever the server confirms the player's data, the player counts as active, unless waiting for a game.
    PlayerDataSet.Add(this, [this] {
        if (userStatus != UserStatus::Waiting)
            SetStatus(UserStatus::Active, std::nullopt);
    });
    // The client's own picture cache, which lasts as long as the client.
    Object().AddComponent<PicturesCache>();
    // Every call built from now on reports its failures here too.
    QORVXRequests::errorDelegate.push_back(Errors());
    if (Velmoran::Core::IsInitialized())
        OnCoreInitialized();
    // A restart of the framework runs the start-up again.
    Velmoran::Core::InitializationSucceeded.Add(this, &Client::OnCoreInitialized);
    Velmoran::Core::Deinitialized.Add(this, &Client::Deinitialize);
}

void Client::OnCoreInitialized() {
    engine::LogInfo("core initialized");
    if (const auto plugins = Velmoran::Core::GetService<Velmoran::TestPlugins::TestPluginsService>()) {
        auto& facebook = plugins->Social().facebook;
        // Whatever the login's result says.
        facebook.LoginSuccess.Add(this, &Client::OnLoginToFacebookSuccessful);
        facebook.LogoutSuccess.Add(this, &Client::OnLogoutFromFacebookSuccessful);
        if (!facebook.IsInitialized())
            // The handler lives in the plug-ins' own event: it holds the login plug-in by reference, not the service.
            facebook.Initialized.Add(this, [this, &facebook] {
                if (facebook.IsLoggedIn())
                    OnLoginToFacebookSuccessful();
            });
    }
    if (const auto& data = Velmoran::Core::Data) {
        const std::string key = Betting::DataContainerKey();
        if (data->IsContainerInitialized(key))
            OnContainerInitialized(key);
        data->ContainerInitializationSucceeded.Add(this, &Client::OnContainerInitialized);
    }
    const auto& plugins = Velmoran::Core::Plugins;
    if (!plugins || plugins->IsInitialized())
        OnPluginsInitialized();
    else
        plugins->Initialized.Add(this, [this] { OnPluginsInitialized(); });
}

void Client::OnContainerInitialized(const std::string& key) {
    if (key == Betting::DataContainerKey() && connectedToServer)
        ForceAccountChange(PlayerProfile::playerId());
}

bool Client::OnPluginsInitialized() {
    return OnPluginsInitialized([](std::string_view key) { return QORVXHandler::Parameter(key); });
}

ErrorHandler Client::Errors() {
    // A call sent outside the queue may answer after the client has gone.
    return [this, life = engine::LifeOf(*this)](ErrorType type, const std::string& msg, Request& request) {
        if (life.IsAlive())
            OnError(type, msg, request);
    };
}

bool Client::OnPluginsInitialized(const RemoteParameters& remote) {
    if (MultiplayerState::pluginsInitialized)
        return false;
    MultiplayerState::pluginsInitialized = true;
    const QORVXConfig& config = Betting::Config();
    std::optional<std::string> url, id, code;
    const auto parameter = [&](std::string_view key) {
        auto value = remote ? remote(key) : std::nullopt;
        return value && !value->empty() ? value : std::nullopt;
    };
    if (config.testApplicationCode.empty()) {
        url = parameter("QORVX_SERVER");
        id = parameter("QORVX_id");
        code = parameter("QORVX_code");
    } else if (config.enviroment == QORVXConfig::Enviroment::Local) {
        // The node names the local server; an address and the secrets given at start-up (from the settings file
        // that the server shares) take its place.
        const auto orElse = [](std::optional<std::string> given, const std::string& fallback) {
            return given ? given : (fallback.empty() ? std::nullopt : std::optional<std::string>(fallback));
        };
        url = orElse(parameter("QORVX_SERVER"), config.localhost);
        id = orElse(parameter("QORVX_id"), config.localApplicationId);
        code = orElse(parameter("QORVX_code"), config.localApplicationCode);
    } else {
        // The framework's own hosted servers are not ours: only a local server, or one named by the remote
        // parameters, is ever reached.
        url = parameter("QORVX_SERVER");
        id = config.enviroment == QORVXConfig::Enviroment::Production ? config.productionApplicationId
                                                                      : config.testApplicationId;
        code = config.enviroment == QORVXConfig::Enviroment::Production ? config.productionApplicationCode
                                                                        : config.testApplicationCode;
    }
    MultiplayerSettings::serverUrl = url;
    MultiplayerSettings::applicationId = id;
    MultiplayerSettings::applicationCode = code;
    MultiplayerSettings::sessionStartSalt = parameter("QORVX_salt");
    MultiplayerSettings::rewardCode = parameter("QORVX_rewardCode");
    if (!url || url->empty() || !id || id->empty() || !code || code->empty()) {
        engine::LogError("ERROR : QORVX parameters not set in config");
        return false;
    }
    Configuration::SetEnviroment(url, id, code);
    // The desktop social network is the game server's own graph, and so are its pictures.
    if (auto& base = QORVXUtil::socialPictureBaseUrl; base.empty() || base.ends_with("/graph/"))
        base = *Configuration::ServerUrl + "/graph/";
    QORVXUtil::GetRemoteParameters(parameter);
    if (MultiplayerSettings::multiplayerBlocked)
        return false;
    StartRoutine(InitRoutine());
    return true;
}

engine::Routine Client::InitRoutine() {
    InitializationProcessStarted.Raise();
    if (!Betting::Config().dataContainerKey || Betting::Config().dataContainerKey->empty()) {
        engine::LogError("BettingConfig : data container not set !!!!!\n QORVX won't initialize");
        co_return;
    }
    const std::string key = *Betting::Config().dataContainerKey;
    while (!Velmoran::Core::Data || !Velmoran::Core::Data->IsContainerInitialized(key))
        co_await engine::NextFrame();
    while (!MultiplayerState::isInitialized) {
        TryInit();
        co_await engine::RealSeconds(initializationRetryTime);
    }
}

void Client::TryInit() {
    engine::LogInfo("TryInit, connectedToServer: {}, playerDataSet: {}", Bool(connectedToServer), Bool(playerDataSet));
    if (connectedToServer) {
        if (!playerDataSet)
            SetPlayerAccount();
    } else if (Configuration::SessionId && !Configuration::SessionId->empty()) {
        GetApplicationInfoRequest();
    } else {
        StartSessionRequest([this] {
            // An answer that names no session is tried again by the initialization's own pace, which slows with
            // each such answer, rather than at once.
            if (Configuration::SessionId && !Configuration::SessionId->empty()) {
                TryInit();
                return;
            }
            initializationRetryTime = std::min(initializationRetryTime * 2, maxInitializationRetryTime);
            engine::LogWarning("The server started no session; trying again in {} s", initializationRetryTime);
        });
    }
}

std::shared_ptr<Request> Client::StartSessionRequest(std::function<void()> callback) {
    auto request = QORVXRequests::StartSession([callback](const StartSessionArgs&) {
        if (callback)
            callback();
    });
    request->RequestSucceeded.Add([this, life = engine::LifeOf(*this)] {
        if (life.IsAlive())
            SessionStarted.Raise();
    });
    request->Send();
    return request;
}

std::shared_ptr<Request> Client::GetApplicationInfoRequest() {
    auto request = QORVXRequests::GetApplicationInfo(
        [this](const GetApplicationInfoArgs& args) { GetApplicationInfoSuccessful(args); });
    requestQueue.Add(request);
    return request;
}

void Client::GetApplicationInfoSuccessful(const GetApplicationInfoArgs& args) {
    if (!connectedToServer) {
        connectedToServer = true;
        SetPlayerAccount();
        requestQueue.Add(QORVXRequests::GetAvatarsForBots(
            [](const std::vector<BotAvatar>& bots) { MultiplayerState::avatarsForBots = bots; }));
        ConnectionWithServerEstablished.Raise();
    }
    MultiplayerSettings::firebaseDirectory = args.firebaseDirectory == "prod" && MultiplayerSettings::IsCluster()
                                                 ? std::optional<std::string>("prod_cluster")
                                                 : args.firebaseDirectory;
    MultiplayerSettings::isAba = args.playerOrder == "abar" || args.playerOrder == "abas";
    MultiplayerSettings::SetLeagueThresholds(args.leagueThresholds);
    MultiplayerState::playersCount = args.playersCount;
    MultiplayerState::SetRemainingLeagueTime(args.endOfTime);
    MultiplayerState::SetRemainingDayTime(args.endOfTimeDaily);
    MultiplayerState::weekMode = args.weekMode.value_or("");
    MultiplayerState::dayMode = args.dayMode.value_or("");
    MultiplayerState::SetWeek(args.week);
    MultiplayerState::forcedRegion = args.forcedRegion.value_or("");
    MultiplayerState::leagueRewards = args.leagueRewards;
    MultiplayerState::SetCurrentTime(args.currentTime);
    if (args.highscoreReset) {
        MultiplayerState::SetHighscoreResetRemainingTime(args.highscoreReset->timeLeft);
        MultiplayerState::SetHighscoreResetWeek(args.highscoreReset->week);
        MultiplayerState::highscoreResetThreshold = args.highscoreReset->threshold;
    }
    if (args.customQueues)
        MultiplayerState::SetQueues(std::span<const GetApplicationInfoArgs::Queue>(*args.customQueues));
    else
        MultiplayerState::SetQueues(std::nullopt);
    if (args.highscoreResetMulti)
        MultiplayerState::SetHighscoreResetTimers(
            std::span<const GetApplicationInfoArgs::HighscoreResetMulti>(*args.highscoreResetMulti));
    else
        MultiplayerState::SetHighscoreResetTimers(std::nullopt);
    MultiplayerState::refreshingServerTime = false;
    if (refreshRoutine)
        refreshRoutine.Stop();
    refreshRoutine = RefreshWeekRoutine();
    StartRoutine(refreshRoutine);
}

engine::Routine Client::RefreshWeekRoutine() {
    const std::int32_t remaining = MultiplayerState::GetRemainingTime();
    const float wait = remaining < 1 ? Uniform(30, 45) : static_cast<float>(remaining % 1800) + Uniform(0, 15);
    co_await engine::RealSeconds(wait);
    GetApplicationInfoRequest();
}

void Client::SetPlayerAccount() {
    if (playerDataSet)
        return;
    if (!SocialLoggedIn()) {
        PlayerProfile::SetFacebookId("");
        PlayerProfile::SetRealName("");
        if (!PlayerProfile::IsNameManualySet())
            PlayerProfile::SetMyNickname(PlayerProfile::generatedName());
    }
    if (PlayerProfile::isUserRegistered()) {
        Configuration::SetPlayerId(PlayerProfile::playerId());
        if (const std::string key = PlayerProfile::playerKey(); !key.empty())
            Configuration::PlayerKey = key;
        SetPlayerDataRequest(PlayerProfile::myNickname(), std::nullopt, std::nullopt);
        UserRegistered.Raise();
    } else {
        RegisterNewPlayer();
    }
    if (SocialLoggedIn())
        OnLoginToFacebookSuccessful();
}

void Client::OnLoginToFacebookSuccessful() {
    auto* plugins = Plugins();
    const bool loggedIn = plugins && plugins->Social().facebook.IsLoggedIn();
    engine::LogInfo("logged in to fb: {} {} {}", Bool(PlayerProfile::isUserRegistered()), Bool(connectedToServer),
                    Bool(loggedIn));
    if (!PlayerProfile::isUserRegistered() || !connectedToServer || !loggedIn)
        return;
    PlayerProfile::SetFacebookId(plugins->Social().facebook.GetUserId());
    // His name and friends there, then the player data with the friends, so that the server knows them: one entry
    // of the queue, which stops at a step that fails, so that a failed friends call sends no update without them.
    if (auto* social = FacebookClient::Instance()) {
        auto name = social->GetMyNameRequest();
        if (auto typed = std::dynamic_pointer_cast<FacebookGraphRequest>(name))
            typed->Succeeded.Add([social](const JsonObject&) {
                PlayerProfile::SetRealName(social->name);
                if (!PlayerProfile::IsNameManualySet() && !social->shortName.empty())
                    PlayerProfile::SetMyNickname(social->shortName);
            });
        auto update = std::make_shared<RequestFunc>([this, social] {
            return BuildSetPlayerData(PlayerProfile::myNickname(), social->friendsArray, std::nullopt);
        });
        requestQueue.Add(std::make_shared<RequestSequence>(
            std::vector<std::shared_ptr<Request>>{std::move(name), social->GetFriends(), std::move(update)}));
    }
    // His picture there becomes his social-network avatar; without it the avatar stays as it was.
    if (const auto link = QORVXUtil::GetPictureURL(PlayerProfile::facebookId()))
        PicturesCache::GetPicture(
            *link, [](const PicturesCache::Result& picture) { PlayerProfile::SetUserFacebookAvatar(picture.sprite); });
    if (Betting::Config().setFbPhotoAsAvatarAutomaticaly)
        SetAvatar(-1);
    FBLoggedIn.Raise();
}

void Client::OnLogoutFromFacebookSuccessful() {
    PlayerProfile::SetFacebookId("");
    PlayerProfile::SetRealName("");
    PlayerProfile::SetUserFacebookAvatar(nullptr);
    if (!PlayerProfile::IsNameManualySet())
        PlayerProfile::SetMyNickname(PlayerProfile::generatedName());
    PlayerProfile::SetMyLink("");
    // A player who showed the social-network picture takes his saved avatar again.
    if (PlayerProfile::avatarId() == -1)
        if (const auto avatar = VanityItemsManager::GetCurrentlySavedPlayerAvatarVanityItem())
            PlayerProfile::SetAvatarId(avatar->id);
    SetPlayerDataRequest(PlayerProfile::myNickname(), std::nullopt, std::nullopt);
    FBLoggedOut.Raise();
}

void Client::RegisterNewPlayer() {
    GetGuestIdRequest(PlayerProfile::IsNameManualySet() ? PlayerProfile::myNickname() : GenerateGuestName());
    auto* games = GameServices();
    if (!games || games->IsLoggedIn())
        return;
    // A later log-in to the games service renames the guest after the player there.
    games->LoginSuccess.Add(this, [this] {
        if (PlayerProfile::IsNameManualySet() || Betting::Config().dontUseGameCenterNames)
            return;
        requestQueue.Add([this]() -> std::shared_ptr<Request> {
            return BuildSetPlayerData(GenerateGuestName(), std::nullopt, std::nullopt);
        });
    });
}

std::string Client::GenerateGuestName() {
    std::string name;
    const auto* games = GameServices();
    // Only a player logged in to the games service has a name there.
    if (games && games->IsLoggedIn() && !Betting::Config().dontUseGameCenterNames)
        name = games->GetPlayerName();
    if (name.empty() || name == "Uninitialized") {
        name = useFakeGuestNames ? NameGenerator::GetName() : QORVXUtil::CreateGuestName();
    }
    if (name.size() > 12)
        name.resize(12);
    PlayerProfile::SetMyNickname(name);
    PlayerProfile::SetGeneratedName(name);
    return name;
}

std::shared_ptr<Request> Client::GetGuestIdRequest(const std::string& nickname) {
    auto request = QORVXRequests::GetGuestId(
        [this](const GetGuestIdArgs& args) {
            PlayerProfile::SetPlayerId(args.guestId);
            PlayerProfile::SetPlayerKey(args.guestId, args.key.value_or(""));
            PlayerProfile::SetMyLink(args.pub.value_or(""));
            UserRegistered.Raise();
            OnPlayerDataSet();
        },
        nickname, CurrentUserData().ToString(), MultiplayerState::deviceId());
    requestQueue.Add(request);
    return request;
}

std::shared_ptr<Request> Client::BuildSetPlayerData(std::optional<std::string> nickname,
                                                    std::optional<std::vector<std::string>> friendsIds,
                                                    std::optional<int> userLevel) {
    const UserData userData = CurrentUserData();
    return QORVXRequests::SetPlayerData([this](const SetPlayerDataArgs& args) { SetPlayerDataSuccessful(args); },
                                        std::move(nickname), PlayerProfile::facebookId(), std::move(friendsIds),
                                        PlayerProfile::realName(), userData.ToString(), MultiplayerState::deviceId(),
                                        MultiplayerState::shoppingData(), userLevel, PlayerProfile::avatar(),
                                        PlayerProfile::smallCustomDataJson());
}

std::shared_ptr<Request> Client::SetPlayerDataRequest(std::optional<std::string> nickname,
                                                      std::optional<std::vector<std::string>> friendsIds,
                                                      std::optional<int> userLevel) {
    auto request = BuildSetPlayerData(std::move(nickname), std::move(friendsIds), userLevel);
    requestQueue.Add(request);
    return request;
}

void Client::OnPlayerDataSet() {
    if (Betting::Config().leagueManagedByClient && !PlayerProfile::isAssignedToLeague)
        ManageLeagueRequest(std::nullopt);
    if (!MultiplayerState::isInitialized) {
        MultiplayerState::isInitialized = true;
        // The client's own check of the rewards listens here too.
        Initialized.Raise();
    }
    playerDataSet = true;
    ClearHighscorePrefs();
    PlayerDataSet.Raise(Configuration::PlayerId.value_or(""));
}

void Client::ClearHighscorePrefs() {
    auto& prefs = engine::Preferences::Shared();
    prefs.Delete("QORVX_HIGHEST_GLOBAL_RANK");
    prefs.Delete("Highscoreopen");
    if (const auto& categories = Betting::Config().categories)
        for (const auto& category : *categories)
            prefs.Delete("Highscore" + category);
    prefs.FlushInBackground();
}

std::shared_ptr<Request> Client::SetStatus(UserStatus status, std::optional<std::string> category) {
    if (status == userStatus || !Configuration::PlayerId || Configuration::PlayerId->empty())
        return nullptr;
    userStatus = status;
    auto request = QORVXRequests::SetStatus(nullptr, status, std::move(category));
    requestQueue.Add(request);
    return request;
}

std::shared_ptr<Request> Client::ReportScore(float score, std::optional<std::string> primaryData,
                                             const Bytes& additionalData, std::optional<std::string> category,
                                             bool isAdditive) {
    const auto& categories = Betting::Config().categories;
    if (!category || !categories || std::find(categories->begin(), categories->end(), *category) == categories->end()) {
        // No category is in the list either.
        engine::LogError("WRONG CATEGORY! Can't find category: {}", category.value_or(""));
        category = "open";
    }
    if (isAdditive) {
        if (MultiplayerSettings::maximumAdditiveHighscoreChange &&
            score > *MultiplayerSettings::maximumAdditiveHighscoreChange)
            return nullptr;
        requestQueue.Add(QORVXRequests::AddScore(nullptr, "additive_" + *category, score));
        return nullptr;
    }
    engine::LogInfo("Reporting score {} {}", score, *category);
    const std::string key = "Highscore" + *category;
    auto& prefs = engine::Preferences::Shared();
    const bool hadBest = prefs.Has(key);
    const float formerBest = prefs.GetFloat(key, 0);
    if (!Betting::Config().allowHighscoreLowering && hadBest && score <= formerBest) {
        const auto ranks = MultiplayerStats::GetRanks(*category);
        MultiplayerStats::SetRanks(*category, ranks.globalRank, ranks.countryRank);
        return nullptr;
    }
    prefs.SetFloat(key, score);
    prefs.FlushInBackground();
    const std::string reported = *category;
    auto request = QORVXRequests::ReportHighscore(
        [reported](const ReportScoreArgs& args) {
            MultiplayerStats::SetRanks(reported, args.globalRank, args.oldGlobalRank, args.countryRank,
                                       args.oldCountryRank);
            HighscoreAchieved.Raise(reported, args);
        },
        category, score, std::move(primaryData));
    if (additionalData)
        request->RecordReceived.Add(
            [this, additionalData](const ReportScoreArgs& args) { UploadGhost(args.ghostServerUrl, additionalData); });
    // A report that fails must not leave its score as the local best, or the score could never be sent again.
    request->RequestFailed.Add([key, hadBest, formerBest, score] {
        auto& store = engine::Preferences::Shared();
        if (store.GetFloat(key, 0) != score)
            return;
        if (hadBest)
            store.SetFloat(key, formerBest);
        else
            store.Delete(key);
        store.FlushInBackground();
    });
    requestQueue.Add(request);
    return request;
}

void Client::GetRewardRequest() {
    if (!Betting::Config().checkRewards || blockRewardCheck)
        return;
    if (!MultiplayerSettings::rewardCode || MultiplayerSettings::rewardCode->empty())
        return;
    blockRewardCheck = true;
    // The rewards are signed over the stamp of the check that asked for them.
    auto stamp = std::make_shared<std::string>();
    auto request =
        QORVXRequests::CheckReward([this, stamp](const CheckRewardArgs& args) { GetRewardSuccesful(args, *stamp); });
    *stamp = request->r().value_or("");
    request->RequestSucceeded.Add([this] { blockRewardCheck = false; });
    request->RequestFailed.Add([this] { blockRewardCheck = false; });
    rewardCheck = request;
    requestQueue.Add(request);
}

void Client::GetRewardSuccesful(const CheckRewardArgs& args, const std::string& stamp) {
    RewardReceivedFromServer.Raise(args.bossRewardJson.value_or(""), args.rewardsJson.value_or(""),
                                   args.RwdC.value_or(""), stamp);
    // Held until the server confirms them; the next check replaces what a failed one left.
    MultiplayerState::SetRewards(args.GetRewardList());
    MultiplayerState::SetHashstampForReward(stamp);
    MultiplayerState::SetBossReward(args.bossReward);
    // Rewards by category count as much as named ones.
    if (args.GetRewardList().empty() && !args.hasBossReward)
        return;
    const std::string signedText =
        !args.bossRewardJson || *args.bossRewardJson == "{}" ? args.rewardsJson.value_or("") : *args.bossRewardJson;
    const std::string check = AnonymousFormBase::GetMd5Hash(signedText + Configuration::Code.value_or("") +
                                                            MultiplayerSettings::rewardCode.value_or("") + stamp);
    if (check != args.RwdC)
        return;
    auto stamp2 = std::make_shared<std::string>();
    auto confirmation = QORVXRequests::AuthReward(
        [this, stamp2](const AuthRewardArgs& answer) { AuthRewardSuccesful(answer, *stamp2); }, stamp);
    *stamp2 = confirmation->r().value_or("");
    requestQueue.Add(confirmation);
}

void Client::AuthRewardSuccesful(const AuthRewardArgs& args, const std::string& stamp2) {
    const std::string check =
        AnonymousFormBase::GetMd5Hash(MultiplayerState::hashstampForReward() + Configuration::Code.value_or("") +
                                      stamp2 + MultiplayerSettings::rewardCode.value_or(""));
    if (check != args.C)
        return;
    const auto rewards = MultiplayerState::rewards();
    const auto bossReward = MultiplayerState::bossReward();
    // A confirmation of rewards already handed over gives nothing again.
    if (!rewards && !bossReward)
        return;
    engine::LogInfo("QORVX Manager: Auth Reward Successful!");
    MultiplayerState::SetHashstampForReward("");
    MultiplayerState::SetRewards(std::nullopt);
    MultiplayerState::SetBossReward(std::nullopt);
    // A check's list is never none, only empty when a boss reward alone was found.
    OnRewardReceived(rewards.value_or(std::vector<Reward>{}));
    OnBossRewardReceived(bossReward);
}

void Client::OnError(ErrorType errorType, const std::string& msg, Request& request) {
    // A call that a reset dropped is no failure of the server's: its caller hears of it, and the reset was told.
    if (msg == Request::droppedText) {
        engine::LogInfo("QORVX Request dropped by a reset of the queue:\n{}", request.ToString());
        return;
    }
    const bool toldBefore = !toldFailures.insert(FailureKind(errorType, msg)).second;
    engine::LogError("{}", FailedRequestText(errorType, msg, request, toldBefore));
    if (!InternetReachable())
        NetworkUnreachable.Raise();
    if (msg == "105") {
        StartSessionRequest(nullptr);
    } else if (msg == "999" || msg == "998") {
        ResetQueue();
        initializationRetryTime = 900;
        ServerUnavailable.Raise();
    } else if (msg == "300") {
        ResetQueue();
        GetGuestIdRequest(PlayerProfile::myNickname());
    } else if (msg == "340") {
        ResetQueue();
        requestQueue.Block();
        PlayerBanned.Raise();
    }
}

void Client::ResetQueue() {
    // Every call that the reset drops fails for its caller: a reward check frees the next one, a best score is put
    // back so that it is sent again, and whatever a window waits on ends.
    requestQueue.CancelAll();
}

void Client::TryAgain() {
    if (!InternetReachable())
        NetworkUnreachable.Raise();
    else if (!requestQueue.IsEmpty())
        requestQueue.MakeRequestFromQueue();
}

void Client::OnConnectionWithServerEstablished() {
    ConnectionWithServerEstablished.Raise();
}

void Client::OnNetworkUnreachable() {
    NetworkUnreachable.Raise();
}

void Client::OnServerUnavailable() {
    initializationRetryTime = 900;
    ServerUnavailable.Raise();
}

void Client::ForceAccountChange(const std::string& id) {
    MultiplayerState::isInitialized = false;
    playerDataSet = false;
    PlayerProfile::SetPlayerId(id);
    ResetQueue();
    if (!MultiplayerSettings::IsCluster())
        SetPlayerAccount();
    else
        StartSessionRequest([this] { SetPlayerAccount(); });
}

void Client::OnDayEnded() {
    if (playerDataSet)
        GetRewardRequest();
}

void Client::OnWeekEnded() {
    if (!playerDataSet)
        return;
    SetPlayerDataRequest(std::nullopt, std::nullopt, std::nullopt);
    if (playerDataSet)
        GetRewardRequest();
}

void Client::OnApplicationPause(bool paused) {
    if (!paused) {
        OnBackFromBackground();
        return;
    }
    MultiplayerState::refreshingServerTime = true;
    if (!MultiplayerState::isInitialized)
        return;
    prePauseStatus = userStatus;
    MatchmakingManager::OnEnterBackground();
    SetStatus(UserStatus::Offline, std::nullopt);
}

void Client::OnBackFromBackground() {
    MatchmakingManager::OnBackFromBackground();
    if (!MultiplayerState::isInitialized)
        return;
    if (userStatus == UserStatus::Offline) {
        requestQueue.Add([this]() -> std::shared_ptr<Request> {
            return BuildSetPlayerData(PlayerProfile::myNickname(), std::nullopt, std::nullopt);
        });
        SetStatus(prePauseStatus, std::nullopt);
    }
    GetApplicationInfoRequest();
}

void Client::OnApplicationQuit() {
    SetStatus(UserStatus::Offline, std::nullopt);
}

void Client::Deinitialize() {
    connectedToServer = false;
    playerDataSet = false;
    MultiplayerState::isInitialized = false;
    MultiplayerState::pluginsInitialized = false;
    ResetQueue();
}

} // namespace QORVX
