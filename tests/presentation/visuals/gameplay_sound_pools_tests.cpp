/*
 * Plays configured gameplay sounds in the started game and checks how many may overlap and where
 * their sources go afterwards. A pooled key works with a fixed stock: playing takes a source out
 * of the key's pool, and the source returns when its sound has ended. Playing sources hang below
 * one audio host under the name of their key, which is how they are counted here. A key without a
 * pool goes to the audio service instead.
 */
#include "engine/audio/audio_source.h"
#include "engine/scene/scene_object.h"
#include "framework/config/config_tools.h"
#include "framework/core/core.h"
#include "game_types.h"
#include "presentation/audio/audio_service.h"
#include "presentation/audio/core_audio_source.h"
#include "presentation/visuals/gameplay_visual_settings.h"
#include "support/engine_test.h"

namespace holdvane {
namespace {

using Velmoran::Core;

/// The game as shipped, started up to its menu, with the pools of its configured gameplay sounds.
class GameplaySoundPoolsTest : public engine::EngineTest {
protected:
    void SetUp() override {
        RegisterGameTypes();
        EngineTest::SetUp();
        Core::Setup();
        ASSERT_TRUE(RunUntil([] { return Core::IsInitialized(); }, 5));
        // The tests dereference the "hit" pool without a check, so set-up also waits for that pool
        // after the core reports itself ready.
        ASSERT_TRUE(RunUntil([] { return GameplayVisualSettings::FindPool("hit") != nullptr; }, 10));
        audio = dynamic_cast<Velmoran::Audio::AudioService*>(Core::Audio.get());
        ASSERT_TRUE(audio);
    }
    void TearDown() override {
        // If the core never came up there is nothing to deinitialize, and the wait below ends at
        // once instead of running into its limit.
        bool stopped = !Core::IsInitialized();
        if (!stopped)
            Core::Deinitialize([&] { stopped = true; });
        EXPECT_TRUE(RunUntil([&] { return stopped; }, 5));
        RunFrames(2);
        Core::Reset();
        Velmoran::Config::ConfigTools::ResetConfigCache();
        EngineTest::TearDown();
    }

    static int Playing(std::string_view key) {
        int playing = 0;
        for (const auto& object : GameplayVisualSettings::AudioHost()->GetTransform().Children())
            if (object->Object().Name() == key)
                if (const auto source = object->Object().GetComponent<engine::AudioSource>();
                    source && source->IsPlaying())
                    ++playing;
        return playing;
    }

    Velmoran::Audio::AudioService* audio = nullptr;
};

TEST_F(GameplaySoundPoolsTest, TheSixthOverlappingHitIsDroppedAndMutedHitsComeBack) {
    for (int i = 0; i < 6; ++i)
        GameplayVisualSettings::PlayAudio("hit", {static_cast<float>(i), 0, 0});
    EXPECT_EQ(Playing("hit"), 5);
    // The five sounding sources are the whole stock, so the sixth call found the pool empty and
    // added nothing.
    EXPECT_TRUE(GameplayVisualSettings::FindPool("hit")->pool.empty());
    ASSERT_TRUE(RunUntil([] { return GameplayVisualSettings::FindPool("hit")->pool.size() == 5; }, 2));

    audio->SetMute(true);
    for (int i = 0; i < 10; ++i)
        GameplayVisualSettings::PlayAudio("hit", {0, 0, 0});
    EXPECT_EQ(GameplayVisualSettings::FindPool("hit")->pool.size(), 5u) << "each muted hit came back at once";
    audio->SetMute(false);
    GameplayVisualSettings::PlayAudio("hit", {0, 0, 0});
    EXPECT_EQ(Playing("hit"), 1) << "hits sound again";
}

TEST_F(GameplaySoundPoolsTest, KeysWithoutAPoolPlayThroughTheServiceWithoutAPlace) {
    // The service's list may already hold sources from the start-up, so only the growth by one is
    // compared.
    const auto before = audio->Sources(Velmoran::Audio::SoundType::Sfx).size();
    GameplayVisualSettings::PlayAudio("buttonClick", {3, 0, 0});
    EXPECT_EQ(audio->Sources(Velmoran::Audio::SoundType::Sfx).size(), before + 1);
    EXPECT_FALSE(GameplayVisualSettings::PlayAudio("buttonClick")) << "only a pooled key has a shared source";
    const auto shared = GameplayVisualSettings::PlayAudio("crash");
    ASSERT_TRUE(shared);
    EXPECT_TRUE(shared->IsPlaying());
    // The sum over five keys keeps the check independent of which debris sound each call picks.
    for (int i = 0; i < 20; ++i)
        GameplayVisualSettings::PlayDebrisAudio({0, 0, 0});
    EXPECT_GT(Playing("debris1") + Playing("debris2") + Playing("debris3") + Playing("debris4") + Playing("debris5"),
              0);
}

} // namespace
} // namespace holdvane
