/*
 * Eases a bar and a percentage towards the last reported progress. OnProgress stores the target,
 * and OnFrame closes part of the remaining gap each frame and redraws until the two values are
 * equal. The camera and its transform are static, so the panels share whatever the latest OnCreate
 * stored.
 */
#include "voxel/objects/attachments/progress_panel.h"

#include "engine/canvas/canvas.h"
#include "engine/canvas/image.h"
#include "engine/canvas/text.h"
#include "engine/reflect/type_builder.h"
#include "engine/render/camera.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "multiplayer/multiplayer_init_voxel.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace holdvane {

void ProgressPanel::OnCreate() {
    if (!canvas)
        canvas = GetComponent<engine::Canvas>();
    currentProgress = targetProgress;
    camera = MultiplayerInitVoxel::GameplayCamera;
    if (!canvas || !camera) {
        SetEnabled(false);
        return;
    }
    canvas->worldCamera = camera;
    cameraTransform = engine::Ref<engine::Transform>(&camera->GetTransform());
}

void ProgressPanel::OnProgress(float value) {
    float target = std::clamp(value, 0.f, 1.f);
    // Turned round after the clamp, so the target stays within 0 to 1: 0.3 becomes 0.7.
    if (inverseProgress)
        target = 1 - target;
    targetProgress = target;
    // A hidden panel does not glide: it shows the value at once when it comes up.
    if (!Object().ActiveInHierarchy())
        Show(targetProgress, static_cast<int>(targetProgress * 100));
}

void ProgressPanel::OnFrame() {
    if (cameraTransform)
        GetTransform().LookAt(GetTransform().Position() + cameraTransform->Forward());
    if (currentProgress == targetProgress)
        return;
    // Takes 15% of the gap per frame, whatever the frame time: from 1 towards 0 it gives 0.85,
    // then 0.7225. Each step shrinks with the gap, so the snap below is what ends the glide.
    currentProgress += (targetProgress - currentProgress) * 0.15f;
    const float larger = std::max(std::abs(currentProgress), std::abs(targetProgress));
    // The tolerance is relative to the larger value. Towards a target of 0 the gap is itself that
    // larger value, so the relative part can't be met and only the tiny denormal floor ends the
    // glide.
    if (std::abs(currentProgress - targetProgress) <
        std::max(1e-6f * larger, 8 * std::numeric_limits<float>::denorm_min()))
        currentProgress = targetProgress;
    // Rounds to the nearest percent with a floor of 1, so 0.004 reads as 1%.
    Show(currentProgress, std::max(1, static_cast<int>(std::nearbyint(currentProgress * 100))));
}

void ProgressPanel::Show(float progress, int percent) {
    if (progressSlider)
        progressSlider->SetFillAmount(progress);
    if (progressValue)
        progressValue->SetText(fmt::format("{}%", percent));
}

void ProgressPanel::OnDestroy() {
    OnDestroyCallback.Raise(*this);
}

void ProgressPanel::Describe(engine::TypeBuilder<ProgressPanel>& type) {
    type.Base<engine::Component>();
    type.Field("progressSlider", &ProgressPanel::progressSlider);
    type.Field("progressValue", &ProgressPanel::progressValue);
    type.Field("canvas", &ProgressPanel::canvas);
    type.Field("targetProgress", &ProgressPanel::targetProgress);
    type.Field("inverseProgress", &ProgressPanel::inverseProgress);
    type.Field("currentProgress", &ProgressPanel::currentProgress);
}

} // namespace holdvane
