/*
 * Runs the 3D stage on which a loot crate opens, from the first frame to the event that ends the
 * show. OpenLootCrate starts a coroutine that steps the crate's opening, then each item's display,
 * then the closing, and checks before each step that its controller is still the stage's current
 * one. An opening that runs to its end centres the cards, slides the grid in and starts the end
 * animation, which reveals the cards with shuffled bonus values. Static methods reach the stage
 * through Instance and do little or nothing without one. EnableCamera and DisableCamera bracket a
 * showing, since they create and release the shared render texture.
 */
#include "progression/loot/loot_crate_ui.h"

#include "ads/policy/banner_behaviour.h"
#include "engine/canvas/canvas.h"
#include "engine/canvas/image.h"
#include "engine/canvas/screen.h"
#include "engine/core/time.h"
#include "engine/reflect/type_builder.h"
#include "engine/render/camera.h"
#include "engine/render/image_effect.h"
#include "engine/render/light.h"
#include "engine/render/texture.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "foundation/timing/timing_update.h"
#include "framework/core/core.h"
#include "framework/util/extension_methods.h"
#include "level/props/voxel_collision_effect.h"
#include "presentation/cameras/camera_render_host.h"
#include "progression/loot/custom_random.h"
#include "progression/loot/grid3d.h"
#include "progression/loot/loot_crate.h"
#include "progression/loot/loot_crate_card_3d.h"
#include "progression/loot/loot_crate_controller.h"
#include "progression/loot/loot_crate_item.h"
#include "progression/loot/loot_crate_visual.h"
#include "progression/loot/loot_crate_window.h"
#include "progression/loot/loot_handler.h"
#include "progression/records/achievements.h"
#include "services/remoteconfig/remote_parameters.h"
#include "store/store_service_interface.h"
#include "ui/controls/label.h"

#include <algorithm>
#include <cmath>

namespace holdvane {

float LootCrateUI::DefaultOpeningSpeed() {
    return LootCrateWindow::Skip ? SkipSpeed : DisplaySpeed;
}

// Keeps Raise and Release strictly paired: a call that repeats the current state does nothing, so
// true, true, false gives one Raise and one Release. Callers may therefore unlock without knowing
// whether the lock was ever taken.
void LootCrateUI::SetLockBanners(bool locked) {
    if (locked == lockBanners)
        return;
    lockBanners = locked;
    if (locked)
        BannerBehaviour::DisplayRestrictions().Raise();
    else
        BannerBehaviour::DisplayRestrictions().Release();
}

void LootCrateUI::OpenLootCrate(std::shared_ptr<LootCrate> crate) {
    crateOpeningInstance = Velmoran::TimingUpdate::RunCoroutine(Opening(*this, std::move(crate)));
}

// The currency is taken in the last condition, so a call refused for a missing stage, a running
// opening or a missing store costs the player nothing.
void LootCrateUI::OpenCrate() {
    LootCrateUI* stage = Instance.Get();
    if (!stage || stage->IsOpeningCrate() || !Velmoran::Core::Store ||
        !Velmoran::Core::Store->TryReduceCurrency("LootCrate", 1))
        return;
    stage->OpenLootCrate(LootHandler::GetLootCrateByIndex(0, 1, 1));
}

// The faster speed lasts for the current step only, because Opening sets the default speed again
// before each item.
void LootCrateUI::SpeedUpDisplay() {
    if (LootCrateUI* stage = Instance.Get(); stage && stage->lootCrateController)
        stage->lootCrateController->displaySpeed = LootCrateWindow::Skip ? SkipSpeed : SpedUpSpeed;
}

// Takes the stage as a Ref and not a plain reference, because the coroutine is run by TimingUpdate
// and can find the stage destroyed between two frames. OnStart must have run before, since the
// points copied below include the label scales it records.
engine::Routine LootCrateUI::Opening(engine::Ref<LootCrateUI> stage, std::shared_ptr<LootCrate> crate) {
    if (!crate)
        co_return;
    const int total = static_cast<int>(crate->items.size());
    // Counted as the opening begins, so a crate whose presentation is skipped still counts, while
    // a null crate has already returned.
    AchievementsHandler::UpdateMenuAchievements("[Menu]OpenChests", 1);
    const auto controller = std::make_shared<LootCrateController>(crate, DefaultOpeningSpeed());
    stage->lootCrateController = controller;
    LootCrateWindow::ShowSkipButton(true);
    LootCrateWindow::ShowSpeedUpHint(true);

    const LootCrateDisplayPoints points{stage->startPoint,       stage->showPoint,   stage->hidePoint,
                                        stage->idLabel,          stage->idTransform, stage->idTransformShown,
                                        stage->idTransformHidden};
    // The stage drops its controller when the window closes; the presentation then ends at its next step.
    const auto live = [&] { return stage && stage->lootCrateController == controller && !controller->Skip; };
    // A skip destroys the model, so it is looked up afresh before each use.
    const auto visual = [&]() -> ILootCrateVisual* {
        return crate->crateVisual ? ILootCrateVisual::Find(*crate->crateVisual) : nullptr;
    };
    if (ILootCrateVisual* model = visual(); model && live()) {
        engine::Routine opening = model->OpeningSequence(controller, stage->startPoint);
        // The nested routine is stepped by hand, one step per frame, so that live() is asked
        // before each step. A skip or a closed window then stops it at the next frame instead of
        // after the whole sequence.
        while (live() && opening.Step())
            co_await engine::NextFrame();
    }
    while (live() && controller->CurrentItemIndex < total) {
        // Set afresh for each item, which undoes a tap that hurried the one before.
        controller->displaySpeed = DefaultOpeningSpeed();
        engine::Routine display = LootCrateItem::GetDisplayingMethod(
            crate->items[static_cast<std::size_t>(controller->CurrentItemIndex)], controller, points);
        while (live() && display.Step())
            co_await engine::NextFrame();
        ++controller->CurrentItemIndex;
    }
    if (ILootCrateVisual* model = visual(); model && stage && stage->lootCrateController == controller) {
        engine::Routine closing = model->ClosingSequence(controller);
        while (live() && closing.Step())
            co_await engine::NextFrame();
    }
    // The last card has landed and the crate has gone: a tap has nothing left to hurry, nor the skip to skip.
    LootCrateWindow::ShowSkipButton(false);
    LootCrateWindow::ShowSpeedUpHint(false);
    // Only an opening that ran its full course goes on to the grid slide and the end animation; a
    // skipped or replaced one stops here.
    if (live())
        ItemsShowingFinished();
}

void LootCrateUI::FinishCurrentCrateOpeningSequence() {
    // The field is emptied before the skip runs, so live() already fails for the old controller
    // and a nested call to this method would find nothing to skip again.
    if (const auto controller = std::exchange(lootCrateController, nullptr))
        controller->SkipOpeningSequence();
    if (idTransform)
        idTransform->Object().SetActive(false);
    if (crateOpeningInstance)
        crateOpeningInstance.Stop();
    crateOpeningInstance = {};
    ResetGridPos();
    if (grid)
        grid->canDrag = false;
}

void LootCrateUI::EnableCamera() {
    LootCrateUI* stage = Instance.Get();
    if (!stage)
        return;
    stage->SetBlurShown(false);
    if (stage->MiniScene)
        stage->MiniScene->SetActive(true);
    // The texture takes the screen's size at this moment, with at least one pixel each way, so a
    // screen reported as 0 by 0 still gives a 1 by 1 texture.
    const engine::Vector2 size = engine::Screen::Size();
    canvas = std::make_shared<engine::RenderTexture>(std::max(1, static_cast<int>(size.x)),
                                                     std::max(1, static_cast<int>(size.y)), 16);
    if (stage->camera) {
        // The target is set before the camera is enabled, so the camera never draws straight to
        // the screen in between.
        stage->camera->targetTexture = canvas;
        stage->camera->SetEnabled(true);
    }
    if (stage->volume)
        stage->volume->SetEnabled(true);
    stage->ResetCamRotation();
    if (stage->cratesLight)
        stage->cratesLight->SetEnabled(true);
    // The stage's camera may ask for shadows of its own, as the menu cameras do.
    if (stage->camera)
        if (const auto shadows = stage->camera->GetComponent<CameraShadowSettingsMod>())
            shadows->ApplySettings();
}

// Undoes EnableCamera and also ends what the showing left behind. The banner lock is released
// before the stage is looked up, so it goes even when no stage is left.
void LootCrateUI::DisableCamera() {
    SetLockBanners(false);
    LootCrateUI* stage = Instance.Get();
    if (!stage)
        return;
    PlayAudioOnCollision::Enabled = false;
    stage->SetBlurShown(false);
    if (stage->MiniScene)
        stage->MiniScene->SetActive(false);
    if (stage->camera) {
        stage->camera->SetEnabled(false);
        // The camera lets go of the texture before the texture is released further down.
        stage->camera->targetTexture = nullptr;
    }
    if (stage->volume)
        stage->volume->SetEnabled(false);
    if (stage->cardsAnimation)
        stage->cardsAnimation.Stop();
    stage->cardsAnimation = {};
    stage->ResetCamRotation();
    if (canvas)
        canvas->Release();
    canvas = nullptr;
    if (stage->cratesLight)
        stage->cratesLight->SetEnabled(false);
}

// Keeps at most one prop copy: the previous one is destroyed first, even when there is no prop to
// replace it.
void LootCrateUI::InitProps() {
    if (SpawnedProp)
        engine::DestroyImmediately(SpawnedProp);
    SpawnedProp = {};
    if (Props.empty())
        return;
    // The clamp keeps the index valid whatever the random call returns: with three props, a 3
    // becomes 2. It needs a non-empty list, hence the return above.
    const int index =
        std::clamp(CustomRandom::Int(static_cast<int>(Props.size())), 0, static_cast<int>(Props.size()) - 1);
    if (const auto& prop = Props[static_cast<std::size_t>(index)]) {
        engine::SceneObject& copy = engine::Instantiate(*prop);
        copy.GetTransform().SetParent(prop->GetTransform().Parent(), engine::Keep::LocalPose);
        copy.GetTransform().SetLocalPosition(prop->GetTransform().LocalPosition());
        copy.SetActive(true);
        SpawnedProp = copy;
    }
}

void LootCrateUI::ResetGridPos() {
    if (grid)
        grid->GetTransform().SetLocalPosition(gridStartPos);
}

// Puts back the camera's local position only; its rotation is left as it is.
void LootCrateUI::ResetCamRotation() {
    if (camera)
        camera->GetTransform().SetLocalPosition(camStartPosition);
}

void LootCrateUI::PlayGridSlideEffect() {
    StopSlideRoutine();
    slideEffect = StartRoutine(Slide(*this, gridStartPos, engine::Vector3(0)));
}

void LootCrateUI::PlayReverseSlideEffect() {
    StopSlideRoutine();
    slideEffect = StartRoutine(Slide(*this, engine::Vector3(0), gridStartPos));
}

// Called before each new slide, so that two slides never move the grid in the same frame.
void LootCrateUI::StopSlideRoutine() {
    if (slideEffect)
        slideEffect.Stop();
    slideEffect = {};
}

engine::Routine LootCrateUI::Slide(engine::Ref<LootCrateUI> stage, engine::Vector3 from, engine::Vector3 to) {
    float progress = 0;
    while (progress < 1) {
        // The speed is a share of the way per frame, not per second: 0.25 finishes in four frames.
        // It must be above zero, or the loop never ends.
        progress += stage->gridSlideAnimationSpeed;
        if (stage->grid)
            stage->grid->GetTransform().SetLocalPosition(engine::Lerp(from, to, progress));
        co_await engine::NextFrame();
    }
    stage->slideEffect = {};
}

// Shifts the grid's first cell so that a short row sits around the centre recorded in OnCreate.
// With centre 0 and a pitch of 2, three cards start at 0 - 2 * 2 / 2 = -2 and stand at -2, 0 and
// 2. A full row gets its authored start back, as the count is capped at the cards per row.
void LootCrateUI::CentreCardRow() {
    if (!grid || grid->Count() == 0)
        return;
    const int perRow = std::max(grid->horCellCount, 1);
    const float pitch = grid->cellSize.x + grid->horSpace;
    grid->startPos.x = cardRowCentre - static_cast<float>(std::min(grid->Count(), perRow) - 1) * pitch / 2;
    grid->RebuildGrid();
}

// Centring changes the cell layout inside the grid while the slide moves the grid object itself,
// so the two don't disturb each other. The slide and the end animation then run side by side.
void LootCrateUI::ItemsShowingFinished() {
    if (LootCrateUI* stage = Instance.Get()) {
        stage->CentreCardRow();
        stage->PlayGridSlideEffect();
        StartEndAnimation();
    }
}

void LootCrateUI::StartEndAnimation() {
    if (LootCrateUI* stage = Instance.Get())
        stage->cardsAnimation = stage->StartRoutine(EndAnimation(*stage));
}

// Moves the camera, hides all the cards, then brings them back one by one with their bonuses and
// fades the blur in. A missing camera, grid or blur image only skips its own part.
engine::Routine LootCrateUI::EndAnimation(engine::Ref<LootCrateUI> stage) {
    if (stage->camera) {
        engine::Transform& cameraPose = stage->camera->GetTransform();
        engine::Vector3 target = cameraPose.LocalPosition();
        target.y = stage->camEndY;
        float progress = 0;
        while (progress < 1) {
            // Scaled by frame time, so camRotationSpeed is a share of the move per second: 0.5
            // takes about two seconds. The blur fade below uses the same speed.
            progress += engine::Time::Delta() * stage->camRotationSpeed;
            cameraPose.SetLocalPosition(engine::Lerp(stage->camStartPosition, target, progress));
            co_await engine::NextFrame();
        }
    }
    std::vector<engine::Ref<LootCrateCard3D>> cards;
    if (stage->grid)
        for (const auto& [key, element] : stage->grid->Elements())
            if (element)
                if (const auto card = element->GetComponent<LootCrateCard3D>())
                    cards.push_back(card);
    for (const auto& card : cards)
        card->Object().SetActive(false);
    co_await engine::Seconds(0.5f);

    if (static_cast<int>(cards.size()) > BannerLockCardCount)
        SetLockBanners(true);
    // An empty remote list leaves Bonuses as it was, so the earlier values stay in use.
    if (auto values = RemoteParametersUtility::LootCrateRewardsValues(); !values.empty())
        Bonuses.assign(values.begin(), values.end());
    Velmoran::Shuffle(std::span<int>(Bonuses));
    LootCrateCard3D::ResetCurrentIndex();
    std::size_t k = 0;
    for (const auto& card : cards) {
        // Checked again because the coroutine waits between cards, and a card gathered earlier may
        // be gone by now.
        if (!card)
            continue;
        card->Object().SetActive(true);
        card->GetTransform().SetLocalScale(engine::Vector3(1));
        // The index wraps round when there are more cards than values: five cards and three values
        // take 0, 1, 2, 0, 1. A destroyed card uses up no value, and without values each card gets
        // 0.
        card->PlayEndAnimation(Bonuses.empty() ? 0 : Bonuses[k++ % Bonuses.size()]);
        co_await engine::Seconds(0.25f);
    }
    // Dragging is allowed only once the last card is revealed; FinishCurrentCrateOpeningSequence
    // takes it away again.
    if (stage->grid)
        stage->grid->canDrag = true;
    stage->cardsAnimation = {};

    if (stage->BlurImage) {
        engine::Color colour = stage->BlurImage->GetColor();
        // Made fully transparent before it is shown, so the blur fades in instead of flashing up
        // at its last strength.
        colour.a = 0;
        stage->BlurImage->SetColor(colour);
        stage->SetBlurShown(true);
        float progress = 0;
        while (progress < 1) {
            progress += engine::Time::Delta() * stage->camRotationSpeed;
            colour.a = std::min(progress, 1.f);
            stage->BlurImage->SetColor(colour);
            co_await engine::NextFrame();
        }
    }
    co_await engine::Seconds(2.5f);
    // Reached even without camera, grid and blur image, then after the two fixed waits of 0.5 and
    // 2.5 seconds.
    LootSequenceFinished.Raise();
}

void LootCrateUI::SetBlurShown(bool shown) {
    if (BlurImageCanvas)
        BlurImageCanvas->SetEnabled(shown);
    if (BlurImage)
        BlurImage->Object().SetActive(shown);
}

void LootCrateUI::OnCreate() {
    Instance = *this;
    if (grid) {
        grid->GetTransform().SetLocalPosition(gridStartPos);
        // The middle of a full row as authored, taken here because CentreCardRow later overwrites
        // startPos. A start of -4 with five columns and a pitch of 2 gives -4 + 4 * 2 / 2 = 0.
        cardRowCentre = grid->startPos.x + static_cast<float>(std::max(grid->horCellCount, 1) - 1) *
                                               (grid->cellSize.x + grid->horSpace) / 2;
    }
    if (camera)
        camStartPosition = camera->GetTransform().LocalPosition();
    if (MiniScene)
        MiniScene->SetActive(false);
    SetBlurShown(false);
}

void LootCrateUI::OnStart() {
    if (idTransform) {
        // The authored scale is recorded before the label is flattened to zero height, since both
        // scales are handed to the item displays.
        idTransformShown = idTransform->LocalScale();
        idTransformHidden = {idTransformShown.x, 0, idTransformShown.z};
        idTransform->SetLocalScale(idTransformHidden);
    }
    if (camera)
        camera->SetEnabled(false);
    if (volume)
        volume->SetEnabled(false);
}

void LootCrateUI::OnDestroy() {
    SetLockBanners(false);
    if (canvas)
        canvas->Release();
    canvas = nullptr;
    // Clears Instance only if it still points here, so a stage created in the meantime stays
    // registered.
    if (Instance.Get() == this)
        Instance = {};
}

// Registers the fields set from outside. Values worked out at run time, such as cardRowCentre,
// camStartPosition and the two label scales, are left out because OnCreate and OnStart fill them.
void LootCrateUI::Describe(engine::TypeBuilder<LootCrateUI>& type) {
    type.Base<engine::Component>();
    type.Field("camera", &LootCrateUI::camera);
    type.Field("volume", &LootCrateUI::volume);
    type.Field("startPoint", &LootCrateUI::startPoint);
    type.Field("showPoint", &LootCrateUI::showPoint);
    type.Field("hidePoint", &LootCrateUI::hidePoint);
    type.Field("startCardAnimationPoint", &LootCrateUI::startCardAnimationPoint);
    type.Field("grid", &LootCrateUI::grid);
    type.Field("gridSlideAnimationSpeed", &LootCrateUI::gridSlideAnimationSpeed);
    type.Field("gridStartPos", &LootCrateUI::gridStartPos);
    type.Field("idTransform", &LootCrateUI::idTransform);
    type.Field("idLabel", &LootCrateUI::idLabel);
    type.Field("camEndY", &LootCrateUI::camEndY);
    type.Field("camRotationSpeed", &LootCrateUI::camRotationSpeed);
    type.Field("cratesLight", &LootCrateUI::cratesLight);
    type.Field("MiniScene", &LootCrateUI::MiniScene);
    type.Field("Props", &LootCrateUI::Props);
    type.Field("BlurImage", &LootCrateUI::BlurImage);
    type.Field("BlurImageCanvas", &LootCrateUI::BlurImageCanvas);
}

} // namespace holdvane
