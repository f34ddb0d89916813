#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <type_traits>

namespace engine {

namespace detail {
inline constexpr std::size_t maxTracked = 1u << 22;
extern std::atomic<std::uint32_t> generations[maxTracked];
[[noreturn]] void ThrowDeadRef(const char* accessor, bool wasSet);
[[noreturn]] void ThrowUntracked(const char* typeName);
} // namespace detail

/// Names one tracked object for ever, and tells whether it is still alive. The default names nothing.
struct LifeToken {
    std::uint32_t slot = 0;
    std::uint32_t generation = 0;

    bool IsAlive() const { return slot && detail::generations[slot].load(std::memory_order_acquire) == generation; }
    bool IsSet() const { return slot != 0; }
    bool operator==(const LifeToken&) const = default;
};

/// Base of whatever can be held by a `Ref`, own event handlers or have member routines: scene objects and components,
/// but also services and other plain classes. A copy is a different object.
class Tracked {
public:
    Tracked();
    Tracked(const Tracked&) : Tracked() {}
    Tracked& operator=(const Tracked&) { return *this; }
    virtual ~Tracked() { Expire(); }

    LifeToken Life() const { return life; }

protected:
    /// Counts as destroyed from now on, ahead of the destructor.
    void Expire();

private:
    LifeToken life;
};

/// The token of an object, also when it is seen through an interface.
template <class T>
LifeToken LifeOf(const T& object) {
    if constexpr (std::is_convertible_v<const T*, const Tracked*>) {
        return static_cast<const Tracked&>(object).Life();
    } else {
        static_assert(std::is_polymorphic_v<T>, "Derive this class from Tracked");
        const auto* tracked = dynamic_cast<const Tracked*>(&object);
        if (!tracked)
            detail::ThrowUntracked(typeid(object).name());
        return tracked->Life();
    }
}

class DeadRefError : public std::logic_error {
public:
    using logic_error::logic_error;
};

/// A handle that does not own its target, and tests false once the target is destroyed. Using it then throws.
/// `T` is a tracked class or an interface of one, and may be incomplete where the handle is only kept.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) : target(object), life(object ? LifeOf(*object) : LifeToken{}) {}
    Ref(T& object) : target(&object), life(LifeOf(object)) {}

    template <class Derived, class = std::enable_if_t<std::is_convertible_v<Derived*, T*>>>
    Ref(const Ref<Derived>& other) : target(other.Get()), life(other.Life()) {}

    /// The target, or null when there is none any more.
    T* Get() const { return life.IsAlive() ? target : nullptr; }
    T* operator->() const { return &**this; }
    T& operator*() const {
        if (!life.IsAlive()) [[unlikely]]
            detail::ThrowDeadRef(__PRETTY_FUNCTION__, life.IsSet());
        return *target;
    }
    explicit operator bool() const { return life.IsAlive(); }

    /// The same target as another of its classes or interfaces; none when it is not one.
    template <class Other>
    Ref<Other> As() const {
        return dynamic_cast<Other*>(Get());
    }

    LifeToken Life() const { return life; }

    /// Handles are equal when they were made for the same object, alive or not, so they stay sound as keys.
    template <class Other>
    bool operator==(const Ref<Other>& other) const {
        return life == other.Life();
    }
    bool operator==(const T* object) const { return Get() == object; }

private:
    T* target = nullptr;
    LifeToken life;
};

} // namespace engine

template <class T>
struct std::hash<engine::Ref<T>> {
    std::size_t operator()(const engine::Ref<T>& ref) const noexcept { return ref.Life().slot; }
};
