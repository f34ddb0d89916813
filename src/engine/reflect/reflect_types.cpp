/*
 * Describes the vector and quaternion types field by field and registers them along with the basic
 * value types. ForEachField visits the fields in the order they are added here, and FindField
 * looks them up by these names, so a renamed field needs Formerly to be found under its old one.
 */
#include "engine/engine_types.h"
#include "engine/reflect/type_builder.h"

namespace engine {

void Describe(TypeBuilder<Vector2>& type) {
    type.Name("Vector2");
    type.Field("x", &Vector2::x).Field("y", &Vector2::y);
}

void Describe(TypeBuilder<Vector3>& type) {
    type.Name("Vector3");
    type.Field("x", &Vector3::x).Field("y", &Vector3::y).Field("z", &Vector3::z);
}

void Describe(TypeBuilder<Vector4>& type) {
    type.Name("Vector4");
    type.Field("x", &Vector4::x).Field("y", &Vector4::y).Field("z", &Vector4::z).Field("w", &Vector4::w);
}

void Describe(TypeBuilder<Vector2Int>& type) {
    type.Name("Vector2Int");
    type.Field("x", &Vector2Int::x).Field("y", &Vector2Int::y);
}

void Describe(TypeBuilder<Vector3Int>& type) {
    type.Name("Vector3Int");
    type.Field("x", &Vector3Int::x).Field("y", &Vector3Int::y).Field("z", &Vector3Int::z);
}

void Describe(TypeBuilder<Quaternion>& type) {
    type.Name("Quaternion");
    type.Field("x", &Quaternion::x).Field("y", &Quaternion::y).Field("z", &Quaternion::z).Field("w", &Quaternion::w);
}

// Boxed is registered like a plain value, next to the numbers and text.
void RegisterReflectTypes() {
    TypeRegistry::Add<bool, std::int8_t, std::uint8_t, std::int16_t, std::uint16_t, int, unsigned, std::int64_t,
                      std::uint64_t, float, double, std::string, Boxed>();
    TypeRegistry::Add<Vector2, Vector3, Vector4, Vector2Int, Vector3Int, Quaternion>();
}

} // namespace engine
