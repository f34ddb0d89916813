#pragma once

#include "engine/core/ref.h"
#include "framework/namespaces.h"

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace Velmoran {

/// One event with one argument, in an object of its own so that it can be handed around and raised by whoever holds
/// it. Unlike `engine::Event` it may be subscribed to, left and raised from any thread: the handler list is never
/// changed in place but replaced as a whole with a compare-and-swap, retried until no other thread came between.
template <class T>
class CustomEvent {
public:
    /// `handler` takes a `const T&`, and goes with its owner.
    template <class Owner, class Handler>
    void Add(Owner* owner, Handler handler) {
        Replace([&](List& list) {
            list.push_back({engine::LifeOf(*owner), std::function<void(const T&)>(std::move(handler))});
        });
    }
    /// Removes every handler of that owner.
    template <class Owner>
    void RemoveAll(const Owner* owner) {
        const engine::LifeToken life = engine::LifeOf(*owner);
        Replace([&](List& list) { std::erase_if(list, [&](const Entry& entry) { return entry.owner == life; }); });
    }
    bool HasSubscribers() const {
        const auto list = std::atomic_load(&handlers);
        return list && !list->empty();
    }

    /// Calls the handlers present when it began whose owners still live; without any, does nothing.
    void OnEvent(const T& value) const {
        const auto list = std::atomic_load(&handlers);
        if (!list)
            return;
        for (const Entry& entry : *list)
            if (entry.owner.IsAlive())
                entry.call(value);
    }

private:
    struct Entry {
        engine::LifeToken owner;
        std::function<void(const T&)> call;
    };
    using List = std::vector<Entry>;

    template <class Edit>
    void Replace(Edit edit) {
        auto current = std::atomic_load(&handlers);
        std::shared_ptr<const List> next;
        do {
            auto copy = current ? std::make_shared<List>(*current) : std::make_shared<List>();
            std::erase_if(*copy, [](const Entry& entry) { return !entry.owner.IsAlive(); });
            edit(*copy);
            next = std::move(copy);
        } while (!std::atomic_compare_exchange_weak(&handlers, &current, next));
    }

    // Reached only through the atomic shared-pointer functions. (The standard library's atomic<shared_ptr> of this
    // compiler hides its lock from the thread checker, so these are used instead.)
    std::shared_ptr<const List> handlers;
};

} // namespace Velmoran
