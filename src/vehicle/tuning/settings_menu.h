#pragma once

#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/math/vector.h"
#include "engine/scene/component.h"

#include <array>
#include <string>
#include <vector>

namespace engine {
class Rigidbody;
class SceneObject;
class Transform;
} // namespace engine

namespace holdvane {

class Axles;
class AerodynamicResistance;
class Arcader;
class CarDamage;
class CarController;
class CarDynamics;
class Drivetrain;
class FuelTank;
class Setup;

/// Tunes one car while it drives: keyboard aids every frame (launch aid, hand-brake aid, reset, slow motion) and,
/// while shown, a tool window of seven tabs whose values go straight into the car's engine, gearbox, suspension,
/// brakes, tyres, body and driving aids. Nothing in a match uses it.
class SettingsMenu : public engine::Component {
public:
    /// Gathers the car's parts and builds the window for it.
    void SelectCar(engine::Ref<engine::SceneObject> car);
    /// Raises the car by 3 m, keeps only its heading and stops it.
    void ResetCar();
    void ToggleMenu() { isEnabled = !isEnabled; }
    /// The window's contents, for the tool overlay.
    void DrawWindow();

    /// Half away from zero, to `decimals` places.
    static float RoundTo(float value, int decimals);

    engine::Ref<engine::SceneObject> selectedCar;
    /// The object that N shows and hides.
    engine::Ref<engine::SceneObject> dashboard;
    bool isEnabled = false;
    bool stressTest = false;
    int GridInt = 0;
    std::vector<std::string> GridEntrys;
    bool showForces = false;
    static constexpr std::array<const char*, 12> tiresTypes{
        "competition_front", "competition_rear", "supersport_front", "supersport_rear", "sport_front", "sport_rear",
        "touring_front",     "touring_rear",     "offroad_front",    "offroad_rear",    "truck_front", "truck_rear"};
    int frontTiresSelection = 0, rearTiresSelection = 1;
    float mass = 0;
    static constexpr std::array<const char*, 3> transmissionTypes{"RWD", "FWD", "AWD"};
    int transmissionSelection = 0, previousTransmissionSelection = 0;
    bool mouseController = false;
    float handBrakeTimer = 0;
    bool handBrakeTimerRunning = false;
    float resetTimer = 0;
    bool resetTimerRunning = false;
    bool steerAssistanceStateChanged = false, ESPStateChanged = false, ABSStateChanged = false;
    bool TCSStateChanged = false, TCSChanged = false, ESPChanged = false;
    float engageRPM = 0; ///< the launch value kept while the launch aid holds
    float maxRPM = 0;
    float factor = 1;
    float m_maxTorque = 0;
    float maxKmh = 0;
    std::string popUpMessage;
    engine::Vector3 carSize{};

    static void Describe(engine::TypeBuilder<SettingsMenu>& type);

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnFrame() override;

private:
    engine::Routine Select();
    void HandleKeys();
    void HandBrakeAid();
    void AutomaticReset();
    void RecomputeCurve();
    void EngineTab();
    void TransmissionTab();
    void SuspensionTab();
    void BrakesTab();
    void TiresTab();
    void BodyTab();
    void AssistanceTab();

    engine::Ref<engine::Rigidbody> body;
    engine::Ref<engine::Transform> carTransform;
    engine::Ref<CarDynamics> carDynamics;
    engine::Ref<Drivetrain> drivetrain;
    engine::Ref<AerodynamicResistance> aerodynamicResistance;
    engine::Ref<CarController> carController;
    engine::Ref<Arcader> arcader;
    engine::Ref<CarDamage> carDamage;
    engine::Ref<Setup> setup;
    engine::Ref<Axles> axles;
    std::vector<engine::Ref<FuelTank>> fuelTanks;
    std::vector<float> torqueCurve, powerCurve;
    bool ready = false;
};

/// Building aids of the car-physics package.
class Kestrava {
public:
    /// A new car object named "Kestrava" with the package's core parts: a 1000 kg body, dynamics, drivetrain, axles
    /// and an axis controller, a "Body" with three box colliders, a "COG" marker and four wheels with models.
    static engine::SceneObject& CreateNewCar();
};

} // namespace holdvane
