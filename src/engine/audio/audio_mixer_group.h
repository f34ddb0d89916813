#pragma once

#include "engine/resources/asset.h"

#include <memory>
#include <string_view>

namespace engine {

/// A bus that sources play into. Its "Volume" (decibels) and "Pitch" (a ratio) act on everything routed to it and to
/// the groups below it; the top group stands for the whole mixer. Authored as a ".asset" file and shared by path.
class AudioMixerGroup : public Asset {
public:
    std::shared_ptr<AudioMixerGroup> parent;
    float volume = 0; ///< dB; -80 and below is silence.
    float pitch = 1;

    /// "Volume" or "Pitch"; false for any other name, which is logged.
    bool SetFloat(std::string_view parameter, float value);
    bool GetFloat(std::string_view parameter, float& value) const;

    /// The top of its chain: the mixer that it belongs to.
    AudioMixerGroup& Mixer();

    /// With every group above it.
    float EffectiveGain() const;
    float EffectivePitch() const;

    static void Describe(TypeBuilder<AudioMixerGroup>& type);
};

/// Decibels to a gain factor, with -80 dB and below as silence.
float DecibelsToGain(float decibels);

} // namespace engine
