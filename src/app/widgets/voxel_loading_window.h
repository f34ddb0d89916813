#pragma once

#include "engine/core/routine.h"
#include "ui/core/back_request_handler.h"
#include "ui/core/window.h"
#include "ui/pools/predefined_windows.h"

#include <string>
#include <vector>

namespace engine {
class Image;
class SceneObject;
} // namespace engine

namespace Velmoran::Effects {
class Effect;
}
namespace Velmoran::UI {
class Label;
}

namespace holdvane {

/// The game's loading screen, shown while app states switch. It brings the hint overlay "LoadingOverlay" with it.
/// A load cannot be left halfway: the back key goes nowhere while it shows, and its caption says so.
class VoxelLoadingWindow : public Velmoran::UI::LoadingWindow, public Velmoran::UI::IBackRequestHandler {
public:
    static constexpr std::string_view OverlayKey = "LoadingOverlay";

    void ProcessBackRequest() override;

    /// The line under the title: "Loading", or, once the back key was pressed, why the screen stays.
    engine::Ref<Velmoran::UI::Label> caption;
    std::string captionKey = "loading";
    std::string cannotLeaveKey = "loading_cannot_leave";

    /// Switched on once the window has been shown.
    std::vector<engine::Ref<Velmoran::Effects::Effect>> showEffects;

    static void Describe(engine::TypeBuilder<VoxelLoadingWindow>& type);

protected:
    void OnWillShow() override;
    void OnWillHide() override;
    void OnShown() override;
    /// While a level loads, the match's own loading moves the bar, from empty: the app state's switch into the match
    /// is only a part of it.
    bool FollowsStateProgress() const override;
};

/// Over the loading screen: the hints of the kind of match that is loading, and a blur layer that fades in and out.
class VoxelLoadingWindowOverlay : public Velmoran::UI::HudWindow {
public:
    engine::Ref<engine::SceneObject> dmHints;
    engine::Ref<engine::SceneObject> raceHints;
    engine::Ref<engine::SceneObject> scoreHints;
    engine::Ref<engine::SceneObject> lmsHints;
    engine::Ref<engine::SceneObject> freedriveHints;
    /// Their alpha fades; their colour stays.
    std::vector<engine::Ref<engine::Image>> BlueImages;

    /// Shows the hints of the level group being loaded from the menu; none otherwise.
    void ShowHints();
    /// In: 0.2 s of real time, then to full alpha at twice the game time. Out: from full alpha at once.
    engine::Routine BlurAnimation(bool forward);

    static void Describe(engine::TypeBuilder<VoxelLoadingWindowOverlay>& type);

protected:
    void OnWillShow() override;
    void OnWillHide() override;

private:
    void RestartBlur(bool forward);
    void SetAlpha(float alpha);

    engine::Routine BlurAnimationInstance;
};

} // namespace holdvane
