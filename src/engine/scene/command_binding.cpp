/*
 * Carries out calls written in content by finding the command by name through reflection. Validate
 * runs once the fields have been read, while Invoke looks the command up anew at each call, since
 * the value passed then may select another form of it. Both follow the same two roads: a non-empty
 * type leads to a static command, and otherwise the most derived type of the target supplies it.
 * Failures leave as TypeError, but a target that has gone is passed over in silence.
 */
#include "engine/scene/command_binding.h"

#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"

namespace engine {
namespace {

/// The command to call for a binding: with the fixed argument, or else the passed value if it takes one.
const CommandInfo* Choose(const TypeInfo& type, const std::string& name, bool hasFixed, bool hasPassed) {
    // No fallback here: a fixed argument is never dropped to make a call fit, so a missing
    // one-parameter form gives null and Invoke throws.
    if (hasFixed)
        return type.FindCommand(name, 1);
    // The form with a parameter wins where both exist. If there are ShowPage() and ShowPage(int),
    // an event value of 2 goes to the second; with ShowPage() alone the value is dropped.
    if (hasPassed)
        if (const CommandInfo* taking = type.FindCommand(name, 1))
            return taking;
    return type.FindCommand(name, 0);
}

const TypeInfo& StaticType(const std::string& name) {
    const TypeInfo* type = TypeRegistry::FindIncludingFormerNames(name);
    if (!type)
        throw TypeError(fmt::format("there is no type {}", name));
    return *type;
}

} // namespace

void CommandBinding::Invoke(const Boxed& passed) const {
    if (!type.empty()) {
        const TypeInfo& owner = StaticType(type);
        const CommandInfo* found = Choose(owner, command, bool(argument), bool(passed));
        // The lookup does not ask for static commands, so this must be ruled out before the call
        // below, which has no object to give.
        if (!found || !found->isStatic)
            throw TypeError(fmt::format("{} has no static command {} for this argument", owner.name, command));
        // A local, since the span below points at it and it has to last through the call.
        const Boxed given = argument ? argument : passed;
        owner.Call(*found, nullptr, found->parameters.empty() ? std::span<const Boxed>() : std::span(&given, 1));
        return;
    }
    Component* component = target.Get();
    if (!component)
        return;
    // The target is held as a Component, but the commands are looked up on its concrete class. The
    // call needs the address that goes with that type, which can differ from the Component pointer
    // under multiple inheritance.
    const TypedPointer real = TypeOf<Component>().MostDerived(component);
    const CommandInfo* found = Choose(*real.type, command, bool(argument), bool(passed));
    if (!found)
        throw TypeError(fmt::format("{} has no command {} for this argument", real.type->name, command));
    const Boxed given = argument ? argument : passed;
    real.type->Call(*found, real.address, found->parameters.empty() ? std::span<const Boxed>() : std::span(&given, 1));
}

void CommandBinding::Validate() const {
    // A binding left wholly empty is allowed and stands for no call.
    if (command.empty()) {
        if (target || !type.empty())
            throw TypeError("the binding names no command");
        return;
    }
    const TypeInfo* owner = nullptr;
    if (!type.empty())
        owner = &StaticType(type);
    else if (Component* component = target.Get())
        owner = TypeOf<Component>().MostDerived(component).type;
    else if (!target.Life().IsSet())
        throw TypeError(fmt::format("the binding of {} has neither a target nor a type", command));
    else
        return; // The target has gone, as in a copy of an object that lost it; there is nothing left to check.

    // No event value is known yet, so without a fixed argument either form is accepted.
    const CommandInfo* found = argument ? owner->FindCommand(command, 1) : owner->FindCommand(command, 0);
    if (!found && !argument)
        found = owner->FindCommand(command, 1); // takes the passed value
    if (!found) {
        // Searches by name alone, to tell a command with the wrong parameters from one that does
        // not exist.
        if (owner->FindCommand(command))
            throw TypeError(
                fmt::format("{}.{} cannot take {}", owner->name, command, argument ? "an argument" : "no argument"));
        throw TypeError(fmt::format("{} has no command {}", owner->name, command));
    }
    if (!type.empty() && !found->isStatic)
        throw TypeError(
            fmt::format("{}.{} needs an object: give a \"target\" in place of the \"type\"", owner->name, command));
    // A trial conversion whose result is dropped. The command was found by a count of one, so it
    // has a front parameter.
    if (argument) {
        try {
            argument.ConvertedTo(found->parameters.front()());
        } catch (const TypeError&) {
            throw TypeError(fmt::format("{}.{} takes a {}, not {}", owner->name, command,
                                        found->parameters.front()().name, argument.ToString()));
        }
    }
}

void CommandBinding::Describe(TypeBuilder<CommandBinding>& type) {
    type.Field("target", &CommandBinding::target)
        .Field("type", &CommandBinding::type)
        .Field("command", &CommandBinding::command)
        .Field("argument", &CommandBinding::argument);
    type.AfterRead(&CommandBinding::Validate);
}

// Taken by value, so that a command may change the list it was started from without upsetting this
// loop. An exception from one binding keeps the later ones from running.
void InvokeAll(std::vector<CommandBinding> bindings, const Boxed& passed) {
    for (const CommandBinding& binding : bindings)
        binding.Invoke(passed);
}

} // namespace engine
