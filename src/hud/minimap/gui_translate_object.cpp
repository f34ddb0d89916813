/*
 * Moves an element between a shown and a hidden position. OnCreate records both spots and leaves
 * the component disabled; Show and Hide stamp the time, set the direction and enable it. OnFrame
 * then closes in on the chosen spot and disables the component again on arrival.
 */
#include "hud/minimap/gui_translate_object.h"

#include "engine/core/time.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"

#include <algorithm>

namespace holdvane {

namespace {

constexpr float ArrivalDistance = 0.03f; ///< closer than this to its spot, the element is put on it

} // namespace

void GuiTranslateObject::OnCreate() {
    engine::Transform& trans = GetTransform();
    showPos = trans.Position();
    showPosLocal = trans.LocalPosition();
    const engine::Vector3 shown = useLocalPos ? showPosLocal : showPos;
    // With delta set, a shown spot of (100, 0, 0) and an offset of (-300, 0, 0) hide the element
    // at (-200, 0, 0). The result is in local or world space, whichever useLocalPos selects.
    hidePos = delta ? shown + hideOrDeltaPos : hideOrDeltaPos;
    if (!is3D)
        hidePos.z = shown.z;
    hidePosLocal = hidePos;
    if (hideAtAwake) {
        show = false;
        Put(hidePos);
    }
    awaked = true;
    // Must come before Show below, which enables the component again for the opening slide.
    SetEnabled(false);
    if (showAnimAtAwake) {
        Put(hidePos);
        Show();
    }
}

void GuiTranslateObject::Show() {
    StartSlide(true);
}

void GuiTranslateObject::Hide() {
    StartSlide(false);
}

void GuiTranslateObject::StartSlide(bool towardsShown) {
    tmpTime = engine::Time::UnscaledNow();
    show = towardsShown;
    SetEnabled(true);
}

engine::Vector3 GuiTranslateObject::Current() const {
    return useLocalPos ? GetTransform().LocalPosition() : GetTransform().Position();
}

void GuiTranslateObject::Put(engine::Vector3 at) {
    if (useLocalPos)
        GetTransform().SetLocalPosition(at);
    else
        GetTransform().SetPosition(at);
}

void GuiTranslateObject::OnFrame() {
    // The share grows with time since the start: at speed 0.5 it is 0.5 after one second and 1
    // after two.
    const float f = std::clamp((engine::Time::UnscaledNow() - tmpTime) * speed, 0.f, 1.f);
    const engine::Vector3 target = show ? (useLocalPos ? showPosLocal : showPos) : hidePos;
    const engine::Vector3 current = Current();
    if (engine::Distance(current, target) > ArrivalDistance) {
        // The step is a share of the distance still left, measured from where the element is now,
        // so a reversal in mid-slide starts without a jump.
        Put(current + (target - current) * f);
        return;
    }
    Put(target);
    SetEnabled(false);
    if (!show && disableObjectAfterHide)
        Object().SetActive(false);
}

void GuiTranslateObject::TranslateObject(engine::Vector3 del) {
    // Before OnCreate the spots are not recorded yet, and it would overwrite any shift made here.
    if (!awaked)
        return;
    showPos += del;
    showPosLocal += del;
    hidePos += del;
    hidePosLocal += del;
    engine::Transform& trans = GetTransform();
    trans.SetPosition(trans.Position() + trans.Rotation() * del);
}

void GuiTranslateObject::FixShowPos() {
    Put(useLocalPos ? showPosLocal : showPos);
    // Ends a running slide, which would otherwise move the element again on the next frame.
    SetEnabled(false);
}

void GuiTranslateObject::Describe(engine::TypeBuilder<GuiTranslateObject>& type) {
    type.Base<engine::Component>();
    type.Field("useLocalPos", &GuiTranslateObject::useLocalPos);
    type.Field("speed", &GuiTranslateObject::speed);
    type.Field("hideOrDeltaPos", &GuiTranslateObject::hideOrDeltaPos);
    type.Field("delta", &GuiTranslateObject::delta);
    type.Field("hideAtAwake", &GuiTranslateObject::hideAtAwake);
    type.Field("showAnimAtAwake", &GuiTranslateObject::showAnimAtAwake);
    type.Field("disableObjectAfterHide", &GuiTranslateObject::disableObjectAfterHide);
    type.Field("is3D", &GuiTranslateObject::is3D);
    type.Command("Show", &GuiTranslateObject::Show);
    type.Command("Hide", &GuiTranslateObject::Hide);
    type.Command("FixShowPos", &GuiTranslateObject::FixShowPos);
}

} // namespace holdvane
