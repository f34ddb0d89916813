/*
 * Draws post-processing effects by blitting a source picture into a destination through a
 * material. The built-in effects take their materials, and bloom its two working pictures, from
 * function statics made on first use, so every camera and settings object shares them. Each Render
 * therefore sets all its parameters again before it blits.
 */
#include "engine/render/image_effect.h"

#include "engine/reflect/type_builder.h"
#include "engine/render/graphics.h"
#include "engine/render/material.h"
#include "engine/render/texture.h"

namespace engine {

void ImageEffect::RenderImage(const RenderTexture& source, RenderTexture& destination) {
    Graphics::Blit(source, &destination, material.get());
}

void ImageEffect::Describe(TypeBuilder<ImageEffect>& type) {
    type.Base<Component>();
    type.Field("material", &ImageEffect::material);
}

namespace {

/// A material of a built-in effect shader, made once per kind.
Material& EffectMaterial(std::shared_ptr<Material>& slot, std::string_view shader) {
    // The shader name counts only while the slot is empty. Later calls return the same material
    // with the values it was last given.
    if (!slot)
        slot = std::make_shared<Material>(shader);
    return *slot;
}

std::shared_ptr<RenderTexture>& Sized(std::shared_ptr<RenderTexture>& slot, Vector2Int size) {
    // Raised to 1 before the comparison: a 1920x1 source halves to 960x0, which would otherwise
    // never match the stored 960x1 picture and would rebuild it on each call.
    size = glm::max(size, Vector2Int(1));
    if (!slot || slot->Size() != size)
        slot = std::make_shared<RenderTexture>(size.x, size.y, 0);
    return slot;
}

// The two pictures take turns as source and target of the blur, since a pass cannot read the
// picture it is writing.
struct BloomResources {
    std::shared_ptr<Material> prefilter, blur, combine;
    std::shared_ptr<RenderTexture> a, b;
};

struct SinglePass {
    std::shared_ptr<Material> material;
};

} // namespace

void PostEffectSettings::Describe(TypeBuilder<PostEffectSettings>& type) {
    type.Field("enabled", &PostEffectSettings::enabled);
}

void BloomSettings::Render(const RenderTexture& source, RenderTexture& destination, const Camera&) {
    static BloomResources resources;
    // Glow is blurred at half size, which also widens it cheaply.
    const Vector2Int half = source.Size() / 2;
    auto& a = Sized(resources.a, half);
    auto& b = Sized(resources.b, half);
    Material& prefilter = EffectMaterial(resources.prefilter, "Hidden/BloomPrefilter");
    // `Or` ignores a stored value that is not overridden, so these fallbacks are the defaults in
    // force. They repeat those in the header's initialisers and in ChangesPicture, and have to
    // change together with them.
    prefilter.SetFloat("_Threshold", threshold.Or(0.8f));
    Graphics::Blit(source, a.get(), &prefilter);
    Material& blur = EffectMaterial(resources.blur, "Hidden/Blur");
    // The radius counts full-size pixels but the blur runs at half size, so 4 becomes 2. A
    // negative radius counts as 0.
    const float spread = std::max(radius.Or(4), 0.f) * 0.5f;
    // Each round blurs sideways from a to b, then upright from b to a, so the result is in a
    // whatever the number of rounds.
    for (int pass = 0; pass < 2; ++pass) {
        blur.SetVector("_Direction", {spread, 0, 0, 0});
        Graphics::Blit(*a, b.get(), &blur);
        blur.SetVector("_Direction", {0, spread, 0, 0});
        Graphics::Blit(*b, a.get(), &blur);
    }
    Material& combine = EffectMaterial(resources.combine, "Hidden/BloomCombine");
    combine.SetTexture("_BloomTex", a);
    combine.SetFloat("_Intensity", intensity.Or(1));
    combine.SetColor("_Tint", tint.Or(Color::white));
    Graphics::Blit(source, &destination, &combine);
    // The blit has already drawn, and the material lives on in the static, so it is left without a
    // reference to a picture that Sized may replace.
    combine.SetTexture("_BloomTex", nullptr);
}

void EdgeSettings::Render(const RenderTexture& source, RenderTexture& destination, const Camera&) {
    static SinglePass pass;
    Material& material = EffectMaterial(pass.material, "Hidden/Edges");
    material.SetFloat("_Intensity", intensity.Or(1));
    material.SetFloat("_DepthSensitivity", depthSensitivity.Or(1));
    material.SetFloat("_ColorSensitivity", colorSensitivity.Or(0.5f));
    material.SetColor("_EdgeColor", edgeColor.Or(Color(0.05f, 0.05f, 0.1f, 1)));
    material.SetFloat("_Thickness", thickness.Or(1));
    Graphics::Blit(source, &destination, &material);
}

void DepthOfFieldSettings::Render(const RenderTexture& source, RenderTexture& destination, const Camera&) {
    static SinglePass pass;
    Material& material = EffectMaterial(pass.material, "Hidden/DepthOfField");
    material.SetFloat("_FocusDistance", focusDistance.Or(10));
    // Keeps the shader from getting a zero or negative range: 0 becomes 0.01.
    material.SetFloat("_FocusRange", std::max(focusRange.Or(8), 0.01f));
    material.SetFloat("_MaxBlur", std::max(maxBlur.Or(3), 0.f));
    Graphics::Blit(source, &destination, &material);
}

void BloomSettings::Describe(TypeBuilder<BloomSettings>& type) {
    // Brings in `enabled`, which is registered only by the base and so is missing from the fields
    // listed here.
    type.Base<PostEffectSettings>();
    type.Field("intensity", &BloomSettings::intensity);
    type.Field("threshold", &BloomSettings::threshold);
    type.Field("radius", &BloomSettings::radius);
    type.Field("tint", &BloomSettings::tint);
}

void EdgeSettings::Describe(TypeBuilder<EdgeSettings>& type) {
    type.Base<PostEffectSettings>();
    type.Field("intensity", &EdgeSettings::intensity);
    type.Field("depthSensitivity", &EdgeSettings::depthSensitivity);
    type.Field("colorSensitivity", &EdgeSettings::colorSensitivity);
    type.Field("edgeColor", &EdgeSettings::edgeColor);
    type.Field("thickness", &EdgeSettings::thickness);
}

void DepthOfFieldSettings::Describe(TypeBuilder<DepthOfFieldSettings>& type) {
    type.Base<PostEffectSettings>();
    type.Field("focusDistance", &DepthOfFieldSettings::focusDistance);
    type.Field("focusRange", &DepthOfFieldSettings::focusRange);
    type.Field("maxBlur", &DepthOfFieldSettings::maxBlur);
}

void PostProcessProfile::Describe(TypeBuilder<PostProcessProfile>& type) {
    type.Base<Asset>();
    // One list holds settings of different kinds through pointers to their base. Order matters
    // when a kind occurs twice, as Get returns the first match.
    type.Field("effects", &PostProcessProfile::effects);
}

void PostProcessVolume::Describe(TypeBuilder<PostProcessVolume>& type) {
    type.Base<Component>();
    type.Field("profile", &PostProcessVolume::profile);
}

} // namespace engine
