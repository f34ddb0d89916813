#pragma once

#include "engine/core/ref.h"
#include "engine/math/color.h"
#include "engine/math/vector.h"
#include "engine/scene/component.h"
#include "voxel/editing/zone_operations.h"
#include "voxel/objects/zone/modification_zone_manager.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Material;
class SceneObject;
class Texture2D;
struct RaycastHit;
} // namespace engine

namespace holdvane {

class ModelCapturer;
class StateCache;
class Volume;

enum class HeightBuildType : std::int32_t { UseAlpha = 0, UseGrayscale = 1 };
enum class ColorVolumeType : std::int32_t { Single = 0, AllBelow = 1, AllAbove = 2 };

/// The zone colour tool: turns outside art into voxels of the modification zone (texture and model scans, tile sets,
/// painted slices extruded into columns) and edits the colours already there (the cache of used colours, merging
/// rare ones, swapping, blending, gradients). All positions are voxel coordinates of its volume; colours become
/// palette indices by the nearest colour. Every walk of the zone holds the voxel engine's chunk processing.
class VoxelMods : public engine::Component {
public:
    /// The target: the one set, else the modification zone's volume.
    Volume* volume();
    void SetVolume(engine::Ref<Volume> target) { _volume = std::move(target); }
    ModificationZoneManager& modZone();

    // Scanning.

    /// Probes every zone cell (or fills it solid without `probeColors`).
    void Iterate();
    void RaycastForColorsAndSetToVoxel(bool heavyRaycasting, bool useAlpha);
    void RaycastForColorsAndSetToVoxel(bool heavyRaycasting) { RaycastForColorsAndSetToVoxel(heavyRaycasting, false); }
    engine::Vector3 GetDirectionByIndex(int index);
    std::optional<engine::RaycastHit> GetHitsWithRaycasts(const engine::Vector3& origin,
                                                          const engine::Vector3& direction, float distance,
                                                          const std::string& name);
    engine::Color ExtractColorFromRaycast(const std::optional<engine::RaycastHit>& hit);
    /// A debug probe from a along b; logs what it hit.
    void SetRayLine(const engine::Vector3& a, const engine::Vector3& b);
    void SetupScanningQuad();
    void SetupObjectForScanning();
    /// Scans a texture of tiles into one state per tile; the tiles are kept on `tilesetCache` afterwards.
    void ScanTileSet();
    std::shared_ptr<VoxelState> GenerateSphere(int radius);

    // The colour cache and colour edits.

    int TranslateColorToIndex(const engine::Color& color);
    void FindClosestColorList(const engine::Color& color, int length, float maxDifference, bool addSelf);
    void PrepareColorArrays();
    void BuildAListOfUsedColors(bool onlyVisible);
    void PrintColorCache();
    int PrintTotalColors();
    void TrimColorFromCache(int index, bool rebuildAfter);
    void TrimAllBelowValue(int value);
    void SwapColorsInZone(bool compare, bool randomize, int toRemove, int replacement, bool rebuildAfter);
    void SwitchColorOff(int toCompare, std::uint8_t setTo);

    // Queued on the voxel workers.

    void SetColorsInZone(const engine::Color& color);
    void SwapStatesInZone();
    void FixLegacyIndestructibility();
    void SetZone(int value);
    void BlendAllColorsWith(const engine::Color& color);

    void PrepareColorLerpedIndexes(const engine::Color& color);
    void LerpColorThroughZone(const engine::Color& color1, const engine::Color& color2, bool xLerp, bool yLerp,
                              bool zLerp);
    void FlatLerpColorThroughZone(const engine::Color& color1, const engine::Color& color2, bool xLerp, bool yLerp,
                                  bool zLerp);

    // Column heights.

    void BuildWithColorHeight(bool blackIsTransparent);
    void SetHeightOfAllColors(int value);
    void ReverseAllHeights();
    void SetHeightWithGrayscale();

    void PrintSin();

    int zoneSizeX();
    int zoneSizeY();
    int zoneSizeZ();
    int rotScaleX();
    int rotScaleY();
    int rotScaleZ();

    /// What the zone operations share with the tool: the colour cache, blend table and colour filter.
    const std::shared_ptr<ZoneColors>& Colors() const { return colors; }

    engine::Ref<Volume> _volume;
    engine::Ref<ModelCapturer> modelCapturer;
    bool probeColors = true;
    bool useAlpha = false;
    bool centricRaycast = false;
    engine::Color DebugColor{0.4634001f, 0.2344632f, 0.532442f, 1.f};
    engine::Ref<engine::SceneObject> scanningQuad;
    engine::Ref<engine::SceneObject> tempGO;
    std::shared_ptr<engine::Texture2D> scannedTexture;
    std::shared_ptr<engine::Material> tempMaterial;
    bool placeInZone = false;
    ScanType scanType = ScanType::ObjectScan;
    ScanAxis scanAxis = ScanAxis::yAxis;
    bool generatePallete = false;
    engine::Vector3 startPos{};
    int posX = 0, posY = 0, posZ = 0;
    int xTilesAmount = 1, yTilesAmount = 1;
    int xTileSize = 16, yTileSize = 16;
    int leftMargin = 0, rightMargin = 0, bottomMargin = 0, topMargin = 0;
    int xSpacing = 0, ySpacing = 0;
    std::string tilesetName = "defName";
    std::string tilesetCategory = "defCategory";
    engine::Ref<Volume> volumeCache;
    engine::Ref<StateCache> tilesetCache;
    std::string tilesetPath = "Assets/VoxelEngine/Resources/Prefabs/StateCaches/";
    float lerpSqueeze = 0;
    std::optional<std::vector<int>> closestColorsIndexes;
    std::vector<engine::Color> closestColors;
    bool getColorsOnlyIfVisible = false;
    std::vector<int> cachedColorHeightValue = std::vector<int>(256, 0); ///< column height per palette index
    HeightBuildType heightBuildType = HeightBuildType::UseAlpha;
    int minHeight = 0, maxHeight = 0;
    ScanAxis volumeAxis = ScanAxis::yAxis;
    ColorVolumeType volumeType = ColorVolumeType::Single;
    bool clearZoneBeforeBuilding = false;
    bool drawBounds = false;
    bool matchModeSize = true;
    float objectScanPrecision = 1;
    bool blendMaterialColor = false;
    bool colorNormalPrioritizing = false;
    engine::Vector3 colorNormalVector{};
    std::uint8_t brickValue = 1;
    int perlinSeed = 8282, octNum = 3;
    float frq = 40, amp = 1;
    /// Where the tile set's states would be stored as a template: `tilesetPath`, the name, "_" and the category.
    std::string tilesetTemplatePath;

    static void Describe(engine::TypeBuilder<VoxelMods>& type);

protected:
    void OnEnable() override;
    void OnStart() override;
    void OnFrame() override;

private:
    /// Each zone cell's alpha slot, by absolute sizes and offsets so that reversed axes stay inside.
    int AlphaIndex() const;
    ZoneBox Zone();
    void Queue(std::shared_ptr<VolumeOperation> operation, Volume* target);

    std::shared_ptr<ZoneColors> colors = std::make_shared<ZoneColors>();
    engine::Ref<ModificationZoneManager> _modZone;
};

} // namespace holdvane
