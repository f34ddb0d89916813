#pragma once

#include "framework/config/config_node.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class Random;
template <class T>
class TypeBuilder;
} // namespace engine

namespace holdvane {

class CarController;

/// How hard the bots play.
enum class AIDifficulty : std::int32_t { Easy = 1, Medium = 2, Hard = 3 };

/// How the bots' input controller smooths and assists their driving; copied onto a bot car's controller when a
/// driver takes hold of it. The velocity steer times and the stability-control strength stay the controller's own.
struct AICarControllerSettings {
    float brake = 0;
    float throttle = 0.1f;
    float steering = 0;
    float maxThrottleInForward = 1;
    float throttleTime = 0.1f;        ///< s
    float throttleReleaseTime = 0.1f; ///< s
    float maxThrottleInReverse = 0.6f;
    float brakesTime = 0.1f;            ///< s
    float brakesReleaseTime = 0.1f;     ///< s
    float steerTime = 0.1f;             ///< s
    float steerReleaseTime = 0.35f;     ///< s
    float veloSteerTime = 0.02f;        ///< s per m/s; not copied
    float veloSteerReleaseTime = 0.01f; ///< s per m/s; not copied
    float steerCorrectionFactor = 1;
    float steerAssistanceMinVelo = 1; ///< km/h
    float tcsThreshold = 0;
    float tcsMinVelocity = 0; ///< km/h
    float absThreshold = 0;
    float absMinVelocity = 20; ///< km/h
    float espStrength = 0;     ///< not copied
    float espMinVelocity = 0;  ///< not copied
    float force = 10;          ///< m/s² of the push that frees a stuck car
    float angle = 0.16f;
    float driftFixedSteerMinVelo = 5;
    float driftHelperFactor = 0.2f;
    float optimalAngle = 25; ///< degrees of drift
    float slipDirInput = 1;
    bool reverse = false;
    bool smoothInput = true;
    bool steerAssistance = true;
    bool abs = true;
    bool esp = false;

    void ApplyCarController(CarController& controller) const;

    static void Describe(engine::TypeBuilder<AICarControllerSettings>& type);
};

/// The settings record of the bots' cars.
struct AISettings {
    AICarControllerSettings carControllerSettings;

    static void Describe(engine::TypeBuilder<AISettings>& type);
};

/// Whether bots play, how many take part and which cars they drive when every level is overridden, and how hard
/// they play. Read once, when the game's modules start.
class AIConfig : public Velmoran::Config::ConfigNode {
public:
    static constexpr std::string_view ConfigKey = "holdvane_aiConfig";
    std::string Key() const override { return std::string(ConfigKey); }

    bool useAI = false;
    /// When above zero, the participant count of every overridden level in place of the device's, without its
    /// bounds: a match of as many cars as a measurement wants. Zero (the shipped setting) leaves it to the device.
    std::int32_t maxPlayers = 0;
    /// The vehicle set of overridden levels and of the deathmatch draw.
    std::string setName;
    bool overrideOnAllLevels = false;
    bool useDifficulties = false;
    AIDifficulty difficulty = AIDifficulty::Easy;
    bool useNitro = false;
    AISettings settings;

    static void Describe(engine::TypeBuilder<AIConfig>& type);
};

/// One weighted wheel choice of a bot's car.
struct AIWheelsSet {
    std::string wheels;
    /// Chance per draw, clamped to 0..1 when used.
    float occurrence = 1;

    static void Describe(engine::TypeBuilder<AIWheelsSet>& type);
};

/// One car that bots may drive, with its chance per draw and its wheels.
struct AICarID {
    /// A car of the catalogue's default id.
    AICarID();

    std::string name;
    /// Chance per draw, clamped to 0..1 when used.
    float occurrence = 1;
    /// Draws the wheels from every wheel of the game.
    bool useAllWheels = false;
    std::vector<AIWheelsSet> wheels;
    /// The wheels once chosen; empty until then.
    std::string w;

    /// The chosen wheels, chosen on the first read (and again after an empty one was set).
    const std::string& SelectedWheels(engine::Random& random);
    void SetSelectedWheels(std::string id) { w = std::move(id); }
    std::string SelectWheelsID(engine::Random& random);
    /// The configuration's default wheels.
    static std::string DefaultWheels();

    static void Describe(engine::TypeBuilder<AICarID>& type);
};

/// A named list of cars for bots.
struct AICarsSet {
    /// Named "Default" and the number of sets made so far.
    AICarsSet();

    std::string name;
    std::vector<AICarID> cars;

    /// A new set of four cars of the catalogue's default id.
    static AICarsSet Default();

    static void Describe(engine::TypeBuilder<AICarsSet>& type);

    /// Counts the sets made, for their default names.
    static inline int id = 0;
};

class AIDeathMatchVehicleSet;

/// The named vehicle sets of bots and the wheels of cars that choose none.
class AIVehiclesSetConfig : public Velmoran::Config::ConfigNode {
public:
    static constexpr std::string_view ConfigKey = "holdvane_aiVehiclesSet";
    std::string Key() const override { return std::string(ConfigKey); }

    /// The node of the configuration tree; a node with the defaults when there is none.
    static std::shared_ptr<AIVehiclesSetConfig> Instance();
    /// Forgets the node read, so that the next `Instance` reads the tree again.
    static void ResetInstance() { instance.reset(); }

    /// The first set of that name; a new default set when none has it.
    AICarsSet GetSetByName(const std::string& name) const;
    /// The first set; a new default set, logged, when there is none.
    AICarsSet DefaultSet() const;
    std::vector<std::string> GetSetsNames() const;

    /// True with the chance `probability`, clamped to 0..1.
    static bool Probability(float probability, engine::Random& random);
    static AICarsSet GetSetWithProbability(const AICarsSet& aimSet, const AICarsSet& defaultSet, float probability,
                                           engine::Random& random);
    /// `count` distinct cars of the set, drawn by their occurrence; default cars fill up what the draws left short.
    /// The set's cars are put in order of occurrence, highest first.
    static std::vector<AICarID> PrepareCarsList(AICarsSet& set, int count, engine::Random& random);
    /// A deathmatch's draw of `carsCount` distinct cars.
    static AIDeathMatchVehicleSet GetDeathMatchSet(int carsCount, engine::Random& random);
    /// A developer's check of the weighted draw: 100 lists of four cars from the set "Random", every car that shows
    /// twice in one list logged as an error.
    void DebugSets(engine::Random& random) const;

    std::string defaultWheels;
    std::vector<AICarsSet> carsSets;

    static void Describe(engine::TypeBuilder<AIVehiclesSetConfig>& type);

private:
    static inline std::shared_ptr<AIVehiclesSetConfig> instance;
};

/// A draw of distinct cars from the deathmatch vehicle set that the bot configuration names, handed out one by one.
class AIDeathMatchVehicleSet {
public:
    /// Draws `setCount` cars, at most as many as the set holds.
    AIDeathMatchVehicleSet(int setCount, engine::Random& random);

    /// The next drawn car; past the last, the first car of the default set.
    AICarID GetCar();

    int index = -1;
    std::vector<AICarID> cars;
};

/// An index of a list of `count` entries, each as likely; 0 for an empty list.
int DrawListIndex(int count, engine::Random& random);

void Describe(engine::TypeBuilder<AIDifficulty>& type);

} // namespace holdvane
