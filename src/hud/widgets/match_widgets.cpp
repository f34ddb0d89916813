/*
 * Switches scene objects by whether this device is the match's master, and offers an action to
 * leave the match.
 */
#include "hud/widgets/match_widgets.h"

#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "match/game_manager.h"
#include "multiplayer/networking.h"

namespace holdvane {

void EnableIfMasterClient::OnEnable() {
    // With an empty list nothing is subscribed, so objects added later take effect at the next
    // enable or a direct Apply.
    if (objects.empty())
        return;
    // Removing first keeps a single subscription if enabling happens twice in a row.
    Networking::becameMasterClient.Remove(this, &EnableIfMasterClient::Apply);
    Networking::becameMasterClient.Add(this, &EnableIfMasterClient::Apply);
    Apply();
}

void EnableIfMasterClient::OnDisable() {
    Networking::becameMasterClient.RemoveAll(this);
}

void EnableIfMasterClient::Apply() {
    // A state of false picks the other devices: it gives active where IsMaster is false.
    const bool active = state == Networking::IsMaster();
    for (const auto& object : objects)
        if (object)
            object->SetActive(active);
}

void EnableIfMasterClient::Describe(engine::TypeBuilder<EnableIfMasterClient>& type) {
    type.Base<engine::Component>();
    type.Field("state", &EnableIfMasterClient::state);
    type.Field("objects", &EnableIfMasterClient::objects);
}

void LeaveGameScene::Leave() {
    if (const auto manager = GameManager::Instance())
        manager->Exit();
}

void LeaveGameScene::Describe(engine::TypeBuilder<LeaveGameScene>& type) {
    type.Base<engine::Component>();
    type.Command("Leave", &LeaveGameScene::Leave);
}

} // namespace holdvane
