/*
 * Runs the loading screen and the hint overlay above it. The window shows and hides the overlay by
 * its key through Core::UI; the overlay picks a hint panel from the level group and fades its
 * images with a routine. BlurAnimationInstance holds the running fade, so that a new one can
 * replace it.
 */
#include "app/widgets/voxel_loading_window.h"

#include "app/states/menu_state.h"
#include "engine/canvas/image.h"
#include "engine/core/time.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "framework/core/core.h"
#include "framework/effects/effect.h"
#include "match/gameplay_settings.h"
#include "match/level_loader.h"
#include "services/appstate/disconnected_state.h"
#include "ui/controls/label.h"

#include <string>
#include <string_view>
#include <utility>

namespace holdvane {

using Velmoran::Core;

void VoxelLoadingWindow::ProcessBackRequest() {
    // The request is answered with this text alone; nothing is closed. The next OnWillShow puts
    // the normal caption back.
    if (caption)
        caption->SetText(cannotLeaveKey);
}

void VoxelLoadingWindow::OnWillShow() {
    LoadingWindow::OnWillShow();
    if (caption)
        caption->SetText(captionKey);
    // The bar of the last load stood full when the window went; each load starts from empty.
    SetLoadingProgress(0);
    if (Core::UI)
        Core::UI->ShowWindow(OverlayKey);
}

void VoxelLoadingWindow::OnWillHide() {
    LoadingWindow::OnWillHide();
    if (Core::UI)
        Core::UI->HideWindow(OverlayKey);
}

bool VoxelLoadingWindow::FollowsStateProgress() const {
    return !LevelLoader::IsLevelLoading();
}

void VoxelLoadingWindow::OnShown() {
    LoadingWindow::OnShown();
    // Without effects showTransitionTime keeps its value; a list with entries sets it to 0.6 even
    // if they are all null.
    if (showEffects.empty())
        return;
    for (const engine::Ref<Velmoran::Effects::Effect>& effect : showEffects)
        if (effect)
            effect->SetEnabled(true);
    showTransitionTime = 0.6f;
}

void VoxelLoadingWindowOverlay::OnWillShow() {
    // The panels are chosen before the base class goes on with showing, so the hints of an earlier
    // load are already switched off.
    ShowHints();
    HudWindow::OnWillShow();
}

void VoxelLoadingWindowOverlay::OnWillHide() {
    // Replaces a fade-in that may still be running, for instance when a load ends quickly.
    RestartBlur(false);
    HudWindow::OnWillHide();
}

void VoxelLoadingWindowOverlay::ShowHints() {
    // A lost connection and the way back to the menu show no hints.
    const bool fromMenu = !LevelLoader::IsGameplayState() && !DisconnectedState::Disconnected() && MenuState::wasInMenu;
    // Outside a load from the menu the group stays empty and every panel is switched off.
    const std::string group = fromMenu ? GameplaySettings::LevelGroup.Value() : std::string();
    // Each panel and the part of a level group's name that picks it.
    const std::pair<engine::Ref<engine::SceneObject>*, std::string_view> panels[]{{&dmHints, "DeathMatch"},
                                                                                  {&raceHints, "Race"},
                                                                                  {&scoreHints, "Score"},
                                                                                  {&lmsHints, "Last"},
                                                                                  {&freedriveHints, "Freedrive"}};
    // The match is by part of the name and is case-sensitive: "TeamDeathMatch" would show dmHints,
    // and a name with two of the parts would show two panels.
    for (const auto& [hints, groupName] : panels)
        if (*hints)
            (*hints)->SetActive(fromMenu && group.find(groupName) != std::string::npos);
    RestartBlur(true);
}

// Two fades at once would both write the alpha of the same images, so the old one is stopped
// before the new one starts. The engine host runs the fade when there is one, otherwise this
// window does.
void VoxelLoadingWindowOverlay::RestartBlur(bool forward) {
    if (Core::EngineHost) {
        if (BlurAnimationInstance)
            Core::EngineHost->StopRoutine(BlurAnimationInstance);
        BlurAnimationInstance = Core::EngineHost->StartRoutine(BlurAnimation(forward));
    } else {
        BlurAnimationInstance.Stop();
        BlurAnimationInstance = StartRoutine(BlurAnimation(forward));
    }
}

void VoxelLoadingWindowOverlay::SetAlpha(float alpha) {
    for (const engine::Ref<engine::Image>& image : BlueImages)
        if (image) {
            // The colour is read back first, so that only its alpha changes.
            engine::Color color = image->GetColor();
            color.a = alpha;
            image->SetColor(color);
        }
}

engine::Routine VoxelLoadingWindowOverlay::BlurAnimation(bool forward) {
    float progress = 0;
    // Set before the first wait, so the images do not keep the alpha of an earlier fade during the
    // 0.2 s pause.
    SetAlpha(forward ? 0.f : 1.f);
    if (forward)
        co_await engine::RealSeconds(0.2f);
    while (progress < 1) {
        // Twice the frame time makes the fade last about half a second: at 60 frames per second a
        // step is 1/30, so it takes some 30 frames.
        progress += 2 * engine::Time::Delta();
        SetAlpha(forward ? progress : 1 - progress);
        co_await engine::NextFrame();
    }
    // The last step can go past the end, for example from 0.9 to 1.1, so the exact final alpha is
    // set here.
    SetAlpha(forward ? 1.f : 0.f);
    BlurAnimationInstance = {};
}

void VoxelLoadingWindow::Describe(engine::TypeBuilder<VoxelLoadingWindow>& type) {
    type.Base<Velmoran::UI::LoadingWindow>();
    type.Field("showEffects", &VoxelLoadingWindow::showEffects);
    type.Field("caption", &VoxelLoadingWindow::caption);
    type.Field("captionKey", &VoxelLoadingWindow::captionKey);
    type.Field("cannotLeaveKey", &VoxelLoadingWindow::cannotLeaveKey);
}

void VoxelLoadingWindowOverlay::Describe(engine::TypeBuilder<VoxelLoadingWindowOverlay>& type) {
    type.Base<Velmoran::UI::HudWindow>();
    type.Field("dmHints", &VoxelLoadingWindowOverlay::dmHints);
    type.Field("raceHints", &VoxelLoadingWindowOverlay::raceHints);
    type.Field("scoreHints", &VoxelLoadingWindowOverlay::scoreHints);
    type.Field("lmsHints", &VoxelLoadingWindowOverlay::lmsHints);
    type.Field("freedriveHints", &VoxelLoadingWindowOverlay::freedriveHints);
    type.Field("BlueImages", &VoxelLoadingWindowOverlay::BlueImages);
}

} // namespace holdvane
