#pragma once

#include "engine/core/event.h"
#include "engine/math/quaternion.h"
#include "engine/scene/component.h"
#include "presentation/cameras/camera_controller.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace engine {
class CameraBrain;
class Rigidbody;
class SceneObject;
class VirtualCamera;
} // namespace engine

namespace Velmoran {
template <class T>
class SmartProperty;
}

namespace Velmoran::UI {
class Window;
}

namespace holdvane {

class CarCameras;
class CameraRotationSwipe;
class SpectatorCamera;

/// The match camera: it owns the virtual camera that films the player's car and decides which kind of view is live,
/// switching at once or behind a full-screen fade. It places the car view when the level has loaded, follows the car's
/// `Center` sensor, cycles the preset follow offsets that the player picks with the view button (stored, so that the
/// choice survives a restart), and keeps a slowly levelled frame under the view while the car is in a gravity zone.
class VirtualCameraActivator : public engine::Component, public ICameraController {
public:
    enum class CameraType : std::int32_t { Cabin = 0, Spectator = 1, Timeline = 2 };

    static engine::Ref<VirtualCameraActivator> Instance() { return instance; }
    /// Does nothing without a switcher in the scene.
    static void SetCameraType(CameraType type, engine::Ref<engine::Transform> target = {},
                              engine::Ref<engine::Transform> follow = {}, bool fadeTransition = false,
                              std::optional<bool> hudEnabled = {});
    /// Runs `action` once the fade has covered the screen; at once without a switcher or a fade window. A request
    /// made while a fade runs replaces the action that fade will run.
    static void ShowFade(std::function<void()> action);
    static void HideFadeImmediately();
    /// The car view's virtual camera, or null.
    static engine::Ref<engine::VirtualCamera> GetCamera();
    /// The levelled frame's rotation; identity without a switcher.
    static engine::Quaternion WorldRotation();
    /// The stored option that allows the slow-motion slam scene.
    static bool GetSlamCamProperty();
    /// Null before the data service runs.
    static std::shared_ptr<Velmoran::SmartProperty<bool>> SlamCamProperty();
    static constexpr const char* slamCamKey = "SLAM_CAM_ENABLED2";
    /// Offline at once; online once every player has loaded.
    static bool GameReady() { return gameReady; }
    /// Puts the car view at the offset of the chosen preset, without the smooth change.
    void ApplyCurrentPreset() { ApplyPreset(toggleIndex); }
    /// The spectator rig takes over after `delay` s, replacing a switch already waiting.
    void ScheduleSpectator(float delay);
    void CancelSpectator() { delayedSwitch.Stop(); }
    bool SpectatorScheduled() const { return delayedSwitch.IsRunning(); }
    /// The local car's finished state as last seen.
    bool IsFinised() const { return !playerAlive; }
    /// A change reacts, outside multiplayer gameplay and once the lights are green: a participant put out with more
    /// than 3.5 s of the match left is filmed by the spectator 3.3 s later, and one back in play (an extra life)
    /// returns to the car view at once.
    void SetIsFinised(bool finished);

    void ChangeTarget(Vehicle& newCar);
    void EnableCameraController() override;
    void DisableCameraController() override;
    void SetInPositionImmediately() override;
    void SetCarAsTarget(Vehicle& car) override { ChangeTarget(car); }
    /// The next of the five presets, 0 to 4 and round again.
    void ToggleView() override;
    /// The view button's press: the next preset of the switcher in the scene, if there is one.
    static void ToggleLiveView();
    /// The camera shakes on nothing.
    void ShakeCamera() {}

    int ToggleIndex() const { return toggleIndex; }
    /// m between the match camera and the nearest part of the car that it follows, in steps of a quarter metre up
    /// to 3 (3 when farther, or without a car).
    float CameraClearanceFromCar() const;
    /// The share of the picture, 0 to 1, that the box around the local car's drawn body covers as the main camera
    /// films it: 1 when the camera stands inside it or the box reaches behind the camera.
    float CarShareOfPicture() const;
    CameraType CurrentCamera() const { return currentCamera; }

    static inline engine::Event<> Initialized;
    /// Lowest height the follow target is kept at, set by the level.
    static inline float minY = 0;
    static inline bool AffectedByGravity = false;
    static constexpr const char* fadeWindowName = "GameplayFade";
    /// Where the garage keeps the chosen view preset.
    static constexpr const char* selectedCameraKey = "selectedCameraIndex2";

    engine::Ref<CarCameras> carCameras;
    engine::Ref<engine::VirtualCamera> virtualCamera;
    engine::Ref<engine::CameraBrain> brain;
    engine::Ref<engine::Transform> worldRotation;
    engine::Ref<engine::SceneObject> waitingForOtherPlayers;
    engine::Ref<SpectatorCamera> spectatorCamera;
    float startY = 10;                         ///< m above the chase camera, where the car view starts
    float startZ = 10;                         ///< m along the target's forward
    float lerpSpeed = 0.02f;                   ///< Per frame, of the levelled frame's blend
    std::vector<engine::Vector3> camPositions; ///< Follow offsets of the view presets, m
    float toggleSpeed = 1;                     ///< 1/s, of the change between presets

    static void Describe(engine::TypeBuilder<VirtualCameraActivator>& type);

private:
    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;

    void OnLevelLoaded();
    void OnGameFinished();
    /// Online, every player is in: the view follows the player's car from now on.
    void OnGameReady();
    /// While an online match waits for its players: a second later, still waiting, the spectator view.
    engine::Routine WaitForPlayers();
    void OnPlayerEliminated(int entityID);
    engine::Routine DelayedSpectator(float delay);
    void CheckLiveCamera();
    engine::Routine Activate();
    engine::Routine RotationLoop();
    engine::Routine SmoothToggle();
    engine::Routine Fade();
    engine::Routine RestoreYawDamping();
    void ApplyPreset(int index);
    engine::Quaternion WorldRotationFor(Vehicle& car);
    static int StoredCameraIndex();
    static void StoreCameraIndex(int index);
    static int PresetBound(std::size_t presets);

    static inline engine::Ref<VirtualCameraActivator> instance;
    static inline std::function<void()> pendingFadeAction;
    static inline bool fadeRunning = false;
    static inline bool gameReady = false;

    CameraType currentCamera = CameraType::Cabin;
    engine::Ref<CameraRotationSwipe> rotationSwipe;
    engine::Ref<Vehicle> localCar;
    engine::Ref<engine::Rigidbody> localCarRb;
    engine::Ref<engine::Transform> target;
    engine::Vector3 defaultOffset;
    engine::Vector3 carDir{0, 0, 1};
    bool resetCamera = false;
    bool lightsOn = false;
    /// The local participant is still in play.
    bool playerAlive = true;
    int toggleIndex = 0;
    float toggleSmooth = 0;
    engine::Routine toggleRoutine;
    engine::Routine rotationRoutine;
    engine::Routine delayedSwitch;
    engine::Routine waitingForPlayers;
    Velmoran::UI::Window* fadeWindow = nullptr;
};

} // namespace holdvane
