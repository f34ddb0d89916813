#pragma once

#include "engine/core/event.h"
#include "engine/math/color.h"
#include "engine/math/curve.h"
#include "engine/scene/component.h"
#include "foundation/util/animation_curve_data.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace holdvane {

/// The easing curves that scripts store: the shared curves by their numbers, or a hand-drawn `Curve`.
enum class CustomEaseType : std::int32_t {
    Linear = 0,
    QuadIn = 1,
    QuadOut = 2,
    QuadInOut = 3,
    CubeIn = 4,
    CubeOut = 5,
    CubeInOut = 6,
    BackIn = 7,
    BackOut = 8,
    BackInOut = 9,
    ExpoIn = 10,
    ExpoOut = 11,
    ExpoInOut = 12,
    SineIn = 13,
    SineOut = 14,
    SineInOut = 15,
    ElasticIn = 16,
    ElasticOut = 17,
    ElasticInOut = 18,
    Curve = 19,
};

/// How an animation or a spawn pattern shapes its progress over time.
class CustomEase {
public:
    CustomEaseType Type() const { return type; }
    /// A new kind: a curve starts as a two-key ease-in-out, any other kind drops the drawn curve. The same kind
    /// again keeps it.
    void SetType(CustomEaseType value);
    std::shared_ptr<CustomEase> Clone() const;
    /// From a fraction of time to a fraction of the way.
    std::function<float(float)> GetEaser();
    /// The shared curve's number; a drawn curve has none and gives Linear, with an error.
    std::int32_t GetLegacyType() const;

    CustomEaseType type = CustomEaseType::Linear;
    std::optional<Velmoran::AnimationCurveData> curveData;

    static void Describe(engine::TypeBuilder<CustomEase>& type);

private:
    std::shared_ptr<engine::Curve> curve;
};

/// An event without arguments that can be handed around as a value.
class CustomEvent {
public:
    /// Raises it when anyone listens.
    void OnEvent() {
        if (Event.HasHandlers())
            Event.Raise();
    }

    engine::Event<> Event;
};

/// Starts the scripted object that a template carries on the same object, from its stored lists.
class CustomObjectEnabler : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<CustomObjectEnabler>& type);

protected:
    void OnCreate() override;
};

/// A component that keeps data of its own as text.
class CustomDataSerializer : public engine::Component {
public:
    virtual std::string Serialize() { return {}; }
    virtual void Deserialize(const std::string& /*text*/) {}
    virtual void CleanUp() {}

    static void Describe(engine::TypeBuilder<CustomDataSerializer>& type);
};

/// The colours with which the level editor paints a scripted object's lists.
struct CustomSpawnData {
    static inline const engine::Color triggersColorA{0.5f, 0.5f, 0.5f, 1};
    static inline const engine::Color triggersColorB{0.5f, 0.5f, 0.5f, 1};
    static inline const engine::Color conditionsColorA{0.5f, 0.5f, 0.5f, 1};
    static inline const engine::Color conditionsColorB{0.5f, 0.5f, 0.5f, 1};
    static inline const engine::Color modificationsColorA{1, 235.f / 255.f, 4.f / 255.f, 1};
    static inline const engine::Color modificationsColorB{0, 1, 1, 1};
};

void Describe(engine::TypeBuilder<CustomEaseType>& type);

} // namespace holdvane
