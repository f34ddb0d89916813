#pragma once

#include "engine/core/ref.h"
#include "engine/math/vector.h"
#include "engine/scene/component.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class SceneObject;
class Texture;
template <class T>
class TypeBuilder;
} // namespace engine

namespace holdvane {

/// The layout of an on-screen dashboard of the older driving kit: where the tachometer, speedometer, gear,
/// pedal and driving-aid gauges sit and what they look like. A record only; the game's HUD draws its own gauges.
class DashBoard : public engine::Component {
public:
    enum class Docking : std::int32_t { Left = 0, Right = 1 };
    enum class SpeedoMeterType : std::int32_t { RigidBody = 0, Wheel = 1 };
    enum class Unit : std::int32_t { Kmh = 0, Mph = 1 };

    /// One needle gauge: its dial and needle, where it sits and how far the needle turns.
    struct Gauge {
        std::shared_ptr<engine::Texture> texture;
        bool disabled = false;
        engine::Vector2 position{0};
        Docking docking = Docking::Left;
        float dimension = 1;
        std::shared_ptr<engine::Texture> needle;
        engine::Vector2 needleSize{0};
        float needleAngle = 0;
        float currentAngle = 0;
        float factor = 1;

        static void Describe(engine::TypeBuilder<Gauge>& type);
    };
    /// A text readout: its style's name, where it sits.
    struct Readout {
        std::string style;
        engine::Vector2 position{0};
        Docking docking = Docking::Left;

        static void Describe(engine::TypeBuilder<Readout>& type);
    };
    /// A lamp or monitor picture, where it sits and how large.
    struct Lamp {
        std::shared_ptr<engine::Texture> texture;
        engine::Vector2 position{0};
        Docking docking = Docking::Left;
        float dimension = 1;

        static void Describe(engine::TypeBuilder<Lamp>& type);
    };

    int depth = 2;
    Gauge tachometer{.factor = 3.5714f};
    Gauge speedometer{.docking = Docking::Right};
    SpeedoMeterType speedoMeterType = SpeedoMeterType::RigidBody;
    Unit digitalSpeedoUnit = Unit::Kmh;
    Readout digitalSpeedometer;
    Readout gearMonitor;
    Lamp clutchMonitor, throttleMonitor, brakeMonitor;
    Lamp absLamp, tcsLamp, espLamp;
    std::array<engine::Ref<engine::SceneObject>, 4> onBoardDisplays;

    static void Describe(engine::TypeBuilder<DashBoard>& type);
};

/// A marker of the older driving kit's start scene; it does nothing.
class StartGame : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<StartGame>& type);
};

/// A marker of the older driving kit's debugging set-up; it does nothing.
class CarDebug : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<CarDebug>& type);
};

/// A drop-down list for the tuning windows, drawn in the immediate-mode interface: the chosen entry, and the others
/// once it is opened. Nothing in a match draws it.
class Popup {
public:
    /// The interface id that every such list is drawn under.
    static unsigned ControlId();
    /// Draws the list at the cursor; returns the entry picked this frame, or `selected` when none was.
    static int List(int selected, const std::vector<std::string>& entries);
};

} // namespace holdvane
