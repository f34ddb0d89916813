#include "voxel/objects/decorations/voxel_decoration_processor.h"

#include "engine/reflect/type_builder.h"
#include "voxel/objects/decorations/decoration_chunk.h"
#include "voxel/objects/manager/voxel_manager.h"

#include <algorithm>

namespace holdvane {

void VoxelDecorationController::RegisterChunk(const std::shared_ptr<DecorationChunk>& chunk,
                                              engine::Ref<VoxelManager> manager) {
    if (chunk && std::find(chunks.begin(), chunks.end(), chunk) == chunks.end()) {
        chunk->controller = this;
        chunks.push_back(chunk);
    }
    if (manager && std::find(managers.begin(), managers.end(), manager) == managers.end())
        managers.push_back(manager);
}

void VoxelDecorationController::UnregisterChunk(const std::shared_ptr<DecorationChunk>& chunk,
                                                engine::Ref<VoxelManager> manager) {
    chunks.erase(std::remove(chunks.begin(), chunks.end(), chunk), chunks.end());
    managers.erase(std::remove_if(managers.begin(), managers.end(),
                                  [&](const engine::Ref<VoxelManager>& m) { return !m || m == manager; }),
                   managers.end());
}

VoxelDecorationController&
VoxelDecorationProcessor::GetConfigController(const std::shared_ptr<VoxelDecorationConfig>& config) {
    auto& controller = configControllerMap[config.get()];
    if (!controller) {
        controller = std::make_unique<VoxelDecorationController>();
        controller->config = config;
    }
    return *controller;
}

bool VoxelDecorationProcessor::IsDecorated() {
    return std::any_of(configControllerMap.begin(), configControllerMap.end(),
                       [](const auto& entry) { return entry.second && entry.second->HasChunks(); });
}

void VoxelDecorationProcessor::OnCreate() {
    instance = *this;
}

void VoxelDecorationProcessor::OnDestroy() {
    configControllerMap.clear();
    if (instance.Get() == this)
        instance = {};
}

void VoxelDecorationProcessor::Describe(engine::TypeBuilder<VoxelDecorationProcessor>& type) {
    type.Base<engine::Component>();
}

} // namespace holdvane
