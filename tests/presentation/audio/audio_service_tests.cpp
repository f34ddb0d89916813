/*
 * Checks the audio service through its public calls. Each test hands Start a fragment of JSON
 * configuration, gets back the running service and works with it. Nothing advances by itself:
 * RunFrames, RunSeconds and RunUntil push simulated time on at 60 frames a second, so a result
 * checked without such a call in between must have come about inside the service call itself. The
 * clips serve as clocks, Test/Short lasting 0.1 s and Test/Long 1 s. End callbacks, pool counts
 * and the log then show what became of a source.
 */
#include "engine/audio/audio_mixer_group.h"
#include "engine/core/time.h"
#include "engine/scene/scene_object.h"
#include "framework/core/exceptions.h"
#include "framework/effects/effector_data.h"
#include "framework/effects/effectors.h"
#include "presentation/audio/audio_fixture.h"
#include "presentation/audio/audio_pools.h"

namespace Velmoran::Audio {
namespace {

using ::testing::ElementsAre;

// Collects the clip paths, not the sound keys, because entries that share a key differ only in
// their paths here. A lookup that found nothing and one that found an empty list both come out as
// an empty vector.
std::vector<std::string> Keys(const std::optional<std::vector<Configuration::SoundData>>& entries) {
    std::vector<std::string> keys;
    if (entries)
        for (const auto& entry : *entries)
            keys.push_back(entry.pathToAudioFile);
    return keys;
}

TEST_F(AudioTest, WithoutASectionTheNodeHasItsDefaults) {
    AudioService& audio = Start("");
    // Stops the test before the node is dereferenced; after a failed start there may be no node to
    // read.
    ASSERT_TRUE(startedWell);
    const auto& node = *AudioService::ConfigNode();
    EXPECT_TRUE(node.soundsData.empty());
    EXPECT_EQ(node.audioSourcePoolSize, 5);
    EXPECT_EQ(node.audio3DPoolSize, 5);
    EXPECT_EQ(node.maximumFadeStepInFrames, 3);
    EXPECT_EQ(audio.GetVolume(), 1);
    EXPECT_EQ(audio.GetVolume(SoundType::Voice), 1);
    EXPECT_TRUE(log.Contains("Core Audio service initialized."));
}

// Sfx and Music are listed and Voice is left out, so the error has to name Voice. The returned
// service is ignored because the start fails.
TEST_F(AudioTest, ANodeWithoutADefaultVolumeForEveryTypeFailsTheStart) {
    Start(R"("defaultSoundsTypesVolumes": [{"type": "Sfx", "volume": 1}, {"type": "Music", "volume": 0.5}])");
    EXPECT_FALSE(startedWell);
    EXPECT_THAT(log.Take(engine::LogLevel::Error),
                ::testing::Contains(::testing::HasSubstr("no default volume for the sound type Voice")));
}

TEST_F(AudioTest, KeysResolveToGroupsFirstAndGroupsLeaveTheirSettingsOnTheirMembers) {
    // In the format string a single {} takes one Sound() entry and doubled braces are literal JSON
    // braces. The entries land in order: 0 is a (Short), 1 and 2 are b (Long, then Short), 3 is
    // both (Long).
    Start(fmt::format(R"("soundsData": [{}, {}, {}, {}],
        "soundGroupsData": [
            {{"groupKey": "both", "overridePlaybackDataForSounds": true, "sequenceOfPlay": "PlayAllSoundsOneByOne",
              "soundPlaybackData": {{"defaultPitch": 2}}, "soundsKeys": {{"keys": ["a", "b"]}}}},
            {{"groupKey": "a", "soundsKeys": {{"keys": ["b"]}}}},
            {{"groupKey": "empty"}},
            {{"groupKey": "broken", "soundsKeys": {{"keys": ["a", "nothing"]}}}}])",
                      Sound("a", "Test/Short"), Sound("b", "Test/Long"), Sound("b", "Test/Short"),
                      Sound("both", "Test/Long")));
    // A key that names a group and an entry is the group.
    EXPECT_THAT(Keys(AudioService::GetSoundData("a")), ElementsAre("Test/Long"));
    // Entries that share a key come all, in order.
    EXPECT_THAT(Keys(AudioService::GetSoundData("b")), ElementsAre("Test/Long", "Test/Short"));

    // The result is Short, Long: member "a" is taken as the entry a, although a group of that name
    // exists too. Read as the group it would lead to b and give Long, Long. Member "b" adds just
    // its first entry, where a direct lookup of "b" gives two.
    EXPECT_THAT(Keys(AudioService::GetSoundData("both")), ElementsAre("Test/Short", "Test/Long"));
    // These are the node's own entries, not the list that the lookup returned, so the pitch of 2
    // found in them is seen by whoever reads the configuration later.
    const auto& entries = AudioService::ConfigNode()->soundsData;
    EXPECT_EQ(entries[0].soundPlaybackData.defaultPitch, 2) << "the group's settings stay on its members";
    EXPECT_EQ(entries[1].sequenceOfPlay, SequenceOfPlay::PlayAllSoundsOneByOne);
    EXPECT_EQ(entries[2].soundPlaybackData.defaultPitch, 1) << "only the first entry of a member key takes them";

    EXPECT_FALSE(service->Play("empty")) << "an empty group plays nothing, quietly";
    EXPECT_TRUE(log.Take(engine::LogLevel::Error).empty());
    // One unknown member is enough to fail the group, even though its other member, "a", exists.
    // The error names the member that is missing, not the group.
    EXPECT_FALSE(service->Play("broken"));
    EXPECT_FALSE(service->Play("missing"));
    EXPECT_THAT(log.Take(engine::LogLevel::Error),
                ElementsAre("There is no sound with a key: 'nothing' in the Audio Config Node.",
                            "There is no sound with a key: 'missing' in the Audio Config Node."));
}

TEST_F(AudioTest, PooledSourcesAreMadeAheadAndBoundOnesFollowTheirObject) {
    AudioService& audio = Start(fmt::format(R"("soundsData": [{}])", Sound("short", "Test/Short")));
    auto unbound = audio.Play("short");
    ASSERT_TRUE(unbound);
    // Count still reads 5 with one source active, so it takes in the sources that are handed out
    // as well as the idle ones.
    EXPECT_EQ(audio.SourcePool().Count(), 5) << "prefilled, one handed out";
    EXPECT_EQ(audio.SourcePool().Active(), 1);

    engine::SceneObject& car = engine::SceneObject::Create("Car");
    car.GetTransform().SetPosition({4, 0, 2});
    bool ended = false;
    // A play bound to an object also takes an emitter from a second pool and parents it to that
    // object. With a local position of zero the sound comes from the car itself and moves along
    // with it.
    auto bound = audio.Play("short", engine::Ref<engine::SceneObject>(car), [&] { ended = true; });
    ASSERT_TRUE(bound && bound->SourceObject());
    EXPECT_EQ(audio.EmitterPool().Count(), 5);
    engine::Transform& emitter = bound->SourceObject()->GetTransform();
    EXPECT_EQ(emitter.Parent().Get(), &car.GetTransform());
    EXPECT_EQ(emitter.LocalPosition(), engine::Vector3(0));
    EXPECT_EQ(audio.Sources(SoundType::Sfx).size(), 2u);

    // DeleteCoreAudioSource empties the handle it is given, so a copy goes in and `unbound` stays
    // usable for the next check.
    auto handed = unbound;
    audio.DeleteCoreAudioSource(handed);
    EXPECT_FALSE(handed);
    EXPECT_TRUE(unbound->IsPlaying()) << "a played source is the service's, not the caller's, to release";
    // No frame ran between the two plays, so the unbound sound, started first with the same 0.1 s
    // clip, is over as well by now. That is why the source list and the active count below are
    // expected to be empty.
    ASSERT_TRUE(RunUntil([&] { return ended; }, 1));
    // The emitter must leave the car when its sound ends; left there, it would share the car's
    // fate instead of waiting in the pool for the next play.
    EXPECT_EQ(emitter.Parent().Get(), &audio.EmitterPool().RootObject()->GetTransform());
    EXPECT_FALSE(bound->SourceObject()) << "a spent source holds nothing";
    EXPECT_TRUE(audio.Sources(SoundType::Sfx).empty());
    EXPECT_EQ(audio.SourcePool().Active(), 0);
}

TEST_F(AudioTest, ABoundPlayWithoutItsObjectGoesToTheExceptionsSwitch) {
    AudioService& audio = Start(fmt::format(R"("soundsData": [{}])", Sound("short", "Test/Short")));
    // The same empty reference gets two answers: Play throws ArgumentError, while FadeIn takes it
    // as no binding and returns a source.
    EXPECT_THROW(audio.Play("short", engine::Ref<engine::SceneObject>(), [] {}), ArgumentError);
    EXPECT_TRUE(audio.FadeIn("short", 0.1f, engine::Ref<engine::SceneObject>())) << "a fade-in plays it unbound";
}

TEST_F(AudioTest, OneSoundAtATimeTakesTheEntriesInTurn) {
    AudioService& audio = Start(fmt::format(R"("soundsData": [{}, {}, {}])", Sound("step", "Test/Short"),
                                            Sound("step", "Test/Long"), Sound("step", "Test/Short")));
    // The clip length tells which entry was played. Four plays of three entries give 0.1, 1, 0.1
    // and then 0.1 again, which proves a wrap to the first entry; going back and forth would give
    // 1 as the fourth.
    std::vector<float> lengths;
    for (int i = 0; i < 4; ++i)
        lengths.push_back(audio.Play("step")->Clip()->Length());
    EXPECT_THAT(lengths, ElementsAre(0.1f, 1.f, 0.1f, 0.1f));
    // The turn is kept in the player's data, so a new run goes on with the second entry.
    EXPECT_EQ(Restart().Play("step")->Clip()->Length(), 1.f);
}

// "one" and "two" are long so that Stop cuts them off in the middle, and "three" is short so that
// the sequence can reach its natural end.
TEST_F(AudioTest, ASequenceReusesOnePooledSourceAndReportsItsEndOnce) {
    AudioService& audio = Start(fmt::format(
        R"("soundsData": [{}, {}, {}],
           "soundGroupsData": [{{"groupKey": "all", "sequenceOfPlay": "PlayAllSoundsOneByOne",
                                 "soundsKeys": {{"keys": ["one", "two", "three"]}}}}])",
        Sound("one", "Test/Long"), Sound("two", "Test/Long"), Sound("three", "Test/Short")));
    // Counters rather than flags, because a flag could not show an end that is reported twice.
    int stopped = 0, finished = 0;
    auto source = audio.Play("all", [&] { ++finished; });
    ASSERT_TRUE(source);
    engine::Tracked owner;
    source->SoundPlaybackStopped.Add(&owner, [&] { ++stopped; });
    EXPECT_EQ(source->Key(), "one");

    // Stop ends the current entry and the next one is playing a frame later on the same source, so
    // the handle from the first Play remains good for the whole sequence. Two stops lead from
    // "one" through "two" to "three".
    source->Stop();
    RunFrames(1);
    EXPECT_EQ(source->Key(), "two") << "a stop ends only the current entry";
    EXPECT_TRUE(source->IsPlaying());
    source->Stop();
    RunFrames(1);
    EXPECT_EQ(source->Key(), "three");
    ASSERT_TRUE(RunUntil([&] { return finished > 0; }, 1));
    // A few spare frames give a second report the time to turn up before the counts are checked.
    RunFrames(3);
    // SoundPlaybackStopped belongs to the sequence as a whole: Stop was called twice and the last
    // entry ran out, yet it was raised a single time.
    EXPECT_EQ(stopped, 1);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(audio.SourcePool().Count(), 5) << "each entry took the source that the last one gave back";
}

TEST_F(AudioTest, AMutedEffectEndsAtOnceWhileMutedMusicPlaysOnSilently) {
    AudioService& audio = Start(fmt::format(R"("soundsData": [{}, {}])", Sound("hit", "Test/Long"),
                                            Sound("music", "Test/Long", R"("type": "Music")")));
    audio.SetMute(true);
    // Ten hits on a muted game each report their end, so that whoever waits for them gets them back.
    int ended = 0;
    // No frame runs in this loop, so each end is reported before Play returns. Ten plays are twice
    // the pool's five sources; the active count of zero shows that none of them held on to one.
    for (int i = 0; i < 10; ++i)
        audio.Play("hit", [&] { ++ended; });
    EXPECT_EQ(ended, 10);
    EXPECT_EQ(audio.SourcePool().Active(), 0);
    // Music is started at a gain of 0 instead of being ended, so that it is already running when
    // the mute is lifted.
    auto music = audio.Play("music");
    EXPECT_TRUE(music->IsPlaying());
    EXPECT_EQ(Gain(music), 0);

    audio.SetMute(false);
    EXPECT_EQ(Gain(music), 1);
    auto hit = audio.Play("hit", [&] { ++ended; });
    EXPECT_TRUE(hit->IsPlaying()) << "hits sound again";
    // The count stays at 10 because the new hit lasts 1 s and no frame has run since it began.
    EXPECT_EQ(ended, 10);
}

TEST_F(AudioTest, ASourceWithoutItsClipGivesItsPooledSourceBack) {
    AudioService& audio = Start(fmt::format(R"("soundsData": [{}])", Sound("lost", "Test/Nothing")));
    bool ended = false;
    // Play still returns a source when its clip cannot be found, and the callback has run by then.
    // A caller must therefore expect its end callback before it holds the handle.
    auto source = audio.Play("lost", [&] { ended = true; });
    ASSERT_TRUE(source);
    EXPECT_TRUE(ended);
    EXPECT_EQ(audio.SourcePool().Active(), 0);
    EXPECT_TRUE(audio.Sources(SoundType::Sfx).empty());
    EXPECT_TRUE(log.Contains("There is no sound with a key: 'lost' and a source: 'Resources' at a path: "
                             "'Test/Nothing'."));
    // The Error list holds just the failed start, so the message about the missing path is logged
    // at another level.
    EXPECT_THAT(log.Take(engine::LogLevel::Error),
                ElementsAre("Error while trying to start playing sound with a key: 'lost'."));
}

TEST_F(AudioTest, AStreamedClipArrivesLaterAndThenPlays) {
    AudioService& audio = Start(fmt::format(R"("soundsData": [{}, {}])",
                                            Sound("streamed", "Test/Short.wav", R"("soundSource": "StreamingAssets")"),
                                            Sound("absent", "Test/None.wav", R"("soundSource": "StreamingAssets")")));
    bool ended = false;
    auto source = audio.Play("streamed", [&] { ended = true; });
    engine::Tracked owner;
    bool arrived = false;
    // Subscribing after Play is early enough, since a streamed clip is still absent when Play
    // returns, as the next check shows. A clip found in the Resources would not leave this gap.
    source->ClipLoaded.Add(&owner, [&] { arrived = true; });
    EXPECT_FALSE(source->Clip());
    ASSERT_TRUE(RunUntil([&] { return ended; }, 1));
    EXPECT_TRUE(arrived);

    bool absentEnded = false;
    audio.Play("absent", [&] { absentEnded = true; });
    // The failed load is noticed in the frames that follow the call. The request then ends like a
    // finished sound: the callback runs, the pooled source goes back and one error is logged.
    RunFrames(2);
    EXPECT_TRUE(absentEnded) << "a clip that never arrives ends the request";
    EXPECT_EQ(audio.SourcePool().Active(), 0);
    EXPECT_EQ(log.Take(engine::LogLevel::Error).size(), 1u);
}

TEST_F(AudioTest, ASoundDoesNotEndWhileTheApplicationIsAway) {
    AudioService& audio = Start(fmt::format(R"("soundsData": [{}])", Sound("short", "Test/Short")));
    bool ended = false;
    audio.Play("short", [&] { ended = true; });
    engine::Engine::SetPaused(true);
    RunSeconds(0.5f);
    EXPECT_FALSE(ended);
    engine::Engine::SetPaused(false);
    // Two frames are about 0.033 s, less than the 0.1 s clip, so the clip's time did pass during
    // the pause and its end was merely held back until the application returned.
    RunFrames(2);
    EXPECT_TRUE(ended);
}

TEST_F(AudioTest, TheGainIsTheProductOfEveryVolume) {
    AudioService& audio = Start(fmt::format(R"("soundsData": [{}, {}])", Sound("hit", "Test/Long"),
                                            Sound("ui", "Test/Long", R"("tag": "ui", "soundPlaybackData":
                                                                        {"defaultVolume": 0.8})")));
    auto hit = audio.Play("hit");
    audio.SetVolume(0.5f);
    audio.SetVolume(0.5f, SoundType::Sfx);
    // 0.5 for the master times 0.5 for the type times the source's own 1 gives 0.25. The volumes
    // were set after Play, so they reach a source that is already playing.
    EXPECT_FLOAT_EQ(Gain(hit), 0.25f);
    audio.SetVolume(3.f, SoundType::Music);
    EXPECT_EQ(audio.GetVolume(SoundType::Music), 1) << "clamped";
    // Both volumes go back to 1 so that the steps below start from a known state.
    audio.SetVolume(1.f);
    audio.SetVolume(1.f, SoundType::Sfx);

    auto ui = audio.Play("ui");
    // A source clamps its own volume just as the service does: 2 is held to 1.
    ui->SetVolume(2);
    EXPECT_EQ(ui->Volume(), 1);
    audio.SetVolume(0.5f);
    audio.SetVolume(0.5f, SoundType::Sfx);
    // Restart returns the service of the new run; the checks use it from here on. The new hit
    // again gets 0.5 x 0.5 = 0.25 without a volume being set in this run.
    AudioService& again = Restart();
    EXPECT_EQ(again.GetVolume(), 0.5f) << "volumes are kept in the player's data";
    EXPECT_FLOAT_EQ(Gain(again.Play("hit")), 0.25f);
}

TEST_F(AudioTest, ATagVolumeReachesAPlayingSourceTwice) {
    AudioService& audio =
        Start(fmt::format(R"("soundsData": [{}])", Sound("ui", "Test/Long", R"("tag": "ui", "soundPlaybackData":
                                                                        {"defaultVolume": 0.8})")));
    // As its own volume, and as the tag's.
    auto before = audio.Play("ui");
    // The playing source takes 0.5 as its own volume, replacing 0.8, and is multiplied by the
    // tag's 0.5 as well: 0.25. A source started afterwards keeps its configured 0.8 and is
    // multiplied once: 0.8 x 0.5 = 0.4.
    audio.SetVolume(0.5f, "ui");
    EXPECT_FLOAT_EQ(Gain(before), 0.25f);
    auto after = audio.Play("ui");
    EXPECT_FLOAT_EQ(Gain(after), 0.4f);
}

TEST_F(AudioTest, AMasterFadeTakesItsTimeAndThenMutes) {
    // The music loops because the test runs for longer than the 1 s that the clip lasts.
    AudioService& audio = Start(fmt::format(R"("soundsData": [{}])", Sound("music", "Test/Long",
                                                                           R"("type": "Music", "soundPlaybackData":
                                                                           {"loop": true})")));
    auto music = audio.Play("music");
    std::vector<bool> raised;
    engine::Tracked owner;
    audio.MutedAllAudio.Add(&owner, [&](bool muted) { raised.push_back(muted); });
    audio.SetMute(true, 1.f);
    // SetMute takes the first step itself: a fade of 1 s has 60 steps and one is already gone
    // before a frame runs.
    EXPECT_NEAR(audio.MuteFadeVolume(), 1 - 1 / 60.f, 1e-4f);
    RunFrames(30);
    // That step and 30 frames make 31 steps, leaving 1 - 31/60 = 0.483, which is 0.5 - 1/60. The
    // mute event has to wait until the fade is done.
    EXPECT_NEAR(Gain(music), 0.5f - 1 / 60.f, 1e-3f);
    EXPECT_TRUE(raised.empty());
    RunFrames(31);
    EXPECT_EQ(Gain(music), 0);
    EXPECT_TRUE(audio.IsMuted());
    EXPECT_THAT(raised, ElementsAre(true));

    // Unmuting comes first here, in the call, because the rising gain could not be heard while the
    // mute still held. Muting goes the other way round: fade first, then mute.
    audio.SetMute(false, 0.5f);
    EXPECT_THAT(raised, ElementsAre(true, false)) << "a fade-in unmutes first";
    RunFrames(31);
    EXPECT_EQ(Gain(music), 1);
}

TEST_F(AudioTest, AFadeStepIsCappedSoThatAHitchDoesNotJumpIt) {
    AudioService& audio = Start("");
    // At a target of 600 frames a second, three frames are 5 ms: less than one simulated frame.
    engine::Time::SetTargetFrameRate(600);
    audio.SetMute(true, 1.f);
    // The step is capped at three frames of the target rate, the default of
    // maximumFadeStepInFrames: 3/600 = 0.005 s of a 1 s fade, so 0.995. Without the cap the
    // simulated frame of 1/60 s would give 0.983.
    EXPECT_NEAR(audio.MuteFadeVolume(), 0.995f, 1e-4f);
    // The rate is set through a static call, so it is put back to 60 for whatever runs next.
    engine::Time::SetTargetFrameRate(60);
}

TEST_F(AudioTest, ATypeFadeStopsNearSilenceAndThenMutesThatTypeOnly) {
    AudioService& audio = Start(fmt::format(R"("soundsData": [{}, {}])",
                                            Sound("hit", "Test/Long", R"("soundPlaybackData": {"loop": true})"),
                                            Sound("music", "Test/Long", R"("type": "Music")")));
    auto hit = audio.Play("hit");
    auto music = audio.Play("music");
    std::vector<std::pair<SoundType, bool>> raised;
    engine::Tracked owner;
    audio.MutedAudioType.Add(&owner, [&](SoundType type, bool muted) { raised.emplace_back(type, muted); });
    audio.SetMute(true, SoundType::Sfx, 1.f);
    RunFrames(55);
    // 55 frames of a 60-frame fade leave less than a tenth of the gain, still above the 0.05 at
    // which the fade jumps to zero and the type counts as muted.
    EXPECT_GT(Gain(hit), 0.05f);
    EXPECT_FALSE(audio.IsMuted(SoundType::Sfx));
    RunFrames(5);
    EXPECT_EQ(Gain(hit), 0) << "below 0.05 it jumps to silence";
    EXPECT_TRUE(audio.IsMuted(SoundType::Sfx));
    EXPECT_THAT(raised, ElementsAre(std::pair(SoundType::Sfx, true)));
    EXPECT_EQ(Gain(music), 1);
}

TEST_F(AudioTest, TemporaryMutesNest) {
    AudioService& audio = Start(fmt::format(R"("soundsData": [{}, {}])", Sound("hit", "Test/Long"),
                                            Sound("music", "Test/Long", R"("type": "Music")")));
    auto music = audio.Play("music");
    // This surplus unmute must not be stored. Counted as -1, it would make the two mutes below add
    // up to 1, and the first release would already bring the sound back.
    audio.SetTemporaryMute(false);
    EXPECT_FALSE(audio.IsMuted()) << "an unmute without a mute changes nothing";
    audio.SetTemporaryMute(true, 0.5f);
    // The second mute has no fade time, yet it leaves the running fade alone. After 15 frames the
    // gain is 1 - 16/30 = 0.467 rather than 0.
    audio.SetTemporaryMute(true);
    RunFrames(15);
    EXPECT_NEAR(Gain(music), 1 - 16 / 30.f, 1e-3f) << "a step at the call, then one a frame";
    RunFrames(20);
    EXPECT_EQ(Gain(music), 0);
    bool ended = false;
    audio.Play("hit", [&] { ended = true; });
    EXPECT_TRUE(ended) << "no new effect plays while the game is silent";

    // Two mutes need two releases; the first one leaves the game silent.
    audio.SetTemporaryMute(false);
    EXPECT_TRUE(audio.IsMuted());
    EXPECT_EQ(Gain(music), 0);
    audio.SetTemporaryMute(false);
    EXPECT_FALSE(audio.IsMuted());
    EXPECT_EQ(Gain(music), 1);
}

TEST_F(AudioTest, AnImmediateTagMuteAlwaysTellsAndAFadedOneNever) {
    AudioService& audio =
        Start(fmt::format(R"("soundsData": [{}])", Sound("ui", "Test/Long", R"("tag": "ui", "soundPlaybackData":
                                                                        {"loop": true})")));
    auto ui = audio.Play("ui");
    std::vector<bool> raised;
    engine::Tracked owner;
    audio.MutedAudioWithTag.Add(&owner, [&](const std::string& tag, bool muted) {
        EXPECT_EQ(tag, "ui");
        raised.push_back(muted);
    });
    audio.SetMute(true, "ui", 0.2f);
    // The fade of 0.2 s takes 12 frames, so 20 are enough to finish it and to show that no event
    // follows.
    RunFrames(20);
    EXPECT_EQ(Gain(ui), 0);
    EXPECT_TRUE(raised.empty());
    audio.SetMute(true, "ui");
    // The tag is already muted here and the event is raised all the same, so a listener must put
    // up with repeated values.
    audio.SetMute(true, "ui");
    EXPECT_THAT(raised, ElementsAre(true, true));
    audio.SetMute(false, "ui", 0.2f);
    RunFrames(20);
    EXPECT_FLOAT_EQ(ui->Volume(), 1) << "a tag fade-in leaves the own volume at 1";
    EXPECT_FALSE(audio.IsMuted("ui"));
    audio.SetMute(true, "ui");
    EXPECT_TRUE(audio.IsMuted("ui"));
}

TEST_F(AudioTest, SourceFadesEndWhereTheyStarted) {
    AudioService& audio =
        Start(fmt::format(R"("soundsData": [{}])", Sound("music", "Test/Long", R"("type": "Music", "soundPlaybackData":
                                                                           {"defaultVolume": 0.6, "loop": true})")));
    auto music = audio.FadeIn("music", 0.5f);
    EXPECT_TRUE(music->IsPlaying());
    // The fade-in starts near zero and climbs to the configured 0.6 in 30 frames, not to 1.
    EXPECT_LT(music->Volume(), 0.1f);
    RunFrames(31);
    EXPECT_FLOAT_EQ(music->Volume(), 0.6f);
    music->FadeOut(0.25f);
    RunFrames(20);
    // The two checks belong together: the fade-out brings the volume back to 0.6, which would be
    // heard if the sound were still playing.
    EXPECT_FALSE(music->IsPlaying());
    EXPECT_FLOAT_EQ(music->Volume(), 0.6f) << "played again, it is as loud as before";
}

TEST_F(AudioTest, AnUnmanagedSourcePlaysAgainUntilItIsDeleted) {
    AudioService& audio = Start(fmt::format(R"("soundsData": [{}])", Sound("short", "Test/Short")));
    auto source = audio.GetAudioSource("short");
    ASSERT_TRUE(source);
    const engine::Ref<engine::SceneObject> object = source->SourceObject();
    ASSERT_TRUE(object);
    EXPECT_EQ(object->Name(), "short");
    int ended = 0;
    source->Play([&] { ++ended; });
    ASSERT_TRUE(RunUntil([&] { return ended == 1; }, 1));
    // An unmanaged source is not handed back when it ends, so the same handle plays a second time
    // with a new callback.
    source->Play([&] { ++ended; });
    ASSERT_TRUE(RunUntil([&] { return ended == 2; }, 1));

    // This extra handle shares the source. It shows that the delete call removes the scene object
    // and does not wait for the last handle to go.
    auto kept = source;
    audio.DeleteCoreAudioSource(source);
    EXPECT_FALSE(source);
    RunFrames(1);
    EXPECT_FALSE(object) << "the object it made is gone";
    EXPECT_TRUE(audio.Sources(SoundType::Sfx).empty());
}

TEST_F(AudioTest, AnUnmanagedSourceDeletedWhileItFadesOutIsGoneAndItsFadeWithIt) {
    AudioService& audio = Start(fmt::format(R"("soundsData": [{}])", Sound("music", "Test/Long", R"("type": "Music",
                                                                           "soundPlaybackData": {"loop": true})")));
    auto source = audio.GetAudioSource("music");
    ASSERT_TRUE(source);
    // A weak pointer watches the source without keeping it alive; another shared handle would make
    // the last check fail.
    const std::weak_ptr<ICoreAudioSource> watched = source;
    source->Play();
    RunFrames(2);
    source->FadeOut(1);
    RunFrames(5);
    audio.DeleteCoreAudioSource(source);
    // 70 frames outlast what is left of the 1 s fade, so a fade still running on the deleted
    // source would have had its chance to show.
    RunFrames(70);
    EXPECT_TRUE(watched.expired()) << "nothing keeps the source once it is deleted";
    EXPECT_TRUE(audio.Sources(SoundType::Music).empty());
}

TEST_F(AudioTest, OutputGroupsAreTheSourcesOwnOrElseTheServices) {
    AudioService& audio = Start(fmt::format(R"("soundsData": [{}])", Sound("long", "Test/Long")));
    const auto sfx = std::make_shared<engine::AudioMixerGroup>();
    const auto music = std::make_shared<engine::AudioMixerGroup>();
    auto plain = audio.Play("long");
    // A group passed to Play belongs to that source and wins over the service's. `plain` has none,
    // so it follows the service even when the group changes while it plays.
    auto own = audio.Play("long", music);
    audio.SetGlobalAudioMixerGroup(sfx);
    // The cast is to a reference, so a source of another type would throw instead of yielding a
    // null pointer.
    const auto output = [](const IAudioService::Source& source) {
        return dynamic_cast<CoreAudioSource&>(*source).EngineSource()->outputAudioMixerGroup;
    };
    EXPECT_EQ(output(plain), sfx);
    EXPECT_EQ(output(own), music);
    audio.ResetOutputAudioMixerGroup();
    EXPECT_EQ(output(plain), nullptr);
    EXPECT_EQ(output(own), music);
    audio.SetGlobalAudioMixerGroup(nullptr);
    EXPECT_THAT(log.Take(engine::LogLevel::Warning), ::testing::Contains("The specified mixer group was not found."));
}

TEST_F(AudioTest, StoppingTheServiceStopsItsSourcesAndDropsItsPools) {
    AudioService& audio = Start(fmt::format(R"("soundsData": [{}])", Sound("long", "Test/Long")));
    bool ended = false;
    auto source = audio.Play("long", [&] { ended = true; });
    // The reference turns empty once the pool's root object is destroyed, which is how the test
    // sees the pools go. The source handle still held above does not prevent it.
    const engine::Ref<engine::SceneObject> root = audio.SourcePool().RootObject();
    std::optional<bool> stopped;
    Core::Deinitialize([&] { stopped = true; });
    // Deinitialize reports through a callback, so frames have to run until it has answered.
    ASSERT_TRUE(RunUntil([&] { return stopped.has_value(); }, 2));
    RunFrames(2);
    EXPECT_FALSE(root);
    EXPECT_FALSE(ended) << "ends pending at the stop are dropped";
    EXPECT_FALSE(AudioService::ConfigNode());
}

} // namespace
} // namespace Velmoran::Audio

namespace Velmoran::Audio {
namespace {

TEST_F(AudioTest, TheSoundEffectorPlaysThroughTheServiceAndStopsOnReset) {
    AudioService& audio = Start(fmt::format(R"("soundsData": [{}])", Sound("whoosh", "Test/Long")));
    engine::SceneObject& object = engine::SceneObject::Create("Panel");
    auto& effector = object.AddComponent<Effects::PlaySoundEffector>();
    auto data = std::make_shared<Effects::Internal::PlaySoundEffectorData>();
    data->SetSoundKey("whoosh");
    ASSERT_TRUE(effector.AssignData(data));
    effector.ProcessPlayForward(0.5f, false);
    // A higher value while the sound is playing must not start a second one; there is still a
    // single Sfx source after both calls.
    effector.ProcessPlayForward(0.8f, false);
    ASSERT_EQ(audio.Sources(SoundType::Sfx).size(), 1u) << "once until the value falls back to zero";
    const auto sound = audio.Sources(SoundType::Sfx).front();
    EXPECT_TRUE(sound->IsPlaying());
    // Reset stops the sound within the call, as no frame runs before the check.
    effector.Reset();
    EXPECT_FALSE(sound->IsPlaying());
}

} // namespace
} // namespace Velmoran::Audio
