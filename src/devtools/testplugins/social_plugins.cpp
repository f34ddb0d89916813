/*
 * Stands in for the social, games-service, device, notification and analytics plug-ins by writing
 * log lines and raising the outcomes configured in a shared settings node. Each part that needs
 * the node fetches it in Initialize, so that call has to come before its other methods; log-in
 * flags are written back to the node for others to see. Facebook answers after a short random
 * delay, or from the game server's graph when the server's address and the player's id are known.
 * The games service instead settles a log-in within the call.
 */
#include "devtools/testplugins/social_plugins.h"

#include "async/client/configuration.h"
#include "async/client/forms.h"
#include "async/client/json.h"
#include "async/client/request.h"
#include "framework/core/core.h"
#include "services/analytics/firebase_service.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Velmoran::TestPlugins {

// Facebook

void Facebook::Initialize() {
    node = SharedNode();
    // Copied once here, so a later change to the node's result data reaches LoginSuccess only
    // after another Initialize. A node without result data gives a default result.
    loginResult =
        node && node->social.facebook.loginResultData ? *node->social.facebook.loginResultData : FacebookLoginResult{};
    // The outcome actions are set before Initialized is raised below, so a listener that starts a
    // log-in from that event finds them ready. Listeners have to be attached before this method
    // runs to hear Initialized.
    login.SuccessAction = [this] { LoginSuccess.Raise(loginResult); };
    login.FailAction = [this] { LoginFail.Raise(); };
    invite.SuccessAction = [this] { InviteSuccess.Raise(); };
    invite.FailAction = [this] { InviteFail.Raise(); };
    appRequest.SuccessAction = [this] { AppRequestSuccess.Raise(); };
    appRequest.FailAction = [this] { AppRequestFail.Raise(); };
    if (node && node->social.facebook.isInitialized)
        Initialized.Raise();
}

// The name is read when the delay ends, not when the call is made, so listeners get the value the
// node holds by then. Without a node no event follows.
void Facebook::GetUserName() {
    if (!node)
        return;
    Utils::InvokeAfterRealtimeRandom([this] { FacebookUserNameDownloaded.Raise(node->social.facebook.userName); }, 0.1f,
                                     0.2f);
}

void Facebook::Login() {
    // With a game server the network is the server's graph of its players: the server's word that it knows the
    // player is the log-in, whatever the stand-in's own setting says.
    const std::string me = QORVX::Configuration::PlayerId.value_or("");
    // The server decides only when its address, a player id and a node are all present. Otherwise
    // the configured result further down does, after a delay.
    if (node && QORVX::Configuration::ServerUrl && !me.empty()) {
        const std::string url = *QORVX::Configuration::ServerUrl + "/graph/" + me + "/me";
        QORVX::WebConnection::Send(
            [this, life = std::weak_ptr<int>(alive)](const QORVX::Exchange& exchange) {
                // The weak pointer expires with this object, so a late answer returns here before
                // it touches any member.
                if (life.expired())
                    return;
                // A timeout, a reported error, unreadable JSON and a reply without an id all leave
                // `id` null and end in the one failure branch. `id` points into `answer`, which
                // therefore has to stay alive until the id has been copied.
                const auto answer =
                    exchange.finished && exchange.error.empty() ? QORVX::JsonText::Parse(exchange.body) : std::nullopt;
                const QORVX::JsonValue* id = answer ? answer->Find("id") : nullptr;
                if (!id || !node) {
                    Log::Warning(fmt::format("The log-in to the social network failed: the game server's graph {}",
                                             !exchange.finished        ? std::string("did not answer in time")
                                             : !exchange.error.empty() ? "answered " + exchange.error
                                                                       : std::string("names no such player")));
                    LoginFail.Raise();
                    return;
                }
                // State is written before the event, so a listener that asks IsLoggedIn from
                // LoginSuccess already gets true. A reply of {"id":"p7"} also stores p7 as the
                // user id, while {"id":7} logs in but keeps the former id because it is not a
                // string.
                node->social.facebook.isLoggedIn = true;
                // On the server's graph a player is known by his player id: his pictures and his friends' lists are
                // asked for by it, never by the stand-in's own placeholder id.
                if (id->IsString() && !id->AsString().empty())
                    node->social.facebook.userId = id->AsString();
                login.PerformAction(ActionResult::Success);
            },
            url, static_cast<float>(QORVX::WebConnection::timeout), std::nullopt);
        return;
    }
    Utils::InvokeAfterRealtimeRandom(
        [this] {
            if (!node) {
                Log::Warning("The log-in to the social network failed: its stand-in has no settings");
                LoginFail.Raise();
                return;
            }
            // Read after the delay, so the setting can still be changed while the attempt is in
            // flight.
            const ActionResult result = node->social.facebook.loginResult;
            // Only a successful attempt logs the player in; a failure leaves the earlier state alone.
            if (result == ActionResult::Success)
                node->social.facebook.isLoggedIn = true;
            else
                Log::Warning("The log-in to the social network failed: no game server is known to the game yet, and "
                             "the stand-in's setting refuses it");
            login.PerformAction(result);
        },
        0.2f, 0.5f);
}

// The permissions go only into the log line; the outcome is that of the plain Login.
void Facebook::Login(const std::vector<std::string>& permissions) {
    std::string text = "Facebook login with permissions:";
    for (const auto& permission : permissions)
        text += "\n" + permission;
    Log::Info(text);
    Login();
}

// LogoutSuccess is raised even when nobody was logged in or there is no node.
void Facebook::Logout() {
    Log::Info("Facebook logout");
    if (node)
        node->social.facebook.isLoggedIn = false;
    LogoutSuccess.Raise();
}

// The arguments are unused: the node's inviteResult, read when the delay ends, settles the
// outcome, and a missing node counts as a failure.
void Facebook::Invite(const std::string&, const std::string&, const std::string&, const std::vector<std::string>&) {
    Utils::InvokeAfterRealtimeRandom(
        [this] {
            if (node)
                invite.PerformAction(node->social.facebook.inviteResult);
            else
                InviteFail.Raise();
        },
        0.2f, 0.5f);
}

void Facebook::AppRequest(const std::string&, const std::vector<std::string>& to, const std::string&,
                          const std::string&, const std::vector<std::string>& excludeIds,
                          std::optional<int> maxRecipents, const std::function<void(const std::string&)>& completion) {
    // Both ways of choosing recipients end here. On a configured success the completion runs
    // before the event; for the ids 4 and 9 it receives {"request":"1","to":"4,9"}, the doubled
    // braces in the format standing for single ones. On a configured failure the completion is not
    // called and only the event tells of it.
    const auto answer = [this, completion](const std::vector<std::string>& chosen) {
        if (!node) {
            AppRequestFail.Raise();
            return;
        }
        if (node->social.facebook.appRequestResult == ActionResult::Success && completion)
            completion(fmt::format(R"({{"request":"1","to":"{}"}})", fmt::join(chosen, ",")));
        appRequest.PerformAction(node->social.facebook.appRequestResult);
    };
    // Ids given by the caller are used as they are, without the exclusions or the limit. With no
    // server or no log-in there are no friends to ask for, so an empty list is answered as empty.
    if (!to.empty() || !QORVX::Configuration::ServerUrl || !IsLoggedIn()) {
        Utils::InvokeAfterRealtimeRandom([answer, to] { answer(to); }, 0.2f, 0.5f);
        return;
    }
    // The player picks every friend that is offered, up to the limit.
    const std::size_t most = static_cast<std::size_t>(std::max(1, maxRecipents.value_or(50)));
    // A failed request or unreadable reply leaves `chosen` empty but still goes through `answer`,
    // so the caller hears an outcome either way. The limit is 50 when none is given and at least
    // 1: a limit of -3 becomes 1 before the cast, which would otherwise turn it into a huge
    // unsigned number.
    GraphRequest("/me/friends", [answer, excludeIds, most](const std::optional<std::string>& error,
                                                           const std::optional<std::string>& result) {
        std::vector<std::string> chosen;
        const auto parsed = !error && result ? QORVX::JsonText::Parse(*result) : std::nullopt;
        const QORVX::JsonValue* data = parsed ? parsed->Find("data") : nullptr;
        if (data && data->IsArray())
            for (const QORVX::JsonValue& entry : data->AsArray()) {
                // Friends are taken in the server's order. Entries without a string id and
                // excluded ones are passed over without using up the limit: with a limit of 2 and
                // b excluded, the list a, b, c yields a and c.
                const QORVX::JsonValue* id = entry.Find("id");
                if (id && id->IsString() && chosen.size() < most &&
                    std::find(excludeIds.begin(), excludeIds.end(), id->AsString()) == excludeIds.end())
                    chosen.push_back(id->AsString());
            }
        answer(chosen);
    });
}

// The method and the parameters are not used, so a Post or Delete is sent just as a Get is.
void Facebook::GraphRequest(const std::string& path, HttpMethod,
                            const std::vector<std::pair<std::string, std::string>>&, GraphCompletion completion) {
    // The player on the network is the game server's own account of him.
    const std::string me = QORVX::Configuration::PlayerId.value_or("");
    if (!QORVX::Configuration::ServerUrl || me.empty() || !IsLoggedIn()) {
        // The refusal comes after a delay too, so callers meet it in the same way as an answer
        // from the server.
        Utils::InvokeAfterRealtimeRandom(
            [completion = std::move(completion)] {
                if (completion)
                    completion(std::string("not logged in to the social network"), std::nullopt);
            },
            0.2f, 0.5f);
        return;
    }
    // The graph of the game server's players, without the path's query: a name is all that it serves of anyone.
    std::string call = path.substr(0, path.find('?'));
    // All leading slashes go, since the address below adds its own. For player p7,
    // "/me/friends?limit=5" becomes "me/friends" and the address ends in "/graph/p7/me/friends".
    while (!call.empty() && call.front() == '/')
        call.erase(0, 1);
    std::string url = *QORVX::Configuration::ServerUrl + "/graph/" + me + "/" + call;
    // The player's own lists are shown to his own game alone, which signs what it asks for with his key in his
    // session, each question once.
    if (const auto& key = QORVX::Configuration::PlayerKey; key && !key->empty()) {
        // A fresh number is drawn for each signed request. The session and number put into the
        // query must be the very ones that were signed, and the signed "graph" text must match the
        // path in the address, such as "p7/me/friends"; change the two together.
        const std::string session = QORVX::Configuration::SessionId.value_or(""),
                          number = QORVX::AnonymousFormBase::NextCallNumber();
        const std::string proof = QORVX::AnonymousFormBase::SignedCallProof(
            *key, "graph", {{"graph", me + "/" + call}, {"sessid", session}, {"n", number}});
        url += "?proof=" + proof + "&sessid=" + session + "&n=" + number;
    }
    // The completion gets either an error or a body, with the other one empty. Only the completion
    // is captured, so this handler itself does not depend on the object that sent the request.
    QORVX::WebConnection::Send(
        [completion = std::move(completion)](const QORVX::Exchange& exchange) {
            if (!completion)
                return;
            if (!exchange.finished)
                completion(std::string("no answer from the social network"), std::nullopt);
            else if (!exchange.error.empty())
                completion(exchange.error, std::nullopt);
            else
                completion(std::nullopt, exchange.body);
        },
        url, static_cast<float>(QORVX::WebConnection::timeout), std::nullopt);
}

// Messages

bool Sms::ShowComposer(const std::vector<std::string>&, const std::string&) {
    // Nothing is composed or sent: the answer is the configured one, and false without a node.
    return node && node->social.sms.showComposerResult;
}

void Mail::ShowComposer(const std::string& to, const std::string& subject, const std::string& text, bool isHtml) {
    Log::Info(fmt::format("Show Mail composer. Address: {}, Subject: {}, Text: {}, HTML: {}", to, subject, text,
                          isHtml ? "True" : "False"));
}

void Whatsapp::SendMessage(const std::string& message) {
    Log::Info("Send WhatsApp message: " + message);
}

// Rating

void Rating::OpenRatePage(std::function<void(bool)> callback) {
    latest = std::move(callback);
    // Raised within the call, before the outcome's delay starts.
    RatingPageOpened.Raise();
    // `latest` is looked up when the outcome arrives, so it is the newest request's callback that
    // is told. The callback runs before the matching event.
    const auto finish = [this](bool rated) {
        if (latest)
            latest(rated);
        (rated ? RatingSuccess : RatingFail).Raise();
    };
    // With a node, ratingResult is read once the delay is over. Without one the page reports a
    // rating, so a caller waiting on the callback still gets its answer.
    if (node) {
        pending = TestEvent{[finish] { finish(true); }, [finish] { finish(false); }, {}};
        Utils::InvokeAfterRealtimeRandom([this] { pending.PerformAction(node->social.rating.ratingResult); }, 0.2f,
                                         0.5f);
    } else {
        Utils::InvokeAfterRealtimeRandom([finish] { finish(true); }, 0.3f, 0.5f);
    }
}

// Facebook comes first and may raise Initialized during its start. On a first start the parts
// after it have no node yet, so a listener to that event finds them unavailable.
void SocialPlugins::Initialize() {
    facebook.Initialize();
    sms.Initialize();
    mail.Initialize();
    whatsapp.Initialize();
    rating.Initialize();
}

void SocialPlugins::Deinitialize() {
    facebook.Deinitialize();
    sms.Deinitialize();
    mail.Deinitialize();
    whatsapp.Deinitialize();
    rating.Deinitialize();
}

// Games service

void GameServicesPlugin::Initialize() {
    node = SharedNode();
    if (node && node->gameServices.autoLoginOnInitialization && Core::EngineHost) {
        // The call is kept as a shared pointer because the same pointer is what cancels it later.
        autoLogin = std::make_shared<std::function<void()>>([this] { LogIn(); });
        Core::EngineHost->InvokeAfterRealtime(autoLogin, 1.0f);
    }
}

// The cancel has to come before the reset, which drops the pointer that identifies the call.
// Calling this without a scheduled log-in does nothing.
void GameServicesPlugin::Deinitialize() {
    if (autoLogin && Core::EngineHost)
        Core::EngineHost->CancelInvokeAfter(autoLogin);
    autoLogin.reset();
}

void GameServicesPlugin::LogIn() {
    if (!node)
        return;
    // The result is settled before the method returns, with the flag set ahead of the event.
    // Unlike Facebook's log-in, a failure here also ends an earlier logged-in state.
    switch (node->gameServices.loginResult) {
    case ActionResult::Success:
        node->gameServices.isLoggedIn = true;
        LoginSuccess.Raise();
        break;
    case ActionResult::Fail:
        node->gameServices.isLoggedIn = false;
        LoginFail.Raise();
        break;
    }
}

// LoggedOut is raised whatever the earlier state, even without a node.
void GameServicesPlugin::LogOut() {
    if (node)
        node->gameServices.isLoggedIn = false;
    LoggedOut.Raise();
}

std::optional<std::string> GameServicesPlugin::GetGooglePlayGamesServerAuthCode() const {
    // IsLoggedIn is false without a node, so the node can be used below without another check.
    if (!IsLoggedIn())
        return std::nullopt;
    return node->gameServices.googlePlayGamesServerAuthCode;
}

void GameServicesPlugin::GetAnotherGooglePlayGamesServerAuthCode(
    bool reAuthenticateIfNeeded, const std::function<void(const std::string&)>& callback) {
    // LogIn finishes inside this call, so its events reach their listeners before the callback
    // runs. Without a node the callback receives an empty string.
    if (!IsLoggedIn() && reAuthenticateIfNeeded)
        LogIn();
    if (callback)
        callback(node ? node->gameServices.googlePlayGamesServerAuthCode : std::string());
}

// The callback runs before this method returns, with either the four verification values or just
// the error text in the last place.
void GameServicesPlugin::FetchGameCenterVerificationSignature(const VerificationCallback& callback) const {
    if (!callback)
        return;
    if (!IsLoggedIn()) {
        callback(std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::string("User not logged in"));
        return;
    }
    const auto& p = node->gameServices.gameCenterUserVerificationParameters;
    callback(p.publicKeyURL, p.signature, p.salt, p.timestamp, std::nullopt);
}

bool GameServicesPlugin::IsAchivementCompleted(std::string_view achievementId) const {
    if (!node)
        return false;
    // The first entry with the id decides, even if another follows; an unknown id counts as not
    // completed. The difference must be below the smallest positive float, which in effect means
    // zero: progress just short of the maximum is not complete.
    for (const auto& state : node->gameServices.achievementStates)
        if (state.achievementId == achievementId)
            return std::abs(state.achievementProgress - AchievementState::MaxAchievementProgress) <
                   std::numeric_limits<float>::denorm_min();
    return false;
}

void GameServicesPlugin::ReportAchievement(std::string_view, float) {
    Log::Warning("Reporting achievement progress does not work with test plugins at the moment");
}

void GameServicesPlugin::ShowLeaderboards(LeaderboardTimeScope scope) {
    // Indexed by the enum's value, so the names must keep its order: Today is 1 and picks the
    // second. A new scope needs its name in the same place.
    constexpr std::string_view names[]{"All", "Today", "Week"};
    Log::Info(fmt::format("Showing leaderboards of timescope {}", names[static_cast<int>(scope)]));
}

void GameServicesPlugin::ShowLeaderboard(std::string_view leaderboardId) {
    Log::Info(fmt::format("Showing leaderboards {}", leaderboardId));
}

void GameServicesPlugin::ReportLeaderboardsScore(long long score, std::string_view leaderboardId) {
    Log::Info(fmt::format("Showing leaderboards score of {} in leaderboard {}", score, leaderboardId));
}

// System

void SystemNative::Initialize() {
    node = SharedNode();
    // Without an engine host there is no subscription, and BackFromBackground is not raised.
    if (Core::EngineHost)
        Core::EngineHost->ApplicationPause.Add(this, &SystemNative::OnPause);
}

// The host reports both pausing and resuming through one event; false is the return to the
// foreground.
void SystemNative::OnPause(bool paused) {
    if (!paused)
        BackFromBackground.Raise();
}

void SystemNative::Vibrate(VibrationLevel level) {
    // In the order of VibrationLevel, whose value is the index: Medium is 2 and picks the third
    // name.
    constexpr std::string_view names[]{"Lowest", "Low", "Medium", "High", "Highest"};
    Log::Info(fmt::format("Test Plugins Vibrate with level '{}'", names[static_cast<int>(level)]));
}

void SystemNative::EnableOnDemandVibration() {
    Log::Info("Test Plugins Enable On Demand Vibration called. Vibration is not supported by test plugins");
}

void SystemNative::DisableOnDemandVibration() {
    Log::Info("Test Plugins Disable On Demand Vibration called. Vibration is not supported by test plugins");
}

// Notifications

void PushNotification::SetNotificationAlert(bool enable) {
    Log::Info(fmt::format("Push notification state enabled = {}", enable ? "True" : "False"));
}

// The date is logged as the text it came in; it is neither parsed nor checked, and nothing is
// scheduled.
void LocalNotification::ScheduleNotification(std::string_view message, std::string_view date) {
    Log::Info(fmt::format("Schedule local notification '{}' at date {}", message, date));
}

void LocalNotification::ScheduleNotification(std::string_view message, std::string_view date,
                                             std::size_t parameterCount) {
    Log::Info(
        fmt::format("Schedule local notification '{}' at date {} with {} parameters", message, date, parameterCount));
}

} // namespace Velmoran::TestPlugins

namespace Velmoran::TestPlugins {

namespace {

// Puts each parameter on its own line after the heading, in list order. A parameter a with value 1
// gives "a:1", and b without a value gives "b:", so its key still shows.
std::string Lines(std::string first, const Tracking::Parameters& parameters) {
    first += '\n';
    for (const auto& [key, value] : parameters)
        first += key + ":" + value.value_or("") + "\n";
    return first;
}

std::string_view NameOf(GameAnalyticsProgressionStatus status) {
    switch (status) {
    case GameAnalyticsProgressionStatus::Start: return "Start";
    case GameAnalyticsProgressionStatus::Complete: return "Complete";
    case GameAnalyticsProgressionStatus::Fail: return "Fail";
    }
    // Reached only by a value outside the enum, such as a cast 0, since the named ones start at 1.
    return "Unknown";
}

} // namespace

// A string literal as the last argument selects the bool overload, because C++ prefers turning a
// pointer into a bool over building a std::string. Pass a std::string to reach this one.
void Mail::ShowComposer(const std::string& to, const std::string& subject, const std::string& text,
                        const std::string& imageUrl) {
    Log::Info(fmt::format("Show Mail composer. Address: {}, Subject: {}, Text: {}, imageUrl: {}", to, subject, text,
                          imageUrl));
}

void Tracking::LogEvent(std::string_view eventName) {
    Log::Info(fmt::format("Log Event {}", eventName));
    // The device's analytics hear the game's events too; they send them only with the player's consent.
    if (const auto analytics = Core::GetService<holdvane::IFirebaseService>())
        analytics->LogEvent(std::string(eventName));
}
// Logs the name alone: the parameters are not printed, and the event is not passed on to the
// analytics service as in the overload above.
void Tracking::LogEvent(std::string_view eventName, const Parameters&) {
    Log::Info(fmt::format("Log Event '{}' With Params", eventName));
}
void Tracking::LogFiksuEvent(std::string_view eventName) {
    Log::Info(fmt::format("Log Fiksu Event '{}'", eventName));
}
// The parts are joined into one identifier: level, 3 and win are logged as "level:3:win".
void Tracking::LogGAEvent(const std::vector<std::string>& parameters, float value) {
    Log::Info(fmt::format("Log Game Analytics Event '{}' With value '{}'", fmt::join(parameters, ":"), value));
}
void Tracking::LogGAEvent(const std::vector<std::string>& parameters) {
    Log::Info(fmt::format("Log Game Analytics Event '{}'", fmt::join(parameters, ":")));
}
void Tracking::LogGABusinessEvent(std::string_view currency, int ammount, std::string_view itemType,
                                  std::string_view itemId, std::string_view cartType, std::string_view receipt) {
    Log::Info(fmt::format("Log Game Analytics Business Event, currency: {}, ammount: {}, itemType: {}, itemId: {}, "
                          "cartType: {}, receipt: {}",
                          currency, ammount, itemType, itemId, cartType, receipt));
}
void Tracking::LogGAProgressionEvent(GameAnalyticsProgressionStatus status, std::string_view progression1,
                                     std::string_view progression2, std::string_view progression3,
                                     std::optional<int> score) {
    std::string text = fmt::format("Log Game Analytics Progression Event, status: {}, progression1: {}, "
                                   "progression2: {}, progression3: {}",
                                   NameOf(status), progression1, progression2, progression3);
    // Added only when given, so a score of 0 appears in the line and can be told from no score.
    if (score)
        text += fmt::format(", score: {}", *score);
    Log::Info(text);
}
void Tracking::LogGAResourcessEvent(GameAnalyticsResourceFlowType flowType, std::string_view currency, float amount,
                                    std::string_view itemType, std::string_view itemId) {
    Log::Info(fmt::format("Log Game Analytics Resources Event, flowType: {}, currency: {}, ammount: {}, itemType: {}, "
                          "itemId: {}",
                          flowType == GameAnalyticsResourceFlowType::Source ? "Source" : "Sink", currency, amount,
                          itemType, itemId));
}
void Tracking::IdentifyExponeaUser(std::string_view userIdentity) {
    Log::Info(fmt::format("Plugins Tracking Identify Exponea User with identity '{}'", userIdentity));
}
// The same price is returned for every id, as text rather than a number.
std::string Tracking::GetExponeaInappBaseCost(std::string_view inappId) {
    Log::Info(fmt::format("Plugins Tracking Get Exponea Inapp '{}' base cost", inappId));
    return "0.99";
}
int Tracking::GetExponeaSessionNumber() {
    Log::Info("Plugins Tracking Get Exponea Session Number");
    return 0;
}
void Tracking::UpdateExponeaParameter(std::string_view key, std::string_view value) {
    Log::Info(fmt::format("Plugins Tracking Update Exponea parameter '{}' with value '{}'", key, value));
}
void Tracking::UpdateExponeaParameters(const Parameters& parameters) {
    // Built only when information lines are shown.
    Log::Info([&] { return Lines("Plugins Tracking Update Exponea Parameters:", parameters); });
}
void Tracking::LogExponeaEvent(std::string_view eventName) {
    Log::Info(fmt::format("Plugins Tracking Log Exponea Event '{}' without parameters.", eventName));
}
void Tracking::LogExponeaEvent(std::string_view eventName, const Parameters& parameters) {
    // The lambda holds references to this call's arguments, so it must be run before the call
    // returns and not be stored for later.
    Log::Info([&] {
        return Lines(fmt::format("Plugins Tracking Log Exponea Event '{}' with parameters:", eventName), parameters);
    });
}

} // namespace Velmoran::TestPlugins
