#pragma once

#include "match/level_element.h"

#include <string>

namespace engine {
class Collider;
template <class T>
class TypeBuilder;
} // namespace engine

namespace holdvane {

/// Asks a level for a ghost race: the ghost car is placed with the player's car and plays the level's own ghost
/// table; optionally the player's drive is recorded and the ghost starts by itself a while after the car is
/// loaded. Stored parameters: "ghostAssetToLoad", "recordGhostData", "loadGhostFileFromResources", "delayStart".
class GhostLevelElement : public LevelElement {
public:
    /// Kept with the level; the ghost does not read it.
    std::string ghostAssetToLoad;
    bool recordGhostData = false;
    /// Kept with the level; the ghost does not read it.
    bool loadGhostFileFromResources = false;
    /// s after the car is loaded at which the ghost starts; 0 or less leaves the start to others.
    float delayStart = 0;

    static void Describe(engine::TypeBuilder<GhostLevelElement>& type);

protected:
    void ElementParametersLoaded() override;
    void ElementParametersSaving() override;
};

/// Starts the ghost when the player's car drives into its volume; a trailer's colliders do not count.
class GhostTrigger : public LevelElement {
public:
    static void Describe(engine::TypeBuilder<GhostTrigger>& type);

protected:
    void OnTriggerEnter(engine::Collider& other) override;
};

} // namespace holdvane
