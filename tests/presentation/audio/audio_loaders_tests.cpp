/*
 * Checks where sounds get their clips: from bundles loaded while the game runs, and from files
 * named in the configuration, down to the one that ships with the game. The bundle tests configure
 * three keys, write a small bundle and hand it to the service, which matches the configured paths
 * with the entry names and returns the keys it loaded. A loaded key stays taken until it is
 * unloaded. Expected errors are taken from the log right after the steps that cause them, so the
 * checks have to stay in their order.
 */
#include "engine/resources/bundle.h"
#include "game_types.h"
#include "presentation/audio/asset_bundle_sound_loader.h"
#include "presentation/audio/audio_fixture.h"
#include "presentation/audio/predefined_sounds.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace Velmoran::Audio {
namespace {

using ::testing::ElementsAre;

class BundleSoundsTest : public AudioTest {
protected:
    /// A bundle of tones under the given names.
    std::shared_ptr<engine::Bundle> MakeBundle(std::string_view file, std::vector<std::string> names) {
        // 800 samples at 8000 per second last a tenth of a second. The entries all share these
        // bytes, since the tests tell sounds apart by key and not by content.
        const auto tone = engine::AudioClip::Create("tone", std::vector<float>(800, 0.25f), 1, 8000)->EncodeWav();
        std::vector<std::pair<std::string, std::string>> entries;
        for (std::string& name : names)
            entries.emplace_back(std::move(name), std::string(reinterpret_cast<const char*>(tone.data()), tone.size()));
        // The bundle is written to disk and opened again from there, so two bundles used in one
        // test need different file names.
        const auto path = dataFolder.Path() / file;
        engine::Bundle::Write(path, entries);
        return std::make_shared<engine::Bundle>(engine::Bundle::Open(path));
    }

    // The matching test depends on the mixed case of these paths and on the upper-case extension
    // of "shout". Start alone gives these keys no clips; they arrive with a bundle.
    AudioService& StartWithBundleSounds() {
        return Start(fmt::format(R"("soundsData": [{}, {}, {}])",
                                 Sound("hit", "Sfx/Hit.wav", R"("soundSource": "AssetBundle")"),
                                 Sound("shout", "Sfx/Shout.WAV", R"("soundSource": "AssetBundle")"),
                                 Sound("horn", "Sfx/Horn.wav", R"("soundSource": "AssetBundle")")));
    }
};

TEST_F(BundleSoundsTest, PathsMatchWhateverTheirCaseButExtensionsMustBeExact) {
    AudioService& audio = StartWithBundleSounds();
    // Sfx/Hit.wav finds assets/sfx/hit.wav in spite of the different case. Neither entry for
    // "shout" counts, not even the one that ends in the configured .WAV, an extension that
    // GetAudioType reports as Unknown. "horn" has no entry here, so "hit" is the only key
    // returned.
    auto bundle = MakeBundle("a.bundle", {"assets/sfx/hit.wav", "assets/sfx/shout.wav.WAV", "assets/sfx/shout.WAV"});
    // A failed load becomes an empty list, so it shows up as a mismatch instead of an exception
    // from reading an empty optional.
    EXPECT_THAT(audio.LoadAssetBundleSounds(bundle).value_or(std::vector<std::string>{}), ElementsAre("hit"));
    auto hit = audio.Play("hit");
    ASSERT_TRUE(hit && hit->Clip());
    EXPECT_TRUE(hit->IsPlaying());
}

TEST_F(BundleSoundsTest, AKeyLoadsOnceUntilItIsUnloaded) {
    AudioService& audio = StartWithBundleSounds();
    auto bundle = MakeBundle("a.bundle", {"assets/sfx/hit.wav", "assets/sfx/horn.wav"});
    ASSERT_TRUE(audio.LoadAssetBundleSounds(bundle));
    // The second load yields no result and names both taken keys in a single error.
    EXPECT_FALSE(audio.LoadAssetBundleSounds(bundle));
    EXPECT_THAT(log.Take(engine::LogLevel::Error),
                ElementsAre("You are trying to load sound(s) that are already loaded. Please check your "
                            "configuration. Duplicated keys: hit, horn."));
    const std::vector<std::string> keys{"hit", "horn"};
    // Unloading frees the keys, and the same open bundle can then be loaded again.
    audio.UnloadAssetBundleSounds(keys);
    EXPECT_TRUE(audio.LoadAssetBundleSounds(bundle));

    // An unknown key and an empty list each lead to a warning and leave the loaded sounds alone:
    // "horn" is still found afterwards.
    const std::vector<std::string> strangers{"never"};
    audio.UnloadAssetBundleSounds(strangers);
    audio.UnloadAssetBundleSounds({});
    EXPECT_THAT(log.Take(engine::LogLevel::Warning),
                ::testing::IsSupersetOf({"No sounds to unload!", "List of keys of sounds assets to unload is empty."}));
    EXPECT_TRUE(audio.LoadedBundleSounds()->Find("horn"));

    EXPECT_FALSE(audio.LoadAssetBundleSounds(nullptr));
    EXPECT_THAT(log.Take(engine::LogLevel::Error),
                ElementsAre("Unable to load sounds assets from a given AssetBundle."));
}

TEST_F(BundleSoundsTest, LoadsOverFramesRunOneAfterAnother) {
    AudioService& audio = StartWithBundleSounds();
    auto first = MakeBundle("a.bundle", {"assets/sfx/hit.wav"});
    auto second = MakeBundle("b.bundle", {"assets/sfx/horn.wav"});
    std::vector<std::vector<std::string>> results;
    // Results are appended as the loads finish, so their order in the vector is the order of
    // completion. On a failed load, value() would throw.
    const auto record = [&](std::optional<std::vector<std::string>> keys) { results.push_back(keys.value()); };
    audio.LoadAssetBundleSoundsAsync(first, record);
    audio.LoadAssetBundleSoundsAsync(second, record);
    // Checked before any further frame runs: the requests have returned but the loading is still
    // under way. RunUntil then runs the frames that let both callbacks arrive.
    EXPECT_TRUE(audio.LoadedBundleSounds()->IsLoading());
    ASSERT_TRUE(RunUntil([&] { return results.size() == 2; }, 1));
    EXPECT_THAT(results, ElementsAre(ElementsAre("hit"), ElementsAre("horn")));
}

TEST_F(BundleSoundsTest, ABundleSoundPlayedBeforeItsBundleIsSilent) {
    AudioService& audio = StartWithBundleSounds();
    bool ended = false;
    // Play still returns a source, although there is no clip. The end callback has already run
    // when the call returns, and no source stays active in the pool.
    EXPECT_TRUE(audio.Play("hit", [&] { ended = true; }));
    EXPECT_TRUE(ended) << "it reports its end, having nothing to play";
    EXPECT_EQ(audio.SourcePool().Active(), 0);
    EXPECT_THAT(log.Take(engine::LogLevel::Error),
                ElementsAre("You're trying to load a sound from the AssetBundle, but it appears that you forgot to "
                            "load the Asset Bundle first. Requested asset: 'Sfx/Hit.wav'.",
                            "Error while trying to start playing sound with a key: 'hit'."));
}

// Only the text after the last dot counts, so "a.b.aif" is judged by "aif". The comparison
// respects case, which makes "WAV" unknown, as is a name without a dot.
TEST(SupportedSoundFileTypesTest, TheExtensionDecidesExactly) {
    using Format = SupportedSoundFileTypes::AudioFormat;
    EXPECT_EQ(SupportedSoundFileTypes::GetAudioType("music/theme.ogg"), Format::OggVorbis);
    EXPECT_EQ(SupportedSoundFileTypes::GetAudioType("a.b.aif"), Format::Aiff);
    EXPECT_EQ(SupportedSoundFileTypes::GetAudioType("loud.WAV"), Format::Unknown);
    EXPECT_EQ(SupportedSoundFileTypes::GetAudioType("noextension"), Format::Unknown);
}

// The configured path "Test/Short" has no extension, yet it has to lead to the Test/Short.wav tone
// that the fixture writes.
TEST_F(AudioTest, ThePredefinedButtonSoundPlaysItsConfiguredKey) {
    AudioService& audio = Start(fmt::format(R"("soundsData": [{}], "predefinedSounds": {{"buttonClick":
                                            {{"key": "click"}}}})",
                                            Sound("click", "Test/Short")));
    AudioCommands::PlayPredefinedButtonSound();
    ASSERT_EQ(audio.Sources(SoundType::Sfx).size(), 1u);
    EXPECT_EQ(audio.Sources(SoundType::Sfx).front()->Key(), "click");

    PredefinedSound unnamed;
    // Without a callback, an empty key is reported as an undefined predefined sound. The call with
    // a callback reports it as a key missing from the configuration, so the two messages differ.
    unnamed.Play();
    EXPECT_THAT(log.Take(engine::LogLevel::Error),
                ElementsAre("PredefinedSound you're trying to play is undefined in the Audio Config Node."));
    unnamed.Play([] {});
    EXPECT_THAT(log.Take(engine::LogLevel::Error),
                ElementsAre("There is no sound with a key: '' in the Audio Config Node."));
}

TEST_F(AudioTest, TheShippedSoundsAllPlay) {
    // Takes the place of Start, which would write a test configuration over the shipped one. The
    // game types are registered before the engine starts, in the same order as there.
    holdvane::RegisterGameTypes();
    EngineTest::SetUp();
    // The shipped configuration starts the framework by itself.
    Core::Setup();
    ASSERT_TRUE(RunUntil([&] { return Core::IsInitialized(); }, 5));
    auto* audio = dynamic_cast<AudioService*>(Core::Audio.get());
    ASSERT_TRUE(audio);
    const auto& node = *AudioService::ConfigNode();
    EXPECT_EQ(node.predefinedSounds.buttonClick.key, "buttonClick");
    for (const auto& entry : node.soundsData) {
        auto source = audio->Play(entry.key);
        ASSERT_TRUE(source) << entry.key;
        // A source alone proves little, since Play can return one without a clip, as it does for a
        // bundle sound whose bundle is not loaded.
        EXPECT_TRUE(source->Clip()) << entry.key;
    }
    EXPECT_TRUE(audio->Play("impact"));
    log.Forget(holdvane::HintsLoader::InitNotice);
    // The start-up writes many of its steps at error severity on purpose; none of them may be about a sound.
    for (std::string line : log.Take(engine::LogLevel::Error)) {
        // Lower-casing the line lets one search catch "Sound" and "sound" alike. The parameter is
        // an unsigned char because std::tolower is undefined for negative values other than EOF.
        std::ranges::transform(line, line.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        EXPECT_EQ(line.find("sound"), std::string::npos) << line;
        EXPECT_EQ(line.find("audio"), std::string::npos) << line;
        EXPECT_EQ(line.find("clip"), std::string::npos) << line;
    }
}

} // namespace
} // namespace Velmoran::Audio
