/*
 * These cases check which banner configuration applies to a game state and its focused window, and
 * that the banner is shown or hidden to match. The rules listen to state and window events, pick a
 * configuration and pass the wish on to the static BannerBehaviour, where the cases read it. Two
 * locks can intervene, one for fullscreen ads and one for the banner itself. Both outlive a case
 * unless they are cleared.
 */
#include "ads/policy/ad_behaviour.h"
#include "ads/policy/banner_behaviour.h"
#include "ads/policy/banners.h"
#include "framework/states/state.h"
#include "framework/states/state_service.h"
#include "ui/ui_fixture.h"

namespace Velmoran::Advertisements {
namespace {

using holdvane::BannerBehaviour;

// The window list goes to the excluded windows for ExcludedWindows and to the specified windows
// for every other kind, so a context fills only one of them.
BannerContext Context(std::string state, WindowContext kind = WindowContext::None,
                      std::vector<std::string> windows = {}) {
    BannerContext context;
    context.stateKey = std::move(state);
    context.uiWindowContext = kind;
    (kind == WindowContext::ExcludedWindows ? context.excludedWindows : context.specifiedWindows) = std::move(windows);
    return context;
}

class BannersTest : public UI::UiTest {
protected:
    // The rules are destroyed first, while the services they were initialised with still run, and
    // the static state is cleared after them.
    void TearDown() override {
        rules.reset();
        BannerBehaviour::Reset();
        holdvane::AdBehaviour::DisplayRestrictions().SetValue(0);
        UiTest::TearDown();
    }
    // Each inner list becomes one configuration whose contexts are alternatives: one that matches
    // is enough.
    void Begin(std::vector<std::vector<BannerContext>> configs) {
        Start();
        states = Core::GetService<States::StateService>();
        ASSERT_TRUE(states);
        BannersConfig config;
        for (auto& contexts : configs)
            config.configs.push_back(BannerConfig{BannerPlacement::BottomCenter, std::move(contexts)});
        rules = std::make_unique<Banners>();
        rules->Initialize(std::move(config));
        menu.Identifier = "menu";
        garage.Identifier = "garage";
    }
    // Raises both events in the order of a real change. The first takes the old banner away and
    // the second chooses one for the new state, so leaving out either would test half a change.
    void Enter(States::State& next) {
        states->ActiveStateWillChange.Raise(nullptr, &next);
        states->ActiveStateChanged.Raise(nullptr, &next);
    }

    std::shared_ptr<States::StateService> states;
    std::unique_ptr<Banners> rules;
    States::State menu, garage;
};

TEST_F(BannersTest, FollowsTheStates) {
    Begin({{Context("menu")}});
    Enter(menu);
    EXPECT_TRUE(BannerBehaviour::ShouldShow());
    Enter(garage);
    EXPECT_FALSE(BannerBehaviour::ShouldShow()) << "hidden as the state changes";
    EXPECT_EQ(rules->CurrentConfig(), nullptr);
}

TEST_F(BannersTest, MatchesTheFocusedWindow) {
    Begin({{Context("garage", WindowContext::SpecifiedWindows, {"Shop"})},
           {Context("menu", WindowContext::ExcludedWindows, {"Settings"}), Context("menu")}});
    auto& settings = Make<UI::Window>("Settings", "ModalWindow");
    auto& shop = Make<UI::Window>("Shop", "ModalWindow");
    // Settings is excluded by the first menu context, but the second has no window condition and
    // matches. Both calls therefore return the same configuration.
    EXPECT_EQ(rules->TryGetValidBanner(&menu, &settings), rules->TryGetValidBanner(&menu, nullptr))
        << "a later context of the same configuration still matches";
    EXPECT_EQ(rules->TryGetValidBanner(&garage, nullptr), nullptr);
    EXPECT_NE(rules->TryGetValidBanner(&garage, &shop), nullptr);
    EXPECT_EQ(rules->TryGetValidBanner(&garage, &settings), nullptr);
    // Without a state nothing matches, even with the window that the garage context asks for.
    EXPECT_EQ(rules->TryGetValidBanner(nullptr, &shop), nullptr);

    Enter(garage);
    EXPECT_FALSE(BannerBehaviour::ShouldShow()) << "no window in front";
    // A window that has been shown brings up the garage banner, and one about to be shown already
    // takes it away again.
    hierarchy->WindowShown.Raise(shop);
    EXPECT_TRUE(BannerBehaviour::ShouldShow());
    hierarchy->WindowWillShow.Raise(settings);
    EXPECT_FALSE(BannerBehaviour::ShouldShow());
}

TEST_F(BannersTest, StepsAsideForAFullscreenAd) {
    Begin({{Context("menu")}});
    Enter(menu);
    auto& fullscreen = holdvane::AdBehaviour::DisplayRestrictions();
    fullscreen.Raise();
    EXPECT_FALSE(BannerBehaviour::ShouldShow());
    EXPECT_NE(rules->CurrentConfig(), nullptr) << "the rules keep their banner for the next state";
    auto& shop = Make<UI::Window>("Shop", "ModalWindow");
    hierarchy->WindowShown.Raise(shop);
    EXPECT_FALSE(BannerBehaviour::ShouldShow()) << "no window events during the ad";
    fullscreen.Release();
    // The menu is left and entered again because the rules choose a banner on such events; the
    // case does not claim that the release alone brings it back.
    Enter(garage);
    Enter(menu);
    EXPECT_TRUE(BannerBehaviour::ShouldShow());
}

TEST_F(BannersTest, TheBannerLockHidesUntilReleased) {
    // With no configurations the rules choose nothing, so the wish checked here comes from the
    // direct calls to Show.
    Begin({});
    BannerBehaviour module;
    BannerBehaviour::Show();
    auto& lock = BannerBehaviour::DisplayRestrictions();
    lock.Raise();
    BannerBehaviour::Show();
    EXPECT_THAT(log.Take(engine::LogLevel::Error), ::testing::Contains("SHOW BANNER FAILED, locked 1"));
    EXPECT_TRUE(BannerBehaviour::ShouldShow()) << "the wish is kept";
    lock.Release();
    EXPECT_TRUE(BannerBehaviour::ShouldShow());
}

} // namespace
} // namespace Velmoran::Advertisements
