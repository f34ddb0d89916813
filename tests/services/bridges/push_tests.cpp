#include "bridges_test.h"
#include "platform/messaging_bridges.h"
#include "services/push/push_services.h"

namespace holdvane {
namespace {

using platform::DesktopInAppMessaging;
using platform::DesktopPushMessaging;

class PushTest : public BridgesTest {
protected:
    DesktopPushMessaging& Push() { return engine::Engine::System<DesktopPushMessaging>(); }
    std::shared_ptr<AndroidFirebaseMessagingService> Service() {
        return Velmoran::Core::GetService<AndroidFirebaseMessagingService>();
    }
};

TEST_F(PushTest, TheTokenComesOnceAtStartIsTheSameNextRunAndNeverReachesTheLog) {
    Start();
    auto service = Service();
    ASSERT_TRUE(service);
    int succeeded = 0, tokens = 0;
    service->InitializationSucceeded.Add(&owner, [&] { ++succeeded; });
    // Both listeners are added after Start returns and still hear the first token, because the
    // fetch finishes some frames later.
    service->TokenReceived.Add(&owner, [&] { ++tokens; });
    ASSERT_TRUE(RunUntil([&] { return service->PushToken().has_value(); }, 2));
    const std::string token = *service->PushToken();
    EXPECT_EQ(succeeded, 1);

    // A second token announces itself, but the service was started already.
    service->OnTokenFetchSucceeded("another");
    // One token from the start and one handed in here make 2, while the success of the
    // initialization is told just once.
    EXPECT_EQ(tokens, 2);
    EXPECT_EQ(succeeded, 1);

    Restart();
    // Service() is asked again because the local pointer still holds the service of the first run.
    ASSERT_TRUE(RunUntil([&] { return Service()->PushToken().has_value(); }, 2));
    EXPECT_EQ(*Service()->PushToken(), token);
    // Checked last, so that the log of both runs' token handling is covered.
    EXPECT_FALSE(log.Contains(token)) << "the token is the device's: no line may carry it";
}

TEST_F(PushTest, AFailedFetchTellsTheFailureOnceAndLeavesNoToken) {
    Start(R"("platformServicesStandIns": {"push": {"outcome": "failure"}})");
    int failed = 0;
    // Like the token, the failure arrives frames after Start, so this listener is in time for it.
    Service()->InitializationFailed.Add(&owner, [&] { ++failed; });
    RunSeconds(1);
    EXPECT_EQ(failed, 1);
    EXPECT_FALSE(Service()->PushToken());
}

TEST_F(PushTest, ALaunchFromANotificationIsAnnouncedOnceWithOnlyThePublishersData) {
    // The engine already runs from SetUp, so the extras can be in place before the framework
    // starts and reads them.
    Push().SetIntentExtras(DesktopPushMessaging::Extras{
        {"quarnel.offer", "gems"}, {"google.message_id", "m-1"}, {"other", "x"}, {"quarnel.empty", std::nullopt}});
    std::vector<MessageData> heard;
    // The launch is processed within the start, before anyone outside could listen; the data stays for them.
    Start();
    auto service = Service();
    // Of the four extras two remain: those with the prefix "quarnel.". The one without a value
    // becomes an empty string instead of being dropped.
    EXPECT_EQ(service->LastMessageData(), (MessageData{{"quarnel.empty", ""}, {"quarnel.offer", "gems"}}));
    service->MessageReceived.Add(&owner, [&](const MessageData& data) { heard.push_back(data); });
    service->FetchMessages();
    EXPECT_TRUE(heard.empty()) << "the same launch is not announced twice in a run";

    Push().SetIntentExtras(DesktopPushMessaging::Extras{{"quarnel.offer", "coins"}});
    service->FetchMessages();
    EXPECT_TRUE(heard.empty()) << "extras without a message id are only logged";
    // The ignored extras must not overwrite the data of the real launch, so the offer is still
    // "gems" and not "coins".
    EXPECT_EQ(service->LastMessageData().at("quarnel.offer"), "gems");
}

TEST_F(PushTest, AMessageKeepsThePublishersMembersAndADamagedOneIsReportedNotRaised) {
    Start();
    auto service = Service();
    std::vector<MessageData> heard;
    service->MessageReceived.Add(&owner, [&](const MessageData& data) { heard.push_back(data); });
    Push().Push(R"({"data": {"quarnel.reward": "crate", "title": "Hi", "quarnel.count": 3}})");
    // The pushed message is delivered over the following frames, not within Push.
    RunFrames(2);
    ASSERT_EQ(heard.size(), 1u);
    // "title" lacks the prefix and is left out. The number 3 is handed on as the text "3", since
    // the values of MessageData are strings.
    EXPECT_EQ(heard[0], (MessageData{{"quarnel.count", "3"}, {"quarnel.reward", "crate"}}));

    service->OnMessageReceived("{ not json");
    service->OnMessageReceived(R"({"no data": 1})");
    EXPECT_EQ(heard.size(), 1u);
    // Text that is not JSON and JSON without a "data" member are each logged as one loading error,
    // hence the count of 2. Neither reaches the listeners.
    const auto errors = log.Take(engine::LogLevel::Error);
    EXPECT_EQ(std::count_if(errors.begin(), errors.end(),
                            [](const std::string& line) { return line.find("Error while loading json") != line.npos; }),
              2);
}

TEST_F(PushTest, AnInAppMessageHandsOnItsCustomDataOrTheFailure) {
    // The custom data is JSON inside a JSON string, hence the escaped quotes. The second message's
    // "[1" is an array that never closes, so reading it has to fail.
    Start(R"("platformServicesStandIns": {"inAppMessages": [{"triggerEvent": "won", "customData": "{\"offer\": \"x\"}"},
                                                            {"triggerEvent": "broken", "customData": "[1"}]})");
    auto service = Velmoran::Core::GetService<IFirebaseInAppMessagingService>();
    ASSERT_TRUE(service);
    std::vector<std::pair<std::optional<MessageData>, std::string>> heard;
    service->MessageReceived.Add(&owner, [&](const std::optional<MessageData>& data, const std::string& error) {
        heard.emplace_back(data, error);
    });
    service->TriggerEvent("won");
    service->TriggerEvent("nothing");
    service->TriggerEvent("broken");
    RunSeconds(1.5f);
    // Three events are triggered but two are heard, because no message is configured for
    // "nothing".
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].first, (MessageData{{"offer", "x"}}));
    // A failure is told through the same event: no data, and an error text that is not empty.
    EXPECT_FALSE(heard[1].first);
    EXPECT_FALSE(heard[1].second.empty());

    service->SuppressMessages(true);
    service->TriggerEvent("won");
    RunSeconds(1);
    EXPECT_EQ(heard.size(), 2u) << "suppressed messages are not shown";
}

TEST(PushSettingsTest, PushManualIsImportedOnlyWhenThePlatformsAgree) {
    // Returns the same text whatever key is asked for, so the cases depend on the two platforms'
    // values and not on the key's name.
    struct Importer : IDivivConfigurationImporter {
        std::string android, ios;
        std::string GetValueAndroid(std::string_view) const override { return android; }
        std::string GetValueIos(std::string_view) const override { return ios; }
    };
    struct Case {
        const char* android;
        const char* ios;
        bool imported;
        bool pushManual;
    };
    // An empty side leaves the decision to the other, and upper or lower case does not matter.
    // With "true" against "false" the import is refused, as it is for "yes", which is not a
    // readable value; pushManual then keeps its default of false. Two empty sides count as
    // agreement.
    for (const Case& c :
         {Case{"", "", true, false}, Case{"true", "", true, true}, Case{"", "TRUE", true, true},
          Case{"True", "True", true, true}, Case{"true", "false", false, false}, Case{"yes", "", false, false}}) {
        SCOPED_TRACE(fmt::format("{}/{}", c.android, c.ios));
        Importer importer;
        importer.android = c.android;
        importer.ios = c.ios;
        FirebaseCloudMessagingConfigNode node;
        EXPECT_EQ(node.ImportConfigurationFromDiviv(importer), c.imported);
        EXPECT_EQ(node.pushManual, c.pushManual);
        // Importing must leave this other setting at its default, whether the import succeeds or
        // not.
        EXPECT_TRUE(node.requestPermissionOnStart);
    }
}

} // namespace
} // namespace holdvane
