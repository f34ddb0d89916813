/*
 * Shows HUD texts through the static calls of GameplayTextManager and checks how they gather,
 * restart and end. Dealt damage is collected for a moment and shown as one sum, coins add to a
 * text already on screen, and a drift score replaces the number in its text. The tests read the
 * result from the manager's active texts, letting time run where a text has to wait or play. The
 * last test drives the drift panel, which shows its score through the same manager, so the
 * fixture's manager must exist first.
 */
#include "engine/canvas/image.h"
#include "engine/canvas/rect_transform.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene_object.h"
#include "game_types.h"
#include "hud/panels/score_panels.h"
#include "hud/texts/gameplay_text.h"
#include "support/engine_test.h"
#include "ui/controls/label.h"

#include <string>
#include <vector>

namespace holdvane {
namespace {

using Type = GameplayTextManager::Type;

/// The shipped text templates under a manager of their own.
class GameplayTextsTest : public engine::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        RegisterGameTypes();
        auto& root = engine::SceneObject::Create("Texts");
        root.AddComponent<engine::RectTransform>();
        auto& unused = engine::SceneObject::Create("Unused", root.GetTransform());
        unused.AddComponent<engine::RectTransform>();
        const std::vector<std::pair<Type, const char*>> kinds = {{Type::CoinCollectedText, "Coins"},
                                                                 {Type::DamageTakenText, "DamageTaken"},
                                                                 {Type::DamageDealerText, "DamageDealt"},
                                                                 {Type::Healing, "Healing"},
                                                                 {Type::Stunt, "Stunt"},
                                                                 {Type::Drift, "Drift"}};
        manager = root.AddComponent<GameplayTextManager>([&](GameplayTextManager& m) {
            m.unusedContainer = &unused.GetTransform();
            // Every type first gets the plain template, and the loop then replaces the six that
            // have one of their own. The fill must come first, since it would overwrite them, and
            // it also gives the list the size that indexing by type needs.
            m.templates.assign(GameplayTextManager::TypeCount, engine::Resources::LoadTemplate("Match/HUD/Texts/Text"));
            for (const auto& [kind, name] : kinds)
                m.templates[static_cast<int>(kind)] =
                    engine::Resources::LoadTemplate(std::string("Match/HUD/Texts/") + name);
        });
        RunFrames(1);
    }

    // Copies the wording of the active texts in the manager's order, so one comparison checks both
    // their number and their content.
    std::vector<std::string> Shown() const {
        std::vector<std::string> texts;
        for (const auto& text : manager->ActiveTexts())
            texts.push_back(text->Text());
        return texts;
    }

    engine::Ref<GameplayTextManager> manager;
};

TEST_F(GameplayTextsTest, HitsInABurstSumIntoOneTextAndTheNextSumWaitsItsTurnAtTheSamePlace) {
    // The first hit opens the burst and fixes its place; the two after it join the sum, 10 + 20 +
    // 30 = 60, and their own position of (500, 100) is ignored.
    GameplayTextManager::Showtext(10, Type::DamageDealerText, {300, 200});
    RunSeconds(0.02f);
    GameplayTextManager::Showtext(20, Type::DamageDealerText, {500, 100});
    GameplayTextManager::Showtext(30, Type::DamageDealerText, {500, 100});
    // Nothing shows while the burst is still gathering, so the test has to wait for the sum
    // instead of reading it at once.
    EXPECT_TRUE(Shown().empty());
    ASSERT_TRUE(RunUntil([&] { return !Shown().empty(); }, 0.1f));
    EXPECT_EQ(Shown(), std::vector<std::string>{"60"});
    const engine::Vector2 first = manager->ActiveTexts()[0]->startPos;
    EXPECT_EQ(first, engine::Vector2(300, 200));

    RunSeconds(0.3f);
    // This hit comes after the 60 is on screen, so it starts a new sum. After 0.2 s it is still
    // held back, and it appears within the next 0.2 s.
    GameplayTextManager::Showtext(40, Type::DamageDealerText, {900, 600});
    RunSeconds(0.2f);
    EXPECT_EQ(Shown().size(), 1u);
    // Either outcome is accepted: the 60 may still be on screen beside the 40, or it may already
    // have ended.
    ASSERT_TRUE(RunUntil([&] { return Shown().size() == 2 || Shown() == std::vector<std::string>{"40"}; }, 0.2f));
    const auto& latest = manager->ActiveTexts().back();
    EXPECT_EQ(latest->Text(), "40");
    // The second sum takes the place of the first, (300, 200), although its hit asked for (900,
    // 600).
    EXPECT_EQ(latest->startPos, first);
}

TEST_F(GameplayTextsTest, ARandomTextDrawsItsStageOnceAndLaterShowingsPlayTheFirstStage) {
    // Stage 0 keeps the text at its size; every other stage triples it.
    auto& object = engine::SceneObject::Create("Random", manager->GetTransform());
    object.AddComponent<engine::RectTransform>();
    auto& text = object.AddComponent<GameplayText>([](GameplayText& made) {
        made.randomAnimation = true;
        // With 32 stages and just one at scale 1, a second showing that drew again would most
        // likely land on scale 3 and fail the check below.
        made.stages.resize(32);
        for (std::size_t i = 0; i < made.stages.size(); ++i) {
            made.stages[i].duration = 0.3f;
            made.stages[i].scaleX = engine::Curve::Constant(0, 1, i == 0 ? 1.f : 3.f);
        }
    });
    RunFrames(1);
    bool ended = false;
    text.OnFinished.Add(&text, [&] { ended = true; });
    for (int showing = 0; showing < 2; ++showing) {
        ended = false;
        text.AssignStages();
        // One step applies the stage's curve, so the scale can be read before the text has played
        // on.
        text.AnimateIgnoreTimeScale();
        if (showing == 1) {
            EXPECT_FLOAT_EQ(text.GetTransform().LocalScale().x, 1) << "the first stage, whichever was drawn before";
        }
        // The limit of 100 steps turns a text that does not end into a failed check instead of an
        // endless loop. The text is stepped directly here, without running engine frames.
        for (int frame = 0; frame < 100 && !ended; ++frame)
            text.AnimateIgnoreTimeScale();
        EXPECT_TRUE(ended);
    }
}

TEST_F(GameplayTextsTest, OnlyDamageAndHealingTextsShowAndDealtOnesCanBeSwitchedOff) {
    for (const Type kind : {Type::DefaultText, Type::KillingBlow, Type::MultiplierEffectText})
        GameplayTextManager::Showtext("9", kind, {100, 100});
    EXPECT_EQ(GameplayTextManager::ActiveTextsCount(), 0);

    GameplayTextManager::SetDamageDealtActive(false);
    GameplayTextManager::Showtext(50, Type::DamageDealerText, {100, 100});
    // Dealt damage is held back for its burst, so an immediate count would be 0 in any case. The
    // first test sees a sum within about 0.12 s, so 0.2 s is long enough to tell a refused hit
    // from a waiting one.
    RunSeconds(0.2f);
    EXPECT_EQ(GameplayTextManager::ActiveTextsCount(), 0);
    GameplayTextManager::SetDamageDealtActive(true);

    // The callback receives the text that is shown and can restyle it; the red it sets is read
    // back below. The minus sign of the value is kept.
    GameplayTextManager::Showtext(-25, Type::DamageTakenText, {100, 100}, [](GameplayText& text) {
        text.SetColor({1, 0, 0, 1});
    });
    RunSeconds(0.1f);
    ASSERT_EQ(Shown(), std::vector<std::string>{"-25"});
    EXPECT_EQ(manager->ActiveTexts()[0]->Color(), engine::Color(1, 0, 0, 1));
}

TEST_F(GameplayTextsTest, CoinsGrowOneTextThatRestartsFromItsMiddleAndIsPooledWhenItEnds) {
    GameplayTextManager::ShowScoreText(5, {640, 360});
    // Coins show at once, without the gathering time of dealt damage.
    ASSERT_EQ(Shown(), std::vector<std::string>{"5"});
    const auto coin = manager->ActiveTexts()[0];
    int finished = 0;
    coin->OnFinished.Add(manager.Get(), [&] { ++finished; });
    RunSeconds(1);
    // The text must be past its middle here, or the restart at 0.5 checked below would prove
    // nothing.
    ASSERT_GT(coin->Time(), 0.5f);
    // The amount joins the running text, 5 + 7 = 12, and the new position is ignored. The text
    // grows by 0.04 and its start moves 8 up, from 360 to 368.
    GameplayTextManager::ShowScoreText(7, {0, 0});
    EXPECT_EQ(Shown(), std::vector<std::string>{"12"});
    EXPECT_FLOAT_EQ(coin->Time(), 0.5f);
    EXPECT_FLOAT_EQ(coin->scaleFactor, coin->StartScaleFactor() + 0.04f);
    EXPECT_FLOAT_EQ(coin->startPos.y, 368);
    // With the 7 before them these make 41 growths of 0.04, or 1.64 in all, which is enough to
    // show the scale held at its limit of 1.5.
    for (int i = 0; i < 40; ++i)
        GameplayTextManager::ShowScoreText(1, {0, 0});
    EXPECT_FLOAT_EQ(coin->scaleFactor, 1.5f);

    ASSERT_TRUE(RunUntil([&] { return finished == 1; }, 3));
    EXPECT_EQ(GameplayTextManager::ActiveTextsCount(), 0);
    // The sum ends with its text: the next coins start again at 3, not at 12 + 40 + 3 = 55.
    GameplayTextManager::ShowScoreText(3, {640, 360});
    EXPECT_EQ(Shown(), std::vector<std::string>{"3"});
}

TEST_F(GameplayTextsTest, ADriftScoreUpdateRewindsItsTextToTheFirstQuarter) {
    GameplayTextManager::ShowDriftScoreText(120, {640, 200});
    RunSeconds(0.6f);
    const auto drift = manager->ActiveTexts()[0];
    ASSERT_GT(drift->Time(), 0.25f);
    // The new score replaces the old one, so the text reads 300 and not 420, and it stays a single
    // text.
    GameplayTextManager::ShowDriftScoreText(300, {0, 0});
    EXPECT_FLOAT_EQ(drift->Time(), 0.25f);
    EXPECT_EQ(drift->Text(), "300");
    EXPECT_EQ(GameplayTextManager::CurrentDriftScore(), 300);
    EXPECT_EQ(GameplayTextManager::ActiveTextsCount(), 1);
}

TEST_F(GameplayTextsTest, ADriftLightsItsPanelFloatsItsScoreAndEndsInGreenForThreeQuartersOfASecond) {
    const auto panel =
        engine::Instantiate(*engine::Resources::LoadTemplate("Match/HUD/DriftPanel")).GetComponent<HUDDriftPanel>();
    // The frame lets the panel start before its resting state is checked: the background is off
    // until a drift begins.
    RunFrames(1);
    ASSERT_FALSE(panel->background->Enabled());
    // A success with no drift before it does nothing.
    panel->DriftSuccess(300);
    EXPECT_FALSE(panel->IsEnding());

    panel->SetDriftValues(260, 2);
    // The second update changes the same text instead of adding one. The score is the total so
    // far, 300 and not 560, and the multiplier goes to the additional label.
    panel->SetDriftValues(300, 3);
    EXPECT_TRUE(panel->background->Enabled());
    EXPECT_EQ(panel->background->GetColor(), panel->activeColor);
    ASSERT_EQ(Shown(), std::vector<std::string>{"300"});
    EXPECT_EQ(manager->ActiveTexts()[0]->AdditionalLabel()->nonLocalizedText, "x3");

    panel->DriftSuccess(300);
    EXPECT_EQ(panel->background->GetColor(), panel->successColor);
    EXPECT_TRUE(panel->heart->ActiveSelf());
    // A new drift while the end shows is not shown, and a fail after the success paints nothing red.
    panel->SetDriftValues(280, 2);
    EXPECT_FALSE(panel->IsActive());
    panel->DriftFail();
    EXPECT_NE(manager->ActiveTexts()[0]->Color(), engine::Color(1, 0, 0, 1));
    // The ending lasts three quarters of a second, so 0.8 s is just enough to see the background
    // and the heart switched off.
    RunSeconds(0.8f);
    EXPECT_FALSE(panel->background->Enabled());
    EXPECT_FALSE(panel->heart->ActiveSelf());
}

} // namespace
} // namespace holdvane
