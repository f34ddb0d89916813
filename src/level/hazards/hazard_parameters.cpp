/*
 * Moves an element's settings between its members and its keyed parameter map. Reads go through
 * Get, and the first one that fails is logged and clears `ok`, after which Get returns nothing and
 * the remaining settings keep their values. Those taken before the failure stay. Trigger sizes and
 * writes do not depend on `ok`.
 */
#include "level/hazards/hazard_parameters.h"

#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "foundation/util/animation_curve_data.h"
#include "foundation/util/vector_records.h"
#include "match/level_element.h"

namespace holdvane {

engine::Boxed HazardParameters::Get(std::string_view key) {
    if (!ok)
        return {};
    const ParameterMap* parameters = element.Parameters();
    const auto found = parameters ? parameters->find(Key(key)) : ParameterMap::const_iterator{};
    // The null test has to come first: without a map, `found` is a default iterator that must not
    // be compared.
    if (!parameters || found == parameters->end()) {
        Fail(key, "it is missing");
        return {};
    }
    return found->second;
}

void HazardParameters::Fail(std::string_view key, std::string_view why) {
    // One message per reader: later failures stay silent.
    if (ok)
        engine::LogError("The level element '{}' cannot read its parameter \"{}\": {}; it keeps its settings",
                         element.Object().Name(), key, why);
    ok = false;
}

void HazardParameters::Number(std::string_view key, float& value) {
    // An empty result leaves `value` untouched, so the caller's present setting serves as the
    // default.
    if (const engine::Boxed found = Get(key))
        Take(key, found, value);
}

void HazardParameters::Whole(std::string_view key, int& value) {
    if (const engine::Boxed found = Get(key))
        Take(key, found, value);
}

void HazardParameters::Flag(std::string_view key, bool& value) {
    if (const engine::Boxed found = Get(key))
        Take(key, found, value);
}

void HazardParameters::Vector(std::string_view key, engine::Vector3& value) {
    const engine::Boxed found = Get(key);
    if (!found)
        return;
    // A vector may be stored as a Float3 record or as a type that Take accepts.
    if (const auto* record = found.As<Velmoran::Float3>())
        value = {record->x, record->y, record->z};
    else
        Take(key, found, value);
}

void HazardParameters::Curve(std::string_view key, std::optional<engine::Curve>& value) {
    const engine::Boxed found = Get(key);
    if (!found)
        return;
    // Another type counts as a failure, and the curve set before is kept.
    if (const auto* data = found.As<Velmoran::AnimationCurveData>())
        value = data->GetAnimationCurve();
    else
        Fail(key, "it is no curve");
}

void HazardParameters::TriggerSize() {
    const ParameterMap* parameters = element.Parameters();
    if (!parameters)
        return;
    // Looks in the map directly instead of through Get, since a missing size is no failure. With
    // both colliders present, the box is the one resized.
    if (const auto box = element.GetComponent<engine::BoxCollider>()) {
        if (const auto found = parameters->find(Key("_boxColliderSize")); found != parameters->end())
            if (const auto* size = found->second.As<engine::Vector3>())
                box->SetSize(*size);
    } else if (const auto sphere = element.GetComponent<engine::SphereCollider>()) {
        if (const auto found = parameters->find(Key("_sphereColliderSize")); found != parameters->end()) {
            // Starts from the present radius, so that setting it back changes nothing if Take
            // writes nothing.
            float radius = sphere->Radius();
            Take("_sphereColliderSize", found->second, radius);
            sphere->SetRadius(radius);
        }
    }
}

void HazardParameters::Put(std::string_view key, engine::Boxed value) {
    // Replaces an entry of the same key; without a map nothing is stored.
    if (ParameterMap* parameters = element.Parameters())
        parameters->insert_or_assign(Key(key), std::move(value));
}

void HazardParameters::PutCurve(std::string_view key, const std::optional<engine::Curve>& value) {
    // Stores a default record for a missing curve, because reading fails on an absent key.
    Put(key, value ? Velmoran::AnimationCurveData(*value) : Velmoran::AnimationCurveData());
}

void HazardParameters::PutTriggerSize() {
    // Tries the box before the sphere, as TriggerSize does, so the key written is the one read
    // back.
    if (const auto box = element.GetComponent<engine::BoxCollider>())
        Put("_boxColliderSize", box->Size());
    else if (const auto sphere = element.GetComponent<engine::SphereCollider>())
        Put("_sphereColliderSize", sphere->Radius());
}

} // namespace holdvane
