#pragma once

#include "engine/core/ref.h"
#include "engine/math/color.h"
#include "engine/math/vector.h"
#include "engine/scene/component.h"
#include "voxel/objects/general/general.h"

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Material;
class MeshRenderer;
class SceneObject;
class Texture2D;
class Transform;
struct RaycastHit;
} // namespace engine

namespace holdvane {

class ColorPalette;
class ModelCapturer;
class Volume;
class VoxelMods;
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

    /// The volume the zone works on: the one set, else the one the capturer's scanner tool holds, else the first in
    /// the scene. Setting it hands it to the capturer and its scanner tool too.
    Volume* GetVolume();
    void SetVolume(engine::Ref<Volume> target);
    /// The model capturer on the zone's own object, looked up once.
    ModelCapturer* modelCapturer();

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

    // Scans of meshes and textures into the zone's volume, for the authoring tools; main thread.

    /// One colour sample of a voxel cell; a weight of 0 keeps the sample out of the sum but not out of the count.
    struct ColorWithWeigth {
        engine::Color color;
        float weigth = 1;
    };
    using CellSamples = std::map<Int3, std::vector<ColorWithWeigth>>;

    /// Samples every active mesh under the scan tool's object into one coloured voxel per cell it covers.
    void ScanObjectMeshes();
    /// Samples one mesh holder's triangles into `colors`; nothing without a mesh.
    void IterateOverMesh(const engine::MeshRenderer& holder, float precision, CellSamples& colors,
                         const VoxelMods& tool);
    /// Lays the scanned texture on a quad along `scanAxis`, the zone made one voxel thin across it.
    void SetupScanningQuad();
    void PrepareScanningQuad();
    /// Casts short rays from every zone cell and paints what they hit.
    void IterateWithRaycasting();
    void RaycastForColorsAndSetToVoxel(const engine::Vector3& position, bool heavyRaycasting, bool alpha);
    engine::Vector3 GetDirectionByIndex(int index);
    std::optional<engine::RaycastHit> GetHitsWithRaycasts(const engine::Vector3& a, const engine::Vector3& b,
                                                          float distance, const std::string& name);
    engine::Color ExtractColorFromRaycast(const std::optional<engine::RaycastHit>& hit);
    /// The first of the nearest palette colours; 0 for an empty palette. Without a palette, the default one.
    static int TranslateColorToIndex(const engine::Color& color, const ColorPalette* palette);
    /// The cell, in the volume's space, that a scanning ray hit. On an object scan a face that looks along +x, +y or +z
    /// belongs to the voxel behind it.
    static Int3 ScannedCell(const engine::Transform& space, const engine::RaycastHit& hit, ScanType scanType);
    /// Paints a scanned colour into a cell and fills it, or empties it for a clear colour when `alpha` is set; the
    /// colour's alpha goes into `alphas` at `alphaSlot` where that is inside.
    static void WriteScannedColor(Volume& target, const Int3& cell, const engine::Color& color, int colorIndex,
                                  bool alpha, std::vector<float>& alphas, std::size_t alphaSlot);
    /// The slot of a zone cell in `colorAlphas`: absolute sizes and offsets, so that reversed axes stay inside.
    static int ColorAlphaIndex(const Int3& cell, const Int3& size);

    engine::Vector3 startPos{};
    int posX = 0, posY = 0, posZ = 0;
    engine::Ref<engine::SceneObject> scanningQuad;
    std::shared_ptr<engine::Texture2D> scannedTexture;
    std::shared_ptr<engine::Material> tempMaterial;

    engine::Ref<Volume> volume;
    engine::Ref<ModelCapturer> capturer;
    bool capturerLookedUp = false;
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
