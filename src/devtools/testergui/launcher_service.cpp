/*
 * Watches the pointer each frame and shows the overlay once it has passed through the configured
 * corners in order. Initialization waits for the core, copies the configuration and subscribes
 * OnUpdate to the engine host. OnUpdate keeps the corner areas in step with the screen size,
 * chooses between touch and mouse, and hands one position to TrackTouch. TrackTouch advances
 * through the sequence, and ResetTracking puts it back to the first corner after a new press, a
 * wrong corner or a completed gesture.
 */
#include "devtools/testergui/launcher_service.h"

#include "devtools/testergui/tester_gui_service.h"
#include "engine/canvas/event_system.h"
#include "engine/canvas/screen.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/reflect/type_builder.h"
#include "framework/core/core.h"
#include "framework/util/platform.h"

namespace Velmoran::TesterGUI {

void TesterGUILauncherService::OnInitialize() {
    // If the core is already up, its success event may have fired before this service could
    // subscribe, so the handler is called directly.
    if (Core::IsInitialized())
        OnCoreInitialized();
    else
        Core::InitializationSucceeded.Add(this, &TesterGUILauncherService::OnCoreInitialized);
}

void TesterGUILauncherService::OnCoreInitialized() {
    Core::InitializationSucceeded.Remove(this, &TesterGUILauncherService::OnCoreInitialized);
    const auto node = TesterGUIConfigNode::Get();
    configuration = node->launcherConfiguration;
    // With fewer than three corners OnUpdate is never subscribed, so the gesture stays off; the
    // early return also keeps front() below from running on an empty sequence.
    if (configuration.sequence.size() < 3) {
        engine::LogInfo("[{0}] Not starting, sequence too short", "TesterGUILauncherService");
        return;
    }
    // The tracking flag prevents a second subscription, which would run OnUpdate twice a frame, if
    // this handler is called again.
    if (!node->generalConfiguration.disableTesterGUI && Core::EngineHost && !tracking) {
        Core::EngineHost->Update.Add(this, &TesterGUILauncherService::OnUpdate);
        tracking = true;
    }
    nextCorner = configuration.sequence.front();
}

// Drops both subscriptions, since the service may stop before the core has finished initializing;
// the host may be gone by then, hence the check.
void TesterGUILauncherService::OnDeinitialize() {
    Core::InitializationSucceeded.RemoveAll(this);
    if (Core::EngineHost)
        Core::EngineHost->Update.RemoveAll(this);
    tracking = false;
}

void TesterGUILauncherService::ShowTesterGUI() {
    if (auto service = Core::GetService<ITesterGUIService>())
        service->Show();
}

void TesterGUILauncherService::HideTesterGUI() {
    if (auto service = Core::GetService<ITesterGUIService>())
        service->Hide();
}

void TesterGUILauncherService::ToggleTesterGUI() {
    // The state comes from the document handler, not from a flag kept here, so an overlay opened
    // or closed by other means still toggles correctly.
    if (TesterGUIDocumentHandler::IsDocumentShown())
        HideTesterGUI();
    else
        ShowTesterGUI();
}

void TesterGUILauncherService::OnUpdate() {
    // A turned or resized screen gets its corners one frame later; until then the old ones apply.
    const engine::Vector2 size = engine::Screen::Size();
    // The counter rests at -1. The first frame that sees a new size sets it to 1, the next lowers
    // it to 0, computes the corners and returns it to -1. At start screenSize is empty, so the
    // first frame does no tracking.
    if (!screenSize || screenSize->x != size.x || screenSize->y != size.y) {
        if (recalculateIn < 0)
            recalculateIn = 1;
        else if (--recalculateIn <= 0) {
            recalculateIn = -1;
            try {
                // The size is stored before the computation, so a failure is logged once for that
                // size instead of being retried on later frames.
                screenSize = size;
                CalculateScreenCorners();
            } catch (const std::exception& error) {
                engine::LogError("[TesterGUI] Failed to calculate screen corners: {0}", error.what());
            }
        }
    }
    if (!screenSize)
        return;
    const int platform = Platform::Current();
    const bool mobile = platform == Platform::Android || platform == Platform::iOS || platform == Platform::Amazon;
    const auto touches = engine::Input::Touches();
    // Mobile platforms use touches alone and never reach the mouse code. Elsewhere a touch counts
    // only while the left button is not held. Only the first touch in the list is followed.
    if (mobile || (!touches.empty() && !engine::Input::GetMouseButton(engine::MouseButton::Left))) {
        if (touches.empty())
            return;
        const engine::Touch& touch = touches.front();
        // A new finger starts over, from the corner where it lands; one that lifts in the last corner completes it,
        // as a fast finger may reach a corner only in the frame where it lands or lifts.
        if (touch.phase == engine::TouchPhase::Began)
            ResetTracking();
        else if (touch.phase != engine::TouchPhase::Moved && touch.phase != engine::TouchPhase::Ended)
            return;
        trackedPointer = touch.fingerId;
        TrackTouch(touch.position.x, touch.position.y);
        return;
    }
    // The frame of the press resets and then goes on to track, so a press inside the first corner
    // counts at once. Without a held button nothing is tracked.
    if (engine::Input::GetMouseButtonDown(engine::MouseButton::Left))
        ResetTracking();
    else if (!engine::Input::GetMouseButton(engine::MouseButton::Left))
        return;
    const engine::Vector2 position = engine::Input::MousePosition();
    trackedPointer = -1;
    TrackTouch(position.x, position.y);
}

// Stores the inner corner point of each area, with y growing upwards. With cornerSize 0.1 on a
// 1000 by 500 screen, left is x up to 100, right x from 900, bottom y up to 50 and top y from 450.
void TesterGUILauncherService::CalculateScreenCorners() {
    const engine::Vector2 size = engine::Screen::Size();
    const float a = configuration.cornerSize;
    vTopLeft = {a * size.x, (1 - a) * size.y};
    vBottomLeft = {a * size.x, a * size.y};
    vTopRight = {(1 - a) * size.x, (1 - a) * size.y};
    vBottomRight = {(1 - a) * size.x, a * size.y};
}

// Edges count as inside. If cornerSize is large enough for areas to overlap, the first match in
// this order wins.
ScreenCorner TesterGUILauncherService::GetCorner(float x, float y) const {
    if (x <= vTopLeft.x && y >= vTopLeft.y)
        return ScreenCorner::TopLeft;
    if (x <= vBottomLeft.x && y <= vBottomLeft.y)
        return ScreenCorner::BottomLeft;
    if (x >= vTopRight.x && y >= vTopRight.y)
        return ScreenCorner::TopRight;
    if (x >= vBottomRight.x && y <= vBottomRight.y)
        return ScreenCorner::BottomRight;
    return ScreenCorner::None;
}

void TesterGUILauncherService::TrackTouch(float x, float y) {
    const ScreenCorner corner = GetCorner(x, y);
    const auto& sequence = configuration.sequence;
    if (sequence.empty())
        return;
    // Staying in the same area is ignored, so resting in a corner neither advances nor resets. A
    // corner that appears twice in a row in the sequence must be left for the middle and entered
    // again.
    if (currentSequenceIndex >= static_cast<int>(sequence.size()) || corner == lastCorner)
        return;
    lastCorner = corner;
    if (corner == nextCorner) {
        ++currentSequenceIndex;
        // A press that has gone on from its first corner to the next is this gesture, not a tap: the control under
        // the corner where it began (or where it will end) must neither stay pressed nor be clicked.
        if (currentSequenceIndex >= 2)
            engine::EventSystem::TakePointer(trackedPointer);
        if (currentSequenceIndex < static_cast<int>(sequence.size())) {
            nextCorner = sequence[static_cast<std::size_t>(currentSequenceIndex)];
            return;
        }
        ShowTesterGUI();
        ResetTracking();
        return;
    }
    if (corner == ScreenCorner::None)
        return;
    // A wrong corner starts over. With top left, top right, bottom right, going from top left to
    // the middle and back to top left resets the index to 0; the next call, still in top left,
    // matches the first corner and makes it 1.
    ResetTracking();
}

void TesterGUILauncherService::ResetTracking() {
    currentSequenceIndex = 0;
    nextCorner = configuration.sequence.empty() ? ScreenCorner::None : configuration.sequence.front();
    // Clearing the last corner lets the one under the pointer count as newly entered on the next
    // call.
    lastCorner = ScreenCorner::None;
}

void TesterGUILauncherService::Describe(engine::TypeBuilder<TesterGUILauncherService>& type) {
    type.Base<CoreService>();
    // No service is required, as the code checks both the host and the overlay service for null
    // before using them.
    type.Attribute(RequiredServices{});
    type.Attribute(InitializeAfterServices{{"Velmoran.IEngineHostService", "Velmoran.TesterGUI.ITesterGUIService"}});
}

} // namespace Velmoran::TesterGUI
