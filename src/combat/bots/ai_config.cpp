/*
 * Registers the bots' settings with the reflection system, copies controller settings onto a car,
 * and draws cars and wheels from configured sets. Two kinds of draw live here: weighted ones,
 * which walk a list sorted by `occurrence` and test each entry against a random value, and even
 * ones, which go through `DrawListIndex`. `AIVehiclesSetConfig::Instance` supplies the sets and
 * the default wheels, and the deathmatch draw takes its pool from there. Where a set, a wheel or
 * the configuration is absent, the code falls back on default cars and wheels instead of failing.
 */
#include "combat/bots/ai_config.h"

#include "engine/math/random.h"
#include "engine/reflect/type_builder.h"
#include "framework/config/config.h"
#include "framework/core/core.h"
#include "framework/logging/log.h"
#include "garage/cars/vehicle_info.h"
#include "garage/cars/wheel_data_config_node.h"
#include "progression/items/wheels_handler.h"
#include "vehicle/control/car_controller.h"

#include <algorithm>

namespace holdvane {

namespace {

/// Passes over a weighted list before a draw gives up.
constexpr int maxDrawPasses = 100;

float Clamp01(float value) {
    return std::clamp(value, 0.f, 1.f);
}

/// The first car of the vehicle catalogue, which default entries drive.
std::string CatalogueDefaultID() {
    if (!Velmoran::Core::Config)
        return {};
    const auto vehicles =
        Velmoran::Core::Config->GetConfigNode<VehiclesInfoConfigNode>(VehiclesInfoConfigNode::ConfigKey);
    return vehicles && !vehicles->items.empty() ? vehicles->items.front().id : std::string();
}

/// Highest occurrence first; equal ones keep their order, so a configuration draws the same way every time.
template <class T>
void SortByOccurrence(std::vector<T>& list) {
    std::stable_sort(list.begin(), list.end(), [](const T& a, const T& b) { return a.occurrence > b.occurrence; });
}

} // namespace

// The 0 for an empty list is no valid index, so callers check that the list has entries before
// they use the result.
int DrawListIndex(int count, engine::Random& random) {
    return count > 0 ? random.Range(0, count) : 0;
}

void Describe(engine::TypeBuilder<AIDifficulty>& type) {
    type.Value("Easy", AIDifficulty::Easy).Value("Medium", AIDifficulty::Medium).Value("Hard", AIDifficulty::Hard);
}

// Controller settings ---------------------------------------------------------------------------------------------

void AICarControllerSettings::ApplyCarController(CarController& c) const {
    // The controller's current inputs are overwritten along with its tuning. A new setting needs a
    // line here to reach the controller and another in `Describe` to be a registered field.
    c.brake = brake;
    c.throttle = throttle;
    c.steering = steering;
    c.throttleTime = throttleTime;
    c.throttleReleaseTime = throttleReleaseTime;
    c.maxThrottleInForward = maxThrottleInForward;
    c.maxThrottleInReverse = maxThrottleInReverse;
    c.brakesTime = brakesTime;
    c.brakesReleaseTime = brakesReleaseTime;
    c.steerTime = steerTime;
    c.steerReleaseTime = steerReleaseTime;
    c.steerCorrectionFactor = steerCorrectionFactor;
    c.SteerAssistanceMinVelocity = steerAssistanceMinVelo;
    c.TCSThreshold = tcsThreshold;
    c.TCSMinVelocity = tcsMinVelocity;
    c.ABSThreshold = absThreshold;
    c.ABSMinVelocity = absMinVelocity;
    c.force = force;
    c.angle = angle;
    c.driftFixedSteerMinVelo = driftFixedSteerMinVelo;
    c.driftHelperFactor = driftHelperFactor;
    c.optimalAngle = optimalAngle;
    c.slipDirInput = slipDirInput;
    c.reverse = reverse;
    c.smoothInput = smoothInput;
    c.steerAssistance = steerAssistance;
    c.ABS = abs;
    c.ESP = esp;
    // The slip input and the tilt are measured again by the controller's next step.
}

void AICarControllerSettings::Describe(engine::TypeBuilder<AICarControllerSettings>& type) {
    using S = AICarControllerSettings;
    // The registered name differs from the C++ one, as do those of the nested vehicle set types
    // below; renaming a struct here leaves its registered name unchanged.
    type.Name("AISettings.CarControllerSettings");
    type.Field("brake", &S::brake);
    type.Field("throttle", &S::throttle);
    type.Field("steering", &S::steering);
    type.Field("maxThrottleInForward", &S::maxThrottleInForward);
    type.Field("throttleTime", &S::throttleTime);
    type.Field("throttleReleaseTime", &S::throttleReleaseTime);
    type.Field("maxThrottleInReverse", &S::maxThrottleInReverse);
    type.Field("brakesTime", &S::brakesTime);
    type.Field("brakesReleaseTime", &S::brakesReleaseTime);
    type.Field("steerTime", &S::steerTime);
    type.Field("steerReleaseTime", &S::steerReleaseTime);
    type.Field("veloSteerTime", &S::veloSteerTime);
    type.Field("veloSteerReleaseTime", &S::veloSteerReleaseTime);
    type.Field("steerCorrectionFactor", &S::steerCorrectionFactor);
    type.Field("steerAssistanceMinVelo", &S::steerAssistanceMinVelo);
    type.Field("tcsThreshold", &S::tcsThreshold);
    type.Field("tcsMinVelocity", &S::tcsMinVelocity);
    type.Field("absThreshold", &S::absThreshold);
    type.Field("absMinVelocity", &S::absMinVelocity);
    type.Field("espStrength", &S::espStrength);
    type.Field("espMinVelocity", &S::espMinVelocity);
    type.Field("force", &S::force);
    type.Field("angle", &S::angle);
    type.Field("driftFixedSteerMinVelo", &S::driftFixedSteerMinVelo);
    type.Field("driftHelperFactor", &S::driftHelperFactor);
    type.Field("optimalAngle", &S::optimalAngle);
    type.Field("slipDirInput", &S::slipDirInput);
    type.Field("reverse", &S::reverse);
    type.Field("smoothInput", &S::smoothInput);
    type.Field("steerAssistance", &S::steerAssistance);
    type.Field("abs", &S::abs);
    type.Field("esp", &S::esp);
}

void AISettings::Describe(engine::TypeBuilder<AISettings>& type) {
    type.Field("carControllerSettings", &AISettings::carControllerSettings);
}

void AIConfig::Describe(engine::TypeBuilder<AIConfig>& type) {
    type.Base<Velmoran::Config::ConfigNode>();
    type.Field("useAI", &AIConfig::useAI);
    type.Field("maxPlayers", &AIConfig::maxPlayers);
    type.Field("setName", &AIConfig::setName);
    type.Field("overrideOnAllLevels", &AIConfig::overrideOnAllLevels);
    type.Field("useDifficulties", &AIConfig::useDifficulties);
    type.Field("difficulty", &AIConfig::difficulty);
    type.Field("useNitro", &AIConfig::useNitro);
    type.Field("settings", &AIConfig::settings);
}

// Vehicle sets ----------------------------------------------------------------------------------------------------

void AIWheelsSet::Describe(engine::TypeBuilder<AIWheelsSet>& type) {
    type.Name("AIVehiclesSetConfig.CarsSet.WheelsSet");
    type.Field("wheels", &AIWheelsSet::wheels);
    type.Field("occurrence", &AIWheelsSet::occurrence);
}

// The catalogue is read at construction, so a car made before the configuration exists keeps an
// empty name even after the catalogue is loaded.
AICarID::AICarID() : name(CatalogueDefaultID()) {}

const std::string& AICarID::SelectedWheels(engine::Random& random) {
    // The choice is kept in `w`, so repeated reads return the same wheels without another draw. A
    // copy of the car taken before the first read chooses for itself.
    if (w.empty())
        w = SelectWheelsID(random);
    return w;
}

std::string AICarID::SelectWheelsID(engine::Random& random) {
    // With this flag the car's own weighted list is passed over and each wheel is equally likely.
    // If the game lists no wheels, the choice falls through to the weighted list below.
    if (useAllWheels) {
        const std::vector<std::string> all = WheelsHandler::WheelConfig().GetAllWheelIDs();
        if (!all.empty())
            return all[static_cast<std::size_t>(DrawListIndex(static_cast<int>(all.size()), random))];
    }
    if (wheels.empty())
        return DefaultWheels();
    // This reorders the car's own list, not a copy, which is why the method cannot be const.
    SortByOccurrence(wheels);
    // Each pass offers the wheels in turn, so an earlier entry gets its chance first. With
    // occurrences 0.5 and 0.25, a pass picks the first with 0.5 and the second with 0.5 * 0.25 =
    // 0.125, and otherwise starts over; across passes that comes to about 80% and 20%. Entries at
    // 0 are never picked, so a list of nothing but zeros ends in the default wheels after the last
    // pass.
    for (int pass = 0; pass < maxDrawPasses; ++pass)
        for (const AIWheelsSet& choice : wheels)
            if (random.Value() < Clamp01(choice.occurrence))
                return choice.wheels;
    return DefaultWheels();
}

std::string AICarID::DefaultWheels() {
    std::string id = AIVehiclesSetConfig::Instance()->defaultWheels;
    Velmoran::Log::Info("DEFAULT WHEELS: " + id);
    return id;
}

void AICarID::Describe(engine::TypeBuilder<AICarID>& type) {
    type.Name("AIVehiclesSetConfig.CarsSet.CarID");
    type.Field("name", &AICarID::name);
    type.Field("occurrence", &AICarID::occurrence);
    type.Field("useAllWheels", &AICarID::useAllWheels);
    type.Field("wheels", &AICarID::wheels);
    type.Field("w", &AICarID::w);
}

// The counter moves with each default construction, giving "Default0", "Default1" and so on.
// Copying a set keeps its name and leaves the counter alone.
AICarsSet::AICarsSet() : name("Default" + std::to_string(id++)) {}

AICarsSet AICarsSet::Default() {
    AICarsSet set;
    // The resize runs the `AICarID` constructor four times, so the set holds four equal entries of
    // the same catalogue car.
    set.cars.resize(4);
    return set;
}

void AICarsSet::Describe(engine::TypeBuilder<AICarsSet>& type) {
    type.Name("AIVehiclesSetConfig.CarsSet");
    type.Field("name", &AICarsSet::name);
    type.Field("cars", &AICarsSet::cars);
}

std::shared_ptr<AIVehiclesSetConfig> AIVehiclesSetConfig::Instance() {
    if (!instance && Velmoran::Core::Config)
        instance = Velmoran::Core::Config->GetConfigNode<AIVehiclesSetConfig>(ConfigKey);
    // The fallback node is stored as well. Once it has been made, a configuration that turns up
    // later is not looked at until `ResetInstance` is called.
    if (!instance)
        instance = std::make_shared<AIVehiclesSetConfig>();
    return instance;
}

AICarsSet AIVehiclesSetConfig::GetSetByName(const std::string& name) const {
    for (const AICarsSet& set : carsSets)
        if (set.name == name)
            return set;
    // Each miss builds a fresh set, so two lookups of the same unknown name return sets with
    // different names.
    return AICarsSet::Default();
}

AIDeathMatchVehicleSet AIVehiclesSetConfig::GetDeathMatchSet(int carsCount, engine::Random& random) {
    return AIDeathMatchVehicleSet(carsCount, random);
}

// The lists are padded with default cars by `PrepareCarsList`, so a set that is too small, or
// whose occurrences are too low, shows up here as the default car repeated. When no set is called
// "Random", the default set's four equal cars make every list report one error.
void AIVehiclesSetConfig::DebugSets(engine::Random& random) const {
    for (int list = 0; list < 100; ++list) {
        AICarsSet set = GetSetByName("Random");
        std::vector<std::string> seen, logged;
        for (const AICarID& car : PrepareCarsList(set, 4, random)) {
            // `seen` finds the repeat and `logged` holds the error to one per car and list,
            // however often the car comes up.
            if (std::ranges::find(seen, car.name) == seen.end())
                seen.push_back(car.name);
            else if (std::ranges::find(logged, car.name) == logged.end()) {
                logged.push_back(car.name);
                Velmoran::Log::Error("Car twice in one list: " + car.name);
            }
        }
    }
    Velmoran::Log::Info("Completed Debug");
}

AICarsSet AIVehiclesSetConfig::DefaultSet() const {
    if (carsSets.empty()) {
        Velmoran::Log::Error("Default set not found. The vehicle set list is empty");
        return AICarsSet::Default();
    }
    return carsSets.front();
}

std::vector<std::string> AIVehiclesSetConfig::GetSetsNames() const {
    std::vector<std::string> names;
    for (const AICarsSet& set : carsSets)
        names.push_back(set.name);
    return names;
}

bool AIVehiclesSetConfig::Probability(float probability, engine::Random& random) {
    // The comparison is strict, so a probability of 0 cannot succeed even on a draw of exactly 0.
    return random.Value() < Clamp01(probability);
}

AICarsSet AIVehiclesSetConfig::GetSetWithProbability(const AICarsSet& aimSet, const AICarsSet& defaultSet,
                                                     float probability, engine::Random& random) {
    return Probability(probability, random) ? aimSet : defaultSet;
}

std::vector<AICarID> AIVehiclesSetConfig::PrepareCarsList(AICarsSet& set, int count, engine::Random& random) {
    // The caller's set is sorted in place, while the draw below takes entries out of a copy, so
    // the set keeps its cars for the next call.
    SortByOccurrence(set.cars);
    std::vector<AICarID> work = set.cars;
    std::string names;
    for (const AICarID& car : work)
        names += car.name + " ";
    Velmoran::Log::Info(names + "END");
    std::vector<AICarID> result;
    const auto wanted = static_cast<std::size_t>(std::max(count, 0));
    // Drawn entries leave `work`, so no entry is drawn twice, though two entries naming the same
    // car can both come out. With A, B and C, drawing A at index 0 moves B there while the loop
    // goes on to index 1, which is now C; B gets its chance in the next pass. The pass limit ends
    // the draw when the remaining occurrences are 0.
    for (int pass = 0; pass < maxDrawPasses && result.size() < wanted && !work.empty(); ++pass) {
        // A car taken out lets the next one move up into its place; that one waits for the next pass.
        for (std::size_t i = 0; i < work.size() && result.size() < wanted; ++i)
            if (random.Value() < Clamp01(work[i].occurrence)) {
                result.push_back(work[i]);
                work.erase(work.begin() + static_cast<std::ptrdiff_t>(i));
            }
    }
    // A negative `count` was raised to 0 above, so this adds nothing then. Otherwise the result
    // has exactly `wanted` entries, and those added here may repeat a drawn car.
    while (result.size() < wanted)
        result.emplace_back();
    return result;
}

void AIVehiclesSetConfig::Describe(engine::TypeBuilder<AIVehiclesSetConfig>& type) {
    type.Base<Velmoran::Config::ConfigNode>();
    type.Field("defaultWheels", &AIVehiclesSetConfig::defaultWheels);
    type.Field("carsSets", &AIVehiclesSetConfig::carsSets);
}

// The deathmatch draw -------------------------------------------------------------------------------------------

AIDeathMatchVehicleSet::AIDeathMatchVehicleSet(int setCount, engine::Random& random) {
    std::string setName;
    if (Velmoran::Core::Config)
        if (const auto config = Velmoran::Core::Config->GetConfigNode<AIConfig>(AIConfig::ConfigKey))
            setName = config->setName;
    // When no set bears the configured name, the pool is the default set of four equal cars.
    // `cars` is moved or copied out of a temporary set, so emptying the pool leaves the
    // configuration untouched.
    std::vector<AICarID> pool = AIVehiclesSetConfig::Instance()->GetSetByName(setName).cars;
    // Unlike `PrepareCarsList`, this draw ignores `occurrence`: each remaining entry is equally
    // likely. Asking for 6 from a pool of 4 stops after 4 cars.
    for (int i = 0; i < setCount && !pool.empty(); ++i) {
        const auto drawn = static_cast<std::size_t>(DrawListIndex(static_cast<int>(pool.size()), random));
        cars.push_back(pool[drawn]);
        pool.erase(pool.begin() + static_cast<std::ptrdiff_t>(drawn));
    }
}

AICarID AIDeathMatchVehicleSet::GetCar() {
    // The index starts at -1 and moves before the read, so the first call returns entry 0. It goes
    // on counting past the end; with 4 cars drawn, the fifth call and later ones take the
    // fallback.
    ++index;
    if (index >= 0 && static_cast<std::size_t>(index) < cars.size())
        return cars[static_cast<std::size_t>(index)];
    const AICarsSet fallback = AIVehiclesSetConfig::Instance()->DefaultSet();
    return fallback.cars.empty() ? AICarID() : fallback.cars.front();
}

} // namespace holdvane
