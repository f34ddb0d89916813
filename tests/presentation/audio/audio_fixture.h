#pragma once

#include "data/service/data_service_interface.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "framework/config/config_tools.h"
#include "framework/core/core.h"
#include "framework/framework_fixture.h"
#include "framework/framework_types.h"
#include "game_types.h"
#include "match/hints/hints.h"
#include "presentation/audio/audio_pools.h"
#include "presentation/audio/audio_service.h"
#include "presentation/audio/core_audio_source.h"

#include <cmath>
#include <optional>
#include <string>

namespace Velmoran::Audio {

/// A started framework whose audio section is the test's, with tones of known lengths under "Test/".
class AudioTest : public WithFramework<> {
protected:
    void SetUp() override {}
    void TearDown() override {
        bool stopped = !Core::IsInitialized();
        if (!stopped)
            Core::Deinitialize([&] { stopped = true; });
        EXPECT_TRUE(RunUntil([&] { return stopped; }, 5));
        RunFrames(2);
        Core::Reset();
        Config::ConfigTools::ResetConfigCache();
        EngineTest::TearDown();
    }

    /// `audio` is the inside of the "audio" section, or empty for none.
    AudioService& Start(std::string_view audio) {
        const std::string config =
            fmt::format(R"({{"servicesFacade": {{"initializeCoreAutomatically": false}}{}}})",
                        audio.empty() ? std::string() : fmt::format(R"(, "audio": {{{}}})", audio));
        holdvane::RegisterGameTypes();
        WriteConfig(config);
        WriteTone("Test/Short.wav", 0.1f);
        WriteTone("Test/Long.wav", 1);
        EngineTest::SetUp();
        return Initialize();
    }

    /// Stops the framework and the engine and starts both again on the same data, as a new run of the game.
    AudioService& Restart() {
        // What the game does when it goes to the background or quits.
        EXPECT_TRUE(SaveEverything());
        StopFramework();
        StartEngine();
        return Initialize();
    }

    AudioService& Initialize() {
        const std::optional<bool> started = StartFramework(2);
        EXPECT_TRUE(started.has_value());
        startedWell = started.value_or(false);
        log.Forget(holdvane::HintsLoader::InitNotice);
        // Fades step by the frame time, which the first frame sets.
        RunFrames(1);
        service = dynamic_cast<AudioService*>(Core::Audio.get());
        return *service;
    }

    void WriteTone(std::string_view file, float seconds) const {
        const int rate = 8000;
        std::vector<float> samples(static_cast<std::size_t>(seconds * rate));
        for (std::size_t i = 0; i < samples.size(); ++i)
            samples[i] = 0.5f * std::sin(0.3f * static_cast<float>(i));
        const auto bytes = engine::AudioClip::Create("tone", std::move(samples), 1, rate)->EncodeWav();
        WriteContent(file, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    }

    /// The gain that the mix gives a source now.
    static float Gain(const IAudioService::Source& source) {
        const auto* core = dynamic_cast<const CoreAudioSource*>(source.get());
        return core && core->EngineSource() ? core->EngineSource()->volume : -1.f;
    }

    static std::string Sound(std::string_view key, std::string_view path, std::string_view more = {}) {
        return fmt::format(R"({{"key": "{}", "pathToAudioFile": "{}"{}{}}})", key, path, more.empty() ? "" : ", ",
                           more);
    }

    AudioService* service = nullptr;
    bool startedWell = false;
};

} // namespace Velmoran::Audio
