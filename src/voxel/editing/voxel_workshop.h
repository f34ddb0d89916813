#pragma once

#include "engine/core/ref.h"
#include "engine/math/vector.h"
#include "engine/scene/component.h"
#include "voxel/objects/general/general.h"

#include <string>

namespace engine {
class SceneObject;
}

namespace holdvane {

class SettingsMenu;
class Volume;
class VoxelMods;

/// What a click on the voxels under the cursor does.
/// `Zone` moves the edit zone to the cell clicked.
enum class WorkshopBrush : std::int32_t { Add = 0, Remove = 1, Paint = 2, Zone = 3 };

/// The workshop's front-end: a tool window through which the mouse draws voxels, moves and fills the edit zone,
/// copies, turns and pastes blocks, undoes, writes and reads VOX files, scans a mesh into voxels and opens the
/// tuning menu of the workshop's car. Clicks on the voxels go to the drawing tool unless the window holds the
/// pointer. Every edit is recorded for undo.
class VoxelWorkshop : public engine::Component {
public:
    // The tool window's actions, also open to scenarios and tests.

    void FillZone();
    void EmptyZone();
    void InvertZone();
    void FillZoneInsides();
    void PaintZone();
    void CopyZone();
    /// A quarter turn of the zone about y: what pastes next is turned with it.
    void RotateZone();
    void PasteZone();
    void Undo();
    void Redo();
    /// Writes the copied block to the export folder with local colours; false, with `status` saying why, when there
    /// is none or the file cannot be written.
    bool ExportVox();
    /// Reads the last exported file back as the block to paste.
    bool ImportVox();
    /// Turns the scan model into voxels of the volume and hides it.
    void ScanMesh();
    void ToggleTuning();
    void SetBrush(WorkshopBrush brush);
    void SetColorIndex(int index);

    Volume* EditedVolume();
    /// Solid voxels of the edited volume.
    int SolidCount();

    /// The object whose voxel volume is edited (a shape model that makes its volume when it starts).
    engine::Ref<engine::SceneObject> bench;
    engine::Ref<engine::SceneObject> scanModel;
    engine::Ref<SettingsMenu> tuning;
    /// The car the tuning menu tunes, made at `carPosition` when the workshop starts; none without a template.
    std::string carTemplate;
    engine::Vector3 carPosition{};
    std::string exportName = "WorkshopBlock";
    std::string exportCategory = "Workshop";
    WorkshopBrush brush = WorkshopBrush::Add;
    int colorIndex = 26;
    int shapeSize = 1;
    bool sphere = false;
    Int3 zoneStart{4, 1, 4};
    Int3 zoneSize{6, 8, 6};
    /// The last file written, and what the last action said.
    std::string lastExport;
    std::string status;

    static void Describe(engine::TypeBuilder<VoxelWorkshop>& type);

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnStart() override;
    void OnFrame() override;

private:
    void DrawWindow();
    void ApplyZone();
    void ReadZone();
    VoxelMods* Tool();

    engine::Ref<engine::SceneObject> car;
    bool prepared = false;
};

} // namespace holdvane
