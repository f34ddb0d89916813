/*
 * Packs voxel models into compressed bytes and back, and turns a loaded model into a live volume
 * on a scene object. Decoding checks that the voxel arrays match the stated size, and the code
 * that fills the chunks relies on this when it indexes them. On start the component loads the
 * model, makes the volume, gives the chunks managers if there is a configuration, writes the
 * voxels and rebuilds once at the end. A model that does not load is logged, and a routine tells
 * the player once no screen is loading.
 */
#include "voxel/objects/shapes/shape_model.h"

#include "engine/core/log.h"
#include "engine/io/compression.h"
#include "engine/reflect/type_builder.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene_object.h"
#include "foundation/util/object_serializer.h"
#include "framework/core/core.h"
#include "framework/localization/localized_text.h"
#include "framework/serialization/binary_serializer.h"
#include "framework/states/state_service.h"
#include "ui/core/ui_element.h"
#include "ui/pools/predefined_windows.h"
#include "voxel/objects/attachments/attachment_data.h"
#include "voxel/objects/manager/voxel_manager.h"
#include "voxel/storage/chunk.h"
#include "voxel/storage/chunk_data.h"
#include "voxel/storage/volume.h"

#include <fstream>
#include <iterator>
#include <set>

namespace holdvane {

namespace {

/// Far more than any model holds: 1024 voxels a side, two bytes each, with room for the settings.
constexpr std::size_t maxModelBytes = std::size_t{1} << 31;

} // namespace

// Serializes first and compresses second; `Decode` undoes the two steps in the opposite order, so
// a change to one needs the same change in the other.
std::vector<std::uint8_t> ShapeModel::Encode() const {
    return engine::GZip(Velmoran::BinarySerializer::Serialize(*this));
}

std::shared_ptr<ShapeModel> ShapeModel::Decode(std::span<const std::uint8_t> bytes) {
    std::string whyNot;
    // The limit caps how much the bytes may inflate to, whatever their compressed size.
    const auto raw = engine::GUnzip(bytes, maxModelBytes, &whyNot);
    if (!raw)
        throw std::runtime_error("the model does not inflate: " + whyNot);
    auto model = std::make_shared<ShapeModel>(Velmoran::BinarySerializer::Deserialize<ShapeModel>(*raw));
    // `OnStart` reads both arrays at `state.Index(...)` with no check of its own beyond the
    // model's edges, so a mismatch has to be refused here. A model of 2 x 3 x 4 voxels must bring
    // exactly 24 states and 24 colours. The edges are tested for being at least 1 before the count
    // is cast to unsigned.
    const VoxelState& state = model->state;
    // The volume may be larger than the model, rounded up to whole chunks.
    if (state.xSize < 1 || state.ySize < 1 || state.zSize < 1 || state.xSize > model->settings.xSize ||
        state.ySize > model->settings.ySize || state.zSize > model->settings.zSize ||
        state.copiedStates.size() != static_cast<std::uint64_t>(state.VoxelCount()) ||
        state.copiedColors.size() != state.copiedStates.size())
        throw std::runtime_error("the model's voxels do not fill its size");
    return model;
}

void ShapeModel::Describe(engine::TypeBuilder<ShapeModel>& type) {
    type.Base<engine::Asset>();
    type.Field("settings", &ShapeModel::settings);
    type.Field("voxelConfig", &ShapeModel::voxelConfig);
    type.Field("collapse", &ShapeModel::collapse);
    type.Field("state", &ShapeModel::state);
    type.Field("attachments", &ShapeModel::attachments);
    type.Attribute(engine::AssetFiles{{".voxmodel"}, [](const std::filesystem::path& file) {
                                          std::ifstream stream(file, std::ios::binary);
                                          // A file that did not open yields an empty vector here,
                                          // and the check below then reports it as unreadable
                                          // before `Decode` sees the empty bytes.
                                          const std::vector<std::uint8_t> bytes(
                                              (std::istreambuf_iterator<char>(stream)), {});
                                          if (!stream.is_open() || stream.bad())
                                              throw engine::ContentError("cannot be read");
                                          return std::static_pointer_cast<engine::Asset>(Decode(bytes));
                                      }});
}

void ModelAttachment::Describe(engine::TypeBuilder<ModelAttachment>& type) {
    type.Field("voxel", &ModelAttachment::voxel);
    type.Field("record", &ModelAttachment::record);
}

// Moves each attachment's voxel from volume to chunk coordinates and keeps those that land inside
// the chunk. With a chunk at offset (16, 0, 0), voxel (20, 3, 5) becomes (4, 3, 5).
std::vector<std::shared_ptr<AttachmentData>> RecordsOf(const ShapeModel& model, const ChunkData& chunk) {
    std::vector<std::shared_ptr<AttachmentData>> records;
    for (const ModelAttachment& attachment : model.attachments) {
        const engine::Vector3Int local =
            attachment.voxel - engine::Vector3Int(chunk.xOffset, chunk.yOffset, chunk.zOffset);
        if (!attachment.record || !chunk.IsVoxelInRange(local.x, local.y, local.z))
            continue;
        // Every prop gets records of its own: a record holds the objects of one prop.
        auto record = Velmoran::ObjectSerializer::CloneBinary(attachment.record);
        if (!record)
            continue;
        // The index belongs to this chunk's own layout, so it is set on the clone; the model's
        // record stays as loaded and can serve further volumes.
        record->index = chunk.Flatten3DIndex(local.x, local.y, local.z);
        records.push_back(std::move(record));
    }
    return records;
}

namespace {

/// Whether a notice can be read now: no screen is loading, so the menu or a match is in view.
bool NoticeCanShow() {
    const auto states = Velmoran::Core::GetService<Velmoran::States::StateService>();
    // A null window, or one that is no `UIElement`, casts to null and then does not hold the
    // notice back. A null state service does.
    const auto* loading =
        dynamic_cast<const Velmoran::UI::UIElement*>(Velmoran::UI::PredefinedWindowsFinder().LoadingWindow());
    return states && !states->IsSwitchingState() && !(loading && loading->IsVisible());
}

// The name is taken by value because the routine goes on after its caller has returned, when a
// reference could be left dangling.
engine::Routine ShowMissingModel(std::string name) {
    co_await engine::Until(&NoticeCanShow);
    if (Velmoran::UI::IMessageDialogWindow* dialog = Velmoran::UI::PredefinedWindowsFinder().MessageDialogWindow())
        dialog->Show(Velmoran::Localization::LocalizedText("damaged_model_title").Value(),
                     Velmoran::Localization::LocalizedText(
                         "damaged_model_text", {Velmoran::Localization::LocalizedEntry(std::move(name), false)})
                         .Value(),
                     {Velmoran::Localization::LocalizedText("ok").Value()});
}

/// A car without its body, or an arena without a building, looks like a fault of the game: the player is told, once a
/// run for each model and once the screen it is on is in view, that a file of the game is damaged and how to mend it.
void TellOfMissingModel(const std::string& model) {
    // Lives until the program ends. The host is tested first, so a model missed while there is no
    // host is not marked as told and can still be reported later.
    static std::set<std::string, std::less<>> told;
    if (!Velmoran::Core::EngineHost || !told.insert(model).second)
        return;
    // Shows the last part of the path: "Voxels/Arenas/First" gives "First". Without a slash the
    // search returns `npos`, and adding 1 wraps it to 0, which keeps the whole text.
    Velmoran::Core::EngineHost->StartRoutine(ShowMissingModel(model.substr(model.find_last_of('/') + 1)));
}

} // namespace

void ShapeModelVolume::OnStart() {
    const auto shape = engine::Resources::Load<ShapeModel>(model);
    if (!shape) {
        engine::LogError("Voxel model not found: {}", model);
        TellOfMissingModel(model);
        return;
    }
    // Stays null when the model names no configuration or the named one does not load. The volume
    // is still made and filled then, but its chunks get no `VoxelManager`, and so no collapse data
    // or attachments either.
    std::shared_ptr<VoxelManagerConfig> config;
    if (!shape->voxelConfig.empty()) {
        config = engine::Resources::Load<VoxelManagerConfig>(shape->voxelConfig);
        if (!config)
            engine::LogError("Voxel manager configuration not found: {}", shape->voxelConfig);
    }
    Volume& made = Volume::Setup(shape->settings, {}, &Object(), false, false);
    volume = made;
    const VoxelState& state = shape->state;
    for (const engine::Ref<Chunk>& chunk : made.Chunks()) {
        if (config)
            chunk->Object().AddComponent<VoxelManager>([&](VoxelManager& manager) {
                // The configuration and the collapse data are shared by all the chunks' managers;
                // only the attachment records are copied for each chunk.
                manager.config = config;
                manager.collapseData = shape->collapse;
                manager.attachmentsData = RecordsOf(*shape, *chunk->Data());
            });
        ChunkData& data = *chunk->Data();
        data.Initiate();
        // Bytes first, then the bounds from them, so that no voxel write pays for the bounds.
        for (int x = 0; x < data.xSize; ++x)
            for (int y = 0; y < data.ySize; ++y)
                for (int z = 0; z < data.zSize; ++z) {
                    const int vx = data.xOffset + x, vy = data.yOffset + y, vz = data.zOffset + z;
                    // Chunks can reach past the model's edge. With a model 20 voxels wide and
                    // chunks of 16, the second chunk covers x from 16 to 31, and its columns from
                    // 20 on have no source voxel.
                    if (vx >= state.xSize || vy >= state.ySize || vz >= state.zSize)
                        continue;
                    // The two indices differ: `i` counts through the whole model, `index` through
                    // this chunk alone.
                    const auto i = static_cast<std::size_t>(state.Index(vx, vy, vz));
                    const int index = data.Flatten3DIndex(x, y, z);
                    data.SetBrickClean(index, state.copiedStates[i]);
                    data.SetColor(index, state.copiedColors[i]);
                }
    }
    // Runs after the loop, so that every chunk already has its voxels when the volume is rebuilt.
    made.Rebuild();
}

void ShapeModelVolume::Describe(engine::TypeBuilder<ShapeModelVolume>& type) {
    type.Base<engine::Component>();
    type.Field("model", &ShapeModelVolume::model).With(engine::ResourcePath());
}

} // namespace holdvane
