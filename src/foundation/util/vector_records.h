#pragma once

#include "engine/math/color.h"
#include "engine/math/curve.h"
#include "engine/math/quaternion.h"
#include "framework/namespaces.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace Velmoran {

// Plain records that stand for the engine's vectors, colours, rotations and curve keys in stored game data, so that
// the stored form does not depend on how the engine lays out its own types. Their fields are all they store. The
// float records are shared: they may be null, and two are the same only when they are one object. Converting an
// array back throws `std::invalid_argument` on a null record.

/// Four bytes. Each float is cut to an integer and keeps its low 8 bits, unscaled: 1.0 gives 1 and 300.0 gives 44.
struct Byte4 {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;

    Byte4() = default;
    Byte4(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) : r(r), g(g), b(b), a(a) {}
    explicit Byte4(const Vector4& vector);
    explicit Byte4(const Color& color);

    /// Each byte as a float, 0 to 255.
    Color ToColor() const;

    static void Describe(TypeBuilder<Byte4>& type);
};

struct Float2 {
    float x = 0, y = 0;

    Float2() = default;
    Float2(float x, float y) : x(x), y(y) {}
    explicit Float2(const Vector2& vector) : x(vector.x), y(vector.y) {}

    Vector2 ToVector2() const { return {x, y}; }

    static std::vector<std::shared_ptr<Float2>> Float2Array(std::span<const Vector2> vectors);
    static std::vector<Vector2> Float2toVector2Array(std::span<const std::shared_ptr<Float2>> records);

    static void Describe(TypeBuilder<Float2>& type);
};

struct Float3 {
    float x = 0, y = 0, z = 0;

    Float3() = default;
    Float3(float x, float y, float z) : x(x), y(y), z(z) {}
    explicit Float3(const Vector3& vector) : x(vector.x), y(vector.y), z(vector.z) {}
    /// Alpha is dropped.
    explicit Float3(const Color& color) : x(color.r), y(color.g), z(color.b) {}

    /// A new record on every call.
    static std::shared_ptr<Float3> Zero() { return std::make_shared<Float3>(); }

    /// Alpha 1.
    Color ToColor() const { return {x, y, z, 1}; }
    Vector3 ToVector3() const { return {x, y, z}; }
    Vector4 ToVector4() const { return {x, y, z, 0}; }
    /// The fields read as Euler angles in degrees.
    Quaternion ToQuaternion() const { return engine::FromEuler(x, y, z); }

    static std::vector<std::shared_ptr<Float3>> Float3Array(std::span<const Color> colors);
    static std::vector<std::shared_ptr<Float3>> Float3Array(std::span<const Vector3> vectors);
    static std::vector<Vector3> Float3toVector3Array(std::span<const std::shared_ptr<Float3>> records);
    static std::vector<Color> Float3toColorArray(std::span<const std::shared_ptr<Float3>> records);

    static void Describe(TypeBuilder<Float3>& type);
};

/// The fourth field is `a` whatever it holds: alpha, w, or a curve key's out-tangent.
struct Float4 {
    float x = 0, y = 0, z = 0, a = 0;

    Float4() = default;
    Float4(float x, float y, float z, float a) : x(x), y(y), z(z), a(a) {}
    explicit Float4(const Vector4& vector) : x(vector.x), y(vector.y), z(vector.z), a(vector.w) {}
    explicit Float4(const Quaternion& rotation) : x(rotation.x), y(rotation.y), z(rotation.z), a(rotation.w) {}
    explicit Float4(const Color& color) : x(color.r), y(color.g), z(color.b), a(color.a) {}
    /// Time, value, in-tangent, out-tangent.
    explicit Float4(const engine::Keyframe& key) : x(key.time), y(key.value), z(key.inTangent), a(key.outTangent) {}

    Color ToColor() const { return {x, y, z, a}; }
    Vector4 ToVector4() const { return {x, y, z, a}; }
    /// As stored, not normalised.
    Quaternion ToQuaternion() const;
    engine::Keyframe ToKeyframe() const { return {x, y, z, a}; }

    static std::vector<std::shared_ptr<Float4>> Float4Array(std::span<const Color> colors);
    static std::vector<std::shared_ptr<Float4>> Float4Array(std::span<const Vector4> vectors);
    static std::vector<Vector4> Float4toVector4Array(std::span<const std::shared_ptr<Float4>> records);
    static std::vector<Color> Float4toColorArray(std::span<const std::shared_ptr<Float4>> records);

    static void Describe(TypeBuilder<Float4>& type);
};

} // namespace Velmoran
