/*
 * Builds the overlay panels through which a tester watches and drives the game's services. Each
 * FillContent puts its widgets into the factory it is given, and most button handlers look their
 * service up again when pressed, so a missing service is met at that moment. The remote
 * configuration and platform panels redraw by polling: a fill function clears a sub-factory and
 * writes it anew, once directly and then through ExecuteEvery. GameServicesFoldout keeps its
 * service and sub-foldouts as members and redraws when the service raises its events, so
 * FillContent has to set those members before the update methods can draw.
 */
#include "devtools/testergui/service_foldouts.h"

#include "devtools/testergui/element_factory.h"
#include "engine/engine.h"
#include "engine/io/files.h"
#include "engine/reflect/type_builder.h"
#include "engine/resources/json_value.h"
#include "framework/config/config.h"
#include "framework/core/core.h"
#include "framework/logging/log.h"
#include "platform/attribution_sdk.h"
#include "platform/messaging_bridges.h"
#include "platform/permissions_review.h"
#include "services/analytics/firebase_service.h"
#include "services/attribution/attribution_service.h"
#include "services/gameservices/game_services_service.h"
#include "services/permissions/permissions_services.h"
#include "services/push/push_services.h"
#include "services/remoteconfig/firebase_remote_config.h"

#include <set>

namespace Velmoran::TesterGUI {

namespace {

/// The keys of the remote-values file in the data folder, which lies over the shipped test parameters.
std::set<std::string> KeysOfValuesFile() {
    std::set<std::string> keys;
    const auto file = engine::Engine::Options().dataFolder / "RemoteValues.json";
    std::error_code error;
    // The overload with an error code reports a failed lookup as false instead of throwing, so a
    // path that cannot be examined ends like a missing file: with an empty set.
    if (!std::filesystem::exists(file, error))
        return keys;
    try {
        // The result is tested before it is dereferenced, so an unreadable file adds no keys. Just
        // the names at the top level of the object are gathered; the values are not looked at.
        if (const auto text = engine::ReadFile(file, &error))
            for (const auto& [key, value] : engine::JsonValue::Parse(*text).AsObject())
                keys.insert(key);
    } catch (const engine::ContentError&) {
        // The remote configuration reports a damaged file itself; here its values simply show no file as source.
    }
    return keys;
}

} // namespace

// The button and the list are independent of each other. A fetch writes its outcome to the log,
// while the list reads whatever the service holds each time it is redrawn.
void FirebaseRemoteConfigFoldout::FillContent(IElementFactory& factory) {
    factory.AddButton("Fetch Remote Config", [] {
        Log::Info("FirebaseRemoteConfigFoldout :: Fetch Remote Config");
        const auto service = Core::GetService<holdvane::IFirebaseRemoteConfigService>();
        if (!service) {
            Log::Info("FirebaseRemoteConfigFoldout :: No FirebaseRemoteConfig");
            return;
        }
        // The first callback takes the received values, the second a failure.
        service->FetchRemoteConfig(
            [](const holdvane::RemoteValues& values) {
                // Gathered into one string, so that all values arrive as a single log entry and
                // other messages cannot fall between them.
                std::string text = "FirebaseRemoteConfigFoldout :: Config Received :\n";
                for (const auto& [key, value] : values)
                    text += fmt::format("FirebaseRemoteConfigFoldout :: {}={}\n", key, value);
                Log::Info(text);
            },
            [] { Log::Info("FirebaseRemoteConfigFoldout :: Fetch failed"); });
    });
    const auto values = factory.AddSubFactory("Remote values");
    // The sub-factory is captured by value because this function is run again after FillContent
    // has returned, when its local variables are gone.
    const auto fill = [values] {
        // Without this, each pass would add its labels below those of the pass before.
        values->Clear();
        const auto service = Core::GetService<holdvane::IFirebaseRemoteConfigService>();
        if (!service) {
            values->AddLabel("No remote configuration");
            return;
        }
        const auto& remote = service->RemoteConfig();
        // An empty map alone does not tell a fetch under way from one that has brought nothing, so
        // IsFetching chooses the text.
        if (remote.empty()) {
            values->AddLabel(service->IsFetching() ? "Fetching..." : "No remote values yet");
            return;
        }
        // Read anew on each pass, so a file that is added or edited while the panel is open shows
        // at the next redraw. It comes after the empty check, so the disk is left alone while
        // there is nothing to label.
        const std::set<std::string> fromFile = KeysOfValuesFile();
        // The source is judged by the key alone. With "speed" and "lives" in the remote values and
        // just "speed" in the file, "speed" is marked (RemoteValues.json) and "lives" (test
        // parameters).
        for (const auto& [key, value] : remote)
            values->AddValueLabel(
                key, value + (fromFile.contains(key) ? "  (RemoteValues.json)" : "  (test parameters)"), true);
    };
    // Draws the first state directly, so the panel does not depend on when the repeated run
    // begins.
    fill();
    factory.ExecuteEvery(fill, 1000, true);
}

// The registered name differs from the class name. A visibility entry is matched by the part after
// the last dot, so it has to say "ServicesRemoteConfigFoldout".
void FirebaseRemoteConfigFoldout::Describe(engine::TypeBuilder<FirebaseRemoteConfigFoldout>& type) {
    // Listed with the other services' panels, after the overlay's own tools.
    type.Name("Velmoran.TesterGUI.ServicesRemoteConfigFoldout");
    type.Base<ITesterGUIFoldout>();
}

void FirebaseSDKFoldout::FillContent(IElementFactory& factory) {
    // Sends one float, one string and one integer, so a single press exercises three kinds of
    // parameter. The log line comes before the lookup and so appears even when there is no
    // analytics service.
    factory.AddButton("Test Event", [] {
        Log::Info("FirebaseSDKFoldout :: Test Event");
        if (const auto analytics = Core::GetService<holdvane::IFirebaseService>())
            analytics->LogEvent("testEvent", {{"keyA", 1.0f}, {"keyB", std::string("val2")}, {"keyC", 15}});
    });
}

void FirebaseSDKFoldout::Describe(engine::TypeBuilder<FirebaseSDKFoldout>& type) {
    // Listed with the other services' panels, after the overlay's own tools.
    type.Name("Velmoran.TesterGUI.ServicesAnalyticsFoldout");
    type.Base<ITesterGUIFoldout>();
}

// The order matters: the service and the login sub-foldout must be set before UpdateLoginStatus
// runs, and node before the leaderboard buttons are made. Without a service the panel is still
// built, signed out.
void GameServicesFoldout::FillContent(IElementFactory& given) {
    factory = &given;
    // Stays null without a configuration; the leaderboards and achievement rows are then left out.
    node =
        Core::Config
            ? Core::Config->GetConfigNode<holdvane::GameServicesConfigNode>(holdvane::GameServicesConfigNode::ConfigKey)
            : nullptr;
    service = Core::GetService<holdvane::IGameServicesService>();
    loginFoldout = given.GetFactory(given.AddSubFoldout("Login"));
    if (service) {
        // Taken off first, so that a panel built again after the overlay reopened listens once.
        service->LogInSuccessful.Remove(this, &GameServicesFoldout::UpdateLoginStatus);
        service->LogInSuccessful.Add(this, &GameServicesFoldout::UpdateLoginStatus);
        // Success and failure share one handler, since it reads the present state from the service
        // and needs nothing from the event.
        service->LogInFailed.Remove(this, &GameServicesFoldout::UpdateLoginStatus);
        service->LogInFailed.Add(this, &GameServicesFoldout::UpdateLoginStatus);
        service->GetAchievementsSuccessful.Remove(this, &GameServicesFoldout::UpdateAchievements);
        service->GetAchievementsSuccessful.Add(this, &GameServicesFoldout::UpdateAchievements);
    }
    // The events report later changes, so the state at this moment has to be drawn by hand.
    UpdateLoginStatus();
    achievementsfoldout = given.GetFactory(given.AddSubFoldout("Achievements"));
    rankingsFoldout = given.GetFactory(given.AddSubFoldout("Rankings"));
    if (node)
        for (const auto& leaderboard : node->androidLeaderboards) {
            // A copy that the handler captures, so that a press does not depend on the loop
            // variable or on the configuration's list.
            const std::string name = leaderboard.Name;
            rankingsFoldout->Add(rankingsFoldout->GetButton("Open " + name, [this, name] {
                if (service)
                    service->GetWorldRank(name);
            }));
        }
}

// Rebuilds the whole login section from the service's state. A missing service counts as signed
// out.
void GameServicesFoldout::UpdateLoginStatus() {
    if (!loginFoldout)
        return;
    loginFoldout->Clear();
    const bool signedIn = service && service->IsLoggedIn();
    // Being signed in also starts the achievements request; its success event is what leads to
    // UpdateAchievements. The Login button is drawn without a service too, which is why its
    // handler tests for one.
    if (signedIn)
        service->GetAchievements();
    else
        loginFoldout->AddButton("Login", [this] {
            if (service)
                service->LogIn();
        });
    loginFoldout->AddLabel(signedIn ? "Logged in" : "Logged out");
    // This test also covers the pointer, as signedIn can be true just where a service exists.
    if (signedIn) {
        loginFoldout->AddLabel("Name: " + service->DisplayName());
        loginFoldout->AddLabel("PlayerID: " + service->PlayerID());
    }
}

void GameServicesFoldout::UpdateAchievements() {
    // Leaves before Clear, so a call made without a sub-foldout or while signed out changes
    // nothing on the panel.
    if (!achievementsfoldout || !service || !service->IsLoggedIn())
        return;
    achievementsfoldout->Clear();
    // Without a node there are no rows, but the two buttons below the loop are still added.
    if (node)
        for (const auto& achievement : node->androidAchievements) {
            // Asked by the platform id, which is what the service compares against.
            achievementsfoldout->AddLabel(
                achievement.Name.empty()
                    ? std::string("Null key.")
                    : fmt::format("{0} Reached: {1}", achievement.Name, service->IsAchievementReached(achievement.Id)));
            const auto row = achievementsfoldout->AddRow();
            // Reports go by name, while the reached check above goes by id. Both come from the
            // same configuration entry.
            const std::string name = achievement.Name;
            // Shown right to left, as the platform's own list does.
            row->AddButton("Set 100", [this, name] {
                service->ReportAchievement(name, 100);
                // Redraws straight away, so that the label is read again from the service after
                // the report.
                UpdateAchievements();
            });
            row->AddButton("Set 0", [this, name] {
                service->ReportAchievement(name, 0);
                UpdateAchievements();
            });
        }
    achievementsfoldout->AddButton("ShowAchievements", [this] { service->ShowAchievements(); });
    achievementsfoldout->AddButton("Reset", [this] {
        service->ResetAchievements();
        UpdateAchievements();
    });
}

void GameServicesFoldout::Describe(engine::TypeBuilder<GameServicesFoldout>& type) {
    type.Base<ITesterGUIFoldout>();
}

void RateMeFoldout::FillContent(IElementFactory& factory) {
    factory.AddButton("Launch Review Flow", [] {
        if (const auto review = Core::GetService<holdvane::IRateMeService>())
            review->LaunchReviewFlow();
    });
}

void RateMeFoldout::Describe(engine::TypeBuilder<RateMeFoldout>& type) {
    type.Base<ITesterGUIFoldout>();
}

void FirebaseCrashlyticsFoldout::FillContent(IElementFactory& factory) {
    // Goes straight to the platform's crash reports rather than through Core::GetService, so the
    // button needs no registered service.
    factory.AddButton("Crash", [] {
        Log::Info("FirebaseCrashlyticsFoldout :: CrashTest");
        // The crash reporter records it as an uncaught crash of the main thread. On the desktop the game goes on,
        // so that a tester can look at the report in the panel below.
        holdvane::platform::ICrashReports::Instance().ReportException(
            "uncaught on the main thread: This is a test crash, ignore.");
    });
}

void FirebaseCrashlyticsFoldout::Describe(engine::TypeBuilder<FirebaseCrashlyticsFoldout>& type) {
    // Listed with the other services' panels, after the overlay's own tools.
    type.Name("Velmoran.TesterGUI.ServicesCrashReportsFoldout");
    type.Base<ITesterGUIFoldout>();
}

namespace {

std::string YesNo(bool value) {
    return value ? "yes" : "no";
}

// Three answers, because an empty optional means that no choice was made, which differs from
// "off".
std::string Switch(std::optional<bool> value) {
    return value ? (*value ? "on" : "off") : "not set";
}

// Lists up to five of the latest calls, oldest first.
void AddLastCalls(IElementFactory& factory, const holdvane::platform::StandIn& standIn) {
    const auto& calls = standIn.Calls();
    // With 8 calls this starts at index 3 and shows 3 to 7; with 4 it starts at 0. The comparison
    // is needed because the sizes are unsigned: 4 - 5 would wrap to a huge index and show nothing.
    const std::size_t from = calls.size() > 5 ? calls.size() - 5 : 0;
    for (std::size_t i = from; i < calls.size(); ++i)
        factory.AddLabel(fmt::format("{:.1f}s {} {}", calls[i].time, calls[i].call, calls[i].detail));
}

} // namespace

void PlatformServicesFoldout::FillContent(IElementFactory& factory) {
    const auto content = factory.AddSubFactory("State");
    const auto fill = [content] {
        namespace platform = holdvane::platform;
        content->Clear();
        // The three services in this function may be absent, and their rows are then left out. The
        // desktop systems further down are taken by reference and have no such test.
        if (const auto attribution = Core::GetService<holdvane::IAttributionService>()) {
            content->AddValueLabel("Attribution started", YesNo(attribution->IsAttributionProviderStarted()));
            const auto status = attribution->ConversionDataStatus();
            content->AddValueLabel("Conversion data", status == holdvane::ConversionStatus::Received ? "received"
                                                      : status == holdvane::ConversionStatus::Failed ? "failed"
                                                                                                     : "none yet");
        }
        if (const auto push = Core::GetService<holdvane::IFirebaseMessagingService>()) {
            // Whether a token came, never the token.
            content->AddValueLabel("Push token", push->PushToken() ? "received" : "none yet");
            // Shows how many entries the message had, not what they say.
            content->AddValueLabel("Last message entries", std::to_string(push->LastMessageData().size()));
        }
        if (const auto permissions = Core::GetService<holdvane::INativePermissionsService>())
            for (const char* permission : {"android.permission.POST_NOTIFICATIONS", "android.permission.VIBRATE"})
                content->AddValueLabel(permission,
                                       permissions->IsPermissionGranted(permission) ? "granted" : "not granted");
        auto& crash = engine::Engine::System<platform::DesktopCrashReports>();
        content->AddValueLabel("Crash collection", Switch(crash.CollectionEnabled()));
        content->AddValueLabel("Last run's crash", crash.PreviousRunCrash().value_or("none"));
        auto& messaging = engine::Engine::System<platform::DesktopInAppMessaging>();
        content->AddValueLabel("In-app data collection", Switch(messaging.DataCollectionEnabled()));
        auto& review = engine::Engine::System<platform::DesktopReview>();
        content->AddValueLabel("Review flows", std::to_string(review.CountOf("RequestAndLaunchReviewFlow")));
        if (!review.LastChoice().empty())
            content->AddValueLabel("Last review answer", review.LastChoice());
        // The list's type is spelled out because the five pointers have different types, from
        // which no common element type could be deduced.
        for (const platform::StandIn* standIn : std::initializer_list<const platform::StandIn*>{
                 &engine::Engine::System<platform::DesktopAttributionSdk>(),
                 &engine::Engine::System<platform::DesktopPushMessaging>(), &crash, &messaging, &review}) {
            content->AddLabel(standIn->Name() + ":");
            AddLastCalls(*content, *standIn);
        }
    };
    fill();
    factory.ExecuteEvery(fill, 1000, true);
}

void PlatformServicesFoldout::Describe(engine::TypeBuilder<PlatformServicesFoldout>& type) {
    type.Base<ITesterGUIFoldout>();
}

} // namespace Velmoran::TesterGUI
