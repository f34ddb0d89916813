/*
 * Puts type descriptions to work at run time: making objects, reading and writing numbers of any
 * width, and finding bases, fields, commands and markers. Searches through the class hierarchy try
 * a type's own entries first and then recurse into its bases in order; where an object is given,
 * its address is adjusted at each step to match the base. Numbers travel as a signed 64-bit
 * integer or a double, whatever their stored size. Call ties these together: it finds the
 * declaring type, converts the arguments and runs the command.
 */
#include "engine/reflect/type_builder.h"

#include <fmt/format.h>

#include <cstring>

namespace engine {

// Matches the exact type, not a base of it, and returns the first match.
const std::any* Attributes::Find(const std::type_info& type) const {
    for (const std::any& attribute : all)
        if (attribute.type() == type)
            return &attribute;
    return nullptr;
}

// A type's constructShared is preferred; otherwise the raw object from construct goes to a shared
// pointer that ends it with destroy. A type with neither throws.
Boxed TypeInfo::Create() const {
    if (constructShared)
        return {*this, constructShared()};
    if (!construct)
        throw TypeError(fmt::format("{} cannot be made: it is abstract or has no default constructor", name));
    return {*this, std::shared_ptr<void>(construct(), destroy)};
}

namespace {

template <class Number>
std::int64_t Read(const void* value) {
    return static_cast<std::int64_t>(*static_cast<const Number*>(value));
}

// Float is left out because the callers deal with it before they ask.
bool IsNumeric(TypeKind kind) {
    return kind == TypeKind::Bool || kind == TypeKind::Integer || kind == TypeKind::Enum;
}

} // namespace

std::int64_t TypeInfo::GetInteger(const void* value) const {
    if (kind == TypeKind::Float)
        return ToInt<std::int64_t>(GetFloat(value));
    if (!IsNumeric(kind))
        throw TypeError(fmt::format("{} is no number", name));
    // Each branch converts on its own: a conditional would first bring both to the unsigned type.
    switch (size) {
    // The same byte 0xFF reads as -1 when signed and as 255 when not.
    case 1: return isSigned ? Read<std::int8_t>(value) : Read<std::uint8_t>(value);
    case 2: return isSigned ? Read<std::int16_t>(value) : Read<std::uint16_t>(value);
    case 4: return isSigned ? Read<std::int32_t>(value) : Read<std::uint32_t>(value);
    // An unsigned value from 2^63 up comes out negative here; Boxed::ToString and ConvertNumber
    // allow for it.
    default: {
        std::int64_t number;
        std::memcpy(&number, value, sizeof number);
        return number;
    }
    }
}

// Does not check the range: 300 put into one byte leaves 44. ConvertNumber asks Holds first for
// that reason.
void TypeInfo::SetInteger(void* value, std::int64_t number) const {
    if (kind == TypeKind::Float)
        return SetFloat(value, static_cast<double>(number));
    if (!IsNumeric(kind))
        throw TypeError(fmt::format("{} is no number", name));
    // Reduced to 0 or 1 before the cut, or 256 would lose its one set bit and be stored as false.
    if (kind == TypeKind::Bool)
        number = number != 0;
    // Cutting to the width keeps the low bytes, which on this little-endian target come first.
    std::memcpy(value, &number, size);
}

bool TypeInfo::Holds(std::int64_t number) const {
    switch (kind) {
    case TypeKind::Bool: return number == 0 || number == 1;
    case TypeKind::Float: return true;
    case TypeKind::Integer:
    case TypeKind::Enum: {
        // Handled apart because the shifts below would reach the full 64 bits. A negative number
        // does not fit an unsigned type.
        if (size >= 8)
            return isSigned || number >= 0;
        const int bits = static_cast<int>(size * 8);
        // For one signed byte, bits is 8 and the range is -128 to 127; for an unsigned one it is 0
        // to 255.
        if (isSigned)
            return number >= -(std::int64_t{1} << (bits - 1)) && number < (std::int64_t{1} << (bits - 1));
        return number >= 0 && number < (std::int64_t{1} << bits);
    }
    default: return false;
    }
}

// GetFloat and GetInteger hand over to each other by kind, which cannot loop because each deals
// with its own kind itself. For a type that is no number the error comes from GetInteger.
double TypeInfo::GetFloat(const void* value) const {
    if (kind != TypeKind::Float)
        return static_cast<double>(GetInteger(value));
    return size == sizeof(float) ? *static_cast<const float*>(value) : *static_cast<const double*>(value);
}

// An integer type gets the number rounded first, and a 4-byte float keeps no more than float
// precision.
void TypeInfo::SetFloat(void* value, double number) const {
    if (kind != TypeKind::Float)
        return SetInteger(value, ToInt<std::int64_t>(Round(number)));
    if (size == sizeof(float))
        *static_cast<float*>(value) = static_cast<float>(number);
    else
        *static_cast<double*>(value) = number;
}

const TypeInfo::Enumerator* TypeInfo::FindEnumerator(std::string_view enumeratorName) const {
    for (const Enumerator& enumerator : enumerators)
        if (enumerator.name == enumeratorName)
            return &enumerator;
    return nullptr;
}

// Where two names share one value, the one listed first is returned.
const TypeInfo::Enumerator* TypeInfo::FindEnumerator(std::int64_t value) const {
    for (const Enumerator& enumerator : enumerators)
        if (enumerator.value == value)
            return &enumerator;
    return nullptr;
}

bool TypeInfo::Is(const TypeInfo& base) const {
    if (this == &base)
        return true;
    for (const Base& direct : bases)
        if (direct.type->Is(base))
            return true;
    return false;
}

// Takes the first path through the bases that reaches the wanted type. The address can change on
// the way, since a second base class lies further inside the object, so a void pointer must not
// simply be reused as a base. Null means that there is no such base or no object.
void* TypeInfo::Upcast(void* object, const TypeInfo& base) const {
    if (!object)
        return nullptr;
    if (this == &base)
        return object;
    for (const Base& direct : bases)
        if (void* found = direct.type->Upcast(direct.upcast(object), base))
            return found;
    return nullptr;
}

// A type without dynamicType is taken as it is. Otherwise the object reports its native class and
// its full address. An undescribed class throws rather than passing as its base, which would
// silently drop what it adds.
TypedPointer TypeInfo::MostDerived(void* object) const {
    if (!object || !dynamicType)
        return {this, object};
    const auto [native, complete] = dynamicType(object);
    if (*native == *this->native)
        return {this, object};
    const TypeInfo* derived = detail::FindMadeType(*native);
    if (!derived) // Only the compiler's mangled name is known for a class that was never described.
        throw TypeError(
            fmt::format("an object of a class derived from {} was never described ({})", name, native->name()));
    return {derived, complete};
}

// A null object still visits the fields, with null values, which serves to list them without an
// instance.
void TypeInfo::ForEachField(void* object, FunctionRef<void(const FieldInfo&, void* value)> visit) const {
    for (const FieldInfo& field : fields)
        visit(field, object ? static_cast<char*>(object) + field.offset : nullptr);
    for (const Base& base : bases)
        base.type->ForEachField(object ? base.upcast(object) : nullptr, visit);
}

namespace {

TypeInfo::BoundField FindFieldIn(const TypeInfo& type, std::string_view name, void* object, bool formerly) {
    for (const FieldInfo& field : type.fields) {
        const bool matches =
            formerly ? std::ranges::find(field.formerNames, name) != field.formerNames.end() : field.name == name;
        if (matches)
            return {&field, object ? static_cast<char*>(object) + field.offset : nullptr};
    }
    for (const TypeInfo::Base& base : type.bases)
        if (auto found = FindFieldIn(*base.type, name, object ? base.upcast(object) : nullptr, formerly); found.info)
            return found;
    return {};
}

/// The type among `type` and its bases that declares `command`, and `object` seen as that type.
std::pair<const TypeInfo*, void*> FindDeclaring(const TypeInfo& type, const CommandInfo& command, void* object) {
    // Compared by address, so the command must come from the type's own tables, as FindCommand
    // returns it; an equal copy is not found.
    for (const CommandInfo& own : type.commands)
        if (&own == &command)
            return {&type, object};
    for (const TypeInfo::Base& base : type.bases)
        if (auto found = FindDeclaring(*base.type, command, object ? base.upcast(object) : nullptr); found.first)
            return found;
    return {nullptr, nullptr};
}

} // namespace

// Makes two passes over the whole hierarchy, so a current name beats a former one: if a class has
// a field formerly called "speed" and its base has one called "speed" now, the base's field is
// found.
TypeInfo::BoundField TypeInfo::FindField(std::string_view fieldName, void* object) const {
    if (auto found = FindFieldIn(*this, fieldName, object, false); found.info)
        return found;
    return FindFieldIn(*this, fieldName, object, true);
}

// The count tells overloads apart. Without it the first command of that name is returned, the
// type's own before those of its bases.
const CommandInfo* TypeInfo::FindCommand(std::string_view commandName,
                                         std::optional<std::size_t> parameterCount) const {
    for (const CommandInfo& command : commands)
        if (command.name == commandName && (!parameterCount || command.parameters.size() == *parameterCount))
            return &command;
    for (const Base& base : bases)
        if (const CommandInfo* found = base.type->FindCommand(commandName, parameterCount))
            return found;
    return nullptr;
}

// The checks run before the arguments are converted, and an argument that does not fit throws
// before the command starts.
Boxed TypeInfo::Call(const CommandInfo& command, void* object, std::span<const Boxed> arguments) const {
    const auto [declaring, self] = FindDeclaring(*this, command, object);
    if (!declaring)
        throw TypeError(fmt::format("{} has no command {}", name, command.name));
    if (!command.isStatic && !self)
        throw TypeError(fmt::format("{}.{} needs an object to call it on", name, command.name));
    if (arguments.size() != command.parameters.size())
        throw TypeError(fmt::format("{}.{} takes {} arguments, not {}", name, command.name, command.parameters.size(),
                                    arguments.size()));
    // The exact parameter types are required, since the function built by MakeCommand casts the
    // arguments' addresses without checking them.
    std::vector<Boxed> converted;
    converted.reserve(arguments.size());
    for (std::size_t index = 0; index < arguments.size(); ++index)
        converted.push_back(arguments[index].ConvertedTo(command.parameters[index]()));
    return command.call(command.isStatic ? nullptr : self, converted);
}

// Bases go first, so a type's own hook can rely on what its bases have derived.
void TypeInfo::FinishReading(void* object) const {
    for (const Base& base : bases)
        base.type->FinishReading(base.upcast(object));
    if (afterRead)
        afterRead(object);
}

// Keeps the order of FinishReading: the hooks of the bases run before the type's own.
void TypeInfo::PrepareWriting(void* object) const {
    for (const Base& base : bases)
        base.type->PrepareWriting(base.upcast(object));
    if (beforeWrite)
        beforeWrite(object);
}

// A type's own marker hides one of the same type on its bases.
const std::any* TypeInfo::FindInherited(const std::type_info& attribute) const {
    if (const std::any* own = attributes.Find(attribute))
        return own;
    for (const Base& base : bases)
        if (const std::any* found = base.type->FindInherited(attribute))
            return found;
    return nullptr;
}

} // namespace engine
