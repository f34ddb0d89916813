/*
 * Tests how level sequences, such as the tutorial or the sequence at launch, are chosen, played
 * and ended. The fixtures differ in the IDs they configure; InitializeNow() then picks the active
 * sequence, LoadNext() writes the next level into GameplaySettings, and the stored step lets a
 * restart resume. Completion flags, step and chosen variant are kept as properties, so the tests
 * read them directly beside the handler's answers. The handler gives up its active sequence at the
 * end or when another level is chosen during a load.
 */
#include "foundation/modules/delayed_core_module.h"
#include "garage/cars/game_mode_progression.h"
#include "match/gameplay_settings.h"
#include "progression/live/features.h"
#include "progression/live/level_sequences_handler.h"
#include "store/store_test.h"
#include "tutorial/tutorial_handler.h"

#include <gtest/gtest.h>

namespace holdvane {
namespace {

using Velmoran::Core;

/// The tutorial "T" of three levels, the second-generation tutorial "T2" of one, and the launch sequence "L".
std::string Sequences(std::string_view tutorial, std::string_view launch) {
    return fmt::format(R"("holdvane_LevelSequencesSettings": {{
        "TutorialSequence": "{}", "TutorialV2Sequence": "T2", "OnLaunchSequence": "{}", "sequenceList": [
            {{"ID": "T", "levels": [{{"LevelGroup": "Tutorial", "LevelName": "level01"}},
                                   {{"LevelGroup": "Tutorial", "LevelName": "level02"}},
                                   {{"LevelGroup": "Tutorial", "LevelName": "level03"}}]}},
            {{"ID": "T2", "levels": [{{"LevelGroup": "Tutorial", "LevelName": "skip"}}]}},
            {{"ID": "L", "levels": [{{"LevelGroup": "Launch", "LevelName": "intro"}}]}}]}})",
                       tutorial, launch);
}

class LevelSequencesTest : public StoreTest {
protected:
    // Derived fixtures pass other IDs, an empty one meaning that no such sequence is configured.
    // The defaults give the plain tests the tutorial "T" and nothing at launch.
    explicit LevelSequencesTest(std::string_view tutorial = "T", std::string_view launch = "") {
        nodes = FeatureSet() + R"("store": {"currencies": [{"id": "Coins"}, {"id": "ChallengeProgress"}]}, )" +
                Sequences(tutorial, launch);
    }
    void TearDown() override {
        Features::Reset();
        StoreTest::TearDown();
    }
    template <class T>
    static std::shared_ptr<Velmoran::SmartProperty<T>> Stored(std::string_view key, T fallback) {
        // Has to name the container the handler keeps its progress in; a key looked up elsewhere
        // would give the fallback.
        return Core::Data->GetProperty<T>(std::string(key), std::move(fallback), Core::Data->CloudOrDefaultContainer());
    }
    static int StepIndex() { return Stored<std::int32_t>(LevelSequencesHandler::StepIndexKey, -1)->Value(); }
    static std::string Chosen() {
        return GameplaySettings::LevelGroup.Value() + "/" + GameplaySettings::LevelName.Value();
    }
    static LevelSequenceSettings& Active() {
        EXPECT_TRUE(LevelSequencesHandler::ActiveSequence());
        return *LevelSequencesHandler::ActiveSequence();
    }
    engine::LogRecorder log;
};

TEST_F(LevelSequencesTest, TheTutorialIsChosenOnceAndResumesAtTheLevelLeftAfterARestart) {
    Velmoran::DelayedCoreModule::InitializeNow();
    EXPECT_EQ(Stored<std::string>(LevelSequencesHandler::TutorialVariantKey, "")->Value(), "T");
    EXPECT_EQ(Active().ID, "T");
    EXPECT_EQ(Active().CurrentStage, -1);
    EXPECT_TRUE(LevelSequencesHandler::PlayTutorial());
    EXPECT_FALSE(TutorialHandler::TutorialCompleted());

    EXPECT_TRUE(Active().LoadNext(true));
    EXPECT_EQ(Chosen(), "Tutorial/level01");
    // The stored step is the last level finished, not the one being played: loading level01 leaves
    // it at -1, and loading level02 moves it to 0.
    EXPECT_EQ(StepIndex(), -1);
    EXPECT_EQ(GameplaySettings::GameplayType.Value(), GameplayType::Singleplayer);
    EXPECT_TRUE(Active().LoadNext(false));
    EXPECT_EQ(Chosen(), "Tutorial/level02");
    EXPECT_EQ(StepIndex(), 0);

    // The second level was being played: it is played again.
    Restart();
    // Stage 0 comes back, so the next load takes index 0 + 1, which is level02.
    EXPECT_EQ(Active().CurrentStage, 0);
    EXPECT_TRUE(Active().LoadNext(false));
    EXPECT_EQ(Chosen(), "Tutorial/level02");
    EXPECT_TRUE(Active().LoadNext(false));
    EXPECT_EQ(Chosen(), "Tutorial/level03");
    // True as soon as the last level is loaded, while the sequence is still active; it takes one
    // more LoadNext() to end it.
    EXPECT_TRUE(Active().IsSequenceFinished());
    EXPECT_TRUE(Active().LoadNext(false)) << "the last level done, the menu follows";
    // The ending stores 3, the number of levels and one past the last index, so the step cannot be
    // taken for a level to resume.
    EXPECT_EQ(StepIndex(), 3);
    EXPECT_FALSE(LevelSequencesHandler::ActiveSequence());
    log.Take(engine::LogLevel::Error);
}

TEST_F(LevelSequencesTest, EndlessSequencesWrapAndOnesWithoutTheMenuAfterLeaveTheCallerToGoOn) {
    struct Case {
        bool endless, mainAfter;
        int levels;
        std::vector<std::string> loads; ///< the level names of successive loads; "-" for a call that loads none
        bool lastResult;
    };
    // An endless sequence of two wraps after "b". A finite one loads nothing more once it is
    // through and answers with MainAfter: true when the menu follows, false when the caller has to
    // go on. With no levels that answer comes at the first call.
    const Case cases[] = {
        {true, true, 2, {"a", "b", "a", "b", "a"}, true},
        {false, false, 2, {"a", "b", "-"}, false},
        {false, true, 0, {"-"}, true},
    };
    for (const Case& c : cases) {
        LevelSequenceSettings sequence;
        sequence.IsEndless = c.endless;
        sequence.MainAfter = c.mainAfter;
        for (int i = 0; i < c.levels; ++i)
            sequence.levels.emplace_back("Group", std::string(1, static_cast<char>('a' + i)));
        bool result = false;
        for (const std::string& expected : c.loads) {
            // Marks the property before each call, so a call that loads nothing is told apart from
            // one that loads the same name again.
            GameplaySettings::LevelName.SetValue("-");
            result = sequence.LoadNext(false);
            EXPECT_EQ(GameplaySettings::LevelName.Value(), expected) << c.endless << c.mainAfter << c.levels;
        }
        EXPECT_EQ(result, c.lastResult);
        EXPECT_EQ(sequence.IsSequenceFinished(), !c.endless);
    }
    log.Take(engine::LogLevel::Error);
}

TEST_F(LevelSequencesTest, TheSequenceChoiceOffersTheConfiguredIdsInOrder) {
    LevelSequenceSelectorAttribute choice;
    EXPECT_EQ(choice.Elements(), (std::vector<std::string>{"T", "T2", "L"}));
    // Without a node of its own the choice reads the game's configuration; an assigned node
    // replaces it, even an empty one.
    choice.config = std::make_shared<LevelSequencesConfigNode>();
    EXPECT_TRUE(choice.Elements().empty()) << "a node of its own with no sequences offers none";
}

class NoTutorialTest : public LevelSequencesTest {
protected:
    NoTutorialTest() : LevelSequencesTest("") {}
};

TEST_F(NoTutorialTest, BothFlagsAreSetAfterTheGameModesHaveSeenANewPlayer) {
    Velmoran::DelayedCoreModule::InitializeNow();
    EXPECT_TRUE(TutorialHandler::TutorialCompleted());
    EXPECT_TRUE(Stored<bool>(LevelSequencesHandler::GameplayTutorialCompletedKey, false)->Value());
    EXPECT_FALSE(LevelSequencesHandler::ActiveSequence());
    EXPECT_FALSE(LevelSequencesHandler::PlayTutorial());
    // Marked done before the game-mode check, a new player would keep every mode unlocked for good.
    ASSERT_TRUE(GameModeProgression::Instance());
    EXPECT_FALSE(Stored<bool>(GameModeProgression::LegacyUnlockKey, false)->Value());
    EXPECT_TRUE(GameModeProgression::Instance()->IsModeLocked(GameModeType::Score));
}

class LaunchSequenceTest : public LevelSequencesTest {
protected:
    LaunchSequenceTest() : LevelSequencesTest("", "L") {}
};

TEST_F(LaunchSequenceTest, RunsWhenThereIsNoTutorialAndLeavesTheFlagsAlone) {
    Velmoran::DelayedCoreModule::InitializeNow();
    EXPECT_EQ(Active().ID, "L");
    // PlayTutorial() is true for the launch sequence too, although no tutorial is configured and
    // the tutorial flag stays unset.
    EXPECT_TRUE(LevelSequencesHandler::PlayTutorial());
    EXPECT_FALSE(TutorialHandler::TutorialCompleted());
    EXPECT_TRUE(Active().LoadNext(true));
    EXPECT_EQ(Chosen(), "Launch/intro");
    log.Take(engine::LogLevel::Error);
}

/// The tutorial goes as when none is configured.
void ExpectPassedOver(engine::LogRecorder& log) {
    EXPECT_FALSE(LevelSequencesHandler::ActiveSequence());
    EXPECT_FALSE(LevelSequencesHandler::PlayTutorial());
    EXPECT_TRUE(TutorialHandler::TutorialCompleted());
    // What sets this apart from an empty tutorial ID is the error that must have been logged;
    // taking it also clears the recorder.
    EXPECT_FALSE(log.Take(engine::LogLevel::Error).empty());
}

TEST_F(LevelSequencesTest, AStoredVariantThatNamesNoConfiguredSequenceIsLoggedAndPassedOver) {
    // An older configuration's tutorial, kept with the player.
    Stored<std::string>(LevelSequencesHandler::TutorialVariantKey, "")->SetValue("Gone");
    // The stored variant wins over the configured "T" even when it cannot be found: the handler
    // does not fall back to "T", although that one is in the list.
    Velmoran::DelayedCoreModule::InitializeNow();
    ExpectPassedOver(log);
}

class MissingTutorialTest : public LevelSequencesTest {
protected:
    MissingTutorialTest() : LevelSequencesTest("Missing") {}
};

TEST_F(MissingTutorialTest, IsLoggedAndPassedOver) {
    // Here the ID comes from the configuration itself, and no sequence in the list has it.
    Velmoran::DelayedCoreModule::InitializeNow();
    ExpectPassedOver(log);
}

TEST_F(LevelSequencesTest, SkippingTheSecondTutorialPaysOnceAndOnlyWhileItIsOn) {
    Velmoran::DelayedCoreModule::InitializeNow();
    const auto progress = [] { return Core::Store->GetCurrencyCount("ChallengeProgress"); };
    // With the flag off the call pays nothing and leaves the tutorial open.
    LevelSequencesHandler::CompletedTutorialV2();
    EXPECT_EQ(progress(), 0);
    EXPECT_FALSE(TutorialHandler::TutorialCompleted());

    Features::Get(Features::TutorialV2ID)->SetForceOn(true);
    LevelSequencesHandler::CompletedTutorialV2();
    LevelSequencesHandler::CompletedTutorialV2();
    // Two calls with the flag on add the reward once; the second one finds the tutorial already
    // paid for.
    EXPECT_EQ(progress(), LevelSequencesHandler::SkippedTutorialReward);
    EXPECT_TRUE(TutorialHandler::TutorialCompleted());
    EXPECT_TRUE(Stored<bool>(LevelSequencesHandler::GameplayTutorialCompletedKey, false)->Value());
    log.Take(engine::LogLevel::Error);
}

TEST_F(LevelSequencesTest, ALevelChosenWhileTheSequenceLoadsEndsTheSequenceOnceTheMatchHasLoaded) {
    Velmoran::DelayedCoreModule::InitializeNow();
    Active().LoadNext(true);
    // LoadNext() arms a watch on the chosen level. ClearTrigger() disarms it and settles the
    // outcome: with the level untouched, the sequence goes on.
    EXPECT_TRUE(LevelSequenceSettings::AbortExecutionTriggered());
    LevelSequenceSettings::ClearTrigger();
    EXPECT_EQ(Active().ID, "T") << "an undisturbed load keeps the sequence";

    Active().LoadNext(true);
    GameplaySettings::LevelName.SetValue("elsewhere");
    // A write to LevelName that did not come from the sequence turns AbortExecution() true, and
    // after ClearTrigger() the handler has no active sequence left.
    EXPECT_TRUE(LevelSequenceSettings::AbortExecution());
    LevelSequenceSettings::ClearTrigger();
    EXPECT_FALSE(LevelSequenceSettings::AbortExecution());
    EXPECT_FALSE(LevelSequencesHandler::ActiveSequence());
    EXPECT_FALSE(LevelSequencesHandler::PlayTutorial());
    GameplaySettings::LevelName.SetValue("again");
    EXPECT_FALSE(LevelSequenceSettings::AbortExecution()) << "the watch is off";
    log.Take(engine::LogLevel::Error);
}

} // namespace
} // namespace holdvane
