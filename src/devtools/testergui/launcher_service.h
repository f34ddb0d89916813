#pragma once

#include "devtools/testergui/tester_gui_config_node.h"
#include "engine/math/vector.h"
#include "framework/core/core_service.h"

#include <optional>

namespace Velmoran::TesterGUI {

/// Opens the overlay when one continuous drag or touch passes through the configured corners of the screen, in
/// order. A new press or touch starts over; passing through the middle of the screen between corners does not.
class TesterGUILauncherService : public CoreService {
public:
    void OnCoreInitialized();
    void OnUpdate();
    void TrackTouch(float x, float y);
    ScreenCorner GetCorner(float x, float y) const;
    void ResetTracking();
    void CalculateScreenCorners();

    void ShowTesterGUI();
    void HideTesterGUI();
    void ToggleTesterGUI();

    bool Tracking() const { return tracking; }
    int CurrentSequenceIndex() const { return currentSequenceIndex; }
    ScreenCorner NextCorner() const { return nextCorner; }
    const LauncherConfiguration& Configuration() const { return configuration; }
    /// For a test: the configuration to track, as the configuration node would give it.
    void SetConfiguration(LauncherConfiguration launcher) { configuration = std::move(launcher); }

    static void Describe(engine::TypeBuilder<TesterGUILauncherService>& type);

protected:
    void OnInitialize() override;
    void OnDeinitialize() override;

private:
    ScreenCorner lastCorner = ScreenCorner::None;
    std::optional<engine::Vector2> screenSize; ///< The size the corners were computed for.
    int recalculateIn = -1;                    ///< Frames until a changed screen's corners are computed.
    LauncherConfiguration configuration;
    engine::Vector2 vTopLeft, vBottomLeft, vTopRight, vBottomRight;
    int currentSequenceIndex = 0;
    ScreenCorner nextCorner = ScreenCorner::None;
    bool tracking = false;
    int trackedPointer = -1; ///< The pointer that moves along the corners: -1 for the mouse, else a finger.
};

} // namespace Velmoran::TesterGUI
