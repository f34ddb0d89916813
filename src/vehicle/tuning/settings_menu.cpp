/*
 * Tunes a running car in place. SelectCar starts Select, which gathers the car's parts, waits
 * briefly, copies the starting values and sets ready; until then the driving aids stay idle and
 * the window shows a line of text instead of tabs. OnFrame runs the keys, the hand-brake aid and
 * the automatic reset in that order, while the overlay's Drawing event calls DrawWindow, which
 * passes the open tab to its member function. Tabs write into the components' own fields and
 * follow up with a recalculation call where a component has one. The aids switch assistance flags
 * off and remember which ones they must switch on again. Kestrava stands apart and assembles a new
 * car object.
 */
#include "vehicle/tuning/settings_menu.h"

#include "engine/canvas/tool_overlay.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/math/quaternion.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/reflect/type_builder.h"
#include "engine/render/debug_draw.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "vehicle/aids/arcader.h"
#include "vehicle/control/car_controller.h"
#include "vehicle/damage/car_mesh_damage.h"
#include "vehicle/drivetrain/drivetrain.h"
#include "vehicle/dynamics/car_dynamics.h"
#include "vehicle/fuel/fuel_tank.h"
#include "vehicle/setup/setup.h"
#include "vehicle/wheels/wheel.h"

#include <imgui.h>

#include <array>
#include <cmath>

namespace holdvane {

namespace {

constexpr float handBrakeAidTime = 2.5f; ///< s the aids stay off after the hand brake
constexpr float resetWaitTime = 2.f;     ///< s a stuck car waits before it is reset
// Longest fixed step, in seconds, at which TiresTab still shows pressures. The test is strictly
// greater, so a step of exactly 0.02 still shows them.
constexpr float tirePressureMaxTimeStep = 0.02f;

/// Values of one axle, shared by the front and rear columns of a tab.
template <typename Edit>
void AxleColumns(const char* id, Axles& axles, Edit&& edit) {
    // ImGui wants EndTable only after a BeginTable that returned true, so a table that is clipped
    // away skips the edit callback as well. The header row leaves its first cell empty because
    // that column holds the labels that Row writes.
    if (ImGui::BeginTable(id, 3, ImGuiTableFlags_SizingStretchSame)) {
        ImGui::TableNextRow();
        ImGui::TableNextColumn();
        ImGui::TableNextColumn();
        ImGui::TextUnformatted("Front");
        ImGui::TableNextColumn();
        ImGui::TextUnformatted("Rear");
        edit(axles.frontAxle, axles.rearAxle);
        ImGui::EndTable();
    }
}

// Adds one line to the table AxleColumns has open: label, front field, rear field. The label is
// also pushed as the ID scope, which keeps the "##f" and "##r" fields of different rows apart, so
// labels must differ within a table.
bool Row(const char* label, float& front, float& rear, float speed, float low, float high, const char* format) {
    ImGui::TableNextRow();
    ImGui::TableNextColumn();
    ImGui::TextUnformatted(label);
    ImGui::TableNextColumn();
    ImGui::PushID(label);
    bool changed = ImGui::DragFloat("##f", &front, speed, low, high, format);
    ImGui::TableNextColumn();
    // The |= always evaluates the call, so the rear field is drawn even in a frame in which the
    // front one changed; || would skip it.
    changed |= ImGui::DragFloat("##r", &rear, speed, low, high, format);
    ImGui::PopID();
    return changed;
}

} // namespace

// Scales up, rounds and scales back in double, so the float's own error is not enlarged on the
// way. With 1 decimal, 2.25 becomes 22.5, then 23, then 2.3, and -2.25 becomes -2.3.
float SettingsMenu::RoundTo(float value, int decimals) {
    const double scale = std::pow(10.0, decimals);
    return static_cast<float>(std::round(static_cast<double>(value) * scale) / scale);
}

// The handler stays registered while the component is enabled and tests isEnabled on each draw, so
// showing or hiding the window needs no new registration. It is added under this as its owner,
// which is the key OnDisable removes it by.
void SettingsMenu::OnEnable() {
    engine::ToolOverlay::Get().Drawing.Add(this, [this] {
        if (isEnabled)
            DrawWindow();
    });
    // A car that was set before enabling goes through the same gathering as one chosen later.
    // SelectCar takes its argument by value, so assigning it back to selectedCar works on a copy.
    if (selectedCar)
        SelectCar(selectedCar);
}

// The handler captures this, so it has to leave the event before the component goes away.
void SettingsMenu::OnDisable() {
    engine::ToolOverlay::Get().Drawing.RemoveAll(this);
}

// Clearing ready first keeps the aids and the tabs off until Select has finished with the new car.
// With an empty reference ready simply stays false and the window reports that no car is selected.
void SettingsMenu::SelectCar(engine::Ref<engine::SceneObject> car) {
    selectedCar = std::move(car);
    ready = false;
    if (selectedCar)
        StartRoutine(Select());
}

// Fills the references that the tabs and aids work on. A car need not have all of these parts,
// which is why each user of a reference tests it first.
engine::Routine SettingsMenu::Select() {
    engine::SceneObject& car = *selectedCar;
    body = car.GetComponent<engine::Rigidbody>();
    carTransform = &car.GetTransform();
    carDynamics = car.GetComponent<CarDynamics>();
    drivetrain = car.GetComponent<Drivetrain>();
    aerodynamicResistance = car.GetComponent<AerodynamicResistance>();
    carController = car.GetComponent<CarController>();
    arcader = car.GetComponent<Arcader>();
    carDamage = car.GetComponentInChildren<CarDamage>();
    setup = car.GetComponent<Setup>();
    axles = car.GetComponent<Axles>();
    fuelTanks = car.GetComponentsInChildren<FuelTank>();
    // The car's own start-up sets its parts up first.
    co_await engine::Seconds(0.1f);
    // The car may be gone by the end of the wait. Leaving here keeps ready false, so nothing acts
    // on it.
    if (!selectedCar)
        co_return;
    // The derived values are recalculated before the engine figures are copied, so the copies
    // match what the drivetrain holds afterwards.
    if (drivetrain) {
        drivetrain->CalcValues(factor, false);
        engageRPM = drivetrain->engageRPM;
        maxRPM = drivetrain->maxRPM;
        m_maxTorque = drivetrain->maxTorque;
        // The combo box has three entries, so the index is capped at 2: a drivetrain value of 3
        // shows as the last entry. Setting the previous selection to the same number keeps
        // TransmissionTab from taking this as a choice by the user.
        transmissionSelection = previousTransmissionSelection = std::min(static_cast<int>(drivetrain->transmission), 2);
        maxKmh = 0;
    }
    if (axles) {
        frontTiresSelection = static_cast<int>(axles->frontAxle.tires);
        rearTiresSelection = static_cast<int>(axles->rearAxle.tires);
    }
    if (body)
        mass = body->Mass();
    // These names pair by position with the member functions in DrawWindow's tabs array, so both
    // lists have to change together.
    GridEntrys = {"Engine", "Transmission", "Suspensions", "Brakes", "Tires", "Body", "Assistance"};
    RecomputeCurve();
    ready = true;
}

// Samples torque and power at 65 evenly spaced engine speeds from minRPM to the top, both ends
// included. From 1000 to 7400 the spacing is 100, so i = 32 lands on 4200. Both lists are cleared
// before the drivetrain test, so a car without one leaves them empty.
void SettingsMenu::RecomputeCurve() {
    torqueCurve.clear();
    powerCurve.clear();
    if (!drivetrain)
        return;
    // Keeps the top at least 1 above minRPM, so the span stays positive even when the two limits
    // are equal or reversed.
    const float top = std::max(drivetrain->maxRPM, drivetrain->minRPM + 1);
    for (int i = 0; i <= 64; ++i) {
        const float rpm = drivetrain->minRPM + (top - drivetrain->minRPM) * static_cast<float>(i) / 64.f;
        torqueCurve.push_back(drivetrain->CalcEngineTorque(1, rpm));
        powerCurve.push_back(drivetrain->CalcEnginePower(rpm, true, 1));
    }
}

// Keys are handled before the ready test because the window, dashboard, force and slow-motion keys
// work without a car.
void SettingsMenu::OnFrame() {
    HandleKeys();
    if (!ready || !selectedCar)
        return;
    HandBrakeAid();
    AutomaticReset();
    // The ray's length follows the load on the wheel: a normalForce of 4000 draws a ray 0.8 long.
    // Empty wheel entries are skipped.
    if (showForces && axles)
        for (const Wheel* wheel : axles->allWheels)
            if (wheel)
                engine::DebugDraw::Ray(wheel->GetTransform().Position(),
                                       wheel->GetTransform().Up() * (wheel->normalForce * 0.0002f),
                                       engine::Color(1, 0.5f, 0, 1));
}

// Falls in two parts: the keys up to F1 need no car, while the launch aid and the reset after the
// ready test do.
void SettingsMenu::HandleKeys() {
    const engine::Keyboard& keys = engine::Input::Keyboard();
    if (keys.Released(engine::Key::B)) {
        engine::LogInfo("PRESS B");
        ToggleMenu();
    }
    if (keys.Released(engine::Key::N) && dashboard)
        dashboard->SetActive(!dashboard->ActiveSelf());
    if (keys.Released(engine::Key::G))
        showForces = !showForces;
    // Any scale below 1 goes back to 1, and anything else drops to a twentieth of normal speed, so
    // slowing set elsewhere is also ended by this key.
    if (keys.Pressed(engine::Key::F1))
        engine::Time::SetScale(engine::Time::Scale() < 1 ? 1.f : 0.05f);
    if (!ready || !selectedCar)
        return;
    if (drivetrain && carController) {
        // While Shift is held the drivetrain engages at the engine speed of maximum power, with
        // TCS and ESP off. The old values are saved on the press, before they are overwritten, so
        // edits made since the car was selected are kept.
        if (keys.Pressed(engine::Key::LeftShift)) {
            engageRPM = drivetrain->engageRPM;
            drivetrain->engageRPM = drivetrain->maxPowerRPM;
            TCSChanged = carController->TCS;
            ESPChanged = carController->ESP;
            carController->TCS = carController->ESP = false;
        }
        if (keys.Released(engine::Key::LeftShift)) {
            drivetrain->engageRPM = engageRPM;
            // Only aids that were on at the press return; one the driver had already switched off
            // stays off.
            if (TCSChanged)
                carController->TCS = true;
            if (ESPChanged)
                carController->ESP = true;
            TCSChanged = ESPChanged = false;
        }
    }
    // R resets the car with or without Shift; holding Shift also asks the damage component for a
    // repair.
    if (keys.Pressed(engine::Key::R)) {
        if (keys.Held(engine::Key::LeftShift) && carDamage)
            carDamage->repair = true;
        ResetCar();
    }
}

// Takes steering assistance, ESP and ABS off while the hand brake is pulled. ABS returns on
// release, but the other two wait for the timer, which runs from the pull and not from the
// release: after a 1 s pull they come back about 1.5 s later. Each flag is set only when the aid
// was on, so an aid that was off beforehand is not switched on.
void SettingsMenu::HandBrakeAid() {
    if (!carController)
        return;
    if (carController->handbrakeInput != 0) {
        if (carController->steerAssistance)
            carController->steerAssistance = false, steerAssistanceStateChanged = true;
        if (carController->ESP)
            carController->ESP = false, ESPStateChanged = true;
        if (carController->ABS)
            carController->ABS = false, ABSStateChanged = true;
        if (drivetrain && drivetrain->autoClutch)
            drivetrain->DisengageClutch();
        // The timer starts again if it runs out while the brake is still held. A 3 s pull restarts
        // it at 2.5 s and so leaves about 2 s after release.
        if (!handBrakeTimerRunning || handBrakeTimer <= 0) {
            handBrakeTimer = handBrakeAidTime;
            handBrakeTimerRunning = true;
        }
    }
    if (handBrakeTimerRunning)
        handBrakeTimer -= engine::Time::Delta();
    if (carController->handbrakeInput == 0) {
        if (ABSStateChanged)
            carController->ABS = true, ABSStateChanged = false;
        // Also true when no timer is running, so a remembered aid cannot stay off for want of one.
        if (!handBrakeTimerRunning || handBrakeTimer <= 0) {
            handBrakeTimerRunning = false;
            if (steerAssistanceStateChanged)
                carController->steerAssistance = true, steerAssistanceStateChanged = false;
            if (ESPStateChanged)
                carController->ESP = true, ESPStateChanged = false;
        }
    }
}

// Treats a car as stuck when some wheel is off the ground and its speed is at most 1, compared as
// a square to save the root. The state has to last for the whole wait: a single frame with all
// wheels down or more speed cancels it, and the next one starts from the full 2 s.
void SettingsMenu::AutomaticReset() {
    if (!body || !carDynamics)
        return;
    const engine::Vector3 velocity = body->Velocity();
    if (!carDynamics->AllWheelsOnGround() && engine::Dot(velocity, velocity) <= 1) {
        if (!resetTimerRunning)
            resetTimerRunning = true, resetTimer = resetWaitTime;
        resetTimer -= engine::Time::Delta();
        if (resetTimer <= 0) {
            // The reset leaves the car in the air without speed, which counts as stuck again.
            // Stopping the timer here gives it a new full wait in which to drop, instead of
            // another reset on the next frame.
            resetTimerRunning = false;
            ResetCar();
        }
    } else {
        resetTimerRunning = false;
    }
}

// Keys, the automatic reset and a registered command all end up here, the last possibly before a
// car was ever selected, hence the test of the transform.
void SettingsMenu::ResetCar() {
    if (!carTransform)
        return;
    carTransform->SetPosition(carTransform->Position() + engine::Vector3(0, 3, 0));
    carTransform->SetRotation(engine::FromEuler({0, carTransform->EulerAngles().y, 0}));
    if (body) {
        // Without clearing both velocities the car would carry its old motion and spin on from the
        // raised position.
        body->SetVelocity({});
        body->SetAngularVelocity({});
    }
}

void SettingsMenu::DrawWindow() {
    // Applies only until ImGui has a remembered position, so the user can move the window. The
    // offsets leave a margin of 20 at the right and 10 at the bottom: on a 1920 by 1080 display
    // the window starts at 1340, 600 and ends at 1900, 1070.
    ImGui::SetNextWindowPos(ImVec2(ImGui::GetIO().DisplaySize.x - 580, ImGui::GetIO().DisplaySize.y - 480),
                            ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(560, 470), ImGuiCond_FirstUseEver);
    // The close button clears the same isEnabled that ToggleMenu flips. ImGui needs End after
    // every Begin, even one that returned false for a collapsed window, so each early return calls
    // it.
    if (!ImGui::Begin("Tuning", &isEnabled)) {
        ImGui::End();
        return;
    }
    if (!ready) {
        ImGui::TextUnformatted(selectedCar ? "Reading the car..." : "No car selected");
        ImGui::End();
        return;
    }
    if (ImGui::BeginTabBar("tabs")) {
        static constexpr std::array<void (SettingsMenu::*)(), 7> tabs{
            &SettingsMenu::EngineTab,    &SettingsMenu::TransmissionTab, &SettingsMenu::SuspensionTab,
            &SettingsMenu::BrakesTab,    &SettingsMenu::TiresTab,        &SettingsMenu::BodyTab,
            &SettingsMenu::AssistanceTab};
        // Bounded by both lists, so a shorter set of names shows fewer tabs and a longer one never
        // reads past the array.
        for (std::size_t i = 0; i < GridEntrys.size() && i < tabs.size(); ++i)
            if (ImGui::BeginTabItem(GridEntrys[i].c_str())) {
                // Records which tab is open; writing GridInt from elsewhere does not switch tabs.
                GridInt = static_cast<int>(i);
                (this->*tabs[i])();
                ImGui::EndTabItem();
            }
        ImGui::EndTabBar();
    }
    // The message goes through "%s", so a percent sign inside it is printed and not read as a
    // format.
    if (!popUpMessage.empty())
        ImGui::TextColored(ImVec4(1, 0.7f, 0.2f, 1), "%s", popUpMessage.c_str());
    ImGui::End();
}

// Collects edits in one flag and recalculates at most once a frame. Stalling and the rev limiter
// are left out of the flag, so their boxes take effect without a recalculation.
void SettingsMenu::EngineTab() {
    if (!drivetrain)
        return;
    Drivetrain& d = *drivetrain;
    bool changed = false;
    changed |= ImGui::DragFloat("Max power (CV)", &d.maxPower, 1, 10, 2000, "%.0f");
    changed |= ImGui::DragFloat("Max power RPM", &d.maxPowerRPM, 10, 1000, 20000, "%.0f");
    changed |= ImGui::DragFloat("Max torque (Nm)", &d.maxTorque, 1, 10, 3000, "%.0f");
    changed |= ImGui::DragFloat("Max torque RPM", &d.maxTorqueRPM, 10, 500, 20000, "%.0f");
    ImGui::Text("Net power %.1f CV, net torque %.1f Nm (max %.1f)", RoundTo(d.CalcEnginePower(d.rpm, true, 1), 1),
                RoundTo(d.netTorque, 1), RoundTo(d.maxNetTorque, 1));
    changed |= ImGui::DragFloat("Power multiplier", &d.powerMultiplier, 0.01f, 0.1f, 5, "%.2f");
    changed |= ImGui::DragFloat("Engine inertia", &d.engineInertia, 0.01f, 0.01f, 5, "%.2f");
    changed |= ImGui::DragFloat("Engine friction", &d.engineFrictionFactor, 0.01f, 0, 2, "%.2f");
    ImGui::Checkbox("Engine Can Stall", &d.canStall);
    ImGui::Checkbox("Rev Limiter", &d.revLimiter);
    changed |= ImGui::Checkbox("Use Table Data", &d.engineTorqueFromFile);
    if (changed) {
        // The drivetrain has to be updated first, because RecomputeCurve samples its torque and
        // power functions.
        d.CalcValues(factor, true);
        RecomputeCurve();
    }
    ImGui::PlotLines("Torque", torqueCurve.data(), static_cast<int>(torqueCurve.size()), 0, nullptr, 0, FLT_MAX,
                     ImVec2(0, 70));
    ImGui::PlotLines("Power", powerCurve.data(), static_cast<int>(powerCurve.size()), 0, nullptr, 0, FLT_MAX,
                     ImVec2(0, 70));
}

void SettingsMenu::TransmissionTab() {
    if (!drivetrain)
        return;
    Drivetrain& d = *drivetrain;
    // The combo also reports a click on the entry already chosen; comparing with the previous
    // selection keeps that from setting the transmission again.
    if (ImGui::Combo("Type of drive", &transmissionSelection, transmissionTypes.data(),
                     static_cast<int>(transmissionTypes.size())) &&
        transmissionSelection != previousTransmissionSelection) {
        d.SetTransmission(static_cast<Drivetrain::Transmissions>(transmissionSelection));
        previousTransmissionSelection = transmissionSelection;
    }
    bool changed = false;
    int forwardGears = 0;
    for (std::size_t i = 0; i < d.gearRatios.size(); ++i) {
        float& ratio = d.gearRatios[i];
        // Positive ratios are forward gears; zero and negative entries are passed over here, and
        // the negative ones get their own field below. Dragging stops at 0.1, so a gear cannot
        // slip out of this list while it is edited.
        if (ratio <= 0)
            continue;
        ++forwardGears;
        const float wheelRadius = axles && !axles->allWheels.empty() ? axles->allWheels.front()->radius : 0.34f;
        // Road speed at maxRPM: engine speed in rad/s times wheel radius, divided by both ratios,
        // then turned from m/s into km/h. For 6000 rpm, radius 0.34, ratio 1 and final drive 4
        // that is 628.3 * 0.34 / 4 * 3.6, about 192 km/h.
        const float kmh = d.maxRPM * 2 * 3.14159265f / 60 * wheelRadius / (ratio * d.finalDriveRatio) * 3.6f;
        ImGui::PushID(static_cast<int>(i));
        changed |= ImGui::DragFloat("##ratio", &ratio, 0.01f, 0.1f, 10, "%.2f");
        ImGui::SameLine();
        ImGui::Text("Gear %d: %.0f km/h", forwardGears, RoundTo(kmh, 0));
        ImGui::PopID();
    }
    ImGui::Text("Number of gears: %d", forwardGears);
    // The upper limit of -0.1 keeps a dragged reverse ratio negative, which is what marks it as
    // reverse.
    for (float& ratio : d.gearRatios)
        if (ratio < 0)
            changed |= ImGui::DragFloat("Reverse ratio", &ratio, 0.01f, -10, -0.1f, "%.2f");
    changed |= ImGui::DragFloat("Final drive ratio", &d.finalDriveRatio, 0.01f, 0.5f, 20, "%.2f");
    ImGui::DragFloat("Differential lock", &d.differentialLockCoefficient, 1, 0, 100, "%.0f");
    // Counted from neutral: with neutral at index 1, index 2 shows as gear 1 and index 0 as gear
    // -1.
    ImGui::Text("Gear %d, %.0f km/h", d.gear - d.neutral, RoundTo(std::abs(d.velo) * 3.6f, 0));
    if (changed) {
        d.CalcValues(factor, false);
        RecomputeCurve();
    }
}

void SettingsMenu::SuspensionTab() {
    if (!axles)
        return;
    AxleColumns("suspension", *axles, [](Axle& front, Axle& rear) {
        Row("Travel (m)", front.suspensionTravel, rear.suspensionTravel, 0.005f, 0.01f, 1, "%.3f");
        Row("Stiffness (N/m)", front.suspensionRate, rear.suspensionRate, 100, 1000, 200000, "%.0f");
        Row("Bump", front.bumpRate, rear.bumpRate, 50, 0, 50000, "%.0f");
        Row("Rebound", front.reboundRate, rear.reboundRate, 50, 0, 50000, "%.0f");
        Row("Fast bump", front.fastBumpFactor, rear.fastBumpFactor, 0.01f, 0, 2, "%.2f");
        Row("Fast rebound", front.fastReboundFactor, rear.fastReboundFactor, 0.01f, 0, 2, "%.2f");
        Row("Camber", front.camber, rear.camber, 0.1f, -10, 10, "%.1f");
        Row("Anti-roll bar", front.antiRollBarRate, rear.antiRollBarRate, 100, 0, 100000, "%.0f");
        Row("Max steering", front.maxSteeringAngle, rear.maxSteeringAngle, 0.5f, 0, 60, "%.1f");
    });
    // Runs on every frame the tab is drawn, whether or not a value moved, which is why the results
    // of Row can be dropped above.
    if (carDynamics)
        carDynamics->SetWheelsParams();
}

void SettingsMenu::BrakesTab() {
    if (!axles)
        return;
    AxleColumns("brakes", *axles, [](Axle& front, Axle& rear) {
        Row("Brake torque", front.brakeFrictionTorque, rear.brakeFrictionTorque, 10, 0, 10000, "%.0f");
        Row("Hand brake torque", front.handbrakeFrictionTorque, rear.handbrakeFrictionTorque, 10, 0, 10000, "%.0f");
    });
    if (carDynamics) {
        ImGui::SliderFloat("Brake balance", &carDynamics->frontRearBrakeBalance, 0, 1, "%.2f");
        ImGui::SliderFloat("Hand brake balance", &carDynamics->frontRearHandBrakeBalance, 0, 1, "%.2f");
        // Called after the table and both sliders, so an edit made in this frame is already
        // included.
        carDynamics->SetBrakes();
    }
}

void SettingsMenu::TiresTab() {
    if (!axles)
        return;
    // The list has 12 entries, so index 11 is the last one allowed into the cast. The axle's type
    // is written before SetTiresType is called.
    if (ImGui::Combo("Front tyres", &frontTiresSelection, tiresTypes.data(), static_cast<int>(tiresTypes.size())) &&
        frontTiresSelection <= 11 && carDynamics) {
        axles->frontAxle.tires = static_cast<Tires>(frontTiresSelection);
        carDynamics->SetTiresType();
    }
    if (ImGui::Combo("Rear tyres", &rearTiresSelection, tiresTypes.data(), static_cast<int>(tiresTypes.size())) &&
        rearTiresSelection <= 11 && carDynamics) {
        axles->rearAxle.tires = static_cast<Tires>(rearTiresSelection);
        carDynamics->SetTiresType();
    }
    AxleColumns("grip", *axles, [](Axle& front, Axle& rear) {
        Row("Forward grip", front.forwardGripFactor, rear.forwardGripFactor, 0.01f, 0, 3, "%.2f");
        Row("Sideways grip", front.sidewaysGripFactor, rear.sidewaysGripFactor, 0.01f, 0, 3, "%.2f");
    });
    // The step can be raised above this limit in AssistanceTab, and the notice then replaces the
    // pressures.
    if (engine::Time::FixedDelta() > tirePressureMaxTimeStep) {
        ImGui::TextUnformatted("[Tire Pressure Calculation Disabled. Decrease TimeStep to enable it]");
    } else {
        // 101.325 kPa make one atmosphere, so 200 kPa reads as 1.97 atm.
        ImGui::Text("Front %.0f kPa (%.2f atm), rear %.0f kPa (%.2f atm)", axles->frontAxle.tiresPressure,
                    RoundTo(axles->frontAxle.tiresPressure / 101.325f, 2), axles->rearAxle.tiresPressure,
                    RoundTo(axles->rearAxle.tiresPressure / 101.325f, 2));
    }
}

void SettingsMenu::BodyTab() {
    // mass is the window's own copy, read once in Select, so a later change of the body's mass
    // from elsewhere does not show here.
    if (body && ImGui::DragFloat("Vehicle weight (kg)", &mass, 5, 100, 20000, "%.0f"))
        body->SetMass(mass);
    if (carDynamics) {
        if (ImGui::SliderFloat("Weight repartition", &carDynamics->frontRearWeightRepartition, 0, 1, "%.2f"))
            carDynamics->SetCenterOfMass();
        if (ImGui::DragFloat("Centre of gravity height", &carDynamics->cgHeight, 0.01f, -1, 2, "%.2f")) {
            // Moves just the height of the "COG" child and keeps its other two coordinates. This
            // comes before SetCenterOfMass, and a car without such a child still gets the new
            // cgHeight.
            if (const engine::Ref<engine::Transform> cog = selectedCar->GetTransform().Find("COG")) {
                engine::Vector3 local = cog->LocalPosition();
                local.y = carDynamics->cgHeight;
                cog->SetLocalPosition(local);
            }
            carDynamics->SetCenterOfMass();
        }
    }
    if (aerodynamicResistance) {
        ImGui::DragFloat("Drag coefficient", &aerodynamicResistance->Cx, 0.01f, 0, 2, "%.2f");
        ImGui::DragFloat("Drag area (m2)", &aerodynamicResistance->Area, 0.01f, 0, 10, "%.2f");
    }
    if (drivetrain) {
        // These values sit behind getters and setters, so the fields edit local copies and write
        // back only on a change.
        float litres = drivetrain->FuelConsumptionAtCostantSpeed(), speed = drivetrain->FuelConsumptionSpeed();
        if (ImGui::DragFloat("Consumption (l/100 km)", &litres, 0.1f, 0, 100, "%.1f"))
            drivetrain->SetFuelConsumptionAtCostantSpeed(litres);
        if (ImGui::DragFloat("at speed (km/h)", &speed, 1, 1, 400, "%.0f"))
            drivetrain->SetFuelConsumptionSpeed(speed);
    }
    for (std::size_t i = 0; i < fuelTanks.size(); ++i) {
        FuelTank* tank = fuelTanks[i].Get();
        if (!tank)
            continue;
        // Every tank uses the same two labels, so the index is needed to keep their fields apart.
        ImGui::PushID(static_cast<int>(i));
        float capacity = tank->TankCapacity(), fuel = tank->CurrentFuel();
        if (ImGui::DragFloat("Tank capacity (l)", &capacity, 0.5f, 0, 500, "%.1f"))
            tank->SetTankCapacity(capacity);
        // The upper limit is the capacity as edited just above, so a tank cut from 60 to 40 l
        // already limits dragging to 40 in the same frame.
        if (ImGui::DragFloat("Current fuel (l)", &fuel, 0.5f, 0, capacity, "%.1f"))
            tank->SetCurrentFuel(fuel);
        ImGui::PopID();
    }
}

// The boxes act on the same flags as the aids: with the hand brake pulled, ticking steer
// assistance, ABS or ESP lasts only until HandBrakeAid next runs.
void SettingsMenu::AssistanceTab() {
    if (drivetrain) {
        ImGui::Checkbox("Automatic transmission", &drivetrain->automatic);
        ImGui::Checkbox("Automatic reverse", &drivetrain->autoReverse);
        ImGui::Checkbox("Automatic clutch", &drivetrain->autoClutch);
    }
    if (carDynamics && ImGui::Checkbox("Mouse controller", &mouseController))
        carDynamics->SetController(mouseController ? "mouse" : "axis");
    if (carController) {
        CarController& c = *carController;
        ImGui::Checkbox("Steer assistance", &c.steerAssistance);
        ImGui::Checkbox("TCS", &c.TCS);
        ImGui::Checkbox("ABS", &c.ABS);
        ImGui::Checkbox("ESP", &c.ESP);
        ImGui::DragFloat("Throttle time", &c.throttleTime, 0.01f, 0, 2, "%.2f");
        ImGui::DragFloat("Throttle release", &c.throttleReleaseTime, 0.01f, 0, 2, "%.2f");
        ImGui::DragFloat("Brakes time", &c.brakesTime, 0.01f, 0, 2, "%.2f");
        ImGui::DragFloat("Brakes release", &c.brakesReleaseTime, 0.01f, 0, 2, "%.2f");
        ImGui::DragFloat("Steer time", &c.steerTime, 0.01f, 0, 2, "%.2f");
        ImGui::DragFloat("Steer release", &c.steerReleaseTime, 0.01f, 0, 2, "%.2f");
    }
    float step = engine::Time::FixedDelta();
    if (ImGui::DragFloat("Fixed time step (s)", &step, 0.001f, 0.005f, 0.05f, "%.3f"))
        engine::Time::SetFixedDelta(step);
    // The box enables or disables the whole component; the strengths below stay editable while it
    // is off.
    if (arcader) {
        Arcader& a = *arcader;
        bool arcade = a.Enabled();
        if (ImGui::Checkbox("Arcade mode", &arcade))
            a.SetEnabled(arcade);
        ImGui::DragFloat("Arcade minimum speed (km/h)", &a.minVelocity, 1, 0, 200, "%.0f");
        ImGui::SliderFloat("Arcade strength", &a.overallStrength, 0, 1, "%.2f");
        ImGui::SliderFloat("Centre of mass help", &a.COGHelperStrength, 0, 1, "%.2f");
        ImGui::SliderFloat("Yaw torque help", &a.torqueHelperStrength, 0, 1, "%.2f");
        ImGui::SliderFloat("Grip help", &a.gripHelperStrength, 0, 1, "%.2f");
    }
}

// Builds from the root down, since each child is created with its parent's transform.
engine::SceneObject& Kestrava::CreateNewCar() {
    engine::SceneObject& car = engine::SceneObject::Create("Kestrava");
    car.AddComponent<engine::Rigidbody>().SetMass(1000);
    car.AddComponent<CarDynamics>();
    car.AddComponent<Drivetrain>();
    car.AddComponent<Axles>();
    car.AddComponent<AxisCarController>();
    engine::SceneObject& bodyObject = engine::SceneObject::Create("Body", &car.GetTransform());
    struct Part {
        const char* name;
        engine::Vector3 centre, size;
    };
    for (const Part& part :
         {Part{"Collider", {0, 0.6f, 0}, {1.8f, 0.6f, 4.2f}}, Part{"ColliderUp", {0, 1.1f, -0.2f}, {1.5f, 0.45f, 2.2f}},
          Part{"ColliderDown", {0, 0.35f, 0}, {1.7f, 0.2f, 4}}}) {
        engine::SceneObject& collider = engine::SceneObject::Create(part.name, &bodyObject.GetTransform());
        collider.GetTransform().SetLocalPosition(part.centre);
        collider.AddComponent<engine::BoxCollider>().SetSize(part.size);
    }
    // Placed directly under the car, where BodyTab looks for it by name.
    engine::SceneObject::Create("COG", &car.GetTransform()).GetTransform().SetLocalPosition({0, 0.5f, 0});
    struct Corner {
        const char* wheel;
        const char* model;
        engine::Vector3 at;
    };
    // Left is negative x and front is positive z, which gives a track of 1.6 and a wheelbase of
    // 2.6.
    for (const Corner& corner :
         {Corner{"wheelFL", "modelFL", {-0.8f, 0.35f, 1.3f}}, Corner{"wheelFR", "modelFR", {0.8f, 0.35f, 1.3f}},
          Corner{"wheelRL", "modelRL", {-0.8f, 0.35f, -1.3f}}, Corner{"wheelRR", "modelRR", {0.8f, 0.35f, -1.3f}}}) {
        engine::SceneObject& wheel = engine::SceneObject::Create(corner.wheel, &car.GetTransform());
        wheel.GetTransform().SetLocalPosition(corner.at);
        engine::SceneObject& model = engine::SceneObject::Create(corner.model, &wheel.GetTransform());
        // The model is created before the wheel component so that the callback can hand it over as
        // part of adding it.
        wheel.AddComponent<Wheel>([&](Wheel& added) { added.model = &model; });
    }
    return car;
}

// The car's parts are not listed, as Select gathers them from selectedCar.
void SettingsMenu::Describe(engine::TypeBuilder<SettingsMenu>& type) {
    type.Base<engine::Component>();
    type.Field("selectedCar", &SettingsMenu::selectedCar);
    type.Field("dashboard", &SettingsMenu::dashboard);
    type.Field("isEnabled", &SettingsMenu::isEnabled);
    type.Field("GridInt", &SettingsMenu::GridInt);
    type.Field("showForces", &SettingsMenu::showForces);
    type.Field("transmissionSelection", &SettingsMenu::transmissionSelection);
    type.Command("ToggleMenu", &SettingsMenu::ToggleMenu);
    type.Command("ResetCar", &SettingsMenu::ResetCar);
}

} // namespace holdvane
