#pragma once

#include "engine/math/curve.h"
#include "engine/math/vector.h"
#include "engine/reflect/boxed.h"
#include "engine/reflect/type_info.h"

#include <optional>
#include <string>
#include <string_view>

namespace holdvane {

class LevelElement;

/// Reads and writes a hazard's level parameters. A key that a reader needs and does not find, or a value of the
/// wrong kind, is logged once, naming the element and key, and the field keeps its value.
/// Files that read enumerations include type_builder.h.
class HazardParameters {
public:
    explicit HazardParameters(LevelElement& element) : element(element) {}

    static engine::Boxed Key(std::string_view name) { return engine::Boxed::Of(std::string(name)); }

    // Required keys; after the first failure the rest are skipped.
    void Number(std::string_view key, float& value);
    void Whole(std::string_view key, int& value);
    void Flag(std::string_view key, bool& value);
    void Vector(std::string_view key, engine::Vector3& value);
    void Curve(std::string_view key, std::optional<engine::Curve>& value);
    template <class E>
    void Enum(std::string_view key, E& value) {
        if (const engine::Boxed found = Get(key))
            Take(key, found, value);
    }
    /// The trigger's box size from "_boxColliderSize" or sphere radius from "_sphereColliderSize", when present.
    void TriggerSize();
    /// False once a required key failed.
    bool Ok() const { return ok; }

    void Put(std::string_view key, engine::Boxed value);
    template <class T>
    void Put(std::string_view key, T value) {
        Put(key, engine::Boxed::Of(std::move(value)));
    }
    void PutCurve(std::string_view key, const std::optional<engine::Curve>& value);
    void PutTriggerSize();

private:
    engine::Boxed Get(std::string_view key);
    template <class T>
    void Take(std::string_view key, const engine::Boxed& found, T& value) {
        try {
            value = *found.ConvertedTo(engine::TypeOf<T>()).template As<T>();
        } catch (const std::exception& error) {
            Fail(key, error.what());
        }
    }
    void Fail(std::string_view key, std::string_view why);

    LevelElement& element;
    bool ok = true;
};

} // namespace holdvane
