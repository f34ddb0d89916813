/*
 * Keeps one program-wide list of references that have loaded something, and answers what the
 * reference templates ask about environment, device speed and delayed calls. A reference joins
 * through Register and leaves when it is destroyed or when UnloadAll takes the whole list. The
 * list has no lock.
 */
#include "foundation/util/object_reference.h"

#include "engine/reflect/type_builder.h"
#include "foundation/timing/timing_update.h"
#include "presentation/performance/device_performance.h"
#include "presentation/visuals/gameplay_visual_settings.h"
#include "voxel/scheduling/voxel_collector.h"

namespace Velmoran {

std::set<ObjectReferenceBase*>& ObjectReferenceBase::References() {
    // Deliberately never freed, so that it outlives every static that holds a reference.
    static std::set<ObjectReferenceBase*>& references = *new std::set<ObjectReferenceBase*>();
    return references;
}

ObjectReferenceBase::~ObjectReferenceBase() {
    // Erasing a reference that was never listed does nothing.
    References().erase(this);
}

void ObjectReferenceBase::Register() {
    References().insert(this);
}

void ObjectReferenceBase::UnloadAll() {
    // Unloading may drop references, so walk a copy.
    const std::set<ObjectReferenceBase*> all = std::move(References());
    // A moved-from set has unspecified contents, so it is cleared explicitly. References that
    // register during the walk below enter this fresh list and wait for the next UnloadAll.
    References().clear();
    for (ObjectReferenceBase* reference : all)
        reference->Unload();
}

void ObjectReferenceBase::Describe(engine::TypeBuilder<ObjectReferenceBase>&) {}

void ObjectAlternative::Describe(engine::TypeBuilder<ObjectAlternative>& type) {
    type.Field("path", &ObjectAlternative::path);
    type.Field("performanceClass", &ObjectAlternative::performanceClass);
}

void ObjectAlternatives::Describe(engine::TypeBuilder<ObjectAlternatives>& type) {
    type.Field("alternatives", &ObjectAlternatives::alternatives);
}

namespace detail {

std::optional<std::string> CurrentEnvironment() {
    if (!holdvane::VoxelCollector::IsPlaying())
        return std::nullopt;
    return holdvane::GameplayVisualSettings::GetEnvironmentID();
}

bool DeviceAtMost(DevicePerformanceClass performanceClass) {
    // Until the device's class is known no alternative matches, so the default path is used.
    return holdvane::DevicePerformance::IsInitialized() &&
           holdvane::DevicePerformance::Instance().ClassSlowerEqual(performanceClass);
}

void StoreDelayed(float time, std::function<void()> store) {
    TimingUpdate::CallDelayed(time, std::move(store));
}

} // namespace detail

} // namespace Velmoran
