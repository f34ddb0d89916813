/*
 * Wraps objects in type-erased boxes and converts, compares, hashes and prints them through their
 * TypeInfo. FromShared puts a shared object in a box under its real type, and ShareAs gives it
 * back as one of its bases without copying. ConvertedTo is the hub: it peels boxes and shared
 * pointers off the source by calling itself, sends numbers to ConvertNumber, wraps objects into
 * pointers or optionals, and throws TypeError when nothing fits. Type descriptions are compared by
 * address, so a type must have a single TypeInfo.
 */
#include "engine/reflect/boxed.h"

#include "engine/reflect/copy.h"
#include "engine/reflect/type_builder.h"

#include <fmt/format.h>

#include <cmath>

namespace engine {

// A pointer to a base part becomes a box of the whole object, so later upcasts can reach its other
// bases as well. MostDerived throws when the object's class was never described.
Boxed Boxed::FromShared(const TypeInfo& staticType, std::shared_ptr<void> object) {
    if (!object)
        return {};
    const TypedPointer real = staticType.MostDerived(object.get());
    // The aliasing constructor keeps the original owner and its deleter while pointing at the
    // complete object, whose address may differ from the part passed in.
    return {*real.type, std::shared_ptr<void>(std::move(object), real.address)};
}

// Upcast yields null for an empty box or an unrelated type, and then the result is null. Otherwise
// it shares ownership with the box, even when it points at a base part inside the object.
std::shared_ptr<void> Boxed::ShareAs(const TypeInfo& base) const {
    void* address = type ? type->Upcast(value.get(), base) : nullptr;
    return address ? std::shared_ptr<void>(value, address) : nullptr;
}

namespace {

bool IsNumber(TypeKind kind) {
    return kind == TypeKind::Bool || kind == TypeKind::Integer || kind == TypeKind::Float || kind == TypeKind::Enum;
}

// Marked as not returning so that ConvertedTo may end on it without a return value.
[[noreturn]] void ThrowMisfit(const Boxed& boxed, const TypeInfo& wanted) {
    throw TypeError(fmt::format("{} does not fit {}", boxed.ToString(), wanted.name));
}

// Goes through double for a Float target and through a signed 64-bit integer for the rest. The
// number is written to a fresh object, so the source box stays unchanged.
Boxed ConvertNumber(const Boxed& boxed, const TypeInfo& wanted) {
    const TypeInfo& type = *boxed.Type();
    Boxed result = wanted.Create();
    if (wanted.kind == TypeKind::Float) {
        wanted.SetFloat(result.Address(), type.GetFloat(boxed.Address()));
        return result;
    }
    std::int64_t number;
    if (type.kind == TypeKind::Float) {
        const double real = type.GetFloat(boxed.Address());
        // Only whole numbers within range become integers; anything else would be silently wrong.
        if (!std::isfinite(real) || real != std::trunc(real) || std::abs(real) > 9.2e18)
            ThrowMisfit(boxed, wanted);
        number = static_cast<std::int64_t>(real);
    } else {
        number = type.GetInteger(boxed.Address());
    }
    // Holds refuses what the width would cut, such as 300 for an unsigned byte with its limit of
    // 255. The second test keeps Bool apart from integers and enumerators: true does not turn into
    // 1, nor 1 into true.
    if (!wanted.Holds(number) || (wanted.kind == TypeKind::Bool) != (type.kind == TypeKind::Bool))
        ThrowMisfit(boxed, wanted);
    // An unsigned 64-bit value above the signed range reads back negative.
    if (type.kind == TypeKind::Integer && !type.isSigned && type.size >= 8 && number < 0)
        ThrowMisfit(boxed, wanted);
    wanted.SetInteger(result.Address(), number);
    return result;
}

/// Sets `target` of `type` from a value of the same type; records and containers by their descriptions.
bool Assign(const TypeInfo& type, const void* source, void* target) {
    switch (type.kind) {
    case TypeKind::Bool:
    case TypeKind::Integer:
    case TypeKind::Enum: type.SetInteger(target, type.GetInteger(source)); return true;
    case TypeKind::Float: type.SetFloat(target, type.GetFloat(source)); return true;
    case TypeKind::Text: *static_cast<std::string*>(target) = *static_cast<const std::string*>(source); return true;
    case TypeKind::Any: *static_cast<Boxed*>(target) = *static_cast<const Boxed*>(source); return true;
    case TypeKind::Shared: type.shared.set(target, type.shared.get(source)); return true;
    // Unlike the other kinds, a reference can refuse its target, and the caller turns that into a
    // TypeError.
    case TypeKind::Reference: return type.reference.set(target, type.reference.get(source));
    default: CopyValue(type, source, target); return true;
    }
}

} // namespace

Boxed Boxed::ConvertedTo(const TypeInfo& wanted) const {
    // Shares the value instead of copying it, so a change made through the result shows in this
    // box too.
    if (type == &wanted)
        return *this;
    if (wanted.kind == TypeKind::Any)
        return {wanted, std::make_shared<Boxed>(*this)};
    if (type && type->kind == TypeKind::Any)
        return static_cast<const Boxed*>(Address())->ConvertedTo(wanted);
    // An unwrapped null pointer lands here too: FromShared returns an empty box for it, so a null
    // shared pointer converts to a newly created optional instead of throwing.
    if (!type) {
        if (wanted.kind == TypeKind::Shared || wanted.kind == TypeKind::Optional || wanted.kind == TypeKind::Reference)
            return wanted.Create();
        throw TypeError(fmt::format("nothing does not fit {}", wanted.name));
    }
    if (type->kind == TypeKind::Shared)
        return FromShared(type->element(), type->shared.get(Address())).ConvertedTo(wanted);

    if (IsNumber(type->kind) && IsNumber(wanted.kind))
        return ConvertNumber(*this, wanted);
    if (type->kind == TypeKind::Text && wanted.kind == TypeKind::Enum) {
        const TypeInfo::Enumerator* found = wanted.FindEnumerator(*static_cast<const std::string*>(Address()));
        if (!found)
            ThrowMisfit(*this, wanted);
        Boxed result = wanted.Create();
        wanted.SetInteger(result.Address(), found->value);
        return result;
    }
    if (type->kind == TypeKind::Reference && wanted.kind == TypeKind::Reference) {
        Boxed result = wanted.Create();
        if (!wanted.reference.set(result.Address(), type->reference.get(Address())))
            ThrowMisfit(*this, wanted);
        return result;
    }
    // The new pointer shares the boxed object rather than a copy of it, and may point at one of
    // its bases.
    if (wanted.kind == TypeKind::Shared) {
        std::shared_ptr<void> object = ShareAs(wanted.element());
        if (!object)
            ThrowMisfit(*this, wanted);
        Boxed result = wanted.Create();
        wanted.shared.set(result.Address(), std::move(object));
        return result;
    }
    // The inner conversion runs first, so an integer 3 becomes 3.0 before it goes into an optional
    // float. If it throws, no result has been made yet.
    if (wanted.kind == TypeKind::Optional) {
        const Boxed inner = ConvertedTo(wanted.element());
        Boxed result = wanted.Create();
        if (!Assign(wanted.element(), inner.Address(), wanted.optional.emplace(result.Address())))
            ThrowMisfit(*this, wanted);
        return result;
    }
    // A derived record is passed as its base part, which shares the same object.
    if (type->kind == TypeKind::Record && type->Is(wanted))
        return {wanted, ShareAs(wanted)};
    ThrowMisfit(*this, wanted);
}

// The type is compared first, so an int 1 and a float 1.0 are unequal. In the default case two
// boxes are equal when they hold the same object, not when their contents match.
bool Boxed::operator==(const Boxed& other) const {
    if (type != other.type)
        return false;
    if (!type)
        return true;
    switch (type->kind) {
    case TypeKind::Bool:
    case TypeKind::Integer:
    case TypeKind::Enum: return type->GetInteger(Address()) == type->GetInteger(other.Address());
    case TypeKind::Float: return type->GetFloat(Address()) == type->GetFloat(other.Address());
    case TypeKind::Text:
        return *static_cast<const std::string*>(Address()) == *static_cast<const std::string*>(other.Address());
    default: return Address() == other.Address();
    }
}

// Follows operator==: kinds compared by value hash their value, the others their address. The
// type's own address is mixed in, so hashes can differ from one run to the next.
std::size_t Boxed::Hash() const {
    if (!type)
        return 0;
    const std::size_t typeHash = std::hash<const void*>()(type);
    std::size_t valueHash;
    switch (type->kind) {
    case TypeKind::Bool:
    case TypeKind::Integer:
    case TypeKind::Enum: valueHash = std::hash<std::int64_t>()(type->GetInteger(Address())); break;
    case TypeKind::Float: {
        const double number = type->GetFloat(Address());
        // 0 and -0 are equal, so they must hash alike.
        valueHash = std::hash<double>()(number == 0 ? 0.0 : number);
        break;
    }
    case TypeKind::Text: valueHash = std::hash<std::string>()(*static_cast<const std::string*>(Address())); break;
    default: valueHash = std::hash<const void*>()(Address()); break;
    }
    return typeHash ^ (valueHash + 0x9e3779b97f4a7c15ull + (typeHash << 6) + (typeHash >> 2));
}

std::string Boxed::ToString() const {
    if (!type)
        return "null";
    switch (type->kind) {
    case TypeKind::Bool: return type->GetInteger(Address()) ? "true" : "false";
    case TypeKind::Integer:
        // GetInteger returns the same 64 bits as a signed number, so the largest value arrives as
        // -1 and the cast restores 18446744073709551615.
        if (!type->isSigned && type->size >= 8)
            return fmt::format("{}", static_cast<std::uint64_t>(type->GetInteger(Address())));
        return fmt::format("{}", type->GetInteger(Address()));
    case TypeKind::Float:
        // Printing through double would expose the widening: 0.1f would come out as
        // 0.10000000149011612.
        if (type->size == sizeof(float))
            return fmt::format("{}", *static_cast<const float*>(Address()));
        return fmt::format("{}", type->GetFloat(Address()));
    case TypeKind::Text: return *static_cast<const std::string*>(Address());
    case TypeKind::Enum: {
        const std::int64_t number = type->GetInteger(Address());
        const TypeInfo::Enumerator* found = type->FindEnumerator(number);
        // A value without a name prints as its number.
        return found ? found->name : fmt::format("{}", number);
    }
    case TypeKind::Any: return static_cast<const Boxed*>(Address())->ToString();
    default: return type->name;
    }
}

} // namespace engine
