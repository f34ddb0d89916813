/*
 * Turns a line-based text description of a sound into an audio clip. Parse reads one command per
 * line into a SoundRecipe, throwing at the first bad line, and Synthesize renders that recipe to
 * mono samples. Rendering sums the oscillators, adds noise, shapes the sum with the envelope, runs
 * the filters and finally applies gain and clamps. Oscillator and filter lines accumulate, while a
 * repeated setting such as length replaces the earlier one.
 */
#include "engine/audio/sound_recipe.h"

#include "engine/audio/audio_clip.h"
#include "engine/math/scalar.h"

#include <fmt/format.h>

#include <charconv>
#include <stdexcept>

namespace engine {

namespace {

// The returned views point into the caller's text, which must outlive them. Counting '\r' as a
// blank lets lines with Windows endings parse alike.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t' || line[at] == '\r'))
            ++at;
        std::size_t end = at;
        while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '\r')
            ++end;
        // Trailing blanks leave end equal to at, so no empty word is stored.
        if (end > at)
            words.push_back(line.substr(at, end - at));
        at = end;
    }
    return words;
}

} // namespace

SoundRecipe SoundRecipe::Parse(std::string_view text) {
    SoundRecipe recipe;
    int lineNumber = 0;
    std::size_t start = 0;
    // The last line needs no newline: end falls back to text.size(), and start then moves one past
    // it, which ends the loop. Empty text makes one pass and yields the default recipe.
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        line = line.substr(0, line.find('#'));
        const auto words = Words(line);
        if (words.empty())
            continue;
        const auto fail = [&](std::string_view why) {
            return std::runtime_error(fmt::format("line {}: {}", lineNumber, why));
        };
        // Index 0 is the command, so index matches the value's place on the line. The whole word
        // must be consumed, which rejects "440Hz", and the negated range test also rejects NaN,
        // for which both comparisons are false.
        const auto number = [&](std::size_t index, float low, float high) {
            if (index >= words.size())
                throw fail(fmt::format("\"{}\" needs a value in place {}", words[0], index));
            float value = 0;
            const auto word = words[index];
            const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
            if (error != std::errc() || end != word.data() + word.size() || !(value >= low && value <= high))
                throw fail(fmt::format("\"{}\" is no number from {} to {}", word, low, high));
            return value;
        };
        const auto expect = [&](std::size_t least, std::size_t most) {
            if (words.size() - 1 < least || words.size() - 1 > most)
                throw fail(
                    fmt::format("\"{}\" takes {} to {} values, not {}", words[0], least, most, words.size() - 1));
        };
        const std::string_view command = words[0];
        static constexpr std::pair<std::string_view, Oscillator::Kind> kinds[] = {
            {"sine", Oscillator::Kind::Sine},
            {"square", Oscillator::Kind::Square},
            {"saw", Oscillator::Kind::Saw},
            {"triangle", Oscillator::Kind::Triangle}};
        const auto kind =
            std::find_if(std::begin(kinds), std::end(kinds), [&](const auto& entry) { return entry.first == command; });
        if (kind != std::end(kinds)) {
            expect(2, 3);
            // Without a third value the end frequency is 0, which Synthesize takes as a steady
            // pitch.
            recipe.oscillators.push_back(
                {kind->second, number(1, 0, 24000), number(2, 0, 4), words.size() > 3 ? number(3, 0, 24000) : 0.f});
        } else if (command == "note") {
            // This count check must come first, since words[1] is read directly below. "note sine
            // 0.5 0.25 440 0.8" starts at 0.5 s, lasts 0.25 s and sounds at 440 Hz with amplitude
            // 0.8.
            expect(5, 5);
            const auto noteKind = std::find_if(std::begin(kinds), std::end(kinds),
                                               [&](const auto& entry) { return entry.first == words[1]; });
            if (noteKind == std::end(kinds))
                throw fail(fmt::format("\"{}\" is no oscillator", words[1]));
            Oscillator note{noteKind->second, number(4, 0, 24000), number(5, 0, 4), 0.f};
            note.start = number(2, 0, 60);
            // The lower limit keeps the duration above zero, which is how Synthesize tells a note
            // from an oscillator that spans the whole clip.
            note.duration = number(3, 0.001f, 60);
            recipe.oscillators.push_back(note);
        } else if (command == "length") {
            expect(1, 1);
            recipe.length = number(1, 0.001f, 60);
        } else if (command == "rate") {
            expect(1, 1);
            // The cast drops any fraction, and the lower limit keeps later divisions by rate away
            // from zero.
            recipe.rate = static_cast<int>(number(1, 8000, 96000));
        } else if (command == "noise") {
            expect(1, 1);
            recipe.noise = number(1, 0, 4);
        } else if (command == "envelope") {
            expect(4, 4);
            recipe.attack = number(1, 0, 60);
            recipe.decay = number(2, 0, 60);
            recipe.sustain = number(3, 0, 1);
            recipe.release = number(4, 0, 60);
        } else if (command == "lowpass" || command == "highpass") {
            expect(1, 1);
            recipe.filters.push_back({command == "highpass", number(1, 1, 48000)});
        } else if (command == "gain") {
            expect(1, 1);
            recipe.gain = number(1, 0, 16);
        } else if (command == "seed") {
            expect(1, 1);
            // The upper limit fits a 32-bit unsigned. The value passes through a float, so large
            // seeds lose precision: 16777217 becomes 16777216.
            recipe.seed = static_cast<unsigned>(number(1, 0, 4e9f));
        } else {
            throw fail(fmt::format("\"{}\" is no command", command));
        }
    }
    return recipe;
}

std::shared_ptr<AudioClip> SoundRecipe::Synthesize(std::string name) const {
    // At least one frame is made, so the division by frames below is defined.
    const auto frames = static_cast<std::size_t>(std::max(1.0, std::round(static_cast<double>(length) * rate)));
    std::vector<float> samples(frames, 0.f);
    const double step = 1.0 / rate;
    for (const Oscillator& oscillator : oscillators) {
        double phase = 0;
        const bool isNote = oscillator.duration > 0;
        // Both bounds are capped at the clip's end. At a rate of 48000, a note from 0.5 s lasting
        // 0.25 s fills frames 24000 to 35999; one starting after the end adds nothing.
        const auto first = isNote ? std::min(frames, static_cast<std::size_t>(oscillator.start * rate)) : 0;
        const auto last =
            isNote ? std::min(frames, static_cast<std::size_t>((oscillator.start + oscillator.duration) * rate))
                   : frames;
        for (std::size_t i = first; i < last; ++i) {
            const double t = static_cast<double>(i) / static_cast<double>(frames);
            // A sweep is linear over the whole clip: from 440 to 880 it reaches 660 halfway.
            const double frequency = oscillator.endFrequency > 0
                                         ? oscillator.frequency + (oscillator.endFrequency - oscillator.frequency) * t
                                         : oscillator.frequency;
            const double cycle = phase - std::floor(phase);
            double value = 0;
            switch (oscillator.kind) {
            case Oscillator::Kind::Sine: value = std::sin(2 * std::numbers::pi * cycle); break;
            case Oscillator::Kind::Square: value = cycle < 0.5 ? 1 : -1; break;
            case Oscillator::Kind::Saw: value = 2 * cycle - 1; break;
            // Rises from -1 at cycle 0 to 1 at 0.5, then falls back.
            case Oscillator::Kind::Triangle: value = 1 - 4 * std::abs(cycle - 0.5); break;
            }
            float level = 1;
            if (isNote) {
                // 5 ms up, then down to nothing by the note's end, steeper at first, as a plucked string.
                const double into = static_cast<double>(i - first) * step;
                // Halfway through a note fade is 0.5, and squaring it leaves a quarter of the
                // level.
                const double fade = 1 - into / oscillator.duration;
                level = static_cast<float>(std::min(into / 0.005, 1.0) * fade * fade);
            }
            samples[i] += static_cast<float>(value) * oscillator.amplitude * level;
            // Phase counts cycles and is accumulated rather than computed from time, so a changing
            // frequency causes no jump in the wave.
            phase += frequency * step;
        }
    }
    if (noise > 0) {
        // The xorshift below would stay at zero forever if it started there, so seed 0 acts as 1.
        // Equal seeds give equal noise.
        std::uint32_t state = seed ? seed : 1;
        for (float& sample : samples) {
            state ^= state << 13, state ^= state >> 17, state ^= state << 5;
            sample += (static_cast<float>(state) / 4294967295.f * 2 - 1) * noise;
        }
    }
    // The zero checks skip unused stages and avoid dividing by zero. With attack 0.1, decay 0.2
    // and sustain 0.5, the level at 0.2 s is 1 - 0.5 * 0.1 / 0.2 = 0.75. Release multiplies
    // whatever stage is active, so it may overlap attack or decay in a short clip.
    for (std::size_t i = 0; i < frames; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(rate);
        const float remaining = length - t;
        float level = sustain;
        if (attack > 0 && t < attack)
            level = t / attack;
        else if (decay > 0 && t < attack + decay)
            level = 1 - (1 - sustain) * (t - attack) / decay;
        if (release > 0 && remaining < release)
            level *= std::max(remaining, 0.f) / release;
        samples[i] *= level;
    }
    for (const Filter& filter : filters) {
        // One-pole smoothing factor: a 1000 Hz cutoff at a rate of 48000 gives about 0.12, so low
        // closes that share of the gap per sample. High-pass keeps what low leaves out. Each
        // filter works on the previous one's output, in recipe order.
        const float a = 1 - std::exp(-2 * pi * filter.cutoff / static_cast<float>(rate));
        float low = 0;
        for (float& sample : samples) {
            low += a * (sample - low);
            sample = filter.highPass ? sample - low : low;
        }
    }
    // Clamping comes last because summed oscillators, noise and gain can each push samples past
    // full scale.
    for (float& sample : samples)
        sample = Clamp(sample * gain, -1, 1);
    return AudioClip::Create(std::move(name), std::move(samples), 1, rate);
}

} // namespace engine
