/*
 * Joins members to one collector per registry key and takes them out again. Enabling looks the key
 * up: the first member builds the value sets and starts the routine, later ones only pick up a
 * set. Disabling leaves the collector and its routine running; they go when a member is destroyed
 * and no other is still listed.
 */
#pragma once

// The template bodies of the shared-clock members, for the files that define kinds.

#include "engine/reflect/type_info.h"
#include "engine/scene/transform.h"
#include "foundation/timing/timing_update.h"
#include "level/props/synced_animation.h"

#include <algorithm>

namespace holdvane {

template <class T>
std::string SyncedAnimation<T>::RegistryKey() const {
    return GetType().name + animationKey + std::to_string(std::max(offsetCount, 1));
}

template <class T>
void SyncedAnimation<T>::Initialize() {
    myTransform = &GetTransform();
    keyUsed = RegistryKey();
    auto& animations = Animations();
    const auto found = animations.find(keyUsed);
    if (found != animations.end()) {
        collector = found->second;
        myController = collector->controllers[static_cast<std::size_t>(collector->lastIndex)];
    } else {
        collector = std::make_shared<Collector>();
        for (int i = 0; i < std::max(offsetCount, 1); ++i)
            collector->controllers.push_back(std::make_shared<T>());
        myController = collector->controllers.front();
        animations[keyUsed] = collector;
        controllerInstance = AnimationInstance(collector);
        collector->instance = controllerInstance;
        if (controllerInstance)
            Velmoran::TimingUpdate::RunCoroutine(controllerInstance);
    }
    collector->objects.emplace_back(this);
    // Sets are dealt out in turn: with three sets, members get 0, 1, 2, then 0 again. A member
    // that is disabled and enabled again may come back with a different set.
    collector->lastIndex = (collector->lastIndex + 1) % static_cast<int>(collector->controllers.size());
}

template <class T>
void SyncedAnimation<T>::OnDisable() {
    if (!collector)
        return;
    auto& objects = collector->objects;
    objects.erase(std::remove_if(objects.begin(), objects.end(),
                                 [this](const auto& member) { return !member || member.Get() == this; }),
                  objects.end());
}

template <class T>
void SyncedAnimation<T>::OnDestroy() {
    OnDisable();
    if (!collector || !collector->objects.empty())
        return;
    if (collector->instance)
        Velmoran::TimingUpdate::KillCoroutine(collector->instance);
    // Cleared so that a disabled member still holding this collector does not kill the routine
    // again when it is destroyed.
    collector->instance = {};
    auto& animations = Animations();
    const auto found = animations.find(keyUsed);
    // A newer collector may own the key by now, if this one was dropped while a disabled member
    // kept hold of it.
    if (found != animations.end() && found->second == collector)
        animations.erase(found);
    collector.reset();
}

} // namespace holdvane
