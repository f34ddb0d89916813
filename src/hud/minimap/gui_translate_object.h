#pragma once

#include "engine/math/vector.h"
#include "engine/scene/component.h"

namespace holdvane {

/// Slides an element between the spot it was made at (shown) and a hidden spot, easing out in real time, so that it
/// moves alike in slow motion and in a pause. It is disabled at rest and works only while a slide runs.
class GuiTranslateObject : public engine::Component {
public:
    void Show();
    void Hide();
    /// Moves the element and both of its spots by `del`, along its own axes.
    void TranslateObject(engine::Vector3 del);
    /// Puts the element at once where it shows.
    void FixShowPos();
    bool Showing() const { return show; }

    bool useLocalPos = false;
    float speed = 0.5f; ///< growth of the easing share per second: the share reaches 1 after 1 / speed s
    engine::Vector3 hideOrDeltaPos{0};
    bool delta = false; ///< `hideOrDeltaPos` is an offset from the shown spot
    bool hideAtAwake = false;
    bool showAnimAtAwake = false;
    bool disableObjectAfterHide = false;
    bool is3D = false; ///< keep the hidden spot's own z

    static void Describe(engine::TypeBuilder<GuiTranslateObject>& type);

private:
    void OnCreate() override;
    void OnFrame() override;
    void StartSlide(bool towardsShown);
    engine::Vector3 Current() const;
    void Put(engine::Vector3 at);

    engine::Vector3 showPos{0}, showPosLocal{0};
    engine::Vector3 hidePos{0}, hidePosLocal{0};
    bool show = true;
    float tmpTime = 0;
    bool awaked = false;
};

} // namespace holdvane
