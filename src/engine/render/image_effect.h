#pragma once

#include "engine/math/color.h"
#include "engine/render/camera.h"
#include "engine/resources/asset.h"
#include "engine/scene/component.h"

#include <memory>
#include <vector>

namespace engine {

class Material;
class RenderTexture;

/// A step of a camera's picture after the scene is drawn: the camera's image effects run in component order, then the
/// effects of its post-processing profile. Each reads the picture so far and writes the next.
class ImageEffect : public Component {
public:
    /// What it needs besides the colour picture.
    virtual DepthTextureMode Needs() const { return DepthTextureMode::None; }
    /// Writes `destination` from `source`. The default copies through `material`, or plainly without one. The depth
    /// picture, when asked for, is bound as "_CameraDepthTexture".
    virtual void RenderImage(const RenderTexture& source, RenderTexture& destination);

    /// Drawn with "_MainTex" set to the source.
    std::shared_ptr<Material> material;

    static void Describe(TypeBuilder<ImageEffect>& type);
};

/// A value of an effect's settings that only counts when `overridden`; otherwise the effect's default stands. The game
/// changes a profile's parameters at run time to fade its effects in and out.
template <class T>
struct Overridable {
    bool overridden = false;
    T value{};

    Overridable() = default;
    Overridable(T defaultValue) : value(defaultValue) {}
    /// The value when overridden, else `fallback`.
    T Or(T fallback) const { return overridden ? value : fallback; }
    void Override(T newValue) {
        overridden = true;
        value = newValue;
    }

    // Defined here since each kind of value makes its own type; only a .cpp that includes type_builder.h calls it.
    static void Describe(TypeBuilder<Overridable>& type) {
        type.Field("overridden", &Overridable::overridden);
        type.Field("value", &Overridable::value);
    }
};

/// The settings of one kind of post-processing effect, inside a profile. A kind draws itself with `Render`.
class PostEffectSettings {
public:
    virtual ~PostEffectSettings() = default;

    Overridable<bool> enabled{true};

    bool IsActive() const { return enabled.Or(true); }
    /// False while the settings' values make the pass give back the picture as it came (an intensity of 0, say), so
    /// that the camera leaves out a pass over every pixel that would change none.
    virtual bool ChangesPicture() const { return true; }
    virtual DepthTextureMode Needs() const { return DepthTextureMode::None; }
    virtual void Render(const RenderTexture& source, RenderTexture& destination, const Camera& camera) = 0;

    static void Describe(TypeBuilder<PostEffectSettings>& type);
};

/// Makes the bright parts of the picture glow.
class BloomSettings : public PostEffectSettings {
public:
    Overridable<float> intensity{1};    ///< How much glow is added.
    Overridable<float> threshold{0.8f}; ///< Brightness, 0 to 1, above which a pixel glows.
    Overridable<float> radius{4};       ///< Pixels of the picture at full size.
    Overridable<Color> tint{Color::white};

    /// A camera's pictures hold colours of 0 to 1, so a threshold of 1 or more lets nothing glow.
    bool ChangesPicture() const override { return intensity.Or(1) != 0 && threshold.Or(0.8f) < 1; }
    void Render(const RenderTexture& source, RenderTexture& destination, const Camera& camera) override;
    static void Describe(TypeBuilder<BloomSettings>& type);
};

/// Draws dark outlines where depth or colour changes sharply: distinct outlines of cars and blocks.
class EdgeSettings : public PostEffectSettings {
public:
    Overridable<float> intensity{1}; ///< 0 leaves the picture as it is.
    Overridable<float> depthSensitivity{1};
    Overridable<float> colorSensitivity{0.5f};
    Overridable<Color> edgeColor{Color(0.05f, 0.05f, 0.1f, 1)};
    Overridable<float> thickness{1}; ///< Pixels.

    bool ChangesPicture() const override { return intensity.Or(1) != 0; }
    DepthTextureMode Needs() const override { return DepthTextureMode::Depth; }
    void Render(const RenderTexture& source, RenderTexture& destination, const Camera& camera) override;
    static void Describe(TypeBuilder<EdgeSettings>& type);
};

/// Blurs what is far from the focus distance.
class DepthOfFieldSettings : public PostEffectSettings {
public:
    Overridable<float> focusDistance{10}; ///< m
    Overridable<float> focusRange{8};     ///< m on either side that stays sharp.
    Overridable<float> maxBlur{3};        ///< Pixels of the picture at full size.

    DepthTextureMode Needs() const override { return DepthTextureMode::Depth; }
    void Render(const RenderTexture& source, RenderTexture& destination, const Camera& camera) override;
    static void Describe(TypeBuilder<DepthOfFieldSettings>& type);
};

/// A set of post-processing settings, shared by the cameras that use it. In content a ".asset" with "$type":
/// "PostProcessProfile" and its "effects" as a list of objects with "$type".
class PostProcessProfile : public Asset {
public:
    std::vector<std::shared_ptr<PostEffectSettings>> effects;

    /// The first settings of that kind, or null.
    template <class T>
    T* Get() const {
        for (const auto& effect : effects)
            if (auto* found = dynamic_cast<T*>(effect.get()))
                return found;
        return nullptr;
    }
    template <class T>
    bool Has() const {
        return Get<T>() != nullptr;
    }
    /// Adds settings of that kind when there are none.
    template <class T>
    T& GetOrAdd() {
        if (T* found = Get<T>())
            return *found;
        auto added = std::make_shared<T>();
        T& result = *added;
        effects.push_back(std::move(added));
        return result;
    }

    static void Describe(TypeBuilder<PostProcessProfile>& type);
};

/// Applies a profile to the camera on its object, after the camera's own image effects, while it is enabled.
class PostProcessVolume : public Component {
public:
    std::shared_ptr<PostProcessProfile> profile;

    static void Describe(TypeBuilder<PostProcessVolume>& type);
};

} // namespace engine
