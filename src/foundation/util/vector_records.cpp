/*
 * Converts engine vectors, colours and rotations to plain records and back, and describes the
 * records' fields by name. The array functions are thin wrappers over two templates: one makes a
 * new shared record for each value through the record's constructor, the other applies a converter
 * to each record and refuses null. Both keep the order and length of their input.
 */
#include "foundation/util/vector_records.h"

#include "engine/reflect/type_builder.h"

#include <stdexcept>

namespace Velmoran {

namespace {

// The integer passes through an unsigned type before the mask, so a negative value keeps its low
// bits: -1 gives 255.
std::uint8_t LowByte(float value) {
    return static_cast<std::uint8_t>(static_cast<std::uint32_t>(engine::ToInt(value)) & 0xff);
}

// `Record` must be constructible from `Value`; the explicit constructors serve, since the record
// is built directly.
template <class Record, class Value>
std::vector<std::shared_ptr<Record>> ToRecords(std::span<const Value> values) {
    std::vector<std::shared_ptr<Record>> records;
    records.reserve(values.size());
    for (const Value& value : values)
        records.push_back(std::make_shared<Record>(value));
    return records;
}

// The element type follows from what `convert` returns. `records[0]` stands inside decltype and is
// never evaluated, so an empty span is fine and gives an empty vector.
template <class Record, class Convert>
auto FromRecords(std::span<const std::shared_ptr<Record>> records, Convert convert) {
    std::vector<decltype(convert(*records[0]))> values;
    values.reserve(records.size());
    for (const auto& record : records) {
        // The check comes before the dereference; one null record abandons the whole conversion,
        // with no partial result.
        if (!record)
            throw std::invalid_argument("A null record cannot be converted");
        values.push_back(convert(*record));
    }
    return values;
}

} // namespace

Byte4::Byte4(const Vector4& vector)
    : r(LowByte(vector.x)), g(LowByte(vector.y)), b(LowByte(vector.z)), a(LowByte(vector.w)) {}

Byte4::Byte4(const Color& color) : r(LowByte(color.r)), g(LowByte(color.g)), b(LowByte(color.b)), a(LowByte(color.a)) {}

Color Byte4::ToColor() const {
    // There is no division by 255, which matches the unscaled constructors: a byte of 200 gives
    // 200.0 and converts back to 200.
    return {static_cast<float>(r), static_cast<float>(g), static_cast<float>(b), static_cast<float>(a)};
}

std::vector<std::shared_ptr<Float2>> Float2::Float2Array(std::span<const Vector2> vectors) {
    return ToRecords<Float2>(vectors);
}
std::vector<Vector2> Float2::Float2toVector2Array(std::span<const std::shared_ptr<Float2>> records) {
    return FromRecords(records, [](const Float2& record) { return record.ToVector2(); });
}

std::vector<std::shared_ptr<Float3>> Float3::Float3Array(std::span<const Color> colors) {
    return ToRecords<Float3>(colors);
}
std::vector<std::shared_ptr<Float3>> Float3::Float3Array(std::span<const Vector3> vectors) {
    return ToRecords<Float3>(vectors);
}
std::vector<Vector3> Float3::Float3toVector3Array(std::span<const std::shared_ptr<Float3>> records) {
    return FromRecords(records, [](const Float3& record) { return record.ToVector3(); });
}
// Alpha does not survive a trip through these records: a colour with alpha 0.5 comes back with 1.
std::vector<Color> Float3::Float3toColorArray(std::span<const std::shared_ptr<Float3>> records) {
    return FromRecords(records, [](const Float3& record) { return record.ToColor(); });
}

Quaternion Float4::ToQuaternion() const {
    Quaternion rotation;
    rotation.x = x;
    rotation.y = y;
    rotation.z = z;
    // The fourth field carries w here.
    rotation.w = a;
    return rotation;
}

std::vector<std::shared_ptr<Float4>> Float4::Float4Array(std::span<const Color> colors) {
    return ToRecords<Float4>(colors);
}
std::vector<std::shared_ptr<Float4>> Float4::Float4Array(std::span<const Vector4> vectors) {
    return ToRecords<Float4>(vectors);
}
std::vector<Vector4> Float4::Float4toVector4Array(std::span<const std::shared_ptr<Float4>> records) {
    return FromRecords(records, [](const Float4& record) { return record.ToVector4(); });
}
std::vector<Color> Float4::Float4toColorArray(std::span<const std::shared_ptr<Float4>> records) {
    return FromRecords(records, [](const Float4& record) { return record.ToColor(); });
}

// The described names are strings of their own, so renaming a member does not change them.
void Byte4::Describe(TypeBuilder<Byte4>& type) {
    type.Field("r", &Byte4::r).Field("g", &Byte4::g).Field("b", &Byte4::b).Field("a", &Byte4::a);
}
void Float2::Describe(TypeBuilder<Float2>& type) {
    type.Field("x", &Float2::x).Field("y", &Float2::y);
}
void Float3::Describe(TypeBuilder<Float3>& type) {
    type.Field("x", &Float3::x).Field("y", &Float3::y).Field("z", &Float3::z);
}
// The fourth name is "a" even for records made from a vector, a rotation or a curve key.
void Float4::Describe(TypeBuilder<Float4>& type) {
    type.Field("x", &Float4::x).Field("y", &Float4::y).Field("z", &Float4::z).Field("a", &Float4::a);
}

} // namespace Velmoran
