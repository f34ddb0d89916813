#pragma once

#include <span>

namespace engine {

/// The shape by which a stretch of sound is weighed before its spectrum is taken.
enum class FftWindow { Rectangular, Triangle, Hamming, Hanning, Blackman, BlackmanHarris };

/// The mix as a whole. Sources are mixed into stereo at `OutputSampleRate`; any number of them play, and the loudest
/// of the most important, up to `RealVoiceLimit`, are heard while the others go on silently.
class Audio {
public:
    /// Frames per second of the mix; 0 without sound.
    static int OutputSampleRate();

    static int RealVoiceLimit();
    /// Clamped to what the sound device gives.
    static void SetRealVoiceLimit(int voices);

    /// The latest frames of the mix, one channel (0 left, 1 right), oldest first. Silence with no mix.
    static void GetOutputData(std::span<float> out, int channel);
    /// Magnitudes of the latest `out.size()` frames of one channel; that many must be a power of two from 64 to 16384.
    /// Value i is the amplitude at i times `OutputSampleRate() / out.size()` Hz; the upper half mirrors the lower.
    static bool GetSpectrumData(std::span<float> out, int channel, FftWindow window);
};

/// The magnitudes of `samples` as `Audio::GetSpectrumData` gives them; `samples.size()` equals `out.size()`.
void ComputeSpectrum(std::span<const float> samples, std::span<float> out, FftWindow window);

} // namespace engine
