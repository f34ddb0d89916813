/*
 * Turns a car's per-axle tuning into settings on its wheels, then derives balance and anti-roll
 * figures from those wheels at each calculation. Tyre coefficients sit in a fixed table, are
 * looked up by name or enumerator and copied into the wheels. Axles resolves its wheel references
 * into flat lists, which CarDynamics walks for most of its work, so set-up rebuilds those lists
 * first. Set-up runs once, two frames after start unless something calls it sooner, and ends with
 * the tyres. A separate component pushes the body against its motion with air drag.
 */
#include "vehicle/dynamics/car_dynamics.h"

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/math/bounds.h"
#include "engine/math/scalar.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision_mesh.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/layers.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "vehicle/control/car_controller.h"
#include "vehicle/control/mouse_car_controller.h"
#include "vehicle/control/touch_screen_car_controller.h"
#include "vehicle/drivetrain/drivetrain.h"
#include "vehicle/fuel/fuel_tank.h"
#include "vehicle/modifications/drivetrain_modificator.h"
#include "vehicle/visuals/steering_wheel.h"
#include "vehicle/wheels/wheel.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace holdvane {

using engine::Vector3;

namespace {

using Set = TireParameters::Set;

// The three competition arrays are the base from which most other sets in the table are derived,
// so changing an entry here also changes each set that does not override that index.
const std::vector<float> aCompetitionFront{1.5f,   0,        1600,   2600,  8.7f,   0.014f, -0.24f, 1,
                                           -0.03f, -0.0013f, -0.15f, -8.5f, -0.29f, 17.8f,  -2.4f};
const std::vector<float> bCompetitionFront{1.5f, -10, 1950, 23.3f, 390, 0.05f, 0, 0.055f, -0.024f, 0.014f, 0.26f};
const std::vector<float> cCompetitionFront{2.2f,  -3.9f,  -3.9f,  -1.26f,   -8.2f,  0.025f, 0,       0.044f, -0.58f,
                                           0.18f, 0.043f, 0.048f, -0.0035f, -0.18f, 0.14f,  -1.029f, 0.27f,  -1.1f};

/// The competition front array with some entries changed.
std::vector<float> With(std::vector<float> base, std::initializer_list<std::pair<int, float>> changes) {
    // Each index must lie inside the base array, as nothing here grows it. The base came in by
    // value, so the shared competition arrays stay unchanged.
    for (const auto& [index, value] : changes)
        base[index] = value;
    return base;
}

// One row of the tyre table. An empty `c` array in the set means that the tyre brings no such
// coefficients, and `LoadTiresData` then leaves the wheel's own in place.
struct NamedSet {
    std::string_view name;
    Set set;
};

// Row order is part of the contract: `Find(Tires)` uses the enumerator's value as the row index,
// and `TiresName` lists the same names in the same order. A new tyre has to go to the same place
// in all of them.
const std::array<NamedSet, 12>& Table() {
    // Built on the first call and kept until the program ends, which is what lets `Find` hand out
    // pointers into it.
    static const std::array<NamedSet, 12> table{{
        {"competition_front", {aCompetitionFront, bCompetitionFront, cCompetitionFront}},
        {"competition_rear",
         {With(aCompetitionFront, {{2, 1800}, {10, -0.06f}}),
          With(bCompetitionFront, {{1, -12}, {2, 1700}, {4, 370}, {5, 0.1f}}),
          With(cCompetitionFront, {{1, -4.1f}, {3, -1.36f}, {4, -8.1f}})}},
        {"supersport_front", {With(aCompetitionFront, {{1, -20}}), With(bCompetitionFront, {{1, -40}}), {}}},
        {"supersport_rear",
         {With(aCompetitionFront, {{1, -27}, {2, 1800}, {10, -0.06f}}),
          With(bCompetitionFront, {{1, -55}, {2, 1700}, {4, 370}, {5, 0.1f}}),
          {}}},
        {"sport_front",
         {{1.4f, 0, 1800, 2600, 8.726f, 0, -0.359f, 1, 0, -0.00611f, -0.0322f, 0, 0, 0, 0},
          {1.65f, 0, 1690, 0, 229, 0, 0, 0, -1, 0, 0, 0, 0},
          {}}},
        {"sport_rear",
         {{1.4f, 0, 1800, 2600, 8.726f, 0, -0.359f, 1, 0, -0.00611f, -0.0322f, 0, 0, 0, 0},
          {1.65f, 0, 1690, 0, 229, 0, 0, 0, -1, 0, 0, 0, 0},
          {}}},
        {"touring_front",
         {With(aCompetitionFront, {{0, 1.55f}, {1, -27}, {2, 1750}, {3, 1900}, {4, 7.2f}}),
          With(bCompetitionFront, {{0, 1.65f}, {1, -55}, {2, 1800}, {4, 410}, {5, 0.075f}}),
          {}}},
        {"touring_rear",
         {With(aCompetitionFront, {{0, 1.55f}, {1, -27}, {2, 1750}, {3, 1900}, {4, 7.2f}}),
          With(bCompetitionFront, {{0, 1.65f}, {1, -55}, {2, 1800}, {4, 410}, {5, 0.075f}}),
          {}}},
        {"offroad_front",
         {With(aCompetitionFront, {{0, 1.4f}, {2, 1800}, {10, -0.06f}}),
          With(bCompetitionFront, {{1, 0}, {2, 1700}, {4, 370}, {5, 0.1f}}),
          {}}},
        {"offroad_rear",
         {With(aCompetitionFront, {{0, 1.4f}, {2, 1800}, {10, -0.06f}}),
          With(bCompetitionFront, {{1, 0}, {2, 1700}, {4, 370}, {5, 0.1f}}),
          {}}},
        {"truck_front",
         {With(aCompetitionFront, {{0, 1.4f}, {2, 2000}, {10, -0.06f}}),
          With(bCompetitionFront, {{1, 0}, {2, 2300}, {4, 370}, {5, 0.1f}}),
          {}}},
        {"truck_rear",
         {With(aCompetitionFront, {{0, 1.4f}, {2, 2000}, {10, -0.06f}}),
          With(bCompetitionFront, {{1, 0}, {2, 2300}, {4, 370}, {5, 0.1f}}),
          {}}},
    }};
    return table;
}

} // namespace

// Compares the names row by row and needs an exact match. The result points into the static table,
// so callers don't own it; an unknown name gives null.
const Set* TireParameters::Find(std::string_view name) {
    for (const NamedSet& entry : Table())
        if (entry.name == name)
            return &entry.set;
    return nullptr;
}

// Takes the row straight from the enumerator's value, so 0 is "competition_front" and 11 is
// "truck_rear". A value past the last row gives null rather than reading outside the table.
const Set* TireParameters::Find(Tires tires) {
    const auto index = static_cast<std::size_t>(tires);
    return index < Table().size() ? &Table()[index].set : nullptr;
}

// Axles ---------------------------------------------------------------------------------------------------------

void Axles::OnCreate() {
    SetWheels();
}

// Resolves the wheels again, so that references assigned between creation and start are picked up
// before the check reports gaps.
void Axles::OnStart() {
    SetWheels();
    CheckWheels();
}

// Rebuilds every derived list from the wheel references. It can run repeatedly, and does so at
// creation, start and set-up, because each list is cleared or overwritten first. Pointers are raw
// and not owned, so it must run again after a wheel reference changes.
void Axles::SetWheels() {
    auto build = [](Axle& axle) {
        axle.left = axle.leftWheel.Get();
        axle.right = axle.rightWheel.Get();
        axle.wheels.clear();
        // A missing wheel is left out of the list, so loops over `wheels` need no null check,
        // while code that uses `left` or `right` directly does.
        if (axle.left)
            axle.wheels.push_back(axle.left);
        if (axle.right)
            axle.wheels.push_back(axle.right);
        // Limits the stored value itself, so a camber of 15 becomes 10 for all later readers.
        axle.camber = std::clamp(axle.camber, -10.f, 10.f);
    };
    build(frontAxle);
    build(rearAxle);
    // Only the front and rear axles name a wheel position; wheels of the other axles keep whatever
    // position they have.
    if (frontAxle.left)
        frontAxle.left->wheelPos = WheelPos::FRONT_LEFT;
    if (frontAxle.right)
        frontAxle.right->wheelPos = WheelPos::FRONT_RIGHT;
    if (rearAxle.left)
        rearAxle.left->wheelPos = WheelPos::REAR_LEFT;
    if (rearAxle.right)
        rearAxle.right->wheelPos = WheelPos::REAR_RIGHT;
    otherWheels.clear();
    for (Axle& axle : otherAxles) {
        build(axle);
        otherWheels.insert(otherWheels.end(), axle.wheels.begin(), axle.wheels.end());
    }
    // The order is fixed: front, rear, then the other axles in their listed order, with the left
    // wheel before the right on each.
    allWheels = frontAxle.wheels;
    allWheels.insert(allWheels.end(), rearAxle.wheels.begin(), rearAxle.wheels.end());
    allWheels.insert(allWheels.end(), otherWheels.begin(), otherWheels.end());
}

// Only warns, and only about the four front and rear slots. The car carries on with a gap, since
// `SetWheels` skips missing wheels.
void Axles::CheckWheels() const {
    const std::array<std::pair<const Wheel*, const char*>, 4> slots{{{frontAxle.left, "front left"},
                                                                     {frontAxle.right, "front right"},
                                                                     {rearAxle.left, "rear left"},
                                                                     {rearAxle.right, "rear right"}}};
    for (const auto& [wheel, name] : slots)
        if (!wheel)
            engine::LogWarning("Kestrava: {} wheel not assigned  ({})", name, Object().Name());
}

// Averages the ground normals of the wheels that touch. The sum is divided by the count but not
// scaled back to unit length, so normals that differ give a slightly shorter vector.
void Axles::CalculateSurfaceNormal() {
    wheelsOnGroundCount = 0;
    Vector3 sum(0);
    for (const Wheel* wheel : allWheels)
        if (wheel->onGroundDown) {
            ++wheelsOnGroundCount;
            sum += wheel->groundNormal;
        }
    // Three contacts are the least that define a plane. With fewer, the last normal is kept, so a
    // car in the air or on two wheels still has its former surface direction.
    if (wheelsOnGroundCount >= 3)
        lastSurfaceNormal = sum / static_cast<float>(wheelsOnGroundCount);
}

// Counts wheels that are not detached. Unlike `AllActiveWheelsOnGround`, it still counts a wheel
// whose component is switched off.
int Axles::NumberOfAllActiveWheels() const {
    return static_cast<int>(
        std::count_if(allWheels.begin(), allWheels.end(), [](const Wheel* w) { return !w->isDetached; }));
}

// Detached and disabled wheels can't fail the test. A car with no wheels, or none that count,
// therefore gives true.
bool Axles::AllActiveWheelsOnGround() const {
    return std::all_of(allWheels.begin(), allWheels.end(),
                       [](const Wheel* w) { return w->isDetached || !w->IsActiveAndEnabled() || w->onGroundDown; });
}

void Axles::ResetSkidmarks() {
    for (Wheel* wheel : allWheels)
        wheel->ResetSkidmarks();
}

// CarDynamics ---------------------------------------------------------------------------------------------------

void CarDynamics::OnCreate() {
    body = GetComponent<engine::Rigidbody>().Get();
    drivetrain = GetComponent<Drivetrain>().Get();
    axles = GetComponent<Axles>().Get();
    // Keeps the body's centre from before any tuning, as the later calls of `SetCenterOfMass`
    // measure from it.
    if (body)
        originalCenterOfMass = body->CenterOfMass();
    if (axles)
        invAllWheelsLength = axles->allWheels.empty() ? 0.f : 1.f / static_cast<float>(axles->allWheels.size());
    fixedTimeStepScalar = 0.2f / engine::Time::FixedDelta();
    invFixedTimeStepScalar = 1 / fixedTimeStepScalar;
}

// Switches the input source by name. The chosen controller is added to the object if it isn't
// there yet, and the other two are disabled, not removed, so switching back reuses them. A name
// other than the four below changes nothing.
void CarDynamics::SetController(std::string_view kind) {
    const engine::Ref<AxisCarController> axis = GetComponent<AxisCarController>();
    const engine::Ref<MouseCarController> mouse = GetComponent<MouseCarController>();
    const engine::Ref<MobileCarController> mobile = GetComponent<MobileCarController>();
    // The drivetrain and each wheel hold their own pointer to the controller, so all of them have
    // to move together or they would read different inputs.
    const auto drive = [&](CarController& chosen) {
        chosen.SetEnabled(true);
        if (drivetrain)
            drivetrain->carController = &chosen;
        if (axles)
            for (Wheel* wheel : axles->allWheels)
                wheel->carController = &chosen;
    };
    const auto stop = [](const engine::Ref<CarController>& other) {
        if (other)
            other->SetEnabled(false);
    };
    if (kind == "axis") {
        drive(axis ? *axis : Object().AddComponent<AxisCarController>());
        stop(mouse);
        stop(mobile);
        controller = Controller::axis;
    } else if (kind == "mouse") {
        MouseCarController& chosen = mouse ? *mouse : Object().AddComponent<MouseCarController>();
        chosen.smoothInput = false;
        drive(chosen);
        stop(axis);
        stop(mobile);
        controller = Controller::mouse;
    } else if (kind == "mobile") {
        drive(mobile ? *mobile : Object().AddComponent<MobileCarController>());
        stop(axis);
        stop(mouse);
        controller = Controller::mobile;
    } else if (kind == "external") {
        // External control adds no controller: it disables those present and clears their
        // throttle, so that the last input doesn't keep driving the car. The pointers held by the
        // drivetrain and wheels stay as they were.
        for (const engine::Ref<CarController>& other :
             {engine::Ref<CarController>(mouse), engine::Ref<CarController>(axis), engine::Ref<CarController>(mobile)})
            if (other) {
                if (drivetrain)
                    drivetrain->throttle = 0;
                other->throttleInput = 0;
                other->throttle = 0;
                other->SetEnabled(false);
            }
        controller = Controller::external;
    }
}

void CarDynamics::OnStart() {
    StartRoutine(StartUp());
}

// Drops the pointers to sibling components, so that a later call takes the null branches instead
// of touching objects that may be gone.
void CarDynamics::OnDestroy() {
    body = nullptr;
    drivetrain = nullptr;
    axles = nullptr;
}

// Leaves two frames for the rest of the car to come up before tuning it. If `SetUpNow` has been
// called meanwhile, that call here returns at once and only the steering wheel and the box remain
// to be done.
engine::Routine CarDynamics::StartUp() {
    co_await engine::NextFrame();
    co_await engine::NextFrame();
    SetUpNow();
    if (!steeringWheel)
        steeringWheel = GetComponentInChildren<SteeringWheel>();
    if (const auto box = GetComponentInChildren<EncapsulateVoxelCar>())
        box->EncapsulateCar();
}

// Does the whole tuning once. The wheel lists come first because every later step walks them, and
// brakes and tyres then write their results onto the same wheels.
void CarDynamics::SetUpNow() {
    if (setUp)
        return;
    setUp = true;
    if (!axles)
        axles = GetComponent<Axles>().Get();
    if (axles)
        axles->SetWheels();
    // Scales the tensor that the body already has, so the guard above matters: a factor of 1.5
    // applied twice would give 2.25.
    if (body && inertiaFactor != 1)
        body->SetInertiaTensor(body->InertiaTensor() * inertiaFactor);
    if (axles) {
        // Stored after `SetWheels`, so the remembered camber is the one already limited to 10
        // degrees either way.
        axles->frontAxle.oldCamber = axles->frontAxle.camber;
        axles->rearAxle.oldCamber = axles->rearAxle.camber;
        for (Axle& axle : axles->otherAxles)
            axle.oldCamber = axle.camber;
        // Computed again because the wheel list may have been empty or different at creation. An
        // empty list gives 0 instead of a division by zero.
        invAllWheelsLength = axles->allWheels.empty() ? 0.f : 1.f / static_cast<float>(axles->allWheels.size());
        for (Wheel* wheel : axles->allWheels)
            wheel->InitRadius();
    }
    SetCenterOfMass(hasCenterOfMass ? std::optional<Vector3>(centerOfMass) : std::nullopt);
    SetWheelsParams();
    SetBrakes();
    // The tables take a fraction of a millisecond per wheel, so they are built here rather than handed over from a
    // worker while the car already drives.
    SetTiresType();
}

// Sets the centre in the car's local space on the marker, the field and the body together, so the
// three agree afterwards. The marker's presence tells a first call from a later one, so a child
// already named "COG" makes even the first call take the later branch.
void CarDynamics::SetCenterOfMass(std::optional<Vector3> position) {
    if (!body)
        return;
    // The "COG" child marks the centre of mass, so that it can be seen and moved while tuning. The first call places
    // it where the car's data put the centre, or where the body had it; later ones lift it by `cgHeight`.
    engine::Ref<engine::Transform> marker = GetTransform().Find("COG");
    Vector3 local;
    if (!marker) {
        marker = engine::SceneObject::Create("COG", GetTransform()).GetTransform();
        local = position ? *position : body->CenterOfMass();
    } else {
        // The lift starts from the given position or the original centre, not from the current
        // one, so repeated calls don't climb: with an original height of 0.5 and a `cgHeight` of
        // -0.2, each call gives 0.3.
        local = (position ? *position : originalCenterOfMass) + Vector3(0, cgHeight, 0);
        deltaCenterOfMass = originalCenterOfMass - local;
    }
    marker->SetLocalPosition(local);
    centerOfMass = local;
    body->SetCenterOfMass(local);
}

Vector3 CarDynamics::CenterOfMassWorld() const {
    return body ? body->WorldCenterOfMass() : GetTransform().Position();
}

// Spreads the axle torques over the wheels by balance, where 0.5 gives both axles their full
// torque and moving away from it only weakens one end. A balance of 0.6 leaves the front at 2 *
// 0.5 = 1 and cuts the rear to 2 * 0.4 = 0.8; 0.3 gives 0.6 front and 1 rear.
void CarDynamics::SetBrakes() {
    frontRearBrakeBalance = std::clamp(frontRearBrakeBalance, 0.f, 1.f);
    frontRearHandBrakeBalance = std::clamp(frontRearHandBrakeBalance, 0.f, 1.f);
    if (!axles)
        return;
    for (Wheel* wheel : axles->frontAxle.wheels) {
        wheel->brakeFrictionTorque = 2 * std::min(frontRearBrakeBalance, 0.5f) * axles->frontAxle.brakeFrictionTorque;
        wheel->handbrakeFrictionTorque =
            2 * std::min(frontRearHandBrakeBalance, 0.5f) * axles->frontAxle.handbrakeFrictionTorque;
    }
    for (Wheel* wheel : axles->rearAxle.wheels) {
        wheel->brakeFrictionTorque =
            2 * std::min(1 - frontRearBrakeBalance, 0.5f) * axles->rearAxle.brakeFrictionTorque;
        wheel->handbrakeFrictionTorque =
            2 * std::min(1 - frontRearHandBrakeBalance, 0.5f) * axles->rearAxle.handbrakeFrictionTorque;
    }
    // The other axles take no part in the balance and brake with the full torque set on them.
    for (Axle& axle : axles->otherAxles)
        for (Wheel* wheel : axle.wheels) {
            wheel->brakeFrictionTorque = axle.brakeFrictionTorque;
            wheel->handbrakeFrictionTorque = axle.handbrakeFrictionTorque;
        }
}

// Copies each axle's tuning to its wheels, so a change to an `Axle` field reaches the wheels only
// when this runs again.
void CarDynamics::SetWheelsParams() {
    if (!axles)
        return;
    // Counts the front and rear axles even if they have no wheels.
    const int axleCount = static_cast<int>(axles->otherAxles.size()) + 2;
    auto apply = [&](Axle& axle, bool rear, bool other) {
        for (Wheel* wheel : axle.wheels) {
            wheel->sidewaysGripFactor = axle.sidewaysGripFactor;
            wheel->forwardGripFactor = axle.forwardGripFactor;
            // The same grip is stored a second time as the default, so the tuned value remains
            // known if the working factor is changed later.
            wheel->defaultSidewaysGripFactor = axle.sidewaysGripFactor;
            wheel->defaultForwardGripFactor = axle.forwardGripFactor;
            // Suspension travel is copied only for the other axles, whereas the low steering angle
            // below is copied only for the front and rear ones.
            if (other)
                wheel->suspensionTravel = axle.suspensionTravel;
            wheel->suspensionRate = axle.suspensionRate;
            wheel->bumpRate = axle.bumpRate;
            wheel->reboundRate = axle.reboundRate;
            wheel->fastBumpFactor = axle.fastBumpFactor;
            wheel->fastReboundFactor = axle.fastReboundFactor;
            wheel->pressure = axle.tiresPressure;
            wheel->optimalPressure = axle.optimalTiresPressure;
            wheel->SetTireStiffness();
            // The rear axle steers against the front: a rear maximum of 5 becomes -5 on its
            // wheels. The other axles steer with the front.
            wheel->maxSteeringAngle = rear ? -axle.maxSteeringAngle : axle.maxSteeringAngle;
            if (!other)
                wheel->maxLowSteeringAngle = rear ? -axle.maxLowSteeringAngle : axle.maxLowSteeringAngle;
            wheel->axleWheelsLength = static_cast<int>(axle.wheels.size());
            wheel->axlesNumber = axleCount;
            const bool isRight = wheel == axle.right;
            // Camber is mirrored, so one axle value tilts both wheels symmetrically: 2 stays 2 on
            // the left and becomes -2 on the right.
            wheel->camber = isRight ? -axle.camber : axle.camber;
            wheel->deltaCamber = isRight ? -axle.deltaCamber : axle.deltaCamber;
            // Comes last, when the wheel holds all of its axle's values.
            wheel->InitWheel();
        }
    };
    apply(axles->frontAxle, false, false);
    apply(axles->rearAxle, true, false);
    for (Axle& axle : axles->otherAxles)
        apply(axle, false, true);
}

namespace {

// Gives the table name of an enumerator. A value out of range becomes "unknown", which has no row
// in the table, so the lookup fails and the warning in `SetTiresType` appears.
std::string_view TiresName(Tires tires) {
    static constexpr std::array<std::string_view, 12> names{
        "competition_front", "competition_rear", "supersport_front", "supersport_rear", "sport_front", "sport_rear",
        "touring_front",     "touring_rear",     "offroad_front",    "offroad_rear",    "truck_front", "truck_rear"};
    const auto index = static_cast<std::size_t>(tires);
    return index < names.size() ? names[index] : std::string_view("unknown");
}

} // namespace

// Loads the tyres axle by axle. The wheels of one axle share a name, so the flag left by the last
// of them holds for the whole axle and one warning is enough.
void CarDynamics::SetTiresType() {
    if (!axles)
        return;
    // The other axles' warning keeps its text as it stands, with two blanks after "Tires".
    auto load = [&](Axle& axle, std::string_view lead, const std::string& where) {
        const std::string_view name = TiresName(axle.tires);
        for (Wheel* wheel : axle.wheels)
            LoadTiresData(*wheel, name);
        if (!tiresFound)
            engine::LogWarning("Kestrava: Tires{}\"{}\" not found. Using standard tires data on {} ({})", lead, name,
                               where, Object().Name());
    };
    load(axles->frontAxle, " ", "front axle");
    load(axles->rearAxle, " ", "rear axle");
    int n = 1;
    for (Axle& axle : axles->otherAxles)
        load(axle, "  ", "other axle" + std::to_string(n++));
}

// Copies a tyre's coefficients into the wheel and reports through `tiresFound` whether the name
// was known. For an unknown name the wheel keeps the coefficients it had.
void CarDynamics::LoadTiresData(Wheel& wheel, std::string_view tires) {
    tiresFound = true;
    const Set* set = TireParameters::Find(tires);
    if (!set) {
        tiresFound = false;
    } else {
        // The arrays differ in length, for instance 13 numbers in the sport `b` set against 11 in
        // the competition one. Taking the smaller size keeps the copy inside both source and
        // wheel; wheel entries beyond the source stay as they were.
        std::copy_n(set->a.begin(), std::min(set->a.size(), wheel.a.size()), wheel.a.begin());
        std::copy_n(set->b.begin(), std::min(set->b.size(), wheel.b.size()), wheel.b.begin());
        if (!set->c.empty())
            std::copy_n(set->c.begin(), std::min(set->c.size(), wheel.c.size()), wheel.c.begin());
    }
    // Runs for unknown tyres too, so the ideal slip values always match the coefficients that the
    // wheel ends up with.
    wheel.CalculateIdealSlipRatioIdealSlipAngle(20);
}

// Reads the wheels' compression and normal forces, so it works on the values they hold at the time
// of the call. It writes the anti-roll forces back to the wheels and keeps the load figures here.
void CarDynamics::PerformCalculations() {
    // The drivetrain copied the step time and gravity on the main thread before the step.
    const float step = drivetrain ? drivetrain->fixedDelta : 0.02f;
    // Relates the step to 0.02 s: a step of 0.01 gives 2 and an inverse of 0.5. A step of zero
    // counts as the normal one, which also keeps the inverse finite.
    fixedTimeStepScalar = step > 0 ? 0.02f / step : 1.f;
    invFixedTimeStepScalar = 1 / fixedTimeStepScalar;
    if (drivetrain)
        velo = drivetrain->velo;
    if (!axles)
        return;
    // Works only on an axle with both wheels; otherwise the bar forces keep their former values.
    auto antiRoll = [&](Axle& axle) {
        if (!axle.left || !axle.right)
            return;
        // The two wheels get equal and opposite forces, so the bar shifts load across the axle
        // without adding any. With compressions of 0.10 and 0.06 and a rate of 10000, the left
        // gets 400 and the right -400.
        const float x = (axle.left->compression - axle.right->compression) * axle.antiRollBarRate;
        axle.left->antiRollBarForce = x;
        axle.right->antiRollBarForce = -x;
        // One field serves all axles, so it ends up with the force of the last axle that has both
        // wheels.
        antiRollBarForce = x;
    };
    antiRoll(axles->frontAxle);
    antiRoll(axles->rearAxle);
    for (Axle& axle : axles->otherAxles)
        antiRoll(axle);
    auto mean = [](const Axle& axle) {
        if (axle.wheels.empty())
            return 0.f;
        float sum = 0;
        for (const Wheel* wheel : axle.wheels)
            sum += wheel->normalForce;
        return sum / static_cast<float>(axle.wheels.size());
    };
    normalForceF = mean(axles->frontAxle);
    normalForceR = mean(axles->rearAxle);
    // The front share of the load to two decimals: means of 3000 and 2000 give 0.6. With no load
    // on either axle the last share stays, which avoids 0 / 0.
    if (normalForceF + normalForceR != 0)
        frontRearWeightRepartition = RoundTo(normalForceF / (normalForceF + normalForceR), 2);
    // A quarter of the car's weight. Gravity points down, so its negative y and the negative
    // factor give a positive force: 1000 * -20 * -0.25 = 5000.
    const float m = (drivetrain ? drivetrain->mass * drivetrain->currentGravity.y : 0.f) * -0.25f;
    // The load expected at rest, shifted by how far forward the centre lies. With 5000 from above
    // and z at 0.1, the front gets 5500 and the rear 4500.
    frontnforce = (centerOfMass.z + 1) * m;
    backnforce = (1 - centerOfMass.z) * m;
    // The ratio measured now, front to rear. Without rear load the previous ratio is kept, and the
    // same holds for the resting ratio below.
    if (normalForceR != 0)
        factor1 = normalForceF / normalForceR;
    if (backnforce != 0)
        factor2 = frontnforce / backnforce;
    // Moves the resting ratio a quarter of the way towards 1, so 5500 / 4500 = 1.222 becomes about
    // 1.167.
    factor3 = factor2 + 0.25f * (1 - factor2);
    deltaFactor = std::fabs(factor1 - factor3);
    // The further the measured ratio strays from the expected one, in either direction, the
    // smaller the result. An expected 1.167 against a measured 1.5 differs by 0.333 and gives
    // about 0.833. The limits keep it between 0.25 and 1.
    factor = std::clamp(factor3 - deltaFactor, 0.25f, 1.f);
}

// Scales, rounds to a whole number and scales back. In the default rounding mode halves go to the
// even neighbour, so 0.125 with two digits becomes 0.12.
float CarDynamics::RoundTo(float value, int precision) {
    const float scale = std::pow(10.f, static_cast<float>(precision));
    return std::nearbyint(value * scale) / scale;
}

namespace {

/// The collider's box in its object's own space, before the object's transform; none for a mesh collider without a
/// mesh or a shape of another kind.
std::optional<engine::Bounds> LocalBounds(const engine::Collider& collider) {
    if (const auto* box = dynamic_cast<const engine::BoxCollider*>(&collider))
        return engine::Bounds(box->Center(), box->Size());
    if (const auto* capsule = dynamic_cast<const engine::CapsuleCollider*>(&collider)) {
        const float width = 2 * capsule->Radius();
        Vector3 size(width);
        const int axis = static_cast<int>(capsule->GetDirection());
        // The caps belong to the height, so a capsule is never shorter than its diameter: radius
        // 0.5 with height 0.6 still measures 1 along its axis.
        size[axis] = std::max(capsule->Height(), width);
        return engine::Bounds(capsule->Center(), size);
    }
    if (const auto* mesh = dynamic_cast<const engine::MeshCollider*>(&collider)) {
        if (!mesh->SharedMesh())
            return std::nullopt;
        return engine::Bounds::FromMinMax(mesh->SharedMesh()->BoundsMin(), mesh->SharedMesh()->BoundsMax());
    }
    return std::nullopt;
}

/// The collider's box in the world.
std::optional<engine::Bounds> WorldBounds(const engine::Collider& collider) {
    const engine::Transform& transform = collider.GetTransform();
    // Spheres are handled here and not in `LocalBounds`, because uneven scale would stretch a
    // local box where the collider stays round. Radius 0.5 under a scale of (1, 2, 1) gives a box
    // of 2 on each side.
    if (const auto* sphere = dynamic_cast<const engine::SphereCollider*>(&collider)) {
        // A sphere stays round: its radius grows with the largest axis of the scale.
        const Vector3 scale = glm::abs(transform.WorldScale());
        const float radius = sphere->Radius() * std::max({scale.x, scale.y, scale.z});
        return engine::Bounds(transform.TransformPoint(sphere->Center()), Vector3(2 * radius));
    }
    const std::optional<engine::Bounds> local = LocalBounds(collider);
    if (!local)
        return std::nullopt;
    return local->Transformed(transform.LocalToWorld());
}

} // namespace

// Adds up the sizes of the separate boxes rather than enclosing them together. Two unit cubes give
// (2, 2, 2) wherever they stand, so the result grows with the number of colliders.
engine::Vector3 CarDynamics::BoundingSize(std::span<const engine::Collider* const> colliders) {
    const int wheelLayer = engine::Layers::Index("Wheel");
    Vector3 sum(0);
    for (const engine::Collider* collider : colliders) {
        // Wheels and fuel tanks don't count towards the car's size, and null entries in the span
        // are allowed.
        if (!collider || collider->Object().Layer() == wheelLayer || collider->GetComponent<FuelTank>())
            continue;
        if (const std::optional<engine::Bounds> bounds = WorldBounds(*collider))
            sum += bounds->Size();
    }
    return sum;
}

void CarDynamics::RefreshBodyPhysics() {
    if (!body)
        return;
    body->SetCollisionDetection(engine::CollisionDetection::Continuous);
    body->SetCollisionDetection(engine::CollisionDetection::Discrete);
    body->SetCenterOfMass(body->CenterOfMass() - deltaCenterOfMass);
}

// The sum covers only wheels standing on a moving surface, but is divided by the number of all
// wheels. With two of four wheels on a platform moving at 10, the result is 5, so the velocity
// blends in as the car drives on.
engine::Vector3 CarDynamics::GetRigidPlatformVelocity() const {
    if (!axles || axles->allWheels.empty())
        return engine::Vector3(0);
    engine::Vector3 sum(0);
    for (const Wheel* wheel : axles->allWheels)
        if (wheel && wheel->onAffector)
            sum += wheel->affectorVelocity;
    return sum / static_cast<float>(axles->allWheels.size());
}

float CarDynamics::SlipVelo() const {
    if (!axles || axles->allWheels.empty())
        return 0;
    float sum = 0;
    for (const Wheel* wheel : axles->allWheels)
        sum += wheel->slipVelo;
    return sum / static_cast<float>(axles->allWheels.size());
}

// Takes the mean lateral force per wheel, not the total, and divides it by the car's mass. Four
// wheels at 1000 each on a mass of 1000 give 1. Missing parts or zero mass give 0.
float CarDynamics::GetCentrifugalAccel() const {
    if (!axles || axles->allWheels.empty() || !drivetrain || drivetrain->mass == 0)
        return 0;
    float sum = 0;
    for (const Wheel* wheel : axles->allWheels)
        sum += wheel->Fy;
    return sum / static_cast<float>(axles->allWheels.size()) / drivetrain->mass;
}

// True as soon as one wheel touches the ground, and false without axles or wheels.
// `Axles::AllActiveWheelsOnGround` is the test that demands every active wheel.
bool CarDynamics::AllWheelsOnGround() const {
    return axles && std::any_of(axles->allWheels.begin(), axles->allWheels.end(),
                                [](const Wheel* w) { return w->onGroundDown; });
}

// Registers the names from `TiresName`, so described data and the coefficient table use the same
// spelling. The count has to grow with the enumeration.
void Describe(engine::TypeBuilder<Tires>& type) {
    for (int i = 0; i < 12; ++i)
        type.Value(TiresName(static_cast<Tires>(i)), static_cast<Tires>(i));
}

void Describe(engine::TypeBuilder<CarDynamics::Controller>& type) {
    using C = CarDynamics::Controller;
    type.Value("axis", C::axis).Value("mouse", C::mouse).Value("mobile", C::mobile).Value("external", C::external);
}

void CarDynamics::Describe(engine::TypeBuilder<CarDynamics>& type) {
    type.Base<engine::Component>();
    type.Field("controller", &CarDynamics::controller);
    type.Field("steeringWheel", &CarDynamics::steeringWheel);
    // Read as input only when `hasCenterOfMass` is set; `SetCenterOfMass` then overwrites it with
    // the centre in use.
    type.Field("centerOfMass", &CarDynamics::centerOfMass);
    type.Field("hasCenterOfMass", &CarDynamics::hasCenterOfMass);
    type.Field("cgHeight", &CarDynamics::cgHeight);
    type.Field("dampAbsRoadVelo", &CarDynamics::dampAbsRoadVelo);
    type.Field("inertiaFactor", &CarDynamics::inertiaFactor);
    type.Field("frontRearBrakeBalance", &CarDynamics::frontRearBrakeBalance);
    type.Field("frontRearHandBrakeBalance", &CarDynamics::frontRearHandBrakeBalance);
    type.Field("enableForceFeedback", &CarDynamics::enableForceFeedback);
    type.Field("transitionDamperVelo", &CarDynamics::transitionDamperVelo);
}

// Covers the tuning values and the two wheel references. The `left`, `right` and `wheels` members
// are left out because `SetWheels` derives them from those references.
void Axle::Describe(engine::TypeBuilder<Axle>& type) {
    type.Field("leftWheel", &Axle::leftWheel);
    type.Field("rightWheel", &Axle::rightWheel);
    type.Field("powered", &Axle::powered);
    type.Field("suspensionTravel", &Axle::suspensionTravel);
    type.Field("suspensionRate", &Axle::suspensionRate);
    type.Field("bumpRate", &Axle::bumpRate);
    type.Field("reboundRate", &Axle::reboundRate);
    type.Field("fastBumpFactor", &Axle::fastBumpFactor);
    type.Field("fastReboundFactor", &Axle::fastReboundFactor);
    type.Field("antiRollBarRate", &Axle::antiRollBarRate);
    type.Field("brakeFrictionTorque", &Axle::brakeFrictionTorque);
    type.Field("handbrakeFrictionTorque", &Axle::handbrakeFrictionTorque);
    type.Field("maxSteeringAngle", &Axle::maxSteeringAngle);
    type.Field("maxLowSteeringAngle", &Axle::maxLowSteeringAngle);
    type.Field("forwardGripFactor", &Axle::forwardGripFactor);
    type.Field("sidewaysGripFactor", &Axle::sidewaysGripFactor);
    type.Field("camber", &Axle::camber);
    type.Field("tires", &Axle::tires);
    type.Field("tiresPressure", &Axle::tiresPressure);
    type.Field("optimalTiresPressure", &Axle::optimalTiresPressure);
}

void Axles::Describe(engine::TypeBuilder<Axles>& type) {
    type.Base<engine::Component>();
    type.Field("frontAxle", &Axles::frontAxle);
    type.Field("rearAxle", &Axles::rearAxle);
    type.Field("otherAxles", &Axles::otherAxles);
}

// Applies drag that grows with the square of the speed. With `Cx` 0.3, `Area` 2 and 30 m/s it is
// 0.5 * 0.3 * 2 * 1.2041 * 900, about 325 N.
void AerodynamicResistance::OnStep() {
    engine::Rigidbody* body = GetComponent<engine::Rigidbody>().Get();
    if (!body)
        return;
    const Vector3 v = body->Velocity();
    const float speedSquared = engine::SquaredLength(v);
    const float airDensity = 1.2041f;
    dragForce = speedSquared > 0.001f ? 0.5f * Cx * Area * airDensity * speedSquared : 0.f;
    const float speed = std::sqrt(speedSquared);
    // Dividing the velocity by the speed gives its direction, and the minus sign turns the force
    // against the motion. The check prevents a division by zero when the body stands still.
    if (speed > 0.00001f)
        body->AddForce(-dragForce * v / speed);
}

void AerodynamicResistance::Describe(engine::TypeBuilder<AerodynamicResistance>& type) {
    type.Base<engine::Component>();
    type.Field("Cx", &AerodynamicResistance::Cx);
    type.Field("Area", &AerodynamicResistance::Area);
}

} // namespace holdvane
