/*
 * Makes clips, either from samples handed over by the caller or from a file read through
 * libsndfile, and gives their contents back as float frames or as WAV bytes. `Load` settles
 * whether a clip is held decoded or known just by its path, and `GetData` hides that difference
 * from its callers. A frame is one sample per channel, so float counts and frame counts differ by
 * the factor `channels`.
 */
#include "engine/audio/audio_clip.h"

#include "engine/math/scalar.h"

#include <fmt/format.h>
#include <sndfile.h>

#include <cstring>
#include <stdexcept>

namespace engine {

namespace {

struct SndFileCloser {
    void operator()(SNDFILE* file) const { sf_close(file); }
};

} // namespace

std::shared_ptr<AudioClip> AudioClip::Create(std::string name, std::vector<float> samples, int channels,
                                             int frequency) {
    if (channels < 1 || channels > 2 || frequency < 1000 || frequency > 192000 ||
        samples.size() % static_cast<std::size_t>(std::max(channels, 1)) != 0)
        throw std::invalid_argument(fmt::format("A clip of {} channels at {} Hz with {} samples cannot be made",
                                                channels, frequency, samples.size()));
    auto clip = std::make_shared<AudioClip>();
    clip->SetName(std::move(name));
    clip->channels = channels;
    clip->frequency = frequency;
    clip->frames = static_cast<std::int64_t>(samples.size()) / channels;
    clip->samples = std::move(samples);
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::Load(const std::filesystem::path& file) {
    SF_INFO info{};
    std::unique_ptr<SNDFILE, SndFileCloser> sound(sf_open(file.c_str(), SFM_READ, &info));
    if (!sound)
        throw std::runtime_error(
            fmt::format("{}: not a sound file that can be read: {}", file.string(), sf_strerror(nullptr)));
    if (info.channels < 1 || info.channels > 2)
        throw std::runtime_error(
            fmt::format("{}: has {} channels; sounds have one or two", file.string(), info.channels));
    auto clip = std::make_shared<AudioClip>();
    clip->SetName(file.stem().string());
    clip->channels = info.channels;
    clip->frequency = info.samplerate;
    clip->frames = info.frames;
    // At 44100 Hz, 882000 frames last exactly 20 s and are still decoded; one frame more and just
    // the path is kept, with `samples` left empty.
    if (static_cast<float>(info.frames) / static_cast<float>(std::max(info.samplerate, 1)) > streamingThreshold) {
        clip->streamFile = file;
        return clip;
    }
    clip->samples.resize(static_cast<std::size_t>(info.frames * info.channels));
    const sf_count_t read = sf_readf_float(sound.get(), clip->samples.data(), info.frames);
    if (read != info.frames)
        throw std::runtime_error(fmt::format("{}: holds {} of its {} frames", file.string(), read, info.frames));
    return clip;
}

void AudioClip::GetData(std::span<float> out, std::int64_t offset) const {
    // Silence goes in first, so an offset outside the clip, a file that will not open and a copy
    // that ends early need no clean-up of their own.
    std::fill(out.begin(), out.end(), 0.f);
    if (offset < 0 || offset >= frames)
        return;
    const auto wanted = static_cast<std::int64_t>(out.size()) / channels;
    // With 1000 stereo frames, offset 990 and room for 64 floats, 32 frames are wanted and 10 are
    // copied; the other 22 stay silent.
    const std::int64_t count = std::min(wanted, frames - offset);
    if (!IsStreamed()) {
        std::memcpy(out.data(), samples.data() + offset * channels,
                    static_cast<std::size_t>(count * channels) * sizeof(float));
        return;
    }
    SF_INFO info{};
    std::unique_ptr<SNDFILE, SndFileCloser> sound(sf_open(streamFile.c_str(), SFM_READ, &info));
    if (!sound)
        return;
    sf_seek(sound.get(), offset, SEEK_SET);
    sf_readf_float(sound.get(), out.data(), count);
}

std::vector<std::byte> AudioClip::EncodeWav() const {
    std::vector<std::byte> bytes;
    // WAV numbers are little-endian whatever the machine: 44100, which is 0xAC44, goes out as 44
    // AC 00 00.
    const auto put = [&](std::uint32_t value, int size) {
        for (int i = 0; i < size; ++i)
            bytes.push_back(static_cast<std::byte>((value >> (8 * i)) & 0xff));
    };
    const auto tag = [&](const char* text) {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<std::byte>(text[i]));
    };
    const auto dataSize = static_cast<std::uint32_t>(samples.size() * 2);
    tag("RIFF");
    // The size counts what follows this field: 4 bytes of "WAVE", 24 of the format chunk and 8 of
    // the data chunk's header make 36.
    put(36 + dataSize, 4);
    tag("WAVE");
    tag("fmt ");
    put(16, 4);
    put(1, 2); // integer PCM
    put(static_cast<std::uint32_t>(channels), 2);
    put(static_cast<std::uint32_t>(frequency), 4);
    put(static_cast<std::uint32_t>(frequency * channels * 2), 4);
    put(static_cast<std::uint32_t>(channels * 2), 2);
    put(16, 2);
    tag("data");
    put(dataSize, 4);
    for (float sample : samples) {
        // Without the clamp a sample beyond full scale would wrap round to the other sign. 0.5
        // becomes 16384 and -1 becomes -32767.
        const auto value = static_cast<std::int16_t>(std::lround(Clamp(sample, -1, 1) * 32767));
        put(static_cast<std::uint16_t>(value), 2);
    }
    return bytes;
}

} // namespace engine
