#pragma once

#include "engine/canvas/event_system.h"
#include "engine/core/event.h"
#include "engine/math/color.h"
#include "engine/scene/component.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace engine {
class Animator;
class Image;
class SceneObject;
class Sprite;
class Transform;
} // namespace engine

namespace Velmoran::Effects {
class Effect;
}

namespace holdvane {

/// One model of the background car, with the wheels it turns.
class GarageCarObject : public engine::Component {
public:
    std::vector<engine::Ref<engine::Transform>> wheels;

    static void Describe(engine::TypeBuilder<GarageCarObject>& type);
};

/// A car that drives past the garage again and again, a model picked at random for each pass. It keeps the
/// unscaled clock, so it goes on while the game's time is slowed.
class GarageCarBehaviour : public engine::Component {
public:
    engine::Ref<engine::Transform> startPoint;
    engine::Ref<engine::Transform> endPoint;
    float transitionTime = 10; ///< s, one pass
    float minTimeDelay = 1;    ///< s of waiting before a pass, at least
    float maxTimeDelay = 5;    ///< s, at most
    /// At least one.
    std::vector<engine::Ref<GarageCarObject>> cars;

    int CurrentCar() const { return currentCar; }
    /// Waiting at the start for the next pass, not yet driving.
    bool Waiting() const { return currentTime < 0; }

    static void Describe(engine::TypeBuilder<GarageCarBehaviour>& type);

private:
    void OnCreate() override;
    void OnFrame() override;
    void StartPass();

    float currentTime = 0; ///< s; negative while waiting at the start
    int currentCar = 0;
};

/// A figure that walks between two points again and again, turning back now and then.
class GaragePedestrianBehaviour : public engine::Component {
public:
    engine::Ref<engine::Transform> startPoint;
    engine::Ref<engine::Transform> endPoint;
    /// Told "Move" at the start of every walk; optional.
    engine::Ref<engine::Animator> animator;
    float transitionTime = 10;        ///< s, one walk
    float changeDirectionChance = 30; ///< percent of walks that start from the other end

    static void Describe(engine::TypeBuilder<GaragePedestrianBehaviour>& type);

private:
    void OnCreate() override;
    void OnFrame() override;
    void StartWalk();

    float currentTime = 0; ///< s
};

/// One colour swatch button.
class GarageColor : public engine::Component {
public:
    /// Takes the colour its image shows.
    void Init(int index);
    engine::Color ColorValue() const { return colorValue; }
    /// Always opaque.
    void SetColorValue(engine::Color color);
    int ID() const { return id; }
    /// Bound to the swatch's button.
    void OnGarageColorButtonPressed();

    engine::Ref<engine::Image> sprite;
    engine::Event<int> GarageColorButtonPressed;

    static void Describe(engine::TypeBuilder<GarageColor>& type);

private:
    engine::Color colorValue = engine::Color::white;
    int id = 0;
};

/// A row of colour swatches, its children in order, with an indicator that replays its tween on every choice.
class GarageColorsList : public engine::Component {
public:
    static engine::Ref<GarageColorsList> Instance();

    /// White for an index that has no swatch.
    engine::Color GetColor(int index) const;
    void OnGarageVehicleColorChanged(int index) { GarageVehicleColorChanged.Raise(index); }

    engine::Ref<Velmoran::Effects::Effect> currentColorIndicatorAnimation;
    engine::Event<int> GarageVehicleColorChanged;

    static void Describe(engine::TypeBuilder<GarageColorsList>& type);

private:
    void OnCreate() override;
    void OnDestroy() override;
    void OnSwatchPressed(int index);

    std::vector<engine::Ref<GarageColor>> garageColors;
    static inline engine::Ref<GarageColorsList> instance;
};

/// A click target in the garage scene that opens one of the main menu's ways to play.
class GarageMenuButton : public engine::Component, public engine::IPointerClickHandler {
public:
    void OnPointerClick(engine::PointerEventData& data) override;

    static void Describe(engine::TypeBuilder<GarageMenuButton>& type);

protected:
    /// What a click does; the base does nothing.
    virtual void Clicked() {}
};

/// Normal single-player play, which opens the garage window.
class GarageMenuPlayButton : public GarageMenuButton {
public:
    static void Describe(engine::TypeBuilder<GarageMenuPlayButton>& type);

protected:
    void Clicked() override;
};

class GarageMenuEasyButton : public GarageMenuButton {
public:
    static void Describe(engine::TypeBuilder<GarageMenuEasyButton>& type);

protected:
    void Clicked() override;
};

class GarageMenuMultiplayerButton : public GarageMenuButton {
public:
    static void Describe(engine::TypeBuilder<GarageMenuMultiplayerButton>& type);

protected:
    void Clicked() override;
};

} // namespace holdvane
