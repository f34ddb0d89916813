#pragma once

#include "engine/core/ref.h"
#include "engine/math/color.h"
#include "engine/math/vector.h"
#include "engine/scene/component.h"
#include "voxel/objects/general/general.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class SceneObject;
}

namespace holdvane {

class Volume;
struct VoxelState;

enum class SnapType : std::int32_t { Scale = 0, Fixed = 1 };
/// How a paste treats the voxels already there.
enum class PasteType : std::int32_t { Normal = 0, Additive = 1, AdditiveOverride = 2, Cut = 3 };
enum class ScanType : std::int32_t { ObjectScan = 0, TextureScan = 1, TileSetScan = 2, OmbrelTerrain = 3 };
enum class ScanAxis : std::int32_t { yAxis = 0, xAxis = 1, zAxis = 2 };
enum class ColorSource : std::int32_t { Texture = 0, Mesh = 1 };
enum class ZoneRotation : std::int32_t { degrees_0 = 0, degrees_90 = 1, degrees_180 = 2, degrees_270 = 3 };

/// The one box of voxel coordinates in which copy, paste and the authoring tools work; levels read its paste mode
/// when they paste their stored states. Its own transform is the zone: the position is the start, the local scale
/// the size in voxels and the rotation whole quarter turns. `UpdateValuesFromTransform` snaps the transform onto
/// whole voxels and turns and derives the arrays below from it; other code reads those arrays.
///
/// Invariants after an update: `zoneEnd` = `zoneStart` + `zoneSizeRotated`; `zoneStartRotated` is `zoneStart` less 1
/// on every axis whose `axisFlip` is -1.
class ModificationZoneManager : public engine::Component {
public:
    /// The zone of the scene; one named "ModZone" is made on first use when there is none, under the "Singletons"
    /// object's child "ModificationZoneManager" when such an object exists.
    static ModificationZoneManager& Instance();
    static bool Exists();

    /// The volume the zone works on: the one set, else the first in the scene.
    Volume* GetVolume();
    void SetVolume(engine::Ref<Volume> target) { volume = std::move(target); }

    bool PreviewEnabled() const { return meshPreviewEnabled; }
    void SetPreviewEnabled(bool enabled);
    void EnableMeshPreview() { SetPreviewEnabled(true); }
    /// The preview shows `copiedState` at the zone.
    void SetMeshPreview();

    // These move the transform only; `UpdateValuesFromTransform` derives the rest.
    void SetZoneStart(int x, int y, int z);
    void SetZoneStart(float x, float y, float z);
    void SetSize(int x, int y, int z);
    void SetSize(float x, float y, float z);
    void SetRotation(float x, float y, float z);

    void UpdateValuesFromTransform();

    /// `step` times (input / step), truncated; a step of 0 gives 1 with a message.
    static int SnapValue(int input, int step);
    static Int3 SnapValues(const Int3& values, int step);
    static Int3 SnapValues(const Int3& values, const Int3& steps);

    engine::Vector3 GetZoneCenterPosition() const;
    /// On every axis at least `zoneStart` and below `zoneStart` + `zoneSizeRotated`: never for a size of 0 or less.
    bool CheckIfInsideZone(float x, float y, float z) const;
    bool CheckIfInsideZone(const Int3& position) const;

    /// Takes the state as the one to paste, and the state's size and turns as the zone's. A null state logs an error
    /// and changes nothing.
    void LoadState(std::shared_ptr<VoxelState> state);
    /// The zone becomes the volume's whole box, unturned.
    void MatchZoneSizeToVolume();
    /// Red lines along the zone's edges.
    void DrawZone() const;

    engine::Ref<Volume> volume;
    Int3 zoneStart{};
    Int3 zoneStartRotated{};
    Int3 zoneEnd{};
    Int3 zoneSize{};
    Int3 zoneSizeRotated{};
    Int3 zoneRotations{};
    Int3 axisFlip{1, 1, 1};
    bool snapPosition = false;
    bool snapScale = false;
    SnapType snapPositionType = SnapType::Scale;
    int snapPositionFixedValue = 1;
    SnapType snapScaleType = SnapType::Scale;
    int snapScaleFixedValue = 1;
    engine::Ref<engine::SceneObject> meshPreview;
    bool meshPreviewEnabled = false;
    /// The state last copied or loaded: what pastes write.
    std::shared_ptr<VoxelState> copiedState;
    bool stretchOut = false;
    bool flipX = false, flipY = false, flipZ = false;
    PasteType pasteType = PasteType::Normal;
    bool placeInZone = false;
    ScanType scanType = ScanType::ObjectScan;
    ScanAxis scanAxis = ScanAxis::yAxis;
    bool generatePallete = false;
    ColorSource colorSource = ColorSource::Texture;
    /// The alpha of every scanned cell.
    std::vector<float> colorAlphas;
    bool probeColors = true;
    bool useAlpha = false;
    engine::Color DebugColor{0.4634001f, 0.2344632f, 0.532442f, 1.f};
    std::uint8_t selectedTexturingIndex = 1;
    /// Given to the states copied from the zone.
    std::string stateName;
    std::string stateCategory;

    static void Describe(engine::TypeBuilder<ModificationZoneManager>& type);

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnStart() override;
    void OnDestroy() override;

private:
    static inline engine::Ref<ModificationZoneManager> instance;
};

} // namespace holdvane
