#pragma once

#include "engine/core/ref.h"
#include "engine/scene/component.h"

#include <cstdint>

namespace engine {
template <class T>
class TypeBuilder;
}

namespace holdvane {

class CarControllerAI;
class PathAI;
class PowerUpAI;

/// The kind of bot asked for a participant; None lets the game mode decide.
enum class AIType : std::int32_t { None = 0, Fighting = 1, Path = 2, Score = 3, Idle = 4, Remote = 5 };

void Describe(engine::TypeBuilder<AIType>& type);

/// Turns a bot's car into a program-driven one: it swaps the car's input controller for the bot controller and
/// adds the driving kind. The match adds it to every bot car as the car is readied, and switches it with the car's
/// player control.
class AIBuilder : public engine::Component {
public:
    /// Replaces the car's input controller and adds the driver of `aiType`; the bot stays off until the car may
    /// be driven. Logs and leaves the car alone when it has no input controller.
    void BuildAI(AIType aiType);
    /// Switches the controller and the driver together; nothing before `BuildAI`.
    void SetActive(bool value);

    const engine::Ref<CarControllerAI>& Controller() const { return controller; }
    const engine::Ref<PathAI>& Driver() const { return pathAI; }

    /// The kind the spawner asked for; the match builds the bot with it.
    AIType requestedType = AIType::None;

    static void Describe(engine::TypeBuilder<AIBuilder>& type);

private:
    engine::Ref<CarControllerAI> controller;
    engine::Ref<PathAI> pathAI;
    engine::Ref<PowerUpAI> powerUpAI;
};

} // namespace holdvane
