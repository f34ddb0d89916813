/*
 * Describes the wheel and hub types to the engine's reflection, loads the two baked catalogues,
 * searches them by id and builds a hub's object in the scene. Both catalogues follow one path:
 * Instance() asks the resources for the asset, then the getters walk its list from the front, so
 * the first match wins and null entries are skipped. HangHub stands apart from them and works on
 * whichever ItemData it is handed.
 */
#include "garage/widgets/wheel_data.h"

#include "engine/core/log.h"
#include "engine/reflect/type_builder.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "voxel/objects/palette/asset_util.h"

#include <algorithm>

namespace holdvane {

namespace {

template <class T>
std::shared_ptr<T> LoadCatalogue(std::string_view folder, std::string_view name) {
    // The two parts are joined without a separator, so the folder has to end in a slash. Nothing
    // is kept here: a null result is passed on, and the next call asks the resources again.
    const std::string path = AssetUtil::GetResourceRelativePath(std::string(folder) + std::string(name), true, true);
    return engine::Resources::Load<T>(path);
}

} // namespace

void WheelResourceData::Describe(engine::TypeBuilder<WheelResourceData>& type) {
    type.Base<ItemResourceData>();
    type.Field("radius", &WheelResourceData::radius);
    type.Field("rimRadius", &WheelResourceData::rimRadius);
    type.Field("width", &WheelResourceData::width);
    type.Field("hubOffset", &WheelResourceData::hubOffset);
    type.Field("hubScale", &WheelResourceData::hubScale);
}

void WheelHubResourceData::Describe(engine::TypeBuilder<WheelHubResourceData>& type) {
    type.Base<ItemResourceData>();
}

void WheelDataConfig::Describe(engine::TypeBuilder<WheelDataConfig>& type) {
    type.Base<ItemDataConfigBase>();
    // The list is inherited from the ItemDataConfig template, while the base named above is
    // ItemDataConfigBase, so the field is bound here.
    type.Field("itemResourceData", &WheelDataConfig::itemResourceData);
    type.AfterRead(&WheelDataConfig::AdoptEntries);
}

void WheelHubDataConfig::Describe(engine::TypeBuilder<WheelHubDataConfig>& type) {
    type.Base<ItemDataConfigBase>();
    type.Field("itemResourceData", &WheelHubDataConfig::itemResourceData);
    type.AfterRead(&WheelHubDataConfig::AdoptEntries);
}

void WheelData::Describe(engine::TypeBuilder<WheelData>& type) {
    using W = WheelData;
    type.Field("ID", &W::ID);
    type.Field("unlockOrder", &W::unlockOrder);
    // Only the model's id is bound, not modelData; until the link is made from it, the visual
    // getters return null.
    type.Field("MeshID", &W::MeshID);
    type.Field("sidewaysGripFactor", &W::sidewaysGripFactor);
    type.Field("forwardGripFactor", &W::forwardGripFactor);
    type.Field("rearSidewaysGripFactor", &W::rearSidewaysGripFactor);
    type.Field("rearForwardGripFactor", &W::rearForwardGripFactor);
    type.Field("mass", &W::mass);
    type.Field("suspensionTravel", &W::suspensionTravel);
    type.Field("gripBaseValue", &W::gripBaseValue);
    type.Field("healBaseValue", &W::healBaseValue);
    type.Field("jumpBaseValue", &W::jumpBaseValue);
    type.Field("gripUpgrades", &W::gripUpgrades);
    type.Field("healUpgrades", &W::healUpgrades);
    type.Field("jumpUpgrades", &W::jumpUpgrades);
}

void WheelHubData::Describe(engine::TypeBuilder<WheelHubData>& type) {
    type.Field("resourceData", &WheelHubData::resourceData);
}

std::shared_ptr<WheelTypesData> WheelTypesData::Instance() {
    return LoadCatalogue<WheelTypesData>(defaultPath, defaultName);
}

std::vector<std::string> WheelTypesData::GetAllWheelIDs() const {
    std::vector<std::string> ids;
    // Null entries leave no gap, so a position in the result need not be the position in the list:
    // {A, null, B} gives {A, B}, with B at 1 instead of 2.
    for (const auto& model : wheelModelData)
        if (model)
            ids.push_back(model->ID);
    return ids;
}

// Answers without logging, so it suits an id that may be absent; GetWheelModelData logs an error
// for such an id.
bool WheelTypesData::DoesWheelModelExist(const std::string& id) const {
    return std::ranges::any_of(wheelModelData, [&](const auto& model) { return model && model->ID == id; });
}

// The returned pointer shares the catalogue's own entry, so a change made through it shows to
// everyone who reads that catalogue.
std::shared_ptr<WheelResourceData> WheelTypesData::GetWheelModelData(const std::string& ID) const {
    for (const auto& model : wheelModelData)
        if (model && model->ID == ID)
            return model;
    engine::LogError("Returning NULL for wheels, ID {}", ID);
    return nullptr;
}

void WheelTypesData::Describe(engine::TypeBuilder<WheelTypesData>& type) {
    type.Base<engine::Asset>();
    type.Field("WheelsMaterial", &WheelTypesData::WheelsMaterial);
    type.Field("RandomDistribution", &WheelTypesData::RandomDistribution);
    type.Field("wheelModelData", &WheelTypesData::wheelModelData);
}

std::shared_ptr<WheelHubsData> WheelHubsData::Instance() {
    return LoadCatalogue<WheelHubsData>(defaultPath, defaultName);
}

std::vector<std::string> WheelHubsData::GetAllWheelIDs() const {
    std::vector<std::string> ids;
    // A hub without resourceData still adds an entry, an empty id, as only null pointers are
    // skipped.
    for (const auto& hub : hubConfigs)
        if (hub)
            ids.push_back(hub->GetID());
    return ids;
}

std::shared_ptr<WheelHubData> WheelHubsData::GetWheelModelData(const std::string& ID) const {
    for (const auto& hub : hubConfigs)
        if (hub && hub->GetID() == ID)
            return hub;
    engine::LogError("Returning NULL for wheel hub, ID {}", ID);
    return nullptr;
}

void WheelHubsData::Describe(engine::TypeBuilder<WheelHubsData>& type) {
    type.Base<engine::Asset>();
    type.Field("WheelHubsMaterial", &WheelHubsData::WheelHubsMaterial);
    type.Field("hubConfigs", &WheelHubsData::hubConfigs);
}

engine::MeshRenderer& HangHub(ItemData& hub, engine::Transform& holder, float offset, float scale) {
    engine::SceneObject& made = engine::SceneObject::Create(hub.GetID(), holder);
    engine::MeshRenderer& renderer = made.AddComponent<engine::MeshRenderer>();
    renderer.SetMesh(hub.GetMesh());
    // Without a material the renderer keeps the materials it was created with.
    if (const std::shared_ptr<engine::Material> material = hub.GetMaterial())
        renderer.SetSharedMaterials({material});
    // The pose is local to the holder, so the hub moves and turns with the tyre; an offset of 0.1
    // puts it at x = -0.1.
    made.GetTransform().SetLocalPosition({-offset, 0, 0});
    made.GetTransform().SetLocalRotation(engine::Quaternion());
    made.GetTransform().SetLocalScale(engine::Vector3(scale));
    return renderer;
}

} // namespace holdvane
