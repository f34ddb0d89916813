/*
 * Draws full-screen picture effects by setting shader parameters on a material and blitting the
 * source picture through it into the destination. The image effects hold a material per component
 * and take their parameters from plain fields, or, for blackout and drunk, from setters that write
 * straight into the material. The settings classes share one material per kind and read
 * overridable values that fall back to 0. The sun shafts first project their sun onto the picture
 * and pass it on unchanged when there is nothing to draw. The Describe functions register the
 * types and their fields with the engine.
 */
#include "presentation/effects/camera_image_effects.h"

#include "engine/core/time.h"
#include "engine/reflect/type_builder.h"
#include "engine/render/graphics.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/texture.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"

#include <string_view>

namespace holdvane {

namespace {

/// The effect's own material, or one of the kind's shader made once.
engine::Material& MaterialOf(std::shared_ptr<engine::Material>& slot, std::string_view shader) {
    // The shader name counts only while the slot is empty; a material already there is returned as
    // it is, whatever shader it uses. Callers that share a slot therefore have to pass the same
    // name, as a setter and its RenderImage do.
    if (!slot)
        slot = std::make_shared<engine::Material>(shader);
    return *slot;
}

void Draw(const engine::RenderTexture& source, engine::RenderTexture& destination, engine::Material& material) {
    engine::Graphics::Blit(source, &destination, &material);
}

} // namespace

void VortexEffect::RenderImage(const engine::RenderTexture& source, engine::RenderTexture& destination) {
    engine::Material& m = MaterialOf(material, "Hidden/Effects/Vortex");
    m.SetFloat("_Angle", angle);
    // The shader takes four-component vectors, so a two-component value fills the first two and
    // the rest are zero: the default centre goes over as (0.5, 0.5, 0, 0).
    m.SetVector("_Center", {center.x, center.y, 0, 0});
    m.SetVector("_Radius", {radius.x, radius.y, 0, 0});
    Draw(source, destination, m);
}

void TwirlEffect::RenderImage(const engine::RenderTexture& source, engine::RenderTexture& destination) {
    engine::Material& m = MaterialOf(material, "Hidden/Effects/Twirl");
    m.SetFloat("_Angle", angle);
    m.SetVector("_Center", {center.x, center.y, 0, 0});
    Draw(source, destination, m);
}

void BlackoutEffect::SetTransition(float value) {
    // The value is kept nowhere but in the material, so it holds for later frames until the next
    // call. Calling this before the first RenderImage is fine: whichever comes first makes the
    // material and the other finds it in the slot.
    MaterialOf(material, "Hidden/Effects/Blackout").SetFloat("_Transition", value);
}

void SunShaftsEffect::OnCreate() {
    // Checked once, at creation. A sun assigned later does not switch the effect on by itself, and
    // a sun lost later leaves it enabled, with RenderImage only copying the picture.
    if (!sunTransform)
        SetEnabled(false);
}

std::optional<engine::Vector2> SunShaftsEffect::SunOnScreen(const engine::Camera& camera) const {
    if (!sunTransform)
        return std::nullopt;
    // A directional light stands infinitely far against the way it shines, so it keeps its place on screen however
    // the camera moves; anything else shines from where it is.
    const auto light = sunTransform->GetComponent<engine::Light>();
    // Starting from the camera's own position cancels its movement out. With the camera at (0, 10,
    // 0), a light shining along (0, -1, 0) and a far plane of 1000, the point is (0, 1010, 0),
    // straight above the camera wherever it goes.
    const engine::Vector3 from = light && light->type == engine::LightType::Directional
                                     ? camera.GetTransform().Position() - sunTransform->Forward() * camera.farClipPlane
                                     : sunTransform->Position();
    const engine::Vector3 at = camera.WorldToViewportPoint(from);
    // Depth must be positive, since a point behind the camera would otherwise project to a
    // misleading place on the picture. Written as a negation, the test also turns away a depth
    // that is not a number. Only depth is tested: a sun in front but outside the frame still
    // returns a position, with x or y below 0 or above 1.
    if (!(at.z > 0))
        return std::nullopt;
    return engine::Vector2(at.x, at.y);
}

void SunShaftsEffect::RenderImage(const engine::RenderTexture& source, engine::RenderTexture& destination) {
    const auto camera = GetComponent<engine::Camera>();
    const auto sun = camera ? SunOnScreen(*camera) : std::nullopt;
    if (!sun) {
        // The destination has to be filled even without rays, or the next user of it would not get
        // this frame's picture. The plain blit does that without making a material.
        engine::Graphics::Blit(source, &destination);
        return;
    }
    engine::Material& m = MaterialOf(material, "Hidden/Effects/SunShafts");
    m.SetVector("_SunPosition", {sun->x, sun->y, 0, 0});
    m.SetVector("_SunColor", {sunColor.r, sunColor.g, sunColor.b, sunColor.a});
    m.SetFloat("_Intensity", intensity);
    m.SetFloat("_Threshold", threshold);
    Draw(source, destination, m);
}

void DrunkEffect::SetIntensity(float value) {
    MaterialOf(material, "Hidden/Effects/Drunk").SetFloat("_Intensity", value);
}

void BlackoutEffect::RenderImage(const engine::RenderTexture& source, engine::RenderTexture& destination) {
    // Nothing is set here, because SetTransition has already left its value in the same material;
    // before its first call the shader's own default applies.
    Draw(source, destination, MaterialOf(material, "Hidden/Effects/Blackout"));
}

void EdgeDetectionEffect::RenderImage(const engine::RenderTexture& source, engine::RenderTexture& destination) {
    engine::Material& m = MaterialOf(material, "Hidden/Effects/EdgeDetect");
    m.SetFloat("_EdgesOnly", edgesOnly);
    m.SetFloat("_SampleDistance", sampleDistance);
    Draw(source, destination, m);
}

void DrunkEffect::RenderImage(const engine::RenderTexture& source, engine::RenderTexture& destination) {
    engine::Material& m = MaterialOf(material, "Hidden/Effects/Drunk");
    // Sent anew at each draw so that the picture keeps moving; the intensity stays as SetIntensity
    // last left it.
    m.SetFloat("_Time", engine::Time::Now());
    Draw(source, destination, m);
}

void ColorGradingSettings::Render(const engine::RenderTexture& source, engine::RenderTexture& destination,
                                  const engine::Camera&) {
    // One material serves all instances of this kind and lives until the program ends. Sharing
    // works because each parameter is written again right before the draw, so no value from
    // another instance carries over; a parameter added later has to be set here on each call too.
    static std::shared_ptr<engine::Material> shared;
    engine::Material& m = MaterialOf(shared, "Hidden/Effects/ColorGrading");
    // An unset override counts as 0, the same fallback that ChangesPicture uses, so both agree on
    // what leaves the picture alone.
    m.SetFloat("_HueShift", hueShift.Or(0));
    m.SetFloat("_Saturation", saturation.Or(0));
    Draw(source, destination, m);
}

void SpeedLinesSettings::Render(const engine::RenderTexture& source, engine::RenderTexture& destination,
                                const engine::Camera&) {
    static std::shared_ptr<engine::Material> shared;
    engine::Material& m = MaterialOf(shared, "Hidden/Effects/SpeedLines");
    m.SetFloat("_Strength", strength.Or(0));
    m.SetFloat("_Time", engine::Time::Now());
    Draw(source, destination, m);
}

void LensDistortionSettings::Render(const engine::RenderTexture& source, engine::RenderTexture& destination,
                                    const engine::Camera&) {
    static std::shared_ptr<engine::Material> shared;
    engine::Material& m = MaterialOf(shared, "Hidden/Effects/LensDistortion");
    m.SetFloat("_Intensity", intensity.Or(0));
    Draw(source, destination, m);
}

void RipplesSettings::Render(const engine::RenderTexture& source, engine::RenderTexture& destination,
                             const engine::Camera&) {
    static std::shared_ptr<engine::Material> shared;
    engine::Material& m = MaterialOf(shared, "Hidden/Effects/Ripples");
    m.SetFloat("_Strength", strength.Or(0));
    m.SetFloat("_Time", engine::Time::Now());
    Draw(source, destination, m);
}

void BlackBarsSettings::Render(const engine::RenderTexture& source, engine::RenderTexture& destination,
                               const engine::Camera&) {
    static std::shared_ptr<engine::Material> shared;
    engine::Material& m = MaterialOf(shared, "Hidden/Effects/BlackBars");
    m.SetFloat("_Size", size.Or(0));
    Draw(source, destination, m);
}

void VortexEffect::Describe(engine::TypeBuilder<VortexEffect>& type) {
    type.Base<engine::ImageEffect>();
    type.Field("angle", &VortexEffect::angle);
    type.Field("center", &VortexEffect::center);
    type.Field("radius", &VortexEffect::radius);
}
void TwirlEffect::Describe(engine::TypeBuilder<TwirlEffect>& type) {
    type.Base<engine::ImageEffect>();
    type.Field("angle", &TwirlEffect::angle);
    type.Field("center", &TwirlEffect::center);
}
// No field is registered, since the transition lives in the material and not in a member.
void BlackoutEffect::Describe(engine::TypeBuilder<BlackoutEffect>& type) {
    type.Base<engine::ImageEffect>();
}
void EdgeDetectionEffect::Describe(engine::TypeBuilder<EdgeDetectionEffect>& type) {
    type.Base<engine::ImageEffect>();
    type.Field("edgesOnly", &EdgeDetectionEffect::edgesOnly);
    type.Field("sampleDistance", &EdgeDetectionEffect::sampleDistance);
}
void SunShaftsEffect::Describe(engine::TypeBuilder<SunShaftsEffect>& type) {
    type.Base<engine::ImageEffect>();
    type.Field("sunTransform", &SunShaftsEffect::sunTransform);
    type.Field("sunColor", &SunShaftsEffect::sunColor);
    type.Field("intensity", &SunShaftsEffect::intensity);
    type.Field("threshold", &SunShaftsEffect::threshold);
}
void DrunkEffect::Describe(engine::TypeBuilder<DrunkEffect>& type) {
    type.Base<engine::ImageEffect>();
}
// These register under the settings base instead of the image effect base, and each field is
// registered as a whole overridable, not as a bare float.
void ColorGradingSettings::Describe(engine::TypeBuilder<ColorGradingSettings>& type) {
    type.Base<engine::PostEffectSettings>();
    type.Field("hueShift", &ColorGradingSettings::hueShift);
    type.Field("saturation", &ColorGradingSettings::saturation);
}
void SpeedLinesSettings::Describe(engine::TypeBuilder<SpeedLinesSettings>& type) {
    type.Base<engine::PostEffectSettings>();
    type.Field("strength", &SpeedLinesSettings::strength);
}
void LensDistortionSettings::Describe(engine::TypeBuilder<LensDistortionSettings>& type) {
    type.Base<engine::PostEffectSettings>();
    type.Field("intensity", &LensDistortionSettings::intensity);
}
void RipplesSettings::Describe(engine::TypeBuilder<RipplesSettings>& type) {
    type.Base<engine::PostEffectSettings>();
    type.Field("strength", &RipplesSettings::strength);
}
void BlackBarsSettings::Describe(engine::TypeBuilder<BlackBarsSettings>& type) {
    type.Base<engine::PostEffectSettings>();
    type.Field("size", &BlackBarsSettings::size);
}

} // namespace holdvane
