#include "match/collections_manager.h"

#include "engine/reflect/type_builder.h"
#include "engine/scene/scene.h"
#include "match/game_manager.h"

namespace holdvane {

float CarCollection::Get(std::string_view key) const {
    const auto found = values.find(key);
    return found == values.end() ? 0.f : found->second;
}

void CarCollection::Add(std::string_view key, float amount) {
    const auto found = values.find(key);
    if (found == values.end())
        values.emplace(std::string(key), amount);
    else
        found->second += amount;
}

engine::Ref<CollectionsManager> CollectionsManager::Instance() {
    if (!instance)
        instance = engine::Scenes::FindComponent<CollectionsManager>();
    return instance;
}

void CollectionsManager::OnCreate() {
    if (!instance)
        instance = this;
}

void CollectionsManager::OnDestroy() {
    if (instance.Get() == this)
        instance = {};
}

void CollectionsManager::NewCollect(int playerID, const engine::Vector3&, std::string_view type, float amount, bool,
                                    bool force) {
    const auto match = GameManager::Instance();
    if (!force && !(match && match->State() == GameState::Playing))
        return;
    // TODO(multiplayer): with broadcast, online, send the change to the other peers.
    GetCarCollection(playerID).Add(type, amount);
    Collected.Raise(playerID, std::string(type), amount);
}

CarCollection& CollectionsManager::GetCarCollection(int playerID) {
    return collections[playerID];
}

void CollectionsManager::Describe(engine::TypeBuilder<CollectionsManager>& type) {
    type.Base<engine::Component>();
}

} // namespace holdvane
