#pragma once

#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/math/curve.h"
#include "engine/math/vector.h"
#include "engine/scene/component.h"

#include <string>
#include <utility>
#include <vector>

namespace engine {
class Image;
class Rigidbody;
class SceneObject;
class Transform;
template <class T>
class TypeBuilder;
} // namespace engine

namespace holdvane {

class AlignHelper;
class Axles;
class CarController;
class CarVoxelCollision;
class CollectionsManager;
class Drivetrain;

/// Recognises a car's stunts in the air (flips, barrel rolls), scores them, and rewards a clean landing with
/// collection entries and healing from a charge that refills slowly. On the ground it keeps the car upright with
/// a stabiliser and frees a stuck car with the align helper's bumps. The stunt routine runs for the local player's
/// car only; the stabiliser and the bumps for every car that has the component, once the match is played.
class StuntCheck : public engine::Component {
public:
    /// Set while the wheelie pedal is held.
    static inline bool doWheelie = false;
    static inline float timeReward = 0;
    /// The local player's car's stunt check.
    static inline engine::Ref<StuntCheck> localPlayerStunts;
    /// Strength of the stabiliser over the tilt angle / 180.
    static inline engine::Curve stabilizerAngleDistribution;
    static constexpr engine::Vector3 frontalPoint{0, 0, 10};
    static constexpr engine::Vector3 sidePoint{10, 0, 0};

    /// The points a combined stunt score (1..6) is worth.
    static int StuntToScoreValue(int combined);
    /// The praise words a combined stunt score (1..6) may earn.
    static const std::vector<std::string>& StuntToPraiseTexts(int combined);
    /// The stunt's name ("DoubleBarrel Frontflip!") for signed flip and barrel counts, and its combined score.
    std::string ParseStuntResult(int flips, int barrels);
    /// Picks a praise word for the last parsed stunt (its combined score), kept with the score's worth; the landing
    /// itself is shown by the HUD's stunt panel, so nothing is shown here. Returns the word picked.
    std::string SuccessfulStuntMessage(const std::string& text);

    /// One tick of rotation tracking in the air.
    void CheckRotation();
    /// Ends the running stunt without reward.
    void StuntInterrupted();
    /// Heals the car for a landed stunt of `score` points, spending the healing charge.
    void ApplyHeal(int score);
    /// The stabiliser: true when it acted this step.
    bool RealignApproach2();
    /// Degrees between the car's up and the world's: 0 on its wheels, 90 on its side, 180 on its roof.
    float Tilt() const;
    void PerformRotationAdjustment2(float power, bool onlyAbove);
    /// Runs `routine`, one step per physics step, in place of the stabiliser until it ends or is dropped.
    void StartRealignGravity(engine::Routine routine) { gravityRealignInstance = std::move(routine); }
    void CancelRealignGravity() { gravityRealignInstance = {}; }
    bool RealigningGravity() const { return static_cast<bool>(gravityRealignInstance); }
    /// The realignment under way, stepped in place of the stabiliser; none when there is none.
    engine::Routine gravityRealignInstance;
    /// One tick of the stunt routine: what `FlipChecking` does between its waits.
    void StuntTick();

    float checkInterval = 0.01f; ///< s between two ticks of the stunt routine
    /// Authored curve copied into `stabilizerAngleDistribution` while that is empty.
    engine::Curve stabilizerCurve;
    int viewID = -1;
    bool bumpActive = false;
    bool AlignActive = false;
    bool startedChecking = false;
    bool stuntInterrupted = false;
    float jumpEndTime = 0, startHP = 0, startTime = 0, lastGroundedTime = 0;
    int groundedWheels = 0;
    float realignActiveTime = 0;
    float realignActiveTimeLimit = 3; ///< s the stabiliser may act in a row
    bool realignCooldown = false;
    float stuntScore = 0;
    int stuntMultiplier = 1;
    int combinedScore = 1;
    /// The praise words of the last successful stunt, and the worth of its combined score.
    std::vector<std::string> tempPraiseMessages;
    int praiseScoreValue = 0;
    float flipAngle = 0, barrelAngle = 0; ///< degrees per tick
    float lastSignFrorward = 0, lastSignRight = 0;
    std::vector<float> frontFlipsList, backFlipsList, barrelsList;
    int healTotal = 2000;
    int maxScore = 4000;
    float recoverySpeed = 0.01f; ///< charge per second
    /// The stunt healing charge, 0..1.
    float currentHealingAmount = 1;

    static void Describe(engine::TypeBuilder<StuntCheck>& type);

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnStep() override;

private:
    engine::Routine FlipChecking();
    void OnGreenLights();
    void StartOrTrack();
    void Landed();
    void Collect(std::string_view key, float amount);
    float DamageTaken() const;
    bool IsLocalPlayersCar() const;
    void InitApproach2();
    /// The car's stunt-healing modifiers applied to a heal and to the charge's refill speed.
    float HealingReceived(float value) const;
    float HealingRegeneration(float value) const;

    engine::Ref<engine::Rigidbody> rigid;
    engine::Ref<Axles> axles;
    engine::Ref<Drivetrain> drivetrain;
    engine::Ref<CarController> controller;
    engine::Ref<CarVoxelCollision> cvc;
    engine::Ref<AlignHelper> alignHelper;
    engine::Ref<engine::SceneObject> wheelCenter, frontalAnchor, sideAnchor;
    engine::Routine flipChecking;
    engine::Vector3 vectorUp{0, 1, 0};
    engine::Vector3 veloDelta{0}, lastVelo{0}, relativeVelo{0};
    engine::Vector3 lastForward{0, 0, 1}, lastRight{1, 0, 0}, lastAngularVelo{0};
    engine::Vector3 currentGravity{0, -1, 0};
    float carHeight = 0;
    int pendingSuccess = 0; ///< 2: show success next tick, 1: heal next tick
    int landedScore = 0;
};

/// Tints its image green while the local player's stabiliser acts.
class StuntCheckDebug : public engine::Component {
public:
    bool modeActive = false;
    engine::Ref<engine::Image> image;

    static void Describe(engine::TypeBuilder<StuntCheckDebug>& type);

protected:
    void OnFrame() override;
};

} // namespace holdvane
