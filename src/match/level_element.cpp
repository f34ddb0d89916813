/*
 * Moves an element's pose and parameters between its scene object and its record.
 * SetElementSerializable adopts a record, applies the pose and then calls ElementParametersLoaded;
 * ElementSerializable calls ElementParametersSaving and returns a fresh record. In between,
 * elementParameters points into the adopted record, and subclasses and the collider helpers read
 * and write through it. NestedLevelElement follows the same path without a performance class.
 * LevelElementManager works on whole sets of elements: it finds duplicates and overlaps, destroys
 * elements and resets match data.
 */
#include "match/level_element.h"

#include "engine/physics/collider.h"
#include "engine/reflect/type_builder.h"
#include "engine/render/renderer.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "foundation/util/object_reference.h"
#include "level/spawn_manager.h"
#include "multiplayer/multiplayer_init_voxel.h"

namespace holdvane {

namespace {

const engine::Boxed& PerformanceKey() {
    static const engine::Boxed key = engine::Boxed::Of(LevelElementParameters::MinimumPerformanceClass);
    return key;
}

// Takes the class as its enumeration value or as a plain number; other types give nothing, so that
// the caller keeps its current class.
std::optional<std::int32_t> AsClass(const engine::Boxed& value) {
    if (const auto* named = value.As<Velmoran::DevicePerformanceClass>())
        return static_cast<std::int32_t>(*named);
    if (const auto* number = value.As<int>())
        return *number;
    return std::nullopt;
}

} // namespace

LevelElementSerializable LevelElement::ElementSerializable() {
    if (!elementSerializable)
        elementSerializable = std::make_shared<LevelElementSerializable>();
    if (!elementSerializable->ElementParameters)
        elementSerializable->ElementParameters.emplace();
    // Taken anew, since emplace() above makes a new map and the pointer may still be null.
    elementParameters = &*elementSerializable->ElementParameters;
    (*elementParameters)[PerformanceKey()] =
        engine::Boxed::Of(static_cast<Velmoran::DevicePerformanceClass>(disabledPerformanceClass));
    // Has to run before the copy below, or what subclasses add would be lacking in the returned
    // record.
    ElementParametersSaving();
    // The current pose goes into the returned record only. The adopted one keeps its pose, so
    // ResetTransformToDefault() still goes back there after a save, while its parameters have been
    // updated.
    LevelElementSerializable record;
    record.TransformValue = GetTransformValue();
    record.ElementParameters = *elementParameters;
    return record;
}

void LevelElement::SetElementSerializable(std::shared_ptr<LevelElementSerializable> record) {
    elementSerializable = std::move(record);
    // The old map may have gone with the old record, so the pointer is cleared before the early
    // return.
    elementParameters = nullptr;
    if (!elementSerializable)
        return;
    ApplyTransformValue(elementSerializable->TransformValue);
    elementParameters = elementSerializable->ElementParameters ? &*elementSerializable->ElementParameters : nullptr;
    // Without a list the hook is not called and the fields keep the values they have.
    if (!elementParameters)
        return;
    if (const auto found = elementParameters->find(PerformanceKey()); found != elementParameters->end())
        if (const auto value = AsClass(found->second))
            disabledPerformanceClass = *value;
    ElementParametersLoaded();
}

void LevelElement::ResetTransformToDefault() {
    if (elementSerializable)
        ApplyTransformValue(elementSerializable->TransformValue);
}

// A missing list and a missing key both give an empty value, so callers need only test for the
// type they expect.
engine::Boxed LevelElement::Parameter(const engine::Boxed& key) const {
    if (!elementParameters)
        return {};
    const auto found = elementParameters->find(key);
    return found == elementParameters->end() ? engine::Boxed() : found->second;
}

void LevelElement::LoadColliderParameters() {
    if (!elementParameters)
        return;
    const auto key = [](const char* name) { return engine::Boxed::Of(std::string(name)); };
    // A box wins: the sphere is looked at only when there is no box collider.
    if (const auto box = GetComponent<engine::BoxCollider>()) {
        // Parameter() returns by value, so the named center keeps alive what the pointer refers
        // to.
        if (const engine::Boxed center = Parameter(key("_boxColliderCenter"));
            const auto* value = center.As<engine::Vector3>())
            box->SetCenter(*value);
        if (const engine::Boxed size = Parameter(key("_boxColliderSize"));
            const auto* value = size.As<engine::Vector3>())
            box->SetSize(*value);
    } else if (const auto sphere = GetComponent<engine::SphereCollider>()) {
        if (const engine::Boxed radius = Parameter(key("_sphereColliderSize")); const auto* value = radius.As<float>())
            sphere->SetRadius(*value);
    }
}

// The keys and value types have to match those in LoadColliderParameters(), which ignores a value
// of another type.
void LevelElement::SaveColliderParameters() {
    if (!elementParameters)
        return;
    const auto key = [](const char* name) { return engine::Boxed::Of(std::string(name)); };
    if (const auto box = GetComponent<engine::BoxCollider>()) {
        elementParameters->insert_or_assign(key("_boxColliderCenter"), engine::Boxed::Of(box->Center()));
        elementParameters->insert_or_assign(key("_boxColliderSize"), engine::Boxed::Of(box->Size()));
    } else if (const auto sphere = GetComponent<engine::SphereCollider>()) {
        elementParameters->insert_or_assign(key("_sphereColliderSize"), engine::Boxed::Of(sphere->Radius()));
    }
}

void LevelElement::Describe(engine::TypeBuilder<LevelElement>& type) {
    type.Base<SerializableTransformElement>();
    type.Field("disabledPerformanceClass", &LevelElement::disabledPerformanceClass);
}

namespace {

// Numbers start at 0, so three parts use "childTransform0" to "childTransform2".
engine::Boxed ChildTransformKey(std::size_t number) {
    return engine::Boxed::Of("childTransform" + std::to_string(number));
}

} // namespace

void LevelElementWithChildsTransform::ElementParametersSaving() {
    if (!elementParameters)
        return;
    // Inactive parts are neither counted nor saved, so the numbers follow what is shown.
    const auto parts = GetComponentsInChildren<SerializableTransformElement>();
    for (std::size_t number = 0; number < parts.size(); ++number)
        elementParameters->insert_or_assign(ChildTransformKey(number),
                                            engine::Boxed::Of(parts[number]->GetTransformValue()));
}

void LevelElementWithChildsTransform::ElementParametersLoaded() {
    if (!elementParameters)
        return;
    const auto parts = GetComponentsInChildren<SerializableTransformElement>();
    // Parts are matched by their position in the search alone, so the same parts must be active in
    // the same order as when saving. A part without a stored pose keeps its own.
    for (std::size_t number = 0; number < parts.size(); ++number)
        if (const engine::Boxed stored = Parameter(ChildTransformKey(number));
            const auto* value = stored.As<TransformValue>())
            parts[number]->ApplyTransformValue(*value);
}

void LevelElementWithChildsTransform::Describe(engine::TypeBuilder<LevelElementWithChildsTransform>& type) {
    type.Base<LevelElement>();
}

void Obstacle::Describe(engine::TypeBuilder<Obstacle>& type) {
    type.Base<LevelElement>();
    type.Field("collisionPenalty", &Obstacle::collisionPenalty);
}

// Same steps as in LevelElement, which is no base of this class, but no performance class is
// written.
LevelElementSerializable NestedLevelElement::ElementSerializable() {
    if (!elementSerializable)
        elementSerializable = std::make_shared<LevelElementSerializable>();
    if (!elementSerializable->ElementParameters)
        elementSerializable->ElementParameters.emplace();
    elementParameters = &*elementSerializable->ElementParameters;
    ElementParametersSaving();
    LevelElementSerializable record;
    record.TransformValue = GetTransformValue();
    record.ElementParameters = *elementParameters;
    return record;
}

void NestedLevelElement::SetElementSerializable(std::shared_ptr<LevelElementSerializable> record) {
    elementSerializable = std::move(record);
    elementParameters = nullptr;
    if (!elementSerializable)
        return;
    ApplyTransformValue(elementSerializable->TransformValue);
    elementParameters = elementSerializable->ElementParameters ? &*elementSerializable->ElementParameters : nullptr;
    // Unlike in LevelElement, this runs even when the record has no list, so the hook must cope
    // with a null elementParameters.
    ElementParametersLoaded();
}

engine::Boxed NestedLevelElement::Parameter(const engine::Boxed& key) const {
    if (!elementParameters)
        return {};
    const auto found = elementParameters->find(key);
    return found == elementParameters->end() ? engine::Boxed() : found->second;
}

void NestedLevelElement::Describe(engine::TypeBuilder<NestedLevelElement>& type) {
    type.Base<SerializableTransformElement>();
}

// Searches the scene instead of reading the elements list, and leaves out elements with a
// SceneryTier.
std::vector<engine::Ref<LevelElement>> LevelElementManager::GetAllElements() {
    std::vector<engine::Ref<LevelElement>> elements;
    for (const engine::Ref<LevelElement>& element : engine::Scenes::FindComponents<LevelElement>())
        if (!element->SceneryTier)
            elements.push_back(element);
    return elements;
}

LevelElementManager& LevelElementManager::Instance() {
    static LevelElementManager manager;
    return manager;
}

std::vector<std::pair<engine::Ref<LevelElement>, engine::Ref<LevelElement>>> LevelElementManager::GetDuplicates() {
    const auto all = GetAllElements();
    std::vector<std::pair<engine::Ref<LevelElement>, engine::Ref<LevelElement>>> pairs;
    // Each pair is compared once, so three elements at one spot give three pairs: 0-1, 0-2 and
    // 1-2. The distance must be below 0.01.
    for (std::size_t i = 0; i < all.size(); ++i)
        for (std::size_t j = i + 1; j < all.size(); ++j)
            if (engine::Distance(all[i]->GetTransformValue().position, all[j]->GetTransformValue().position) < 0.01f)
                pairs.emplace_back(all[i], all[j]);
    return pairs;
}

std::vector<std::pair<engine::Ref<LevelElement>, engine::Ref<LevelElement>>>
LevelElementManager::GetIntersections() const {
    std::vector<std::pair<engine::Ref<LevelElement>, engine::Ref<LevelElement>>> pairs;
    // Gives no box for an empty reference or an element without a renderer; such elements appear
    // in no pair.
    const auto box = [](const engine::Ref<LevelElement>& element) -> std::optional<engine::Bounds> {
        if (!element)
            return std::nullopt;
        if (const auto renderer = element->GetComponent<engine::Renderer>())
            return renderer->WorldBounds();
        return std::nullopt;
    };
    for (std::size_t i = 0; i < elements.size(); ++i) {
        const auto first = box(elements[i]);
        if (!first)
            continue;
        for (std::size_t j = i + 1; j < elements.size(); ++j)
            if (const auto second = box(elements[j]); second && first->Intersects(*second))
                pairs.emplace_back(elements[i], elements[j]);
    }
    return pairs;
}

void LevelElementManager::DestroyElements() {
    // GetAllElements() returns a list of its own, so destroying objects cannot disturb this loop.
    for (const engine::Ref<LevelElement>& element : GetAllElements())
        engine::Destroy(engine::Ref<engine::SceneObject>(element->Object()));
}

void LevelElementManager::ResetGameplayRelatedData() {
    // Raised first, so that listeners run before the spawns are recycled and the player's car is
    // despawned.
    ClearingLevelElements.Raise();
    SpawnManager::RecycleAllSpawns();
    MultiplayerInitVoxel::DespawnPlayerCar();
    MultiplayerInitVoxel::ClearData();
}

} // namespace holdvane
