#pragma once

#include "engine/core/ordered_map.h"
#include "presentation/audio/audio_config_node.h"

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class AudioClip;
class Bundle;
} // namespace engine

namespace Velmoran::Audio {

/// The clips of the "AssetBundle" entries, loaded from bundles that the game hands over and kept by sound key until
/// they are unloaded. A key is loaded once: a batch that would load one again is refused whole.
class AssetBundleSoundLoader : public engine::Tracked {
public:
    using Keys = std::optional<std::vector<std::string>>;

    /// The keys loaded, or none when the batch was refused.
    Keys Load(std::span<const Configuration::SoundData> entries, const engine::Bundle& bundle);
    /// The same, one frame at a time and one bundle after another; `done` gets none when the batch failed.
    void LoadAsync(std::span<const Configuration::SoundData> entries, std::shared_ptr<engine::Bundle> bundle,
                   std::function<void(Keys)> done);
    void Unload(std::span<const std::string> keys);

    /// Null when the key is not loaded.
    std::shared_ptr<engine::AudioClip> Find(std::string_view key) const;
    bool IsEmpty() const { return loadedAudioClips.empty(); }
    bool IsLoading() const { return isLoading; }

    /// Where a configured path lies inside a bundle.
    static std::string GetPathInAssetBundle(std::string_view path) { return "assets/" + std::string(path); }

private:
    struct Planned {
        Configuration::SoundData entry;
        std::string assetName; ///< The bundle's own name for it.
    };

    static std::vector<Planned> PrepareAudioAssetsToLoad(std::span<const Configuration::SoundData> entries,
                                                         const engine::Bundle& bundle);
    std::vector<std::string> AlreadyLoaded(const std::vector<Planned>& planned) const;
    static std::shared_ptr<engine::AudioClip> ReadClip(const engine::Bundle& bundle, const Planned& planned);
    engine::Routine LoadAsyncRoutine(std::vector<Configuration::SoundData> entries,
                                     std::shared_ptr<engine::Bundle> bundle, std::function<void(Keys)> done);

    engine::OrderedMap<std::string, std::shared_ptr<engine::AudioClip>> loadedAudioClips;
    bool isLoading = false;
};

/// The sound file kinds that the game recognises by extension.
struct SupportedSoundFileTypes {
    enum class AudioFormat { Unknown, Mpeg, Xm, It, Wav, OggVorbis, S3m, Mod, Aiff };

    static constexpr std::string_view Ogg = ".ogg";
    static constexpr std::string_view Mp3 = ".mp3";
    static constexpr std::string_view Aif = ".aif";
    static constexpr std::string_view Wav = ".wav";
    static constexpr std::string_view Xm = ".xm";
    static constexpr std::string_view Mod = ".mod";
    static constexpr std::string_view It = ".it";
    static constexpr std::string_view S3M = ".s3m";
    static constexpr std::string_view AudioExtensions[] = {Ogg, Mp3, Aif, Wav, Xm, Mod, It, S3M};

    /// By the extension after the last dot, compared exactly: ".WAV" is not recognised.
    static AudioFormat GetAudioType(std::string_view path);
    static bool HasAudioExtension(std::string_view name);
};
/// The older name.
using OmbrelAudioType = SupportedSoundFileTypes;

} // namespace Velmoran::Audio
