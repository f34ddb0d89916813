#pragma once

#include "engine/core/ordered_map.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/math/vector.h"
#include "engine/scene/component.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class Camera;
class CanvasGroup;
class Image;
class RectTransform;
class SceneObject;
class Transform;
} // namespace engine
namespace Velmoran::UI {
class Label;
}
namespace Velmoran::Effects {
class Effect;
}

namespace holdvane {

class MultiplayerCarControllerVoxel;
class PlayerEntity;
class PowerUp;
class PowerUpIcon;
enum class RelativeCameraPosition : std::int32_t;

/// The small panel that floats above one car: health with a trailing damage bar and a leading heal bar, hit-point
/// marks, nitro charge, an EMP countdown, the participant's colour and, where places count, its place badge.
class CarGUIPanel : public engine::Component {
public:
    /// Which way the bars are catching up after the last health value.
    enum class HealthTrend { None, Decreasing, Increasing };

    /// Binds the panel to its car again: bars, marks, colour and nitro.
    void UpdateValues();
    /// Shows an EMP countdown of `duration` s; a second one restarts the bar at full length.
    void ApplyEMP(float duration);
    void ShowDestroyThisCar();
    void HideDestroyThisCar();
    /// The highlight that pulses on the panel until `KillShine`.
    void Shine();
    void KillShine();

    /// The marker on the panel of the last local bot, for the tutorial that asks to wreck it.
    static void ShowDestroyTutorialCar();
    static void HideDestroyTutorialCar();
    /// The highlight on the local player's panel.
    static void StartBarShine();
    static void StopBarShine();

    engine::Ref<MultiplayerCarControllerVoxel> CarControllerVoxel() const { return carController; }
    void SetCarControllerVoxel(engine::Ref<MultiplayerCarControllerVoxel> car);
    HealthTrend Trend() const { return healthDecreaing; }
    float TargetHealthValue() const { return targetHealthValue; }
    float EmpDuration() const { return empDuration; }
    const std::vector<engine::Ref<engine::RectTransform>>& HPSeparators() const { return hpSeparators; }

    int entityID = -1;
    /// The local player's panel hides in the bonnet view.
    bool localPlayerPanel = false;

    engine::Ref<engine::SceneObject> placementBck;
    engine::Ref<Velmoran::UI::Label> placeLabel;
    engine::Ref<engine::CanvasGroup> canvasGroup;
    engine::Ref<engine::Image> healthBar, damageBar, healBar, nitroImage, empImage, playerSquare;
    engine::Ref<engine::SceneObject> separatorPrefab, separatorNitroPrefab;
    engine::Ref<engine::RectTransform> hpSeparatorsAnchor, nitroSeparatorsAnchor;
    engine::Ref<engine::SceneObject> destroyThisCar;
    engine::Ref<Velmoran::Effects::Effect> shineEffect;
    /// The icons of the car's power-ups, in a row above the panel: copies of `iconPrefab` under `iconParent`.
    engine::Ref<engine::SceneObject> iconPrefab;
    engine::Ref<engine::Transform> iconParent;
    float scaleFactor = 200;    ///< world units per step of the size rule
    float distanceABoveCar = 4; ///< world units along the car's up axis
    /// The same for the local player's own car, which the camera sees from close by.
    float localDistanceAboveCar = 4;
    float hpPerSeparator = 2000; ///< hit points between two marks
    float nitroPerSeparator = 2; ///< nitro charge between two marks
    float trailDelay = 1;        ///< s before a trailing bar starts to catch up
    float trailRate = 0.08f;     ///< share of the gap closed per frame
    static constexpr int spareIcons = 8;

    /// Set while the chosen driving camera is the first one: the local panel then keeps a fixed height.
    static inline bool CameraPositionLock = false;

    static void Describe(engine::TypeBuilder<CarGUIPanel>& type);

private:
    friend class CarGUIPanelManager;
    void OnStart() override;
    void OnFrame() override;
    void OnDestroy() override;
    void OnHealth(int viewID, float value);
    void OnNitroApplied(std::shared_ptr<PowerUp> applied);
    void OnPowerUp(int viewID, std::shared_ptr<PowerUp> powerUp, bool active);
    engine::Ref<PowerUpIcon> SpareIcon();
    void OnCameraPosition(RelativeCameraPosition position);
    void SetPositionImmediate();
    void Follow();
    void AnimateBars();
    float SizeFactor(const engine::Vector3& carPosition) const;
    engine::Vector3 AnchorPoint() const;
    void CreateSeparators(float amount, float unit, const engine::Ref<engine::SceneObject>& prefab,
                          const engine::Ref<engine::RectTransform>& parent,
                          std::vector<engine::Ref<engine::RectTransform>>& list);
    void Hide();
    engine::Ref<engine::RectTransform> Rect() const;
    engine::Routine EmpCountdown();
    engine::Routine ShineLoop();

    engine::Ref<MultiplayerCarControllerVoxel> carController;
    engine::Ref<engine::Transform> myCar;
    engine::Ref<engine::Camera> camera;
    std::shared_ptr<PowerUp> nitro;
    std::vector<engine::Ref<engine::RectTransform>> hpSeparators, nitroSeparators;
    float targetHealthValue = 1;
    float currentDamage = 0;
    float healthUpdateTime = 0;
    HealthTrend healthDecreaing = HealthTrend::None;
    float smoothX = 0.5f;
    float empDuration = 0, empDurationMax = 0;
    engine::Routine empRoutine, shineRoutine;
    bool destroyed = false;
    /// By power-up base type, in the order they came.
    engine::OrderedMap<std::string, engine::Ref<PowerUpIcon>> activeIcons;
    std::vector<engine::Ref<PowerUpIcon>> inactiveIcons;
    bool lightsSubscribed = false;
};

/// Owns the car panels, one per participant: makes one as a car is assigned, moves it to the participant's next
/// car, drops it with its car and writes the place badges whenever the live placement changes.
class CarGUIPanelManager : public engine::Component {
public:
    /// The scene's manager; made under the "Singletons" object when the scene has none.
    static engine::Ref<CarGUIPanelManager> Instance();
    static bool Exists() { return static_cast<bool>(instance); }

    /// Null when no panel has that owner.
    engine::Ref<CarGUIPanel> GetPanelByOwnerID(int entityID) const;
    void ResetEntities() { entities.clear(); }
    const std::vector<engine::Ref<CarGUIPanel>>& Panels() const { return panels; }

    /// The panel template, kept inactive.
    engine::Ref<engine::SceneObject> panelPrefab;

    static void Describe(engine::TypeBuilder<CarGUIPanelManager>& type);

private:
    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;
    void AddEntity(PlayerEntity& entity, engine::Ref<MultiplayerCarControllerVoxel> oldCar,
                   engine::Ref<MultiplayerCarControllerVoxel> newCar);
    void MakePanel(PlayerEntity& entity, engine::Ref<MultiplayerCarControllerVoxel> car);
    void SetPlaces();
    void OnPlacementChanged(PlayerEntity& entity, int place);
    static bool UsesPlaces();
    void CheckGameMode();
    void OnCarUnregistered(MultiplayerCarControllerVoxel& car);
    void OnPlayerSpawned();

    static inline engine::Ref<CarGUIPanelManager> instance;
    std::vector<engine::Ref<CarGUIPanel>> panels;
    std::vector<std::shared_ptr<PlayerEntity>> entities;
    bool placesSubscribed = false;
};

} // namespace holdvane
