/*
 * Carries a level's ghost settings between its stored parameters and typed fields, and starts the
 * ghost from a trigger volume. Loading copies each stored value over a field's default, and saving
 * writes the fields back under the same keys. GhostManager finds the level element in the scene
 * and acts on its settings; the trigger calls the manager directly.
 */
#include "async/ghosts/ghost_level_element.h"

#include "async/ghosts/ghost_manager.h"
#include "engine/physics/collider.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/layers.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"

namespace holdvane {

namespace {

// Overwrites `value` only when the key is stored with exactly the type `T`; otherwise the field
// keeps what it had, so a missing or differently typed parameter is no error.
template <class T>
void ReadParameter(const LevelElement& element, const char* key, T& value) {
    if (const engine::Boxed stored = element.Parameter(engine::Boxed::Of(std::string(key))))
        if (const T* read = stored.As<T>())
            value = *read;
}

/// A level file may give a whole number where seconds are meant.
void ReadSeconds(const LevelElement& element, const char* key, float& value) {
    // The box gives its value only for the type it holds, so each number type is tried in turn: a
    // stored int 3 fails as float and double and then becomes 3.0f. If no type fits, the default
    // stays.
    const engine::Boxed stored = element.Parameter(engine::Boxed::Of(std::string(key)));
    if (const float* read = stored ? stored.As<float>() : nullptr)
        value = *read;
    else if (const double* wide = stored ? stored.As<double>() : nullptr)
        value = static_cast<float>(*wide);
    else if (const int* whole = stored ? stored.As<int>() : nullptr)
        value = static_cast<float>(*whole);
    else if (const std::int64_t* longer = stored ? stored.As<std::int64_t>() : nullptr)
        value = static_cast<float>(*longer);
}

} // namespace

void GhostLevelElement::ElementParametersLoaded() {
    LevelElement::ElementParametersLoaded();
    ReadParameter(*this, "ghostAssetToLoad", ghostAssetToLoad);
    ReadParameter(*this, "recordGhostData", recordGhostData);
    ReadParameter(*this, "loadGhostFileFromResources", loadGhostFileFromResources);
    ReadSeconds(*this, "delayStart", delayStart);
}

void GhostLevelElement::ElementParametersSaving() {
    LevelElement::ElementParametersSaving();
    ParameterMap& parameters = *Parameters();
    // insert_or_assign replaces the value of an earlier load or save; a plain insert would keep
    // the old one. The keys must stay the same as those read in ElementParametersLoaded.
    parameters.insert_or_assign(engine::Boxed::Of(std::string("ghostAssetToLoad")),
                                engine::Boxed::Of(ghostAssetToLoad));
    parameters.insert_or_assign(engine::Boxed::Of(std::string("recordGhostData")), engine::Boxed::Of(recordGhostData));
    parameters.insert_or_assign(engine::Boxed::Of(std::string("loadGhostFileFromResources")),
                                engine::Boxed::Of(loadGhostFileFromResources));
    parameters.insert_or_assign(engine::Boxed::Of(std::string("delayStart")), engine::Boxed::Of(delayStart));
}

void GhostTrigger::OnTriggerEnter(engine::Collider& other) {
    // A trailer is known by the name of the object two levels above the collider. Either level may
    // be missing, and then the collider goes on to the layer test.
    const engine::Ref<engine::Transform> parent = other.GetTransform().Parent();
    const engine::Ref<engine::Transform> grandparent = parent ? parent->Parent() : nullptr;
    if (grandparent && grandparent->Object().Name() == "Trailer")
        return;
    if (other.Object().Layer() != engine::Layers::Index("Vehicle"))
        return;
    // A delay of 0 still waits for the next frame. PlayGhost ignores a ghost that is not idle, so
    // further colliders of the same car do not start it again.
    if (const engine::Ref<GhostManager> manager = GhostManager::Instance())
        manager->PlayGhost(0);
}

void GhostLevelElement::Describe(engine::TypeBuilder<GhostLevelElement>& type) {
    type.Name("OstivGhost.GhostLevelElement");
    type.Base<LevelElement>();
    type.Field("ghostAssetToLoad", &GhostLevelElement::ghostAssetToLoad);
    type.Field("recordGhostData", &GhostLevelElement::recordGhostData);
    type.Field("loadGhostFileFromResources", &GhostLevelElement::loadGhostFileFromResources);
    type.Field("delayStart", &GhostLevelElement::delayStart);
}

// The trigger has no stored settings of its own, so only its name and base are registered.
void GhostTrigger::Describe(engine::TypeBuilder<GhostTrigger>& type) {
    type.Name("OstivGhost.GhostTrigger");
    type.Base<LevelElement>();
}

} // namespace holdvane
