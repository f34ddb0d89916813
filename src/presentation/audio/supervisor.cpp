/*
 * Observe appends to one list, OnFrame takes the finished entries out and runs them, and a static
 * reference, set by Instance and cleared by Deinitialize or OnDestroy, says which component owns
 * that list.
 */
#include "presentation/audio/supervisor.h"

#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"

namespace Velmoran::Audio {

Supervisor& Supervisor::Instance() {
    if (!instance) {
        engine::SceneObject& object = engine::SceneObject::Create("Supervisor");
        engine::Scenes::KeepAcrossLoads(object);
        instance = object.AddComponent<Supervisor>();
    }
    return *instance;
}

void Supervisor::Observe(std::function<bool()> ended, std::function<void()> fulfilled) {
    observedObjects.push_back({std::move(ended), std::move(fulfilled)});
}

void Supervisor::Deinitialize() {
    if (!instance)
        return;
    // Emptied at once, so that no action runs even if the object gets another frame before it
    // goes.
    instance->observedObjects.clear();
    engine::Destroy(engine::Ref<engine::SceneObject>(&instance->Object()));
    instance = nullptr;
}

void Supervisor::OnFrame() {
    // The finished requests leave the list before any action runs, so that actions may watch again.
    std::vector<ObservationRequest> finished;
    // The index stays put after an erase, because the next entry slides into its place: of A, B, C
    // with A and C done, i is 0, 0, 1 and B is left.
    for (std::size_t i = 0; i < observedObjects.size();) {
        if (!observedObjects[i].validate || observedObjects[i].validate()) {
            finished.push_back(std::move(observedObjects[i]));
            observedObjects.erase(observedObjects.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
    for (ObservationRequest& request : finished)
        if (request.fulfilled)
            request.fulfilled();
}

void Supervisor::OnDestroy() {
    // Deinitialize has cleared the reference already, and Instance may have made a successor
    // since, which must keep its place.
    if (instance == this)
        instance = nullptr;
}

void Supervisor::Describe(engine::TypeBuilder<Supervisor>& type) {
    type.Base<engine::Component>();
}

} // namespace Velmoran::Audio
