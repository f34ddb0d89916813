#pragma once

#include "engine/resources/asset.h"

#include <filesystem>
#include <memory>
#include <span>
#include <vector>

namespace engine {

/// A sound: interleaved float samples of one or two channels. Loaded by path from ".wav", ".ogg" or ".flac" files;
/// a file longer than `streamingThreshold` is not decoded up front but read while it plays, and then always forwards,
/// whatever the sign of the pitch.
class AudioClip : public Asset {
public:
    static constexpr float streamingThreshold = 20; ///< s

    /// Takes the samples as they are: `channels` of them a frame, interleaved.
    static std::shared_ptr<AudioClip> Create(std::string name, std::vector<float> samples, int channels, int frequency);
    /// Throws `std::runtime_error` naming the file when it cannot be read.
    static std::shared_ptr<AudioClip> Load(const std::filesystem::path& file);
    AudioClip();
    ~AudioClip() override;

    int Channels() const { return channels; }
    int Frequency() const { return frequency; } ///< Frames per second.
    /// Frames, each one sample of every channel.
    std::int64_t SampleCount() const { return frames; }
    float Length() const { return frequency > 0 ? static_cast<float>(frames) / static_cast<float>(frequency) : 0; }
    bool IsStreamed() const { return !streamFile.empty(); }
    const std::filesystem::path& StreamFile() const { return streamFile; }

    /// The decoded samples; empty for a streamed clip.
    std::span<const float> Samples() const { return samples; }
    /// Copies frames from `offset` on, interleaved, also of a streamed clip; what lies past the end is silence.
    void GetData(std::span<float> out, std::int64_t offset) const;

    /// A 16-bit PCM WAV file of the samples.
    std::vector<std::byte> EncodeWav() const;

    static void Describe(TypeBuilder<AudioClip>& type);

    /// Sound-library buffers made on first play; opaque outside the audio folder.
    struct Buffers;
    mutable std::unique_ptr<Buffers> buffers;

private:
    std::vector<float> samples;
    int channels = 1;
    int frequency = 44100;
    std::int64_t frames = 0;
    std::filesystem::path streamFile;
};

} // namespace engine
