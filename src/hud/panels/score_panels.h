#pragma once

#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/math/color.h"
#include "engine/scene/component.h"

namespace engine {
class Image;
class SceneObject;
} // namespace engine

namespace holdvane {

class MultiplayerCarControllerVoxel;

/// A HUD panel that tells the local player that a drift or a stunt is being scored and how it ended, and shows the
/// car's heal charge, which drifts and stunts spend and time refills.
class HUDScorePanel : public engine::Component {
public:
    /// Scoring goes on; nothing while the last one's end still shows.
    void Activate();
    void Succeed();
    void Fail();
    /// The heal charge the fill moves towards, 0..1.
    void SetHealingFill(float value) { currentAmount = value; }
    float HealingFill() const { return currentAmount; }
    bool IsActive() const { return isActive; }
    bool IsEnding() const { return endedInstance.IsRunning(); }

    engine::Ref<engine::Image> background, healFill;
    engine::Ref<engine::SceneObject> heart;
    engine::Color successColor{0, 1, 0, 1};
    engine::Color failColor{1, 0, 0, 1};
    engine::Color activeColor{1, 235 / 255.f, 4 / 255.f, 1};
    float endTime = 0.75f;  ///< s the end colour stands
    float fillRate = 0.05f; ///< share of the gap the heal fill closes per frame

protected:
    void OnCreate() override;
    void OnFrame() override;
    void OnDestroy() override;
    bool Starting();

private:
    void OnLocalCar(MultiplayerCarControllerVoxel& car);
    engine::Routine Ended(bool success);

    engine::Color defaultColor = engine::Color::white;
    int viewID = -1;
    bool isActive = false;
    float currentAmount = 1;
    engine::Routine endedInstance;
};

/// The drift panel: while a drift scores, its running score floats at the screen centre with its multiplier.
class HUDDriftPanel : public HUDScorePanel {
public:
    static engine::Ref<HUDDriftPanel> Instance();
    static bool Exists() { return static_cast<bool>(_instance); }

    void SetDriftValues(int score, int multiplier);
    void DriftSuccess(int score);
    /// The score last shown comes back in red.
    void DriftFail();

    static void Describe(engine::TypeBuilder<HUDDriftPanel>& type);

private:
    void OnCreate() override;
    void OnDestroy() override;

    static inline engine::Ref<HUDDriftPanel> _instance;
};

/// The stunt panel: lights up while the car turns in the air and shows how the stunt ended.
class HUDStuntPanel : public HUDScorePanel {
public:
    static engine::Ref<HUDStuntPanel> Instance();
    static bool Exists() { return static_cast<bool>(_instance); }

    void SetStuntValues(int score, int multiplier);
    void StuntSuccess(int score);
    void StuntFail();

    static void Describe(engine::TypeBuilder<HUDStuntPanel>& type);

private:
    void OnCreate() override;
    void OnDestroy() override;

    static inline engine::Ref<HUDStuntPanel> _instance;
};

} // namespace holdvane
