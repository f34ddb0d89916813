/*
 * Drives the drift and stunt panels through one shared cycle. `Starting` lights the background,
 * `Succeed` or `Fail` ends the run and starts the `Ended` routine, and that shows the result for
 * `endTime` before it hides everything again. While the routine runs no new run can start. The
 * heal fill is independent of this cycle and eases towards its target on each frame. Each derived
 * panel puts itself in a static slot on creation, and `Instance` searches the scene when that slot
 * is empty.
 */
#include "hud/panels/score_panels.h"

#include "engine/canvas/image.h"
#include "engine/core/log.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "hud/texts/gameplay_text.h"
#include "hud/texts/screen_position.h"
#include "multiplayer/multiplayer_car_controller_voxel.h"
#include "multiplayer/multiplayer_init_voxel.h"

namespace holdvane {

namespace {

// The search result is stored, so a successful search happens once. It can still come back empty
// when the scene has no such panel, and the next call then logs and searches again.
template <class Panel>
engine::Ref<Panel> FindPanel(engine::Ref<Panel>& slot) {
    if (!slot) {
        engine::LogError("FOOOOOT");
        slot = engine::Scenes::FindComponent<Panel>();
    }
    return slot;
}

} // namespace

// Both panels ------------------------------------------------------------------------------------------------------

void HUDScorePanel::OnCreate() {
    if (heart)
        heart->SetActive(false);
    if (background) {
        // Taken before any tint is applied: this is the colour that `OnLocalCar` and `Ended` put
        // back.
        defaultColor = background->GetColor();
        background->SetEnabled(false);
    }
    MultiplayerInitVoxel::OnLocalPlayerCarRegistered.Add(this, &HUDScorePanel::OnLocalCar);
}

void HUDScorePanel::OnDestroy() {
    MultiplayerInitVoxel::OnLocalPlayerCarRegistered.RemoveAll(this);
}

void HUDScorePanel::OnLocalCar(MultiplayerCarControllerVoxel& car) {
    if (background)
        background->SetColor(defaultColor);
    // Target and shown fill are both set to full. With the target alone, the bar would creep up
    // from the previous car's level.
    currentAmount = 1;
    if (healFill)
        healFill->SetFillAmount(1);
    viewID = car.networkingID();
}

// False only while the last result still shows. It is also true for a run already going on, so
// callers may use it on each score update; the background is touched just on the first.
bool HUDScorePanel::Starting() {
    if (IsEnding())
        return false;
    if (!isActive) {
        isActive = true;
        if (background) {
            background->SetEnabled(true);
            background->SetColor(activeColor);
        }
    }
    return true;
}

void HUDScorePanel::Activate() {
    Starting();
}

// Needs a run in progress, so a second end call in a row does nothing and the first result stands.
void HUDScorePanel::Succeed() {
    if (!isActive)
        return;
    isActive = false;
    // Two `Ended` routines must not overlap, since the older one would hide the background under
    // the newer result.
    if (endedInstance)
        StopRoutine(endedInstance);
    endedInstance = StartRoutine(Ended(true));
}

void HUDScorePanel::Fail() {
    if (!isActive)
        return;
    isActive = false;
    if (endedInstance)
        StopRoutine(endedInstance);
    endedInstance = StartRoutine(Ended(false));
}

// The result colour stays for `endTime`, 0.75 s by default, and the heart shows on success only.
// Afterwards the default colour is restored, ready for the next run.
engine::Routine HUDScorePanel::Ended(bool success) {
    if (background)
        background->SetColor(success ? successColor : failColor);
    if (success && heart)
        heart->SetActive(true);
    co_await engine::Seconds(endTime);
    if (heart)
        heart->SetActive(false);
    if (background) {
        background->SetColor(defaultColor);
        background->SetEnabled(false);
    }
}

void HUDScorePanel::OnFrame() {
    // Closes a fixed share of the gap per frame: at 0.05, a bar going from 1 to 0 shows 0.95, then
    // 0.9025. It slows as it nears the target and doesn't overshoot while the rate is between 0
    // and 1.
    if (healFill)
        healFill->SetFillAmount(healFill->FillAmount() + (currentAmount - healFill->FillAmount()) * fillRate);
}

namespace {

// The registered base is the engine component, not `HUDScorePanel`, so the shared members are
// registered anew for each derived panel.
template <class Panel>
void DescribePanel(engine::TypeBuilder<Panel>& type) {
    // The `template` keyword is required because the builder's type depends on `Panel`.
    type.template Base<engine::Component>();
    type.Field("background", &Panel::background);
    type.Field("healFill", &Panel::healFill);
    type.Field("heart", &Panel::heart);
    type.Field("successColor", &Panel::successColor);
    type.Field("failColor", &Panel::failColor);
    type.Field("activeColor", &Panel::activeColor);
    type.Command("SetHealingFill", &Panel::SetHealingFill);
    type.Command("IsActive", &Panel::IsActive);
}

} // namespace

// Drift ------------------------------------------------------------------------------------------------------------

engine::Ref<HUDDriftPanel> HUDDriftPanel::Instance() {
    return FindPanel(_instance);
}

void HUDDriftPanel::OnCreate() {
    _instance = *this;
    // The base call is required: it hides the background and subscribes to the local car.
    HUDScorePanel::OnCreate();
}

void HUDDriftPanel::OnDestroy() {
    HUDScorePanel::OnDestroy();
    // Another panel may have taken the slot since, and must keep it.
    if (_instance.Get() == this)
        _instance = {};
}

// Updates that arrive while a result still shows are dropped, text included. A multiplier of 3 is
// added to the score as "x3".
void HUDDriftPanel::SetDriftValues(int score, int multiplier) {
    if (!Starting())
        return;
    GameplayTextManager::ShowDriftScoreText(
        score, ScreenPosition::ScreenCenterWithAspect(),
        [multiplier](GameplayText& text) { text.SetAdditionalText("x" + std::to_string(multiplier)); });
}

void HUDDriftPanel::DriftSuccess(int) {
    Succeed();
}

void HUDDriftPanel::DriftFail() {
    // Checked here as well as in `Fail`, whose early return wouldn't stop the red text below. It
    // has to come first because `Fail` clears the active state.
    if (!IsActive())
        return;
    Fail();
    GameplayTextManager::ShowDriftScoreText(GameplayTextManager::CurrentDriftScore(),
                                            ScreenPosition::ScreenCenterWithAspect(), [](GameplayText& text) {
                                                text.SetColor({1, 0, 0, 1});
                                            });
}

void HUDDriftPanel::Describe(engine::TypeBuilder<HUDDriftPanel>& type) {
    DescribePanel(type);
    type.Command("SetDriftValues", &HUDDriftPanel::SetDriftValues);
    type.Command("DriftSuccess", &HUDDriftPanel::DriftSuccess);
    type.Command("DriftFail", &HUDDriftPanel::DriftFail);
}

// Stunt ------------------------------------------------------------------------------------------------------------

engine::Ref<HUDStuntPanel> HUDStuntPanel::Instance() {
    return FindPanel(_instance);
}

void HUDStuntPanel::OnCreate() {
    _instance = *this;
    HUDScorePanel::OnCreate();
}

void HUDStuntPanel::OnDestroy() {
    HUDScorePanel::OnDestroy();
    if (_instance.Get() == this)
        _instance = {};
}

// Both values are ignored: the first call lights the panel, and further ones change nothing until
// the run has ended and its result is gone.
void HUDStuntPanel::SetStuntValues(int, int) {
    if (IsEnding() || IsActive())
        return;
    Starting();
}

void HUDStuntPanel::StuntSuccess(int) {
    Succeed();
}

// Needs no check of its own, as `Fail` ignores the call when no stunt is running and no text
// follows.
void HUDStuntPanel::StuntFail() {
    Fail();
}

void HUDStuntPanel::Describe(engine::TypeBuilder<HUDStuntPanel>& type) {
    DescribePanel(type);
    type.Command("SetStuntValues", &HUDStuntPanel::SetStuntValues);
    type.Command("StuntSuccess", &HUDStuntPanel::StuntSuccess);
    type.Command("StuntFail", &HUDStuntPanel::StuntFail);
}

} // namespace holdvane
