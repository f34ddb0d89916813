/*
 * Turns configured "AssetBundle" entries into decoded clips and keeps them by sound key until they
 * are unloaded. Both ways of loading go through the same steps: match entries against the bundle's
 * names, refuse the batch if a key is already held, decode each clip through a temporary file, and
 * publish the results together. Clips gather in a local map first, so a batch that fails halfway
 * adds nothing to `loadedAudioClips`. The asynchronous way spreads the decoding over frames and
 * uses `isLoading` to let one batch run at a time.
 */
#include "presentation/audio/asset_bundle_sound_loader.h"

#include "engine/audio/audio_clip.h"
#include "engine/resources/bundle.h"
#include "framework/core/core.h"
#include "framework/logging/log.h"
#include "framework/util/text_utility.h"

#include <fmt/format.h>
#include <unistd.h>

#include <atomic>
#include <fstream>

namespace Velmoran::Audio {

namespace {

std::string Joined(const std::vector<std::string>& keys) {
    return fmt::format("{}", fmt::join(keys, ", "));
}

} // namespace

// The result follows the order of the bundle's names, not of the configuration. An entry
// "Music/Theme.ogg" becomes "assets/Music/Theme.ogg", is lowered to "assets/music/theme.ogg", and
// must equal the bundle's name exactly. Entries without a match are left out silently, so a bundle
// that holds none of them gives an empty plan, not a failure.
std::vector<AssetBundleSoundLoader::Planned>
AssetBundleSoundLoader::PrepareAudioAssetsToLoad(std::span<const Configuration::SoundData> entries,
                                                 const engine::Bundle& bundle) {
    std::vector<Planned> planned;
    for (const std::string& name : bundle.Names()) {
        if (!SupportedSoundFileTypes::HasAudioExtension(name))
            continue;
        // Bundles name their assets in lower case; a configured path matches whatever its case.
        for (const Configuration::SoundData& entry : entries)
            if (entry.soundSource == SoundSource::AssetBundle &&
                TextUtility::ToLower(GetPathInAssetBundle(entry.pathToAudioFile)) == name)
                planned.push_back({entry, name});
    }
    return planned;
}

// A key shared by two planned entries is listed twice when it is already loaded. Repeats among new
// keys are not found here; the loading loops catch those.
std::vector<std::string> AssetBundleSoundLoader::AlreadyLoaded(const std::vector<Planned>& planned) const {
    std::vector<std::string> keys;
    for (const Planned& item : planned)
        if (loadedAudioClips.contains(item.entry.key))
            keys.push_back(item.entry.key);
    return keys;
}

std::shared_ptr<engine::AudioClip> AssetBundleSoundLoader::ReadClip(const engine::Bundle& bundle,
                                                                    const Planned& planned) {
    // Clips are decoded from files, so the entry is unpacked into a file of its own for the moment of reading.
    static std::atomic<unsigned> counter = 0;
    // The extension is carried over to the temporary file: "assets/hit.wav" in process 41 with the
    // counter at 0 becomes "holdvane-bundle-sound-41-0.wav". The process id keeps two running
    // games apart, the counter two reads within one.
    const std::filesystem::path name = planned.assetName;
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() /
        fmt::format("holdvane-bundle-sound-{}-{}{}", getpid(), counter++, name.extension().string());
    try {
        const std::string contents = bundle.Read(planned.assetName);
        {
            // The inner scope closes the stream before the clip is loaded from the same file.
            std::ofstream stream(file, std::ios::binary | std::ios::trunc);
            stream.write(contents.data(), static_cast<std::streamsize>(contents.size()));
            // One test covers opening, writing and flushing, since a stream that failed earlier
            // stays failed.
            if (!stream.flush())
                throw std::runtime_error(fmt::format("could not unpack {}", planned.assetName));
        }
        auto clip = engine::AudioClip::Load(file);
        // Names the clip after its configured path, so that the temporary file's name does not
        // stand for it.
        clip->SetName(planned.entry.pathToAudioFile);
        // The overload with an error code does not throw when the removal fails. A throw here
        // would reach the handler below and discard a clip that was read successfully.
        std::error_code ignored;
        std::filesystem::remove(file, ignored);
        return clip;
    } catch (const std::exception& error) {
        std::error_code ignored;
        std::filesystem::remove(file, ignored);
        Log::ErrorFormat("The sound '{0}' could not be read from its bundle: {1}", planned.assetName, error.what());
        return nullptr;
    }
}

// An empty plan returns an empty list, which differs from `std::nullopt`: the first means that
// nothing matched, the second that the batch was refused.
AssetBundleSoundLoader::Keys AssetBundleSoundLoader::Load(std::span<const Configuration::SoundData> entries,
                                                          const engine::Bundle& bundle) {
    const std::vector<Planned> planned = PrepareAudioAssetsToLoad(entries, bundle);
    if (const auto duplicated = AlreadyLoaded(planned); !duplicated.empty()) {
        Log::ErrorFormat("You are trying to load sound(s) that are already loaded. Please check your configuration. "
                         "Duplicated keys: {0}.",
                         Joined(duplicated));
        return std::nullopt;
    }
    engine::OrderedMap<std::string, std::shared_ptr<engine::AudioClip>> loaded;
    for (const Planned& item : planned) {
        // Entries may share a key elsewhere in the configuration, but here one key holds one clip,
        // so a second entry for it ends the batch.
        if (loaded.contains(item.entry.key)) {
            Log::ErrorFormat("The sound key '{0}' is configured twice for one bundle.", item.entry.key);
            return std::nullopt;
        }
        auto clip = ReadClip(bundle, item);
        if (!clip)
            return std::nullopt;
        loaded.insert_or_assign(item.entry.key, std::move(clip));
    }
    std::vector<std::string> keys;
    // Reached only when each planned clip has been read, so this is the first change to the
    // loader's own map.
    for (auto& [key, clip] : loaded) {
        loadedAudioClips.insert_or_assign(key, clip);
        keys.push_back(key);
    }
    return keys;
}

void AssetBundleSoundLoader::LoadAsync(std::span<const Configuration::SoundData> entries,
                                       std::shared_ptr<engine::Bundle> bundle, std::function<void(Keys)> done) {
    // Without an engine host no routine can be started, so `done` is called at once, before this
    // method returns.
    if (!Core::EngineHost) {
        if (done)
            done(std::nullopt);
        return;
    }
    // The entries are copied into a vector because the routine goes on after this call, when the
    // caller's span may no longer be valid.
    Core::EngineHost->StartRoutine(
        LoadAsyncRoutine({entries.begin(), entries.end()}, std::move(bundle), std::move(done)));
}

engine::Routine AssetBundleSoundLoader::LoadAsyncRoutine(std::vector<Configuration::SoundData> entries,
                                                         std::shared_ptr<engine::Bundle> bundle,
                                                         std::function<void(Keys)> done) {
    // Loads run one after another: each waits for the end of the frames until none is running.
    while (isLoading)
        co_await engine::EndOfFrame();
    // There is no suspension between the last test of the flag and this line, so of several
    // waiting routines the first to resume takes the turn and the others go on waiting. Each exit
    // below has to clear the flag, or later loads would wait forever.
    isLoading = true;
    const std::vector<Planned> planned = PrepareAudioAssetsToLoad(entries, *bundle);
    // Checked after the wait, so that keys published by the batch before this one are seen too.
    if (const auto duplicated = AlreadyLoaded(planned); !duplicated.empty()) {
        Log::ErrorFormat("You are trying to load already loaded sound(s). Please check your configuration. "
                         "Duplicated keys: '{0}'",
                         Joined(duplicated));
        isLoading = false;
        if (done)
            done(std::nullopt);
        co_return;
    }
    engine::OrderedMap<std::string, std::shared_ptr<engine::AudioClip>> loaded;
    for (const Planned& item : planned) {
        // Yields before each clip, so at most one is decoded per frame; a plan of ten clips takes
        // at least ten frames.
        co_await engine::NextFrame();
        // A key repeated within the batch is treated like an unreadable clip: the null ends the
        // batch with none.
        auto clip = loaded.contains(item.entry.key) ? nullptr : ReadClip(*bundle, item);
        if (!clip) {
            isLoading = false;
            if (done)
                done(std::nullopt);
            co_return;
        }
        loaded.insert_or_assign(item.entry.key, std::move(clip));
    }
    std::vector<std::string> keys;
    for (auto& [key, clip] : loaded) {
        loadedAudioClips.insert_or_assign(key, clip);
        keys.push_back(key);
    }
    if (done)
        done(keys);
    isLoading = false;
}

void AssetBundleSoundLoader::Unload(std::span<const std::string> keys) {
    if (keys.empty()) {
        Log::Warning("List of keys of sounds assets to unload is empty.");
        return;
    }
    bool any = false;
    // The erase stands on the left of `||` so that it runs for each key. With the operands
    // swapped, the first key removed would stop the later ones from being erased.
    for (const std::string& key : keys)
        any = loadedAudioClips.erase(key) || any;
    if (!any)
        Log::Warning("No sounds to unload!");
}

// Hands out shared ownership, so a clip obtained here stays alive for its holder after `Unload`
// drops the key.
std::shared_ptr<engine::AudioClip> AssetBundleSoundLoader::Find(std::string_view key) const {
    const auto* clip = loadedAudioClips.TryGet(key);
    return clip ? *clip : nullptr;
}

// "assets/a.b.ogg" gives ".ogg" and is recognised. A path without a dot gives an empty extension,
// which equals no known one, and so `Unknown`.
SupportedSoundFileTypes::AudioFormat SupportedSoundFileTypes::GetAudioType(std::string_view path) {
    const std::size_t dot = path.rfind('.');
    const std::string_view extension = dot == std::string_view::npos ? std::string_view() : path.substr(dot);
    static constexpr std::pair<std::string_view, AudioFormat> formats[]{
        {Mp3, AudioFormat::Mpeg},      {Xm, AudioFormat::Xm},   {It, AudioFormat::It},   {Wav, AudioFormat::Wav},
        {Ogg, AudioFormat::OggVorbis}, {S3M, AudioFormat::S3m}, {Mod, AudioFormat::Mod}, {Aif, AudioFormat::Aiff},
    };
    for (const auto& [known, format] : formats)
        if (known == extension)
            return format;
    return AudioFormat::Unknown;
}

bool SupportedSoundFileTypes::HasAudioExtension(std::string_view name) {
    return GetAudioType(name) != AudioFormat::Unknown;
}

} // namespace Velmoran::Audio
