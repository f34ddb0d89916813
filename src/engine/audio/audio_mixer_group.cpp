/*
 * Sets and reads a group's two parameters by name and combines them along the chain of parents.
 * Gains and pitches are multiplied from the group upwards, and the climb is bounded so that a
 * looping chain cannot hang it.
 */
#include "engine/audio/audio_mixer_group.h"

#include "engine/core/log.h"
#include "engine/math/scalar.h"

#include <cmath>

namespace engine {

float DecibelsToGain(float decibels) {
    // 20 dB gives 10, -20 dB gives 0.1, and from -80 dB down the result is exactly 0.
    return decibels <= -80 ? 0.f : std::pow(10.f, decibels / 20);
}

bool AudioMixerGroup::SetFloat(std::string_view parameter, float value) {
    // A value that is not finite matches neither branch, so it ends in the logged refusal.
    if (parameter == "Volume" && std::isfinite(value))
        volume = std::min(value, 20.f);
    else if (parameter == "Pitch" && std::isfinite(value))
        pitch = value;
    else {
        LogError("Mixer group {} has no parameter \"{}\" to set to {}", Name(), parameter, value);
        return false;
    }
    return true;
}

bool AudioMixerGroup::GetFloat(std::string_view parameter, float& value) const {
    if (parameter == "Volume")
        value = volume;
    else if (parameter == "Pitch")
        value = pitch;
    else
        return false;
    return true;
}

AudioMixerGroup& AudioMixerGroup::Mixer() {
    AudioMixerGroup* top = this;
    // A chain that loops back on itself ends where it would repeat.
    for (int depth = 0; top->parent && depth < 32; ++depth)
        top = top->parent.get();
    return *top;
}

float AudioMixerGroup::EffectiveGain() const {
    float gain = 1;
    const AudioMixerGroup* group = this;
    // Two groups at -20 dB each give 0.1 * 0.1 = 0.01.
    for (int depth = 0; group && depth < 32; ++depth, group = group->parent.get())
        gain *= DecibelsToGain(group->volume);
    return gain;
}

float AudioMixerGroup::EffectivePitch() const {
    float product = 1;
    const AudioMixerGroup* group = this;
    for (int depth = 0; group && depth < 32; ++depth, group = group->parent.get())
        product *= group->pitch;
    return product;
}

} // namespace engine
