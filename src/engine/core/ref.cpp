/*
 * Gives each tracked object a slot and the slot's current generation, which together form its life
 * token. Expiring an object raises the generation, so old tokens stop matching even when the slot
 * is reused.
 */
#include "engine/core/ref.h"

#include <fmt/format.h>

#include <mutex>
#include <string_view>
#include <vector>

namespace engine {
namespace {

struct Slots {
    std::mutex mutex;
    std::vector<std::uint32_t> free;
    // Starts at 1, as slot 0 marks a token that names nothing.
    std::uint32_t next = 1;
};

Slots& AllSlots() {
    // Never destroyed: tracked statics give their slots back after main has returned.
    static auto* slots = new Slots;
    return *slots;
}

} // namespace

namespace detail {

std::atomic<std::uint32_t> generations[maxTracked];

void ThrowDeadRef(const char* accessor, bool wasSet) {
    // Cuts the type out of the compiler's function text: "[with T = Door]" gives "Door".
    std::string_view type = accessor;
    type.remove_prefix(type.rfind("= ") + 2);
    type.remove_suffix(1);
    throw DeadRefError(fmt::format("used {} {}", wasSet ? "a destroyed" : "an empty reference to", type));
}

void ThrowUntracked(const char* typeName) {
    throw std::logic_error(fmt::format("{} must derive from Tracked, once and publicly", typeName));
}

} // namespace detail

Tracked::Tracked() {
    Slots& slots = AllSlots();
    std::scoped_lock lock(slots.mutex);
    if (!slots.free.empty()) {
        life.slot = slots.free.back();
        slots.free.pop_back();
    } else if (slots.next < detail::maxTracked) {
        life.slot = slots.next++;
    } else {
        throw std::length_error("too many tracked objects");
    }
    life.generation = detail::generations[life.slot].load(std::memory_order_relaxed);
}

void Tracked::Expire() {
    // A second call, such as the destructor's after an early Expire, stops here, so a slot is not
    // freed twice.
    if (!life.IsAlive())
        return;
    // Must come before the slot is freed, or a new object could take the old generation.
    detail::generations[life.slot].store(life.generation + 1, std::memory_order_release);
    Slots& slots = AllSlots();
    std::scoped_lock lock(slots.mutex);
    slots.free.push_back(life.slot);
}

} // namespace engine
