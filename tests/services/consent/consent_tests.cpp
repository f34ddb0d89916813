/*
 * Checks how consent answers travel from a view to the code that reads them. The first tests put
 * ConsentService over fake views whose open tasks are completed by hand through the static sources
 * in FakeAnswers, so the state can be checked between question and answer. The configuration names
 * those views as text, so the types are registered and a configuration is loaded before a service
 * is initialized. A plain test covers the parsing of platform JSON. The last group drives
 * UsercentricsConsentView over the desktop consent platform, where answers need running frames and
 * choices survive an engine restart.
 */
#include "engine/io/crypto.h"
#include "engine/reflect/type_builder.h"
#include "engine/resources/json_value.h"
#include "framework/config/config.h"
#include "framework/config/config_tools.h"
#include "framework/core/core.h"
#include "framework/framework_types.h"
#include "framework/offline_config.h"
#include "platform/consent_platform.h"
#include "services/consent/consent_service.h"
#include "services/consent/usercentrics_consent_view.h"
#include "services/services_types.h"
#include "support/engine_test.h"

#include <gtest/gtest.h>

namespace Velmoran::Privacy {

/// Views whose answers the test gives: one for the legal consents, one for the advertising identifier.
struct FakeAnswers {
    // Empty until the legal view has been shown, so testing the optional tells whether the service
    // asked at all.
    static inline std::optional<engine::TaskSource<ConsentViewResult>> legal;
    static inline std::optional<engine::TaskSource<ConsentViewResult>> advertising;
    static inline int legalShows = 0;
};

class FakeLegalView : public IConsentView {
public:
    ConsentType SupportedConsentTypes() const override { return ConsentType::Legal; }
    engine::Task<ConsentViewResult> Show() override {
        ++FakeAnswers::legalShows;
        // Puts a new, unanswered source in place of the previous one. A test that completes an
        // answer must therefore go through FakeAnswers after the Show it means, not keep an
        // earlier source.
        FakeAnswers::legal.emplace();
        return FakeAnswers::legal->GetTask();
    }
    // Opening the management goes through Show, so it counts in legalShows and is answered through
    // the same source.
    engine::Task<ConsentViewResult> ShowLegalConsentManagement() override { return Show(); }
    static void Describe(engine::TypeBuilder<FakeLegalView>& type) { type.Base<IConsentView>(); }
};

class FakeIdView : public IConsentView {
public:
    ConsentType SupportedConsentTypes() const override { return ConsentType::AdvertisingIdentifier; }
    engine::Task<ConsentViewResult> Show() override {
        FakeAnswers::advertising.emplace();
        return FakeAnswers::advertising->GetTask();
    }
    engine::Task<ConsentViewResult> ShowLegalConsentManagement() override { return Show(); }
    static void Describe(engine::TypeBuilder<FakeIdView>& type) { type.Base<IConsentView>(); }
};

namespace {

using Usercentrics::UsercentricsConsentResult;
using Usercentrics::UsercentricsConsentView;

// Only the legal entry carries askForConsentAutomatically. The advertising entry leaves it out,
// which the first test relies on when it expects that view not to be asked at the start.
constexpr std::string_view Views = R"({"consent": {"consentTypeViewConfigurations": [
    {"consentType": "Legal", "consentViewTypeName": "Velmoran.Privacy.FakeLegalView", "askForConsentAutomatically": true},
    {"consentType": "AdvertisingIdentifier", "consentViewTypeName": "Velmoran.Privacy.FakeIdView"}]}})";

class ConsentTest : public engine::EngineTest {
protected:
    void SetUp() override {
        holdvane::RegisterServicesTypes();
        engine::TypeRegistry::Add<FakeLegalView, FakeIdView>();
        EngineTest::SetUp();
        // The answers are static and outlive a test. A source left over from an earlier one would
        // make a check such as "the legal view was asked" pass without a Show.
        FakeAnswers::legal.reset();
        FakeAnswers::advertising.reset();
        FakeAnswers::legalShows = 0;
    }
    void TearDown() override {
        // The loaded configuration and its cache are static as well. Both go, so that the next
        // test loads the files it writes itself.
        Core::Config.reset();
        Config::ConfigTools::ResetConfigCache();
        EngineTest::TearDown();
    }
    // Writes the configuration and its hash file as content and then loads it into Core::Config.
    // Tests call it before they initialize a service.
    void Configure(std::string_view config) {
        WriteContent("Core/config.json", WithoutOutsideTimeServers(config));
        WriteContent("Core/ConfigHash.txt", engine::Md5Hex(config));
        Core::Config = Config::ConfigTools::LoadConfig(true);
    }
    /// Records every event of the service, in order.
    void Listen(ConsentService& service) {
        // All three events write into one list, so a test can compare the order between different
        // events and not just within one kind. The list belongs to the fixture and thus outlives
        // the service a test creates locally.
        service.ConsentChanged.Add(&service, [this](ConsentType type) { heard.push_back("changed " + NameOf(type)); });
        service.ConsentStatusChanged.Add(&service, [this](ConsentType, const std::string& id, ConsentStatus status) {
            heard.push_back(fmt::format("status {} {}", id, NameOf(status)));
        });
        service.AskForConsentFailed.Add(&service, [this](const std::string& error) { heard.push_back("failed " + error); });
    }

    std::vector<std::string> heard;
};

// Plays two rounds on one service: the automatic ask made by Initialize, then an explicit ask for
// all kinds in which the legal view fails. The second round depends on the legal consents stored
// by the first.
TEST_F(ConsentTest, TheStartAsksTheAutomaticKindsAndAFailingViewLeavesTheOthersAnswersStanding) {
    Configure(Views);
    ConsentService service;
    Listen(service);
    service.Initialize();
    ASSERT_TRUE(FakeAnswers::legal) << "the legal view is asked at the start";
    EXPECT_FALSE(FakeAnswers::advertising) << "the advertising identifier is not asked automatically";
    // Completing the source carries the answer through the service within this call, so the checks
    // below need no frames.
    FakeAnswers::legal->Succeed(ConsentViewResult(
        {Consent(ConsentType::Legal, "analytics", ConsentStatus::Granted),
         Consent(ConsentType::Legal, "ads", ConsentStatus::Denied)}));
    // Each consent reports its own status first, and the change of the kind follows once, after
    // the last of them.
    EXPECT_EQ(heard, (std::vector<std::string>{"status analytics Granted", "status ads Denied", "changed Legal"}));
    EXPECT_EQ(service.GetConsentStatus("analytics"), ConsentStatus::Granted);
    EXPECT_EQ(service.GetConsentStatus("nobody"), ConsentStatus::Unknown);
    EXPECT_TRUE(service.DidAskForConsent(ConsentType::Legal));
    // All needs an answer for each kind, and so far only the legal one has been given.
    EXPECT_FALSE(service.DidAskForConsent(ConsentType::All));
    EXPECT_FALSE(service.DidAskForConsent(ConsentType::None));

    // Both views, the legal one failing: the advertising answer is applied and the error kept under its kind.
    heard.clear();
    engine::Task<ConsentViewResult> ask = service.AskForConsentAsync(ConsentType::All);
    // The view's task succeeds even though the answer is a failure: the error travels inside the
    // result, not as a failed task.
    FakeAnswers::legal->Succeed(ConsentViewResult::Failed("no network"));
    ASSERT_TRUE(FakeAnswers::advertising) << "the views are asked in turn, legal first";
    FakeAnswers::advertising->Succeed(
        ConsentViewResult({Consent(ConsentType::AdvertisingIdentifier, ConsentStatus::Denied)}));
    ASSERT_TRUE(ask.IsDone());
    const ConsentViewResult result = ask.Result();
    // Error is a summary, and the cause stands in ConsentErrors under its kind. The result still
    // carries the advertising consent, so a set Error does not mean that nothing was applied.
    EXPECT_EQ(result.Error, "Error while showing consents in at least one consent view.");
    EXPECT_EQ(result.ConsentErrors, (std::map<ConsentType, std::string>{{ConsentType::Legal, "no network"}}));
    ASSERT_EQ(result.Consents.size(), 1u);
    // The failure is heard before the next view's answer, and no "changed Legal" follows because
    // the failed view changed nothing. The advertising consent has no service id, which leaves two
    // spaces in "status  Denied".
    EXPECT_EQ(heard, (std::vector<std::string>{"failed no network", "status  Denied", "changed AdvertisingIdentifier"}));
    // The legal kind counts as asked since the first round and the failure does not take that
    // back, so the advertising answer completes All.
    EXPECT_TRUE(service.DidAskForConsent(ConsentType::All));
    EXPECT_EQ(service.GetConsentStatus(""), ConsentStatus::Unknown) << "a consent without a service is not stored";
    // The legal consents of the first answer stand.
    EXPECT_EQ(service.GetConsents(ConsentType::Legal).size(), 2u);
}

// Runs the same calls over three configurations that leave the service without a usable view. In
// the last one a single wrong entry also costs the legal kind its view, although the first entry
// is right by itself.
TEST_F(ConsentTest, KindsWithoutAViewAreRefusedAndMasksGiveNothing) {
    const struct {
        const char* name;
        std::string_view config;
        std::string askError;
        std::string manageError;
    } cases[] = {
        {"no node", "{}", "Unable to ask for consent. Unsupported consent type.",
         "Unable to open consent management: legal consent view is not configured."},
        {"unknown view",
         R"({"consent": {"consentTypeViewConfigurations": [{"consentType": "All", "consentViewTypeName": "Nope"}]}})",
         "Unable to ask for consent. Unsupported consent type.",
         "Unable to open consent management: legal consent view is not configured."},
        // One view named for both kinds must answer both, and this one answers the legal kind only.
        {"view lacks a kind",
         R"({"consent": {"consentTypeViewConfigurations": [
             {"consentType": "Legal", "consentViewTypeName": "Velmoran.Privacy.FakeLegalView"},
             {"consentType": "AdvertisingIdentifier", "consentViewTypeName": "Velmoran.Privacy.FakeLegalView"}]}})",
         "Configuration error. Invalid consent type for view.",
         "Unable to open consent management: legal consent view is not configured."},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        // The list is shared by the cases, and the exact comparison below would otherwise see the
        // failures of earlier ones.
        heard.clear();
        StartEngine();
        Configure(test.config);
        ConsentService service;
        Listen(service);
        service.Initialize();
        engine::Task<ConsentViewResult> ask = service.AskForConsentAsync(ConsentType::All);
        // With no view to wait for, the refusal is complete when the call returns.
        ASSERT_TRUE(ask.IsDone());
        EXPECT_EQ(ask.Result().Error, test.askError);
        EXPECT_EQ(heard, std::vector<std::string>{"failed " + test.askError}) << "nothing is applied";
        // The wrong pairing in the last case is found before any view is shown, so the player is
        // not asked half of the questions.
        EXPECT_EQ(FakeAnswers::legalShows, 0);
        engine::Task<ConsentViewResult> manage = service.OpenConsentManagementAsync();
        ASSERT_TRUE(manage.IsDone());
        EXPECT_EQ(manage.Result().Error, test.manageError);
        EXPECT_TRUE(service.GetConsents(ConsentType::All).empty());
        EXPECT_TRUE(service.GetConsents(ConsentType::None).empty());
        // TearDown runs only after the whole loop, so the cache is reset here to keep the next
        // case from getting this configuration.
        Config::ConfigTools::ResetConfigCache();
    }
    // Looked up once after the loop, so it shows that at least one of the mask queries above was
    // logged.
    EXPECT_TRUE(log.Contains("method does not support 'consentType' parameter in form of bitmask"));
}

TEST_F(ConsentTest, AnAdvertisingIdentifierThatIsNotAskedForIsUnavailable) {
    Configure(R"({"consent": {"consentTypeViewConfigurations": [
        {"consentType": "AdvertisingIdentifier", "consentViewTypeName": ""}]}})");
    ConsentService service;
    // No view is shown and no answer given: the service itself supplies the single consent.
    // Unavailable keeps this apart from Unknown, the status of an id it has no consent for.
    service.Initialize();
    const auto consents = service.GetConsents(ConsentType::AdvertisingIdentifier);
    ASSERT_EQ(consents.size(), 1u);
    EXPECT_EQ(consents[0].Status, ConsentStatus::Unavailable);
}

// The template id becomes the service id, and a status of true becomes Granted, false Denied.
// Every entry counts as a legal consent.
TEST(ConsentPlatformAnswer, EachServiceBecomesALegalConsentAndADamagedAnswerIsRefused) {
    const auto result = UsercentricsConsentResult::Parse(
        R"({"consents": [{"templateId": "a", "status": true}, {"templateId": "b", "status": false}],
            "shouldCollectConsent": true})")
                            .ToConsentViewResult();
    EXPECT_TRUE(result.Succeeded());
    EXPECT_EQ(result.Consents, (std::vector<Consent>{Consent(ConsentType::Legal, "a", ConsentStatus::Granted),
                                                     Consent(ConsentType::Legal, "b", ConsentStatus::Denied)}));
    // A missing list is a valid answer without consents, while a list of the wrong type throws.
    EXPECT_TRUE(UsercentricsConsentResult::Parse("{}").ToConsentViewResult().Consents.empty());
    EXPECT_THROW(UsercentricsConsentResult::Parse(R"({"consents": 3})"), engine::ContentError);
}

/// The consent-platform view over the desktop's consent platform, on a data folder that outlives restarts.
class ConsentPlatformTest : public engine::EngineTest {
protected:
    void SetUp() override {
        holdvane::RegisterServicesTypes();
        EngineTest::SetUp();
        // The ids belong to the platform system of the running engine, so a test has to set them
        // again after each StartEngine.
        Platform().SetTemplateIds({"analytics", "ads"});
    }
    holdvane::platform::DesktopConsentPlatform& Platform() {
        return engine::Engine::System<holdvane::platform::DesktopConsentPlatform>();
    }
    // Shows the banner or the management screen to its end and returns the answer. Without a
    // choice the platform decides by itself. If no answer comes in time, a failed result is
    // returned, so that an unfinished task is not read.
    ConsentViewResult Shown(bool management, const char* choice = nullptr) {
        UsercentricsConsentView view;
        engine::Task<ConsentViewResult> show = management ? view.ShowLegalConsentManagement() : view.Show();
        // Lets the show get under way before a choice is made. It must still be open after this
        // frame, or Choose would come too late.
        RunFrames(1);
        EXPECT_FALSE(show.IsDone()) << "the platform answers on a later frame";
        if (choice)
            Platform().Choose(choice);
        EXPECT_TRUE(RunUntil([&] { return show.IsDone(); }, 2));
        return show.IsDone() ? show.Result() : ConsentViewResult::Failed("no answer");
    }
};

TEST_F(ConsentPlatformTest, TheFirstStartDecidesTheChoiceIsKeptAndManagementWithdrawsIt) {
    // Unseen, the banner takes the settings' choice.
    ConsentViewResult first = Shown(false);
    ASSERT_TRUE(first.Succeeded()) << first.Error;
    EXPECT_EQ(first.Consents, (std::vector<Consent>{Consent(ConsentType::Legal, "analytics", ConsentStatus::Granted),
                                                    Consent(ConsentType::Legal, "ads", ConsentStatus::Granted)}));
    // The test has chosen nothing itself: the unseen banner's own decision is counted as one
    // Choose.
    EXPECT_EQ(Platform().CountOf("Choose"), 1);

    // The next start answers from what was kept, and nobody is asked.
    StartEngine();
    Platform().SetTemplateIds({"analytics", "ads"});
    // Set against the stored choice on purpose. If the banner decided again, both consents would
    // come back Denied and Choose would be counted.
    Platform().SetUnseenChoice("denyAll");
    EXPECT_EQ(Shown(false).Consents, first.Consents);
    EXPECT_EQ(Platform().CountOf("Choose"), 0);

    // The detailed screen: a withdrawal is answered and kept.
    const ConsentViewResult withdrawn = Shown(true, "denyAll");
    ASSERT_EQ(withdrawn.Consents.size(), 2u);
    EXPECT_EQ(withdrawn.Consents[0].Status, ConsentStatus::Denied);
    // This start keeps the default unseen choice, which granted both services at first, so a
    // Denied answer can only come from what was stored.
    StartEngine();
    Platform().SetTemplateIds({"analytics", "ads"});
    EXPECT_EQ(Shown(false).Consents, withdrawn.Consents);
}

TEST_F(ConsentPlatformTest, AFailingPlatformEndsTheShowWithItsErrorAndABusyViewAnswersAtOnce) {
    // The failure is set for one platform call by name, the one that Show leads to.
    Platform().SetOutcome("ShowFirstLayerIfNeeded", holdvane::platform::StandInOutcome::Failure);
    const ConsentViewResult failed = Shown(false);
    EXPECT_EQ(failed.Error, "The consent platform cannot be reached.");
    EXPECT_TRUE(failed.Consents.empty());

    // Without this the failure set above would also end the next show.
    Platform().SetOutcome("", holdvane::platform::StandInOutcome::Success);
    UsercentricsConsentView view;
    engine::Task<ConsentViewResult> show = view.Show();
    // The second request neither queues nor joins the first. Its empty result counts as a success,
    // so only the log or IsBusy tells a busy view from an answer without consents.
    engine::Task<ConsentViewResult> second = view.Show();
    ASSERT_TRUE(second.IsDone());
    EXPECT_TRUE(second.Result().Consents.empty());
    EXPECT_TRUE(second.Result().Succeeded());
    EXPECT_TRUE(log.Contains("already busy showing another view"));
    // The refused request leaves the first show running, and the view is free again once that one
    // ends.
    EXPECT_TRUE(RunUntil([&] { return show.IsDone(); }, 2));
    EXPECT_FALSE(view.IsBusy());
}

TEST_F(ConsentPlatformTest, AnAnswerThatCannotBeReadEndsTheShowAsAFailure) {
    Usercentrics::AndroidUsercentricsNativeProxyWrapper bridge;
    // The optional keeps "the callback did not run" apart from "the callback got a failure".
    std::optional<ConsentViewResult> answered;
    bridge.ShowSecondLayer([&](const ConsentViewResult& result) { answered = result; });
    // The answer is handed in directly, without a platform. Unreadable text has to reach the
    // waiting callback as a failed result within this call, not leave as an exception.
    bridge.OnResponseReceived("{ not json");
    ASSERT_TRUE(answered);
    EXPECT_FALSE(answered->Succeeded());
    EXPECT_TRUE(answered->Consents.empty());
}

} // namespace
} // namespace Velmoran::Privacy
