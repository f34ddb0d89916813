#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class AudioClip;

/// A sound made from a few lines of text: oscillators and noise added up, then shaped by an envelope and filters.
/// One command a line; "#" starts a comment.
///
///     length 0.4                  seconds
///     rate 44100                  frames per second
///     saw 110 0.5 220             an oscillator: sine, square, saw or triangle; Hz, amplitude, and the Hz it glides to
///     note square 1.5 0.25 440 0.3  one note: kind, start and length in seconds, Hz, amplitude; it plucks (a quick
///                                 rise, then it fades to nothing over its length), so a list of notes is a tune
///     noise 0.2                   white noise of that amplitude
///     envelope 0.01 0.05 0.6 0.2  attack and decay in seconds, sustain level, release in seconds
///     lowpass 2000                one-pole filters, Hz; each runs after those above it
///     highpass 100
///     gain 0.8
///     seed 7                      of the noise, so that a recipe always gives the same sound
struct SoundRecipe {
    struct Oscillator {
        enum class Kind { Sine, Square, Saw, Triangle };
        Kind kind = Kind::Sine;
        float frequency = 440; ///< Hz
        float amplitude = 1;
        float endFrequency = 0; ///< Hz; 0 for none
        /// A note sounds from `start` for `duration` s with a plucked envelope; 0 sounds all through.
        float start = 0;
        float duration = 0;
    };
    struct Filter {
        bool highPass = false;
        float cutoff = 1000; ///< Hz
    };

    float length = 1; ///< s
    int rate = 44100;
    std::vector<Oscillator> oscillators;
    float noise = 0;
    float attack = 0, decay = 0, sustain = 1, release = 0; ///< s, s, level, s
    std::vector<Filter> filters;
    float gain = 1;
    unsigned seed = 1;

    /// Throws `std::runtime_error` naming the line of a command or value that is wrong.
    static SoundRecipe Parse(std::string_view text);
    /// Mono, clipped to -1 to 1.
    std::shared_ptr<AudioClip> Synthesize(std::string name) const;
};

} // namespace engine
