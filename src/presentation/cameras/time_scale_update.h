#pragma once

#include "engine/scene/component.h"

namespace holdvane {

/// Slows the match towards `target` while it is on, and with `affectMusic` bends the music's pitch with it, down to
/// half at a standstill. Switching it off puts time and pitch back to normal.
class TimeScaleUpdate : public engine::Component {
public:
    void SetActive(bool on);
    void SetTarget(float value) { target = value; }
    void SetSpeed(float value) { speed = value; }
    /// 0.5 + 0.5 * the clamped time scale.
    static float PitchFor(float timeScale);

    float target = 1;
    float speed = 0.05f; ///< Share of the remaining difference taken each frame.
    bool affectMusic = false;

    static void Describe(engine::TypeBuilder<TimeScaleUpdate>& type);

protected:
    void OnFrame() override;
    void OnDestroy() override;

private:
    static void SetMusicPitch(float pitch);
};

} // namespace holdvane
