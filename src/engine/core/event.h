#pragma once

#include "engine/core/ref.h"

#include <array>
#include <cstring>
#include <memory>
#include <vector>

namespace engine {

namespace detail {

/// The part of `Event` that does not depend on its arguments.
class EventBase {
public:
    EventBase() = default;
    /// Handlers listen to one object: a copy starts without any, and an assignment keeps its own.
    EventBase(const EventBase&) {}
    // NOLINTNEXTLINE(bugprone-unhandled-self-assignment): it copies nothing
    EventBase& operator=(const EventBase&) { return *this; }
    EventBase(EventBase&&) noexcept = default;
    EventBase& operator=(EventBase&&) noexcept = default;

    /// Removes every handler of an owner, lambdas included.
    template <class Owner>
    void RemoveAll(const Owner* owner) {
        RemoveOwner(LifeOf(*owner));
    }
    void Clear() { handlers.reset(); }
    bool HasHandlers() const;

protected:
    /// The bytes of a method or function pointer; all zero for a lambda.
    using Key = std::array<std::uintptr_t, 2>;
    using ErasedCall = void (*)();

    struct Handler {
        LifeToken owner; ///< Unset for a static handler.
        Key key;
        std::shared_ptr<void> callable;
        ErasedCall call;

        bool IsAlive() const { return !owner.IsSet() || owner.IsAlive(); }
    };

    template <class Callable>
    static Key KeyOf(const Callable& callable) {
        Key key{};
        if constexpr (std::is_member_function_pointer_v<Callable> || std::is_pointer_v<Callable>)
            std::memcpy(key.data(), &callable, sizeof callable);
        return key;
    }

    void Append(Handler handler);
    void RemoveLast(LifeToken owner, Key key);
    void RemoveOwner(LifeToken owner);

    /// Copied on write while a raise holds it.
    std::shared_ptr<std::vector<Handler>> handlers;

private:
    std::vector<Handler>& Editable();
};

} // namespace detail

/// A list of handlers, each of which goes with its owner. A raise calls the handlers present when it began, in the
/// order of adding, except those whose owner has died meanwhile. It allocates nothing, and survives handlers that
/// subscribe, unsubscribe, or destroy the event itself. An exception ends the raise and reaches the raiser.
/// An event is not locked: use it from one thread at a time.
template <class... Args>
class Event : public detail::EventBase {
public:
    /// `handler` is a method of `owner` or a lambda, and takes either all of the event's arguments or none.
    template <class Owner, class Callable>
    void Add(Owner* owner, Callable handler) {
        const Key key = KeyOf(handler);
        if constexpr (std::is_member_function_pointer_v<Callable>) {
            Store(LifeOf(*owner), key, [owner, handler]([[maybe_unused]] Pass<Args>... arguments) {
                if constexpr (std::is_invocable_v<Callable, Owner*, Pass<Args>...>)
                    (owner->*handler)(arguments...);
                else
                    (owner->*handler)();
            });
        } else {
            Store(LifeOf(*owner), key, std::move(handler));
        }
    }

    /// Removes the handler that was last added with this owner and method, if there is one.
    template <class Owner, class Method>
    void Remove(const Owner* owner, Method method) {
        static_assert(std::is_member_function_pointer_v<Method>, "Lambdas are removed with RemoveAll");
        RemoveLast(LifeOf(*owner), KeyOf(method));
    }

    /// For the functions of static classes, which have no owner.
    template <class... Parameters>
    void AddStatic(void (*function)(Parameters...)) {
        Store({}, KeyOf(function), function);
    }
    template <class... Parameters>
    void RemoveStatic(void (*function)(Parameters...)) {
        RemoveLast({}, KeyOf(function));
    }

    void Raise(Args... arguments) const {
        const auto present = handlers;
        if (!present)
            return;
        for (const Handler& handler : *present)
            if (handler.IsAlive())
                reinterpret_cast<Call>(handler.call)(handler.callable.get(), arguments...);
    }

private:
    template <class T>
    using Pass = std::conditional_t<std::is_reference_v<T>, T, const T&>;
    using Call = void (*)(void*, Pass<Args>...);

    template <class Callable>
    void Store(LifeToken owner, Key key, Callable callable) {
        const Call call = [](void* erased, [[maybe_unused]] Pass<Args>... arguments) {
            Callable& typed = *static_cast<Callable*>(erased);
            if constexpr (std::is_invocable_v<Callable&, Pass<Args>...>)
                typed(arguments...);
            else
                typed();
        };
        // Erased before it is shared, so that all handlers use one control block type and compile quickly.
        void* erased = new Callable(std::move(callable));
        void (*destroy)(void*) = [](void* object) { delete static_cast<Callable*>(object); };
        Append({owner, key, std::shared_ptr<void>(erased, destroy), reinterpret_cast<ErasedCall>(call)});
    }
};

} // namespace engine
