#pragma once

#include "engine/reflect/type_info.h"

namespace engine {

/// Marks a type whose objects copies go on sharing, as they do assets.
struct SharedByCopies {};

/// Gives the object that a copied reference should point to.
using ReferenceMapper = FunctionRef<Tracked*(Tracked* original)>;

/// Copies the described fields of a value, all the way down: records behind pointers and in boxes are copied too.
/// What is not described keeps its value in `target`. Throws `TypeError` for records that contain themselves.
void CopyValue(const TypeInfo& type, const void* source, void* target, ReferenceMapper mapReference);
void CopyValue(const TypeInfo& type, const void* source, void* target);

template <class T>
T DeepCopy(const T& source) {
    T target{};
    CopyValue(TypeOf<T>(), &source, &target);
    return target;
}

} // namespace engine
