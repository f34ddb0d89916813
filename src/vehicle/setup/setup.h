#pragma once

#include "engine/scene/component.h"

#include <string>
#include <string_view>
#include <vector>

namespace holdvane {

class Arcader;
class AerodynamicResistance;
class AxisCarController;
class Axles;
class CarController;
class CarDynamics;
class Drivetrain;
class ForceFeedback;
class FuelTank;
class MobileCarController;
class MouseCarController;
class Wing;

/// Reads a car's setup text into the car's components. A setup text is plain text in sections of `key=value` lines:
///
///     [body]
///     weight=1350
///     centerOfMass=(0, 0.1, -0.05)
///     [transmission]
///     gears=5
///     gear-ratio-1=3.1     # the first forward gear
///     [tires-frontAxle]
///     tireType=sport_front
///
/// The sections, in the order they are applied: body, engine, transmission, the axles' suspensions, brakes and
/// tyres ("suspensions-frontAxle", "brakes-rearAxle", "tires-otherAxle1" and so on, other axles counted from 1),
/// "brakes", each wheel ("wheels-frontAxle-left", "wheels-otherAxle1-right"), the wings ("wing1"...), the
/// controller kind ("controllerType"), each driver ("axisController", "mouseController", "mobileController", and
/// "externalController" for the car's first driver), "arcader", the fuel tanks ("fuelTank-1"...), "forcefeedback"
/// and "joint". Names and keys are case-sensitive.
///
/// A value runs from the first "=" to the line's end or its first "#". A "#" directly before a key, or a "#" and one
/// blank, comments it out. A key that is missing, empty or commented out leaves its field alone. A key is looked up
/// from its section's header to the end of the whole text, so a key missing from its own section is taken from the
/// next section that has it. Numbers use "." and may carry a sign and an exponent; flags are "true" or "false" in
/// any case; vectors are three numbers split by ",", brackets allowed. Lines end in "\n": a "\r" left at the end of a
/// name (a transmission, tyre or controller kind) makes it unknown.
///
/// The engine's twist-and-swing joint has no bounce, contact distance, projection, preprocessing or collision between
/// its bodies; the joint keys for those are read and checked, and change nothing.
class Setup : public engine::Component {
public:
    /// Applies the text to this object's car. A value that does not read as its kind ends the load there, with an
    /// error logged; what was applied before it stays. False when the text was empty or the load ended early.
    bool LoadSetup(std::string_view data);
    /// The value text of `parameter` looked up from the header of `section`, or empty when there is none.
    std::string LoadValue(std::string_view parameter, std::string_view section);
    /// Finds the car's components, the fuel tanks and wings also among its children.
    void SetComponent();

    std::string setupFileText;
    Drivetrain* drivetrain = nullptr;
    CarDynamics* cardynamics = nullptr;
    ForceFeedback* forceFeedback = nullptr;
    Arcader* arcader = nullptr;
    AerodynamicResistance* aerodynamicResistance = nullptr;
    Axles* axles = nullptr;
    AxisCarController* axisCarController = nullptr;
    MouseCarController* mouseCarController = nullptr;
    MobileCarController* mobileCarController = nullptr;
    /// The car's first driver, whatever its kind.
    CarController* externalCarController = nullptr;
    std::vector<FuelTank*> fuelTanks;
    std::vector<Wing*> wings;
    /// Set from creation until a load ends; the drivetrain's start-up waits for it.
    bool loadingSetup = true;
    /// Kept with the setup for the tools that write texts; loading reads neither.
    bool savingSetup = false;
    /// The text's file name, shown in warnings.
    std::string filePath;
    bool usePersistentDataPath = false;
    /// The value text of the last key looked up.
    std::string value;
    /// Why the last load stopped; empty when it did not.
    std::string message;

    static void Describe(engine::TypeBuilder<Setup>& type);

protected:
    void OnCreate() override;

private:
    std::string FindValue(std::string_view parameter, std::string_view section) const;
    void LoadBody();
    void LoadEngine();
    void LoadTransmission();
    void LoadSuspensions();
    void LoadBrakes();
    void LoadTires();
    void LoadWheels();
    void LoadWings();
    void LoadControllerType();
    void LoadControllers();
    void LoadArcader();
    void LoadFuelTanks();
    void LoadForceFeedback();
    void LoadJoint();
    void LoadTorqueCurve();
};

} // namespace holdvane
