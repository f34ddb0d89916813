#pragma once

#include "engine/scene/component.h"

#include <string>

namespace Velmoran::UI {
class Window;
}

namespace holdvane {

/// Makes sure a rewarded video is on its way whenever the window on the same object is about to show, so that its
/// video button finds one ready.
class VideoAdWindow : public engine::Component {
public:
    /// The rewarded-video placement asked about.
    std::string videoAdKey;

    static void Describe(engine::TypeBuilder<VideoAdWindow>& type);

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    void WindowWillShow();

    engine::Ref<Velmoran::UI::Window> window;
};

} // namespace holdvane
