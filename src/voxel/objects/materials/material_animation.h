#pragma once

#include "engine/math/color.h"
#include "engine/math/vector.h"
#include "engine/resources/asset.h"
#include "foundation/util/progress_over_time.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class Material;
}

namespace holdvane {

class CustomEase;

using MaterialList = std::vector<std::shared_ptr<engine::Material>>;

/// One animated shader property: its value follows the eased progress of its entry's timer, unclamped, so an ease
/// that overshoots extrapolates.
class MaterialAnimationData {
public:
    MaterialAnimationData();
    virtual ~MaterialAnimationData() = default;
    /// progress -> progress, writing the value into every material of the list; the base writes nothing.
    virtual std::function<float(float)> SetValueFunc(std::shared_ptr<const MaterialList> materials) const;

    std::string ID; ///< the shader property
    /// Linear when new; none also counts as linear.
    std::shared_ptr<CustomEase> ease;

    static void Describe(engine::TypeBuilder<MaterialAnimationData>& type);
};

/// Scale and offset of a texture, written as the vector "ID_ST" (scale x, scale y, offset x, offset y).
class TextureAnimationData : public MaterialAnimationData {
public:
    std::function<float(float)> SetValueFunc(std::shared_ptr<const MaterialList> materials) const override;
    engine::Vector2 minScale{1}, maxScale{1}, minOffset{0}, maxOffset{0};
    static void Describe(engine::TypeBuilder<TextureAnimationData>& type);
};

class FloatAnimationData : public MaterialAnimationData {
public:
    std::function<float(float)> SetValueFunc(std::shared_ptr<const MaterialList> materials) const override;
    float minValue = 0, maxValue = 0;
    static void Describe(engine::TypeBuilder<FloatAnimationData>& type);
};

/// A colour times an HDR boost, all four channels.
class ColorAnimationData : public MaterialAnimationData {
public:
    std::function<float(float)> SetValueFunc(std::shared_ptr<const MaterialList> materials) const override;
    engine::Color minValue{1, 1, 1, 1}, maxValue{1, 1, 1, 1};
    float minHDR = 1, maxHDR = 1;
    static void Describe(engine::TypeBuilder<ColorAnimationData>& type);
};

class VectorAnimationData : public MaterialAnimationData {
public:
    std::function<float(float)> SetValueFunc(std::shared_ptr<const MaterialList> materials) const override;
    engine::Vector4 minValue{1}, maxValue{1};
    static void Describe(engine::TypeBuilder<VectorAnimationData>& type);
};

/// One timer and the properties it drives.
struct MaterialAnimationSettings {
    bool manual = false; ///< kept with the settings; play does not read it
    Velmoran::TimerData timerData;
    std::vector<std::shared_ptr<MaterialAnimationData>> animations;

    std::vector<std::function<float(float)>> InitFuncs(const std::shared_ptr<const MaterialList>& materials) const;

    static void Describe(engine::TypeBuilder<MaterialAnimationSettings>& type);
};

/// A material animation: the materials registered under one id share one routine on the engine host that advances
/// the configured timers once a frame and writes the animated values into all of them. The routine ends when every
/// finite timer is done or the last material leaves, and the id is free again.
class MaterialControllerConfig : public engine::Asset {
public:
    static constexpr const char* defaultName = "Material";

    /// An empty id means the material's name, or "Material" for a nameless one.
    void Initialize(const std::shared_ptr<engine::Material>& material, std::string id);
    void Deinitialize(const std::shared_ptr<engine::Material>& material, std::string id);

    /// The ids that have a running controller, and their materials.
    static const MaterialList* MaterialsOf(const std::string& id);

    std::vector<MaterialAnimationSettings> settings;

    static void Describe(engine::TypeBuilder<MaterialControllerConfig>& type);
};

} // namespace holdvane
