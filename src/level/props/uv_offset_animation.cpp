/*
 * Shifts the texture offset of a material a little every frame. OnStart finds the material, makes
 * its textures repeat and sets the starting offset; OnFrame then moves vOffset by the smooth or
 * the step rule and ApplyOffset writes it to each listed texture. The two axes run independently,
 * each with its own speed or step list.
 */
#include "level/props/uv_offset_animation.h"

#include "engine/core/time.h"
#include "engine/reflect/type_builder.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"
#include "engine/scene/scene_object.h"

namespace holdvane {

namespace {

/// Runs an axis on while it is within [-1, 1), else puts it back to its restart value.
void Scroll(float& offset, float speed, float restart, float dt) {
    // The test comes before the move, so an offset can pass 1 for one frame: 0.98 plus 0.05 is
    // shown as 1.03, and the next frame restarts it. The excess is dropped.
    if (UVOffsetAnimation::Between(offset, -1, 1))
        offset += speed * dt;
    else
        offset = restart;
}

/// Takes the next step of a list, or back to 0 from 1 and beyond; the list moves on either way.
void Jump(float& offset, const std::vector<float>& steps, int& next) {
    if (steps.empty())
        return;
    // With the single step 0.25 the offset goes 0, 0.25, 0.5, 0.75, 1 and back to 0. The call that
    // returns to 0 uses up a list entry without adding it.
    if (offset < 1)
        offset += steps[static_cast<std::size_t>(next)];
    else
        offset = 0;
    next = (next + 1) % static_cast<int>(steps.size());
}

} // namespace

void UVOffsetAnimation::OnStart() {
    UVStepPerSecond = 1;
    // A material that is already set wins; the renderer's shared one is only the fallback.
    if (!mat)
        if (const auto renderer = GetComponent<engine::Renderer>())
            mat = renderer->SharedMaterial();
    // A scrolled picture wraps around rather than smearing its edge.
    if (mat)
        for (const std::string& texture : TextureToChange)
            if (const auto picture = mat->Properties().GetTexture(texture))
                picture->wrapMode = engine::WrapMode::Repeat;
    vOffset = engine::Vector3(0);
    if (IsStartFromBottam) {
        // Going up, the axis starts and restarts at -1, so one run covers two picture widths
        // instead of one.
        if (SmoothHorizontalUVSpeed != 0)
            vOffset.x = xVal = SmoothHorizontalUVSpeed > 0 ? -1.f : 1.f;
        if (SmoothVerticleUVSpeed != 0)
            vOffset.y = yVal = SmoothVerticleUVSpeed > 0 ? -1.f : 1.f;
    } else {
        xVal = yVal = 0;
    }
    ApplyOffset();
}

void UVOffsetAnimation::OnFrame() {
    if (animationType == AnimationType::Smooth)
        SmoothStep(engine::Time::Delta());
    else
        StepStep(engine::Time::SmoothDelta());
    ApplyOffset();
}

void UVOffsetAnimation::SmoothStep(float dt) {
    Scroll(vOffset.x, SmoothHorizontalUVSpeed, xVal, dt);
    Scroll(vOffset.y, SmoothVerticleUVSpeed, yVal, dt);
}

void UVOffsetAnimation::StepStep(float dt) {
    animationFlicker += dt;
    if (animationFlicker < 1 / UVStepPerSecond)
        return;
    Jump(vOffset.y, VerticleUV, nextVUVStep);
    Jump(vOffset.x, HorizontalUV, nextHUVStep);
    // Time beyond the interval is dropped, so steps never bunch up after a slow frame but come
    // slightly later than the exact rate.
    animationFlicker = 0;
}

// Without a material the offsets still advance each frame; they are just not written.
void UVOffsetAnimation::ApplyOffset() {
    if (!mat)
        return;
    for (const std::string& texture : TextureToChange)
        mat->SetTextureOffset(texture, {vOffset.x, vOffset.y});
}

void UVOffsetAnimation::Describe(engine::TypeBuilder<UVOffsetAnimation>& type) {
    type.Base<engine::Component>();
    type.Field("mat", &UVOffsetAnimation::mat);
    type.Field("IsStartFromBottam", &UVOffsetAnimation::IsStartFromBottam);
    type.Field("AnimationType", &UVOffsetAnimation::animationType);
    type.Field("SmoothVerticleUVSpeed", &UVOffsetAnimation::SmoothVerticleUVSpeed);
    type.Field("SmoothHorizontalUVSpeed", &UVOffsetAnimation::SmoothHorizontalUVSpeed);
    type.Field("UVStepPerSecond", &UVOffsetAnimation::UVStepPerSecond);
    type.Field("VerticleUV", &UVOffsetAnimation::VerticleUV);
    type.Field("HorizontalUV", &UVOffsetAnimation::HorizontalUV);
    type.Field("TextureToChange", &UVOffsetAnimation::TextureToChange);
}

} // namespace holdvane
