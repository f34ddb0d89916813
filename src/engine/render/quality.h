#pragma once

#include "engine/core/event.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

template <class T>
class TypeBuilder;

enum class ShadowQuality { Disable, HardOnly, All };
enum class ShadowResolution { Low, Medium, High, VeryHigh };

/// One named level of drawing quality. Cheaper levels draw fewer shadows and lights, or draw at a fraction of the
/// window's resolution and scale the picture up.
struct QualityLevel {
    std::string name;
    ShadowQuality shadows = ShadowQuality::All;
    ShadowResolution shadowResolution = ShadowResolution::High;
    float shadowDistance = 80; ///< m from the camera within which shadows are drawn.
    int pixelLights = 4;       ///< Point and spot lights per object.
    float renderScale = 1;     ///< Of the window's pixels, 0.25 to 1.
    bool imageEffects = true;  ///< Whether cameras run their image effects.
    bool softParticles = false;
    float lodBias = 1;
    /// Cheaper lighting for slow devices: no shadow or point-light code at all, colours turned to and from linear
    /// by squares and square roots, and no detail textures; surfaces without a main texture sample none.
    bool simpleShading = false;

    static void Describe(TypeBuilder<QualityLevel>& type);
};

/// The quality levels and the one in use. The defaults are "Low" (half resolution, no shadows), "Medium" and
/// "High"; the settings of the current level may be changed directly, such as a camera's shadow distance.
class QualitySettings {
public:
    static std::span<const QualityLevel> Levels();
    static void SetLevels(std::vector<QualityLevel> levels);
    /// -1 when none.
    static int IndexOf(std::string_view name);
    /// Unknown names are refused with an error. Returns whether it changed.
    static bool SetLevel(std::string_view name);
    static void SetLevel(int index);
    static int LevelIndex();
    /// The settings in force, which start as a copy of the current level's.
    static QualityLevel& Current();

    static inline Event<> Changed;
};

} // namespace engine
