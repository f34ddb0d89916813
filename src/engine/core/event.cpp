/*
 * Holds the handler list behind every event: adding, removing, and copying on write. A raise keeps
 * its own reference to the list, so a change made meanwhile goes to a fresh copy and the raise
 * carries on over the old one.
 */
#include "engine/core/event.h"

#include <algorithm>

namespace engine::detail {

bool EventBase::HasHandlers() const {
    return handlers && std::any_of(handlers->begin(), handlers->end(), std::mem_fn(&Handler::IsAlive));
}

void EventBase::Append(Handler handler) {
    std::vector<Handler>& list = Editable();
    // Dead handlers are swept only when the list is full, so most additions cost no scan and dead
    // entries do not make the list grow.
    if (list.size() == list.capacity())
        std::erase_if(list, [](const Handler& old) { return !old.IsAlive(); });
    list.push_back(std::move(handler));
}

void EventBase::RemoveLast(LifeToken owner, Key key) {
    if (!handlers)
        return;
    std::vector<Handler>& list = Editable();
    const auto found = std::find_if(list.rbegin(), list.rend(), [&](const Handler& handler) {
        return handler.owner == owner && handler.key == key;
    });
    // A reverse iterator's base is one past its element, hence the step before converting.
    if (found != list.rend())
        list.erase(std::next(found).base());
}

void EventBase::RemoveOwner(LifeToken owner) {
    // Compares owners alone, since lambdas share an all-zero key.
    if (handlers)
        std::erase_if(Editable(), [&](const Handler& handler) { return handler.owner == owner; });
}

std::vector<EventBase::Handler>& EventBase::Editable() {
    if (!handlers)
        handlers = std::make_shared<std::vector<Handler>>();
    else if (handlers.use_count() > 1)
        handlers = std::make_shared<std::vector<Handler>>(*handlers);
    return *handlers;
}

} // namespace engine::detail
