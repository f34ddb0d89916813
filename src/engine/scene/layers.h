#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>

namespace engine {

template <class T>
class TypeBuilder;

/// The names of the 32 layers, from the resource "Settings/Layers". Layer 0 is "Default".
class Layers {
public:
    static constexpr int count = 32;

    /// -1 when no layer has that name.
    static int Index(std::string_view name);
    /// Empty for a layer without one.
    static std::string_view Name(int index);
};

/// A set of layers. In content: a list of names, "all", or {"except": [names]}.
struct LayerMask {
    std::uint32_t bits = 0;

    static constexpr LayerMask All() { return {~0u}; }
    static constexpr LayerMask Only(int layer) { return {layer >= 0 && layer < Layers::count ? 1u << layer : 0}; }
    /// Names of no layer add nothing.
    static LayerMask Of(std::initializer_list<std::string_view> names);

    constexpr bool Contains(int layer) const { return bits & Only(layer).bits; }
    constexpr LayerMask operator|(LayerMask other) const { return {bits | other.bits}; }
    constexpr LayerMask operator&(LayerMask other) const { return {bits & other.bits}; }
    constexpr LayerMask operator~() const { return {~bits}; }
    bool operator==(const LayerMask&) const = default;

    static void Describe(TypeBuilder<LayerMask>& type);
};

} // namespace engine
