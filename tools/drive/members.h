#pragma once

#include "drive/scenario.h"
#include "engine/reflect/boxed.h"

#include <span>

namespace drive {

/// Reads a component's field, or calls its command that takes nothing. Throws `std::runtime_error` saying what is
/// missing: the type, the object, its component or the member.
engine::Boxed ReadMember(const Member& member);

/// Calls a component's command, or a static one, converting the arguments to its parameters.
engine::Boxed CallMember(const Member& member, std::span<const Literal> arguments);

/// Whether the value compares so with the literal. Numbers compare as numbers, with a little tolerance for equality;
/// everything else by its text. Throws when an order is asked of texts.
bool Compare(const engine::Boxed& value, Comparison comparison, const Literal& literal);

std::string LiteralText(const Literal& literal);

/// How a scenario shows a value: a record made only of numbers, such as a vector, quaternion or colour, as its
/// figures in the order described ("(1, 2.5, -3)"); anything else as the value's own text.
std::string ValueText(const engine::Boxed& value);

} // namespace drive
