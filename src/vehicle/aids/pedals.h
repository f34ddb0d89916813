#pragma once

#include "hud/touch/pedal.h"

namespace holdvane {

class AlignHelper;
class CarVoxelCollision;
class GameManager;
class TouchScreenCarController;

/// Turns the local car about on two taps within 0.4 s of game time.
class BackTurnPedal : public Pedal {
public:
    static engine::Ref<BackTurnPedal> Instance() { return instance; }
    /// A tap: the second of two close taps starts the back turn.
    void CheckAndTriggerBackTurn();
    engine::Ref<AlignHelper> Align() const { return align; }

    static void Describe(engine::TypeBuilder<BackTurnPedal>& type);

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnStart() override;
    void OnDestroy() override;
    void OnPedalDown(bool touch) override;
    void OnPedalUp(bool touch) override;

private:
    void OnNewCar();
    void OnBackTurnCompleted();

    engine::Ref<GameManager> gameManager;
    engine::Ref<AlignHelper> align;
    float lastTapTime = -1000;
    static inline engine::Ref<BackTurnPedal> instance;
};

/// While held, the local car's touch controller reads full throttle, for drifting.
class DriftPedal : public Pedal {
public:
    static engine::Ref<DriftPedal> Instance() { return instance; }
    bool Active() const { return active; }

    static void Describe(engine::TypeBuilder<DriftPedal>& type);

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;
    void OnPedalDown(bool touch) override;
    void OnPedalUp(bool touch) override;

private:
    void OnNewCar();

    engine::Ref<GameManager> gameManager;
    engine::Ref<TouchScreenCarController> current;
    bool active = false;
    static inline engine::Ref<DriftPedal> instance;
};

/// While held, the stunt check lifts the local car's front.
class WheeliePedal : public Pedal {
public:
    static void Describe(engine::TypeBuilder<WheeliePedal>& type);

protected:
    void OnPedalDown(bool touch) override;
    void OnPedalUp(bool touch) override;
};

/// True while the match is being played.
bool MatchIsPlaying();

} // namespace holdvane
