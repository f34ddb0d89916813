/*
 * Plays generated sine tones through a loopback engine and judges the mix by numbers, reading back
 * samples for loudness and a spectrum for pitch. LoopbackTest puts a listener in the scene, its
 * helpers add looping speakers, and both measuring helpers run frames before they read. A
 * measurement therefore moves time on, and the expected play positions count those frames. The
 * tests on the default options follow play position and loading where the output rate is 0, and
 * the recipe test checks parsed and synthesised clips without an engine.
 */
#include "engine/audio/audio.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_mixer_group.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/sound_recipe.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene_object.h"
#include "support/engine_test.h"

#include <fstream>

namespace engine {
namespace {

// A mono sine of amplitude 0.5, so its root mean square is about 0.354. The sample count is
// truncated from seconds times rate: 0.25 s at 48000 Hz gives 12000. At 440 Hz a one-second clip
// holds whole cycles, so it loops without a jump at the seam.
std::shared_ptr<AudioClip> Tone(float frequency, float seconds = 1, int rate = 48000) {
    std::vector<float> samples(static_cast<std::size_t>(seconds * static_cast<float>(rate)));
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = 0.5f * std::sin(2 * pi * frequency * static_cast<float>(i) / static_cast<float>(rate));
    return AudioClip::Create("tone", std::move(samples), 1, rate);
}

class LoopbackTest : public EngineTest {
protected:
    // Set in the constructor because gtest builds the fixture before it calls SetUp, so the choice
    // stands by the time EngineTest::SetUp runs.
    LoopbackTest() { options.sound = EngineOptions::Sound::Loopback; }

    void SetUp() override {
        EngineTest::SetUp();
        SceneObject::Create("Ears").AddComponent<AudioListener>();
    }

    // Returns the source not yet playing, so that a test can set blend, volume or distances before
    // Play. It loops because the default clip lasts one second and several measurements in a row
    // would outlast it.
    AudioSource& Source(const Vector3& position, std::shared_ptr<AudioClip> clip = Tone(440)) {
        SceneObject& object = SceneObject::Create("Speaker");
        object.GetTransform().SetPosition(position);
        auto& source = object.AddComponent<AudioSource>();
        source.clip = std::move(clip);
        source.loop = true;
        return source;
    }

    /// Root mean square of the latest tenth of a second of one channel of the mix, after it has settled.
    float Loudness(int channel) {
        // Ten frames are a sixth of a second, enough for a setting changed just before the call to
        // reach the samples read below.
        RunFrames(10);
        std::vector<float> samples(4096);
        Audio::GetOutputData(samples, channel);
        double sum = 0;
        for (float sample : samples)
            sum += static_cast<double>(sample) * sample;
        return static_cast<float>(std::sqrt(sum / static_cast<double>(samples.size())));
    }
    // The channels are measured one after the other, with ten frames run for each, so this moves
    // time on by twenty frames. That suits a steady tone but not a sound that changes quickly.
    float Loudness() { return Loudness(0) + Loudness(1); }

    /// The frequency of the strongest part of the mix, Hz.
    float Peak() {
        RunFrames(10);
        std::vector<float> spectrum(8192);
        EXPECT_TRUE(Audio::GetSpectrumData(spectrum, 0, FftWindow::BlackmanHarris));
        // Bin i stands for i * rate / 8192 Hz, so the first 4096 bins reach half the sample rate.
        // At 48000 Hz a bin is 5.9 Hz wide and 440 Hz falls in bin 75, read back as 439.5, which
        // is why the tests allow 10 Hz either way.
        const auto peak = std::max_element(spectrum.begin(), spectrum.begin() + 4096) - spectrum.begin();
        return static_cast<float>(peak) * static_cast<float>(Audio::OutputSampleRate()) / 8192.f;
    }
};

TEST_F(LoopbackTest, VolumeRollsOffWithDistance) {
    struct Case {
        AudioRolloffMode mode;
        float distance;
        float gain;
    };
    // Logarithmic gain is minDistance / distance: 1 within 1 m, 1/4 at 4 m, and 1/20 from 20 m on.
    // Linear gain falls from 1 at 1 m to 0 at 11 m, so at 6 m it is (11 - 6) / (11 - 1) = 0.5.
    const Case cases[] = {
        {AudioRolloffMode::Logarithmic, 0.5f, 1},
        {AudioRolloffMode::Logarithmic, 4, 0.25f},
        {AudioRolloffMode::Logarithmic, 100, 1 / 20.f}, // held from the farthest distance on
        {AudioRolloffMode::Linear, 6, 0.5f},
        {AudioRolloffMode::Linear, 30, 0},
    };
    AudioSource& source = Source({});
    source.spatialBlend = 1;
    source.minDistance = 1;
    source.maxDistance = 20;
    source.rolloffMode = AudioRolloffMode::Linear;
    source.maxDistance = 11;
    source.Play();
    // Measured with the speaker on the listener, inside minDistance, where the gain is 1. The
    // later readings are divided by it, so the assertion below must first rule out silence.
    const float full = Loudness();
    ASSERT_GT(full, 0.05f);
    for (const Case& c : cases) {
        source.rolloffMode = c.mode;
        source.maxDistance = c.mode == AudioRolloffMode::Linear ? 11.f : 20.f;
        source.GetTransform().SetPosition({0, 0, c.distance});
        EXPECT_NEAR(Loudness() / full, c.gain, 0.03f) << static_cast<int>(c.mode) << " at " << c.distance << " m";
    }
    // The last case left the source at 30 m in linear mode, where it is silent, so full loudness
    // here can come only from the blend.
    source.spatialBlend = 0;
    EXPECT_NEAR(Loudness() / full, 1, 0.03f) << "a flat sound does not roll off";
}

TEST_F(LoopbackTest, PanAndPlaceChooseTheSide) {
    AudioSource& source = Source({});
    source.stereoPan = -1;
    source.Play();
    EXPECT_GT(Loudness(0), 4 * Loudness(1));
    source.stereoPan = 1;
    EXPECT_GT(Loudness(1), 4 * Loudness(0));

    // In the world, right is the listener's right.
    source.spatialBlend = 1;
    // The pan is still 1, fully right, yet the left must win: at full blend the place in the world
    // outweighs it.
    source.GetTransform().SetPosition({-3, 0, 0});
    EXPECT_GT(Loudness(0), 4 * Loudness(1));
}

TEST_F(LoopbackTest, PitchShiftsReversesAndHolds) {
    AudioSource& source = Source({});
    source.Play();
    EXPECT_NEAR(Peak(), 440, 10);
    source.pitch = 2;
    EXPECT_NEAR(Peak(), 880, 10);
    source.pitch = 0.5f;
    EXPECT_NEAR(Peak(), 220, 10);

    // The source is still at pitch 0.5, so a group pitch of 2 brings it back to 0.5 * 2 * 440 =
    // 440 Hz.
    auto group = std::make_shared<AudioMixerGroup>();
    ASSERT_TRUE(group->SetFloat("Pitch", 2));
    source.outputAudioMixerGroup = group;
    EXPECT_NEAR(Peak(), 440, 10) << "the group's pitch multiplies the source's";
    source.outputAudioMixerGroup = nullptr;

    source.pitch = -1;
    // The measurements so far have brought the position to about 0.75 s. The ten frames in Peak
    // take it back by a sixth of a second, which stays clear of the start; wrapping round the loop
    // would make the time larger instead.
    const float before = source.Time();
    EXPECT_NEAR(Peak(), 440, 10);
    EXPECT_LT(source.Time(), before) << "it runs backwards";

    source.pitch = 0;
    // Lets the zero pitch take hold before the position is read, since the comparison after it is
    // exact.
    RunFrames(3);
    const float held = source.Time();
    EXPECT_LT(Loudness(), 0.01f);
    EXPECT_EQ(source.Time(), held);
    EXPECT_TRUE(source.IsPlaying());
}

TEST_F(LoopbackTest, MixerGroupAndListenerScaleTheMix) {
    AudioSource& source = Source({});
    source.Play();
    const float full = Loudness();
    auto master = std::make_shared<AudioMixerGroup>();
    auto effects = std::make_shared<AudioMixerGroup>();
    effects->parent = master;
    source.outputAudioMixerGroup = effects;
    // Mixer() is the group at the top of the chain, so this turns down master, not effects.
    // -6.0206 dB is a factor of 10^(-6.0206 / 20) = 0.5.
    ASSERT_TRUE(effects->Mixer().SetFloat("Volume", -6.0206f));
    EXPECT_NEAR(Loudness() / full, 0.5f, 0.02f);
    EXPECT_FALSE(master->SetFloat("Loudness", 1));
    EXPECT_EQ(log.Take(LogLevel::Error).size(), 1u);
    // -80 dB is a factor of 0.0001. Even two channels at 0.354 each would then add up to about
    // 0.00007, below the limit.
    master->SetFloat("Volume", -80);
    EXPECT_LT(Loudness(), 1e-4f);
    // Also undoes the halving above, which was set on this same group, so the listener's volume
    // can be compared with full.
    master->SetFloat("Volume", 0);

    AudioListener::SetVolume(0.25f);
    EXPECT_NEAR(Loudness() / full, 0.25f, 0.02f);
    AudioListener::SetVolume(1);
    AudioListener::SetPause(true);
    // Read right after pausing, with no frame between, so the exact match below shows that a pause
    // stops the position as well as the sound.
    const float held = source.Time();
    EXPECT_LT(Loudness(), 1e-4f);
    EXPECT_EQ(source.Time(), held);
    source.ignoreListenerPause = true;
    EXPECT_NEAR(Loudness() / full, 1, 0.03f);
}

TEST_F(LoopbackTest, TwoHundredVoicesPlayTheLoudest) {
    Audio::SetRealVoiceLimit(20);
    std::vector<AudioSource*> sources;
    for (int i = 0; i < 200; ++i) {
        AudioSource& source = Source({});
        // Volumes run from 0.005 to 1 in equal steps without ties, so the loudest twenty are
        // exactly the sources 180 to 199.
        source.volume = static_cast<float>(i + 1) / 200;
        source.Play();
        sources.push_back(&source);
    }
    RunFrames();
    int audible = 0;
    for (int i = 0; i < 200; ++i) {
        audible += sources[static_cast<std::size_t>(i)]->IsAudible();
        EXPECT_EQ(sources[static_cast<std::size_t>(i)]->IsAudible(), i >= 180) << i;
    }
    EXPECT_EQ(audible, 20);

    // Importance comes before loudness, and the silent ones keep their time.
    sources[0]->priority = 0;
    const float silentTime = sources[1]->Time();
    RunFrames(30);
    EXPECT_TRUE(sources[0]->IsAudible());
    EXPECT_FALSE(sources[180]->IsAudible());
    EXPECT_NEAR(sources[1]->Time() - silentTime, 0.5f, 0.02f);
    for (AudioSource* source : sources)
        EXPECT_TRUE(source->IsPlaying());
}

TEST_F(LoopbackTest, LongFilesStreamFromDisk) {
    const auto clip = Tone(440, 21, 8000);
    const auto bytes = clip->EncodeWav();
    const auto file = contentFolder.Path() / "long.wav";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before Load opens it.
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    const auto streamed = AudioClip::Load(file);
    ASSERT_TRUE(streamed->IsStreamed());
    EXPECT_NEAR(streamed->Length(), 21, 0.01f);
    AudioSource& source = Source({}, streamed);
    source.Play();
    EXPECT_NEAR(Peak(), 440, 10);
    RunSeconds(2);
    // The ten frames in Peak and the two seconds add up to about 2.17 s.
    EXPECT_NEAR(source.Time(), 2.2f, 0.1f);
    EXPECT_GT(Loudness(), 0.05f);

    // Silenced and heard again, it takes up the file where time has brought it.
    const float silenced = source.Time();
    // With no voices allowed the source falls silent but its time runs on, so the streamed file
    // must later be taken up at a new place.
    Audio::SetRealVoiceLimit(0);
    RunSeconds(1);
    EXPECT_FALSE(source.IsAudible());
    EXPECT_NEAR(source.Time() - silenced, 1, 0.03f);
    Audio::SetRealVoiceLimit(8);
    EXPECT_NEAR(Peak(), 440, 10);
    EXPECT_TRUE(source.IsAudible());
    // One second in silence and the ten frames that Peak has run since.
    EXPECT_NEAR(source.Time() - silenced, 1 + 10 / 60.f, 0.03f);
}

TEST_F(LoopbackTest, ApproachRaisesThePitch) {
    AudioSource& source = Source({0, 0, 50});
    source.spatialBlend = 1;
    // From 50 m the source stays within minDistance throughout, so its loudness holds while it
    // moves.
    source.minDistance = 100;
    source.Play();
    // A tenth of the speed of sound towards the listener, then away from it.
    const auto peakWhileMoving = [&](float speed) {
        std::vector<float> spectrum(8192);
        for (int frame = 0; frame < 12; ++frame) {
            source.GetTransform().Translate({0, 0, -speed / 60}, Space::World);
            RunFrames();
        }
        Audio::GetSpectrumData(spectrum, 0, FftWindow::BlackmanHarris);
        const auto peak = std::max_element(spectrum.begin(), spectrum.begin() + 4096) - spectrum.begin();
        return static_cast<float>(peak) * static_cast<float>(Audio::OutputSampleRate()) / 8192.f;
    };
    // The pitch is divided by 1 - v / c when approaching and 1 + v / c when receding. With v / c =
    // 34.3 / 343 = 0.1, 440 Hz becomes 489 and 400.
    EXPECT_NEAR(peakWhileMoving(34.3f), 440 / 0.9f, 10);
    EXPECT_NEAR(peakWhileMoving(-34.3f), 440 / 1.1f, 10);
    source.dopplerLevel = 0;
    EXPECT_NEAR(peakWhileMoving(34.3f), 440, 10);
}

TEST_F(LoopbackTest, ClipsLoadByPath) {
    const auto bytes = Tone(440, 0.25f)->EncodeWav();
    WriteContent("Sounds/Beep.wav", std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    const auto clip = Resources::Load<AudioClip>("Sounds/Beep");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->SampleCount(), 12000);
    EXPECT_NEAR(clip->Samples()[12], Tone(440, 0.25f)->Samples()[12], 1e-4f);
    // The same pointer comes back, so a second load shares the first clip.
    EXPECT_EQ(Resources::Load<AudioClip>("Sounds/Beep"), clip);

    WriteContent("Sounds/Broken.wav", "RIFF and nothing more");
    EXPECT_FALSE(Resources::Load<AudioClip>("Sounds/Broken"));
    const auto errors = log.Take(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_THAT(errors[0], testing::HasSubstr("Broken"));
}

TEST_F(LoopbackTest, TemplatesAuthorSourcesWithClipsAndGroups) {
    const auto bytes = Tone(440, 0.25f)->EncodeWav();
    WriteContent("Sounds/Beep.wav", std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    WriteContent("Audio/Master.asset", R"({"$type": "AudioMixerGroup", "volume": -6})");
    WriteContent("Audio/Sfx.asset", R"({"$type": "AudioMixerGroup", "parent": "Audio/Master", "pitch": 1.5})");
    WriteContent("Props/Radio.template", R"({
        "components": {"AudioSource": {"clip": "Sounds/Beep", "outputAudioMixerGroup": "Audio/Sfx", "loop": true,
                                       "rolloffMode": "Linear", "spatialBlend": 1, "playOnEnable": true}}
    })");
    const Ref<SceneObject> radio = Resources::LoadTemplate("Props/Radio");
    ASSERT_TRUE(radio);
    const auto source = Instantiate(*radio).GetComponent<AudioSource>();
    ASSERT_TRUE(source->clip);
    EXPECT_EQ(source->clip->SampleCount(), 12000);
    EXPECT_EQ(source->rolloffMode, AudioRolloffMode::Linear);
    EXPECT_FLOAT_EQ(source->outputAudioMixerGroup->EffectivePitch(), 1.5f);
    // Comparing addresses shows both that Mixer() climbs to the parent and that the parent
    // reference and a direct load give one object.
    EXPECT_EQ(&source->outputAudioMixerGroup->Mixer(), Resources::Load<AudioMixerGroup>("Audio/Master").get());
    EXPECT_TRUE(source->IsPlaying());
    // No Play call was made: playOnEnable started the source. It needs a frame before it counts as
    // audible.
    RunFrames();
    EXPECT_TRUE(source->IsAudible());
}

using SilentAudioTest = EngineTest;

TEST_F(SilentAudioTest, SourcesPlayAdvanceAndEndWithoutSound) {
    EXPECT_EQ(Audio::OutputSampleRate(), 0);
    auto& source = SceneObject::Create("Speaker").AddComponent<AudioSource>();
    source.clip = Tone(440, 0.5f);
    source.Play();
    // Two runs of 0.25 s and 0.5 s pass the end of this 0.5 s clip, which does not loop.
    RunSeconds(0.25f);
    EXPECT_TRUE(source.IsPlaying());
    EXPECT_NEAR(source.Time(), 0.25f, 0.03f);
    EXPECT_FALSE(source.IsAudible());
    RunSeconds(0.5f);
    EXPECT_FALSE(source.IsPlaying());

    // Beyond the clip's end, which is answered with a single warning.
    source.SetTime(3);
    EXPECT_EQ(log.Take(LogLevel::Warning).size(), 1u);
}

TEST_F(SilentAudioTest, BakedRecipesLoadAsClips) {
    const auto click = Resources::Load<AudioClip>("Sounds/Ui/Click");
    ASSERT_TRUE(click);
    EXPECT_NEAR(click->Length(), 0.05f, 1e-3f);
    const auto idle = Resources::Load<AudioClip>("Sounds/Cars/EngineIdle");
    ASSERT_TRUE(idle);
    // Compared by magnitude, so that a negative peak counts as well.
    const auto loudest = std::max_element(idle->Samples().begin(), idle->Samples().end(),
                                          [](float a, float b) { return std::abs(a) < std::abs(b); });
    EXPECT_GT(std::abs(*loudest), 0.2f);
}

TEST(SoundRecipeTest, SynthesisesAndNamesTheBadLine) {
    const auto clip =
        SoundRecipe::Parse("# a beep\nlength 0.5\nrate 8000\nsine 1000 0.5\nenvelope 0 0 1 0.1\n").Synthesize("beep");
    EXPECT_EQ(clip->SampleCount(), 4000);
    std::vector<float> spectrum(1024);
    // These 1024 samples are the first 0.128 s, well before the release at the end of the half
    // second. The tone fits a whole number of cycles, so its bin shows the full amplitude of 0.5.
    ComputeSpectrum(clip->Samples().subspan(0, 1024), spectrum, FftWindow::Hanning);
    const auto peak = std::max_element(spectrum.begin(), spectrum.begin() + 512) - spectrum.begin();
    EXPECT_EQ(peak, 128); // 1000 Hz of 8000 over 1024 bins
    EXPECT_NEAR(spectrum[128], 0.5f, 0.05f);
    EXPECT_NEAR(clip->Samples().back(), 0, 0.01f) << "released to silence";

    // A note sounds only from its start for its length, and fades to nothing by its end.
    const auto tune = SoundRecipe::Parse("length 1\nrate 8000\nnote square 0.25 0.5 500 0.5\n").Synthesize("tune");
    const auto samples = tune->Samples();
    // The largest magnitude from one time up to, but not including, another, in seconds at the
    // tune's 8000 Hz. The note sounds from 0.25 s to 0.25 + 0.5 = 0.75 s.
    const auto loudest = [&](float from, float to) {
        float most = 0;
        for (auto i = static_cast<std::size_t>(from * 8000); i < static_cast<std::size_t>(to * 8000); ++i)
            most = std::max(most, std::abs(samples[i]));
        return most;
    };
    EXPECT_EQ(loudest(0, 0.25f), 0);
    EXPECT_GT(loudest(0.25f, 0.3f), 0.4f);
    EXPECT_LT(loudest(0.7f, 0.75f), 0.01f);
    EXPECT_EQ(loudest(0.75f, 1), 0);

    const std::pair<const char*, const char*> bad[] = {
        {"length 1\nbuzz 3", "line 2"}, {"note hum 0 1 440 1", "line 1"}, {"sine 440", "line 1"},
        {"rate fast", "line 1"},        {"\n\nlowpass -5", "line 3"},
    };
    for (const auto& [text, where] : bad) {
        try {
            SoundRecipe::Parse(text);
            // Reached only when Parse accepts the bad text.
            ADD_FAILURE() << text;
        } catch (const std::runtime_error& error) {
            EXPECT_THAT(error.what(), testing::HasSubstr(where)) << text;
        }
    }
}

} // namespace
} // namespace engine
