#pragma once

#include "engine/resources/asset.h"
#include "engine/scene/component.h"
#include "voxel/objects/manager/voxel_mods.h"
#include "voxel/objects/states/state_cache.h"
#include "voxel/storage/volume_config.h"

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace holdvane {

class AttachmentData;
class ChunkData;
class Volume;

/// An attachment record of a model, at a voxel of the model (volume coordinates): when the model is put into the
/// world, the record joins the voxel manager of the chunk that holds the voxel.
struct ModelAttachment {
    engine::Vector3Int voxel{0};
    std::shared_ptr<AttachmentData> record;

    static void Describe(engine::TypeBuilder<ModelAttachment>& type);
};

/// A voxel model as baked from its shape program: the volume's settings, the voxel manager configuration its chunks
/// take, and every voxel as a state. Baked as a ".voxmodel" file (compressed binary) and loaded by path.
class ShapeModel : public engine::Asset {
public:
    VolumeConfig settings;
    std::string voxelConfig; ///< resource path of a `VoxelManagerConfig`; empty: none
    /// The collapse settings every chunk's manager takes; null: none.
    std::shared_ptr<CollapseData> collapse;
    VoxelState state;
    /// Objects bound to voxels (a lamp's light on its head): they go out with their voxels.
    std::vector<ModelAttachment> attachments;

    /// The compressed binary form of the file.
    std::vector<std::uint8_t> Encode() const;
    /// Throws on a malformed file.
    static std::shared_ptr<ShapeModel> Decode(std::span<const std::uint8_t> bytes);

    static void Describe(engine::TypeBuilder<ShapeModel>& type);
};

/// Copies of the model's attachment records that lie in `chunk` (its geometry and offsets), each with the index of its
/// voxel in that chunk: every prop gets records of its own.
std::vector<std::shared_ptr<AttachmentData>> RecordsOf(const ShapeModel& model, const ChunkData& chunk);

/// Turns a shape program into a model. A program is JSON: the volume's "size" (voxels), "chunkSize" (16),
/// "voxelSize" (1), "isMap", "isMainMap", "useNavMesh", "config" (a voxel manager configuration's path), "collapse"
/// (the chunks' collapse settings: "allCollapse", "warnAll", "disableRecycle", "stabilityAnchors" and
/// "warningAnchors" as lists of {"type": "LowerThanY", "margin": 2}), named "bricks" and "colors", and a list of
/// "shapes", drawn in order:
///
///     {"box": {"from": [0, 0, 0], "to": [96, 2, 96]}, "brick": "floor", "color": "sand"}
///     {"wedge": {"from": [10, 2, 10], "to": [20, 8, 14], "up": "+x"}, ...}     a ramp rising along "up"
///     {"cylinder": {"center": [48, 48], "radius": 6, "from": 2, "to": 24}, ...}
///     {"mirror": "x", "shapes": [...]}                 the shapes and their mirror image across the volume
///     {"repeat": {"count": 4, "step": [20, 0, 0]}, "shapes": [...]}
///     {"layers": [{"below": 4, "color": "red"}, ...]}  recolours every solid voxel by height band, all of the
///                                                     volume's or those "within" {"from", "to"}
///
/// and a list of "attachments", objects bound to a voxel that switch off when it goes and on when it comes back:
///
///     {"at": [3, 15, 3], "objects": [{"reference": "Props/LampLight", "position": [1, 0.5, 1]}]}
///
/// An object takes a template "reference", and "position" (voxels from the voxel's corner), "rotation" (degrees),
/// "scale" and "state" (shown while the voxel stands: true). With "area": {"sizeMin": [..], "size": [..],
/// "activeThreshold": 0.5} the record watches a box of voxels around "at" and holds while more than that share of
/// the box's solid voxels stand.
///
/// A solid shape takes "brick" (a name or a byte, "solid" = 1 by default) and "color" (a name or a palette index);
/// with "carve": true it empties its voxels instead. Coordinates are voxels, "to" excluded; what falls outside the
/// volume is dropped.
///
/// A program may "extends" another by its path under voxels/ ("Arenas/First"): it is drawn on that one, whose
/// size and settings it keeps, adding "bricks" and "colors" of names of its own, "shapes" drawn after the other's and
/// "attachments".
class ShapeProgram {
public:
    /// Gives the text of the program at a path under voxels/, or throws.
    using Reader = std::function<std::string(const std::string& path)>;

    /// Throws `std::runtime_error` naming the field of a bad program. `read` finds the programs that it extends;
    /// without one a program that extends another is refused.
    static ShapeModel Evaluate(std::string_view json, const Reader& read = {});
};

/// Puts a baked shape model into the world where its object stands: when it starts, the volume is made on this
/// object, its chunks take the model's voxel manager configuration, and the model's voxels are written in.
class ShapeModelVolume : public engine::Component {
public:
    /// The model's resource path: "Voxels/Arenas/First".
    std::string model;

    engine::Ref<Volume> GetVolume() const { return volume; }

    static void Describe(engine::TypeBuilder<ShapeModelVolume>& type);

protected:
    void OnStart() override;

private:
    engine::Ref<Volume> volume;
};

} // namespace holdvane
