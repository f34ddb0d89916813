/*
 * Drives two separate loading displays and a small scene helper. `LoadingBar` listens to
 * `LoadingUtility` while enabled and turns each published value into text and a fill amount.
 * `LoadingHandler` spreads its fragments around a circle at start, then moves the head each frame
 * and has every fragment work out its own alpha from the head and the trail's end.
 */
#include "services/loading/loading_bar.h"

#include "engine/canvas/image.h"
#include "engine/canvas/rect_transform.h"
#include "engine/canvas/text.h"
#include "engine/core/time.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "services/loading/loading_utility.h"
#include "services/services_types.h"

#include <cmath>
#include <numbers>

namespace holdvane {

namespace {
/// Brings a share of a turn back into 0..1, for values at most one turn outside.
float Wrap(float value) {
    // Takes off or adds a single turn: 1.2 becomes 0.2 and -0.25 becomes 0.75, but 2.5 would stay
    // outside at 1.5. Exactly 1 is left as it is.
    if (value > 1)
        return value - 1;
    if (value < 0)
        return value + 1;
    return value;
}
} // namespace

// Starts from 0 whatever value `LoadingUtility` holds; the parent stays hidden until the next
// change is published.
void LoadingBar::OnEnable() {
    if (text)
        text->SetText("0");
    if (slider)
        slider->SetFillAmount(0);
    if (parent)
        parent->SetActive(false);
    LoadingUtility::LoadingValueChanged.Add(this, &LoadingBar::Show);
}

void LoadingBar::OnDisable() {
    LoadingUtility::LoadingValueChanged.Remove(this, &LoadingBar::Show);
}

void LoadingBar::Show(std::int32_t value) {
    if (parent)
        parent->SetActive(true);
    if (text)
        text->SetText(std::to_string(value));
    // The fill amount is a share, so a progress of 40 fills 0.4 of the bar.
    if (slider)
        slider->SetFillAmount(static_cast<float>(value) / 100.f);
}

void LoadingBar::Describe(engine::TypeBuilder<LoadingBar>& type) {
    type.Base<engine::Component>();
    type.Field("text", &LoadingBar::text);
    type.Field("slider", &LoadingBar::slider);
    type.Field("parent", &LoadingBar::parent);
}

void LoadingFragment::Init(float percent, float radius) {
    fragmentPercent = percent;
    img = GetComponent<engine::Image>();
    if (img)
        baseColor = img->GetColor();
    // The angle starts on the positive x axis: a share of 0.25 with radius 100 lands at about (0,
    // 100).
    const float angle = 2.f * std::numbers::pi_v<float> * percent;
    const engine::Vector2 at(std::cos(angle) * radius, std::sin(angle) * radius);
    if (const engine::Ref<engine::RectTransform> rect = GetComponent<engine::RectTransform>())
        rect->SetAnchoredPosition(at);
    else
        GetTransform().SetLocalPosition(engine::Vector3(at, 0));
}

void LoadingFragment::RefreshImage(float maxPercent, float minPercent, float disparity) {
    // `a` is how far the head is past this fragment, `b` how far the trail's end is. With the head
    // at 0.25, a disparity of 0.5 and forward rotation, the end wraps to 0.75; a fragment at 0.125
    // gets a = 0.125 and b = 0.625, so alpha is 0.25. A fragment at 0.5 gets a = 0.75 and b =
    // 0.25, lies outside the trail and is hidden.
    const float a = Wrap(maxPercent - fragmentPercent);
    const float b = Wrap(minPercent - fragmentPercent);
    const float alpha = b > a && disparity != 0 ? a / disparity : 0.f;
    if (img) {
        engine::Color color = baseColor;
        color.a = alpha;
        img->SetColor(color);
    }
}

float LoadingFragment::Alpha() const {
    return img ? img->GetColor().a : 0.f;
}

void LoadingFragment::Describe(engine::TypeBuilder<LoadingFragment>& type) {
    type.Base<engine::Component>();
}

void LoadingHandler::OnStart() {
    Init();
}

// Fragments are set up before the first `Refresh`, which needs their shares and images. Eight
// entries get 0, 0.125 and so on to 0.875; an empty reference still uses up its place, leaving a
// gap.
void LoadingHandler::Init() {
    const auto count = static_cast<float>(fragments.size());
    for (std::size_t i = 0; i < fragments.size(); ++i)
        if (fragments[i])
            fragments[i]->Init(static_cast<float>(i) / count, radius);
    maxPercent = 0;
    // Taken from the speed only here: if the sign of `rotationSpeed` changes later, the trail
    // keeps its side until `Init` runs again.
    direction = rotationSpeed >= 0 ? 1.f : -1.f;
    minPercent = Wrap(0 - disparity * direction);
    Refresh();
}

void LoadingHandler::OnFrame() {
    maxPercent = Wrap(maxPercent + rotationSpeed * engine::Time::Delta());
    // Worked out from the head each frame rather than moved by itself, so the trail's length
    // cannot drift.
    minPercent = Wrap(maxPercent - disparity * direction);
    Refresh();
}

void LoadingHandler::Refresh() {
    for (const engine::Ref<LoadingFragment>& fragment : fragments)
        if (fragment)
            fragment->RefreshImage(maxPercent, minPercent, disparity);
}

void LoadingHandler::Describe(engine::TypeBuilder<LoadingHandler>& type) {
    type.Base<engine::Component>();
    type.Field("fragments", &LoadingHandler::fragments);
    type.Field("radius", &LoadingHandler::radius);
    type.Field("rotationSpeed", &LoadingHandler::rotationSpeed);
    type.Field("disparity", &LoadingHandler::disparity);
}

void SetSceneAsActive::OnStart() {
    engine::Scenes::SetActive(Object().GetScene());
}

void SetSceneAsActive::Describe(engine::TypeBuilder<SetSceneAsActive>& type) {
    type.Base<engine::Component>();
}

void RegisterLoadingTypes() {
    engine::TypeRegistry::Add<LoadingBar, LoadingFragment, LoadingHandler, SetSceneAsActive>();
}

} // namespace holdvane
