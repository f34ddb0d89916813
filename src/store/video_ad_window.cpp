#include "store/video_ad_window.h"

#include "ads/policy/video_behaviour.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "ui/core/window.h"

namespace holdvane {

void VideoAdWindow::Describe(engine::TypeBuilder<VideoAdWindow>& type) {
    type.Base<engine::Component>();
    type.Field("videoAdKey", &VideoAdWindow::videoAdKey);
}

void VideoAdWindow::OnCreate() {
    window = GetComponent<Velmoran::UI::Window>();
    if (window)
        window->WillShow.Add(this, &VideoAdWindow::WindowWillShow);
}

void VideoAdWindow::OnDestroy() {
    if (window)
        window->WillShow.RemoveAll(this);
}

void VideoAdWindow::WindowWillShow() {
    // Asking is enough: without a ready video the ad policy starts loading one.
    VideoBehaviour::IsAvailable(videoAdKey);
}

} // namespace holdvane
