/*
 * Follows a sound effect from SoundManager to one of three ends: the audio service plays it, it is
 * dropped, or it is handed to the soundRequested listeners. An effect with a configured key plays,
 * one whose key is absent from the configuration does nothing, and one without a key goes to the
 * listeners. When no audio has been started, even an effect with a key goes to them. The manager
 * is used through static calls, so its state outlives a test and has to be reset.
 */
#include "async/screens/common/sound_manager.h"
#include "presentation/audio/audio_fixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace QORVX {
namespace {

using Velmoran::Audio::AudioTest;

/// The screens' sounds against an audio section that knows "qorvx_player_win" and, when asked, a button click.
class SoundManagerTest : public AudioTest {
protected:
    void TearDown() override {
        // Resetting comes first, while the audio section and the listener's fixture, captured as
        // `this`, still exist.
        SoundManager::Reset();
        AudioTest::TearDown();
    }
    void StartAudio(bool withButtonClick) {
        // The optional part opens with a comma because it continues the JSON after the array. It
        // is passed as an argument, so its braces need no doubling.
        Start(fmt::format(R"("soundsData": [{}, {}]{})", Sound("qorvx_player_win", "Test/Long"),
                          Sound("click", "Test/Short"),
                          withButtonClick ? R"(, "predefinedSounds": {"buttonClick": {"key": "click"}})" : ""));
        ASSERT_TRUE(startedWell);
        SoundManager::soundRequested.Add(&owner, [this](SoundEffect effect) { requested.push_back(effect); });
    }
    const engine::Tracked owner;
    std::vector<SoundEffect> requested;
};

TEST(SoundTable, EffectsWithoutAKeyAreNotPlayedThroughTheAudioService) {
    // A null key means the effect must yield no key at all. The two casts feed in raw integers, 21
    // and -1, which must also give an empty result instead of failing.
    const std::pair<SoundEffect, const char*> table[] = {
        {SoundEffect::OpponentDrawing, "qorvx_drawing_loop"},
        {SoundEffect::OpponentDrawingCanceled, nullptr},
        {SoundEffect::HardCashBlend, "qorvx_hard_cash_blend"},
        {SoundEffect::Countdown1, "qorvx_countdown_1"},
        {SoundEffect::RematchMessageReceived, "qorvx_rematch_message_received"},
        {SoundEffect::CollectReward, "qorvx_collect_reward"},
        {SoundEffect::Button, nullptr},
        {SoundEffect::BoardMoving, nullptr},
        {static_cast<SoundEffect>(21), nullptr},
        {static_cast<SoundEffect>(-1), nullptr},
    };
    for (const auto& [effect, key] : table) {
        const auto found = SoundManager::GetKeyForSoundEffect(effect);
        if (key)
            EXPECT_EQ(found, key) << static_cast<int>(effect);
        else
            EXPECT_FALSE(found) << static_cast<int>(effect);
    }
}

TEST_F(SoundManagerTest, AConfiguredEffectPlaysAndStopsAndAnUnconfiguredOneDoesNothing) {
    StartAudio(false);
    SoundManager::Stop(SoundEffect::PlayerWin); // never played: nothing to stop
    SoundManager::Play(SoundEffect::PlayerWin);
    // The source is fetched while it plays and kept, so its state can still be read after the
    // stop.
    const auto source = SoundManager::LastPlayed(SoundEffect::PlayerWin);
    ASSERT_TRUE(source);
    RunFrames(2);
    EXPECT_TRUE(source->IsPlaying());
    SoundManager::Stop(SoundEffect::PlayerWin);
    RunFrames(1);
    EXPECT_FALSE(source->IsPlaying());

    // "qorvx_spin" is not in this configuration.
    EXPECT_FALSE(SoundManager::IsSoundInConfig("qorvx_spin"));
    // Spin has a key, so a missing configuration entry silences it; it is not passed on to the
    // listeners as a keyless effect would be.
    SoundManager::Play(SoundEffect::Spin);
    EXPECT_FALSE(SoundManager::LastPlayed(SoundEffect::Spin));
    EXPECT_TRUE(requested.empty());
}

TEST_F(SoundManagerTest, KeylessEffectsAndAMissingButtonClickGoToTheListeners) {
    StartAudio(false);
    SoundManager::Play(SoundEffect::OpponentDrawingCanceled);
    SoundManager::Play(SoundEffect::Button);
    SoundManager::ButtonSound();
    // Button appears twice: once from Play and once from ButtonSound, which falls back to the same
    // request when no click is configured.
    EXPECT_EQ(requested, (std::vector{SoundEffect::OpponentDrawingCanceled, SoundEffect::Button, SoundEffect::Button}));

    // With no listener left, a keyless effect leaves only a log message.
    SoundManager::soundRequested.Clear();
    SoundManager::Play(SoundEffect::BoardMoving);
    EXPECT_TRUE(log.Contains("soundRequested not handled."));
}

TEST_F(SoundManagerTest, TheButtonSoundIsTheConfiguredClick) {
    StartAudio(true);
    SoundManager::ButtonSound();
    EXPECT_TRUE(requested.empty());
}

TEST(SoundManagerWithoutAudio, EverySoundGoesToTheListeners) {
    std::vector<SoundEffect> requested;
    const engine::Tracked owner;
    SoundManager::soundRequested.Add(&owner, [&](SoundEffect effect) { requested.push_back(effect); });
    // PlayerWin has a key, yet without audio it is requested like a keyless effect. The later Stop
    // adds no request.
    SoundManager::Play(SoundEffect::PlayerWin);
    SoundManager::ButtonSound();
    SoundManager::Stop(SoundEffect::PlayerWin);
    EXPECT_EQ(requested, (std::vector{SoundEffect::PlayerWin, SoundEffect::Button}));
    // The listener holds references to this test's locals, so the manager is reset before they go
    // out of scope.
    SoundManager::Reset();
}

} // namespace
} // namespace QORVX
