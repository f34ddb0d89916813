#pragma once

namespace holdvane {

class Vehicle;

/// What the match asks of whichever rig films the player's car.
class ICameraController {
public:
    virtual ~ICameraController() = default;

    virtual void EnableCameraController() = 0;
    virtual void DisableCameraController() = 0;
    /// Jumps to where it would settle, as after a reset.
    virtual void SetInPositionImmediately() = 0;
    virtual void SetCarAsTarget(Vehicle& car) = 0;
    /// The next preset view.
    virtual void ToggleView() = 0;
};

} // namespace holdvane
