/*
 * Finds what a scenario names as a type, a member and perhaps an object, and reads, calls or
 * compares it through the engine's reflection. `ReadMember` and `CallMember` look up the type
 * first, then the object's component, and then the field or command, and hand back a boxed value.
 * `Compare` sets such a value against a literal, as numbers when both sides have one and otherwise
 * by the text that `ValueText` gives. A boxed field is a view into the live component, so it must
 * be used before that component can go. A name that cannot be found ends in a `std::runtime_error`
 * that says which.
 */
#include "drive/members.h"

#include "engine/reflect/type_builder.h"
#include "engine/scene/scene.h"

#include <fmt/format.h>

#include <cmath>

namespace drive {

namespace {

using engine::Boxed;
using engine::TypeInfo;
using engine::TypeKind;

// Former names are looked up too, so a scenario written before a type was renamed still finds it.
const TypeInfo& FindType(const Member& member) {
    if (const TypeInfo* type = engine::TypeRegistry::FindIncludingFormerNames(member.type))
        return *type;
    throw std::runtime_error(fmt::format("there is no type \"{}\"", member.type));
}

/// The component of that type on the named object, as that type.
void* FindTarget(const Member& member, const TypeInfo& type) {
    // Inactive objects are found as well, so a scenario can read or call one that is switched off.
    const engine::Ref<engine::SceneObject> object =
        engine::Scenes::FindObject(member.object, engine::Inactive::Include);
    if (!object)
        throw std::runtime_error(fmt::format("there is no object \"{}\"", member.object));
    const engine::Ref<engine::Component> component = object->GetComponent(type);
    if (!component)
        throw std::runtime_error(fmt::format("\"{}\" has no {}", member.object, type.name));
    // The address of a base within an object can differ from that of the object itself, and a
    // `void*` cannot adjust for it. So the pointer goes to the most derived object first and from
    // there to the part that is `type`, which is what fields and commands expect.
    const engine::TypedPointer whole = engine::TypeOf<engine::Component>().MostDerived(&*component);
    return whole.type->Upcast(whole.address, type);
}

Boxed ToBoxed(const Literal& literal) {
    return std::visit([](const auto& value) { return Boxed::Of(value); }, literal);
}

// Bools and enums count by their integer value, so true equals the literal 1 and an enum can be
// compared with a number as well as with its text.
std::optional<double> NumberOf(const Boxed& value) {
    if (!value)
        return std::nullopt;
    const TypeInfo& type = *value.Type();
    switch (type.kind) {
    case TypeKind::Bool:
    case TypeKind::Integer:
    case TypeKind::Enum: return static_cast<double>(type.GetInteger(value.Address()));
    case TypeKind::Float: return type.GetFloat(value.Address());
    default: return std::nullopt;
    }
}

/// The figures of a number, or of a record whose fields are numbers or such records; nothing for any other value.
std::optional<std::string> FiguresOf(const Boxed& value) {
    if (!value)
        return std::nullopt;
    const TypeInfo& type = *value.Type();
    // Bools and enums are not figures here, unlike in `NumberOf`: a record that holds one is shown
    // by its own text.
    if (type.kind == TypeKind::Integer || type.kind == TypeKind::Float)
        return value.ToString();
    if (type.kind != TypeKind::Record)
        return std::nullopt;
    std::vector<std::string> figures;
    bool allNumbers = true;
    type.ForEachField(value.Address(), [&](const engine::FieldInfo& field, void* address) {
        if (!allNumbers)
            return;
        // A view of the field inside the record, read while the record is.
        const auto figure = FiguresOf(Boxed(field.type(), std::shared_ptr<void>(std::shared_ptr<void>(), address)));
        if (figure)
            figures.push_back(*figure);
        else
            allNumbers = false;
    });
    // One field that is no number spoils the whole record, and a record without fields has no
    // figures. Nested records keep their brackets: 1 beside a record of 2 and 3 gives "(1, (2,
    // 3))".
    if (!allNumbers || figures.empty())
        return std::nullopt;
    return fmt::format("({})", fmt::join(figures, ", "));
}

} // namespace

std::string ValueText(const Boxed& value) {
    return FiguresOf(value).value_or(value.ToString());
}

std::string LiteralText(const Literal& literal) {
    return std::visit(
        [](const auto& value) -> std::string {
            if constexpr (std::is_same_v<std::decay_t<decltype(value)>, bool>)
                return value ? "true" : "false";
            else
                return fmt::format("{}", value);
        },
        literal);
}

Boxed ReadMember(const Member& member) {
    const TypeInfo& type = FindType(member);
    // Without an object there is no instance to hold fields, so only a static command can answer.
    void* target = member.object.empty() ? nullptr : FindTarget(member, type);
    if (target) {
        // A field is tried before a command, so it wins when both bear the name. The box gets a
        // pointer without an owner, and dropping it frees nothing.
        if (const auto field = type.FindField(member.name, target); field.info)
            // A view of the live field: it is read at once, while the component surely lives.
            return Boxed(field.info->type(), std::shared_ptr<void>(std::shared_ptr<void>(), field.value));
    }
    const engine::CommandInfo* command = type.FindCommand(member.name, 0);
    if (!command)
        throw std::runtime_error(
            fmt::format("{} has no field or command \"{}\" that takes nothing", type.name, member.name));
    if (!target && !command->isStatic)
        throw std::runtime_error(
            fmt::format("{}.{} needs an object: OBJECT:{}.{}", type.name, member.name, type.name, member.name));
    return type.Call(*command, target, {});
}

Boxed CallMember(const Member& member, std::span<const Literal> arguments) {
    const TypeInfo& type = FindType(member);
    // The number of arguments is part of the search, so commands of one name can differ by how
    // many they take.
    const engine::CommandInfo* command = type.FindCommand(member.name, arguments.size());
    if (!command)
        throw std::runtime_error(
            fmt::format("{} has no command \"{}\" of {} parameters", type.name, member.name, arguments.size()));
    if (member.object.empty() && !command->isStatic)
        throw std::runtime_error(
            fmt::format("{}.{} needs an object: OBJECT:{}.{}", type.name, member.name, type.name, member.name));
    // An object that is named must exist and have the component, even when the command is static.
    void* target = member.object.empty() ? nullptr : FindTarget(member, type);
    std::vector<Boxed> boxed;
    for (const Literal& argument : arguments)
        boxed.push_back(ToBoxed(argument));
    return type.Call(*command, target, boxed);
}

bool Compare(const Boxed& value, Comparison comparison, const Literal& literal) {
    const std::optional<double> number = NumberOf(value);
    const std::optional<double> wanted = std::visit(
        [](const auto& item) -> std::optional<double> {
            // A text literal is never read as a number, even "5"; it sends the comparison to the
            // texts below. A bool literal becomes 1 or 0.
            if constexpr (std::is_same_v<std::decay_t<decltype(item)>, std::string>)
                return std::nullopt;
            else
                return static_cast<double>(item);
        },
        literal);
    if (number && wanted) {
        // Equal within what a float keeps of a value that was written with a few decimals.
        const bool equal = std::abs(*number - *wanted) <= 1e-4 * std::max(1.0, std::abs(*wanted));
        // The orders agree with that equality: against 10, with a tolerance of 0.001, 9.9995 is
        // equal and less-or-equal but not less.
        switch (comparison) {
        case Comparison::Equal: return equal;
        case Comparison::NotEqual: return !equal;
        case Comparison::Less: return *number < *wanted && !equal;
        case Comparison::LessOrEqual: return *number <= *wanted || equal;
        case Comparison::Greater: return *number > *wanted && !equal;
        case Comparison::GreaterOrEqual: return *number >= *wanted || equal;
        }
    }
    // Reached when either side is no number, such as an enum against its name or a vector against
    // "(1, 2.5, -3)"; the texts must match exactly.
    const std::string text = ValueText(value);
    const std::string other = LiteralText(literal);
    switch (comparison) {
    case Comparison::Equal: return text == other;
    case Comparison::NotEqual: return text != other;
    default:
        throw std::runtime_error(
            fmt::format("\"{}\" and \"{}\" are not both numbers, so they have no order", text, other));
    }
}

} // namespace drive
