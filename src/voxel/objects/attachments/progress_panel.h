#pragma once

#include "engine/core/ref.h"
#include "engine/scene/component.h"
#include "voxel/objects/attachments/attachment_data.h"

namespace engine {
class Camera;
class Canvas;
class Image;
class Text;
class Transform;
template <class T>
class TypeBuilder;
} // namespace engine

namespace holdvane {

/// A small world-space panel above a target that shows how much of its voxels still stand: a bar and a
/// percentage, which glide to each new value and face the same way as the gameplay camera.
class ProgressPanel : public engine::Component, public IStateAndProgress {
public:
    void StateChanged(bool) override {}
    void OnProgress(float value) override;

    float TargetProgress() const { return targetProgress; }
    float CurrentProgress() const { return currentProgress; }

    engine::Ref<engine::Image> progressSlider;
    engine::Ref<engine::Text> progressValue;
    /// The canvas on the same object when not set.
    engine::Ref<engine::Canvas> canvas;
    bool inverseProgress = false;

    static void Describe(engine::TypeBuilder<ProgressPanel>& type);

protected:
    void OnCreate() override;
    void OnFrame() override;
    void OnDestroy() override;

private:
    void Show(float progress, int percent);

    float targetProgress = 1;
    float currentProgress = 1;
    static inline engine::Ref<engine::Camera> camera;
    static inline engine::Ref<engine::Transform> cameraTransform;
};

} // namespace holdvane
