/*
 * Lets the player edit a voxel volume with a mouse brush and an overlay window, and puts a
 * drivable car beside it. Each frame picks the voxel under the cursor and applies the brush on a
 * click, while the window's buttons act on a box-shaped zone held by ModificationZoneManager. The
 * one-time setup in OnFrame has to come first, because it creates the capturer through which
 * Tool() reaches the VoxelMods edits. Copy, paste, export, import and rotation meet in the
 * manager's copiedState and zone values, and the outcome of an action is left as text in status
 * for the window to show.
 */
#include "voxel/editing/voxel_workshop.h"

#include "engine/canvas/tool_overlay.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/reflect/type_builder.h"
#include "engine/render/camera.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "framework/core/core.h"
#include "match/game_manager.h"
#include "multiplayer/multiplayer_car_controller_voxel.h"
#include "ui/core/window.h"
#include "ui/pools/predefined_windows.h"
#include "vehicle/tuning/settings_menu.h"
#include "vehicle/vehicle.h"
#include "voxel/editing/camera_raycast_handler.h"
#include "voxel/editing/volume_undo.h"
#include "voxel/editing/voxel_mods.h"
#include "voxel/io/vox_format_importer.h"
#include "voxel/objects/palette/color_palette.h"
#include "voxel/objects/states/state_cache.h"
#include "voxel/objects/zone/model_capturer.h"
#include "voxel/objects/zone/modification_zone_manager.h"
#include "voxel/scheduling/voxel_collector.h"
#include "voxel/storage/volume.h"
#include "voxel/storage/volume_config.h"

#include <imgui.h>

#include <fstream>

namespace holdvane {

namespace {

// Remove has its own key; every other brush falls back to the add key, so callers handle Zone and
// Paint themselves where that matters.
engine::Key KeyOf(WorkshopBrush brush) {
    return brush == WorkshopBrush::Remove ? CameraRaycastHandler::removeKey : CameraRaycastHandler::addKey;
}

// Alpha is forced to 1, so a see-through palette entry still gets a solid swatch.
ImVec4 ToImGui(const engine::Color& color) {
    return {color.r, color.g, color.b, 1};
}

} // namespace

// Looked up anew on each call rather than cached, so callers must accept null while no bench is
// set.
Volume* VoxelWorkshop::EditedVolume() {
    return bench ? bench->GetComponent<Volume>().Get() : nullptr;
}

// Visits every cell within the configured size, so the cost grows with the product of the sides:
// 64 x 32 x 64 means 131072 reads. A missing volume gives 0, the same answer as an empty one.
int VoxelWorkshop::SolidCount() {
    Volume* volume = EditedVolume();
    if (!volume)
        return 0;
    const VolumeConfig& config = volume->Config();
    int count = 0;
    for (int x = 0; x < config.xSize; ++x)
        for (int y = 0; y < config.ySize; ++y)
            for (int z = 0; z < config.zSize; ++z)
                count += volume->GetValue(x, y, z, false) != 0 ? 1 : 0;
    return count;
}

// The tool hangs on the ModelCapturer instance, so this is null until a capturer exists. The zone
// buttons that depend on it then do nothing and leave status as it was.
VoxelMods* VoxelWorkshop::Tool() {
    const engine::Ref<ModelCapturer> capturer = ModelCapturer::Instance;
    return capturer ? capturer->scanScript.Get() : nullptr;
}

// The callback captures this, and the same pointer is the key by which OnDisable removes it. The
// two must stay paired, or the overlay would go on calling into a disabled component.
void VoxelWorkshop::OnEnable() {
    engine::ToolOverlay::Get().Drawing.Add(this, [this] { DrawWindow(); });
}

void VoxelWorkshop::OnDisable() {
    engine::ToolOverlay::Get().Drawing.RemoveAll(this);
}

void VoxelWorkshop::OnStart() {
    // The workshop is entered from the menu; nothing else takes the loading screen down.
    if (Velmoran::Core::UI)
        if (auto* loading =
                dynamic_cast<Velmoran::UI::Window*>(Velmoran::Core::UI->PredefinedWindows().LoadingWindow()))
            loading->HideWithoutTransition();
    // An empty template name or a failed load leaves the workshop without a car; editing does not
    // depend on one.
    if (!carTemplate.empty())
        if (const engine::Ref<engine::SceneObject> original = engine::Resources::LoadTemplate(carTemplate)) {
            car = &engine::Instantiate(*original, {.position = carPosition});
            car->SetName("WorkshopCar");
            // The manager learns of the vehicle before player control is switched on below.
            if (const engine::Ref<GameManager> manager = GameManager::Instance())
                manager->SetVehicle(car->GetComponent<Vehicle>());
            // No start lights come here: the car may be driven at once.
            if (const auto match = car->GetComponent<MultiplayerCarControllerVoxel>())
                match->EnablePlayerControl();
            if (tuning)
                tuning->SelectCar(car);
        }
}

// Pushes the window's start and size to the manager. The update comes last, once both values have
// been handed over.
void VoxelWorkshop::ApplyZone() {
    ModificationZoneManager& zone = ModificationZoneManager::Instance();
    zone.SetZoneStart(zoneStart[0], zoneStart[1], zoneStart[2]);
    zone.SetSize(zoneSize[0], zoneSize[1], zoneSize[2]);
    zone.UpdateValuesFromTransform();
}

// The opposite direction of ApplyZone: takes over what the manager actually holds, so the window's
// fields do not drift from it after a click or a rotation.
void VoxelWorkshop::ReadZone() {
    const ModificationZoneManager& zone = ModificationZoneManager::Instance();
    zoneStart = zone.zoneStart;
    zoneSize = zone.zoneSize;
}

void VoxelWorkshop::OnFrame() {
    Volume* volume = EditedVolume();
    if (!volume)
        return;
    // One-time setup, done here rather than in OnStart because it has to wait for the first frame
    // on which the bench yields a volume.
    if (!prepared) {
        prepared = true;
        VoxelCollector::SetRaycastVolume(volume);
        ModificationZoneManager::Instance().SetVolume(volume);
        engine::SceneObject& capturer = engine::SceneObject::Create("Capturer", &GetTransform());
        capturer.AddComponent<ModelCapturer>([&](ModelCapturer& added) { added.volume = volume; });
        if (const engine::Ref<VolumeUndo> undo = VolumeUndo::Instance())
            undo->isActive = true;
        // Pushes the stored colour and zone to the handler and the manager, so values set before
        // the first frame take effect.
        SetColorIndex(colorIndex);
        ApplyZone();
    }
    // Repeated every frame, which keeps the tool on the bench's volume even if the bench is
    // exchanged after setup.
    if (VoxelMods* mods = Tool())
        mods->SetVolume(volume);
    ModificationZoneManager::Instance().DrawZone();

    const engine::Ref<engine::Camera> camera = engine::Camera::Main();
    // Picking stops while the overlay wants the pointer, so pressing a window button does not also
    // edit the voxels behind it. The zone has been drawn by then and stays visible.
    if (!camera || engine::ToolOverlay::Get().WantsPointer() || !engine::Input::Mouse().Present())
        return;
    // The handler's settings are static and shared, so they are written before the raycast that
    // uses them. One slider value serves all three axes: size 3 means 3 x 3 x 3.
    CameraRaycastHandler::shapeSizeX = CameraRaycastHandler::shapeSizeY = CameraRaycastHandler::shapeSizeZ = shapeSize;
    CameraRaycastHandler::drawingShape = sphere ? DrawingShape::Sphere : DrawingShape::Cube;
    CameraRaycastHandler::drawingType = brush == WorkshopBrush::Paint ? DrawingType::Color : DrawingType::Both;
    CameraRaycastHandler::PerformCameraRaycast(*camera, engine::Input::MousePosition(), 0);
    // Paint has no key of its own and is previewed with the add key.
    CameraRaycastHandler::DrawRaycastResult(brush == WorkshopBrush::Zone ? CameraRaycastHandler::setModZone
                                                                         : KeyOf(brush));
    if (engine::Input::GetMouseButtonDown(engine::MouseButton::Left)) {
        if (brush == WorkshopBrush::Zone) {
            // The zone starts at the empty cell in front of the hit voxel and keeps its size. The
            // casts drop any fraction, and the manager's values are read back afterwards.
            const engine::Vector3& cell = CameraRaycastHandler::neighbour;
            zoneStart = {static_cast<int>(cell.x), static_cast<int>(cell.y), static_cast<int>(cell.z)};
            ApplyZone();
            ReadZone();
            return;
        }
        // Painting recolours the voxel under the cursor, not the empty one in front of it.
        if (brush == WorkshopBrush::Paint)
            CameraRaycastHandler::DrawColor(CameraRaycastHandler::target, CameraRaycastHandler::drawingColorIndex);
        else
            CameraRaycastHandler::Draw(KeyOf(brush));
        // The undo frame is gathered after the colour has been written.
        if (brush == WorkshopBrush::Paint)
            if (const engine::Ref<VolumeUndo> undo = VolumeUndo::Instance())
                undo->GatherFrame();
    }
}

void VoxelWorkshop::SetBrush(WorkshopBrush value) {
    brush = value;
}

// Expects 0 to 255, since the index is narrowed to a byte: 256 would select entry 0 while
// colorIndex kept 256. Without a palette only the index is passed on. The handler's index is
// written after its colour, so the chosen entry is the one that remains.
void VoxelWorkshop::SetColorIndex(int index) {
    colorIndex = index;
    const std::shared_ptr<ColorPalette> palette = VolumeConfig::GetPalette();
    if (palette)
        CameraRaycastHandler::SetDrawingColor(palette->At(static_cast<std::uint8_t>(index)));
    CameraRaycastHandler::drawingColorIndex = static_cast<std::uint8_t>(index);
}

// Solidity is requested before colour. Both edits are queued on the voxel workers, so the status
// tells that the work was handed over, not that it has finished. The colour goes in as a colour
// and is matched to the nearest palette entry, unlike PaintZone, which passes the index itself.
void VoxelWorkshop::FillZone() {
    if (VoxelMods* mods = Tool()) {
        const std::shared_ptr<ColorPalette> palette = VolumeConfig::GetPalette();
        mods->SetZone(1);
        if (palette)
            mods->SetColorsInZone(palette->At(static_cast<std::uint8_t>(colorIndex)));
        status = "Zone filled";
    }
}

void VoxelWorkshop::EmptyZone() {
    if (VoxelMods* mods = Tool()) {
        mods->SetZone(0);
        status = "Zone emptied";
    }
}

void VoxelWorkshop::InvertZone() {
    if (VoxelMods* mods = Tool()) {
        mods->SwapStatesInZone();
        status = "Zone inverted";
    }
}

void VoxelWorkshop::FillZoneInsides() {
    if (Volume* volume = EditedVolume()) {
        General::FillVolumeInsides(*volume);
        status = "Enclosed space filled";
    }
}

// Works on the volume directly, so it needs the bench but not the capturer's tool.
void VoxelWorkshop::PaintZone() {
    if (Volume* volume = EditedVolume()) {
        General::SetZoneColor(*volume, static_cast<std::uint8_t>(colorIndex));
        status = "Zone painted";
    }
}

// Success is judged by whether the manager holds a state after the call; a block of 4 by 2 by 6
// reports "Copied 4 x 2 x 6".
void VoxelWorkshop::CopyZone() {
    General::CopyModZone();
    const std::shared_ptr<VoxelState>& copied = ModificationZoneManager::Instance().copiedState;
    status = copied ? "Copied " + std::to_string(copied->xSize) + " x " + std::to_string(copied->ySize) + " x " +
                          std::to_string(copied->zSize)
                    : "Nothing to copy";
}

// Adds a quarter turn about y and keeps the x and z turns. The count wraps at four: from 3 turns,
// (3 + 1) % 4 gives 0, so 270 degrees is followed by 0. The status reads the turns after the
// update, so it shows what the manager settled on.
void VoxelWorkshop::RotateZone() {
    ModificationZoneManager& zone = ModificationZoneManager::Instance();
    const Int3 turns = zone.zoneRotations;
    zone.SetRotation(90.f * static_cast<float>(turns[0]), 90.f * static_cast<float>((turns[1] + 1) % 4),
                     90.f * static_cast<float>(turns[2]));
    zone.UpdateValuesFromTransform();
    status = "Zone turned to " + std::to_string(zone.zoneRotations[1] * 90) + " degrees";
}

void VoxelWorkshop::PasteZone() {
    ModificationZoneManager& zone = ModificationZoneManager::Instance();
    if (!zone.copiedState) {
        status = "Nothing copied yet";
        return;
    }
    // Stretching and flipping follow the manager's own flags; the workshop only passes them on.
    General::PasteModZone(zone.stretchOut, zone.flipX, zone.flipY, zone.flipZ);
    status = "Pasted";
}

void VoxelWorkshop::Undo() {
    if (const engine::Ref<VolumeUndo> undo = VolumeUndo::Instance()) {
        // Availability is asked before the step is taken, because the step itself can change the
        // answer. Redo keeps the same order.
        status = undo->IsUndoAvailable() ? "Undone" : "Nothing to undo";
        undo->Undo();
    }
}

void VoxelWorkshop::Redo() {
    if (const engine::Ref<VolumeUndo> undo = VolumeUndo::Instance()) {
        status = undo->IsRedoAvailable() ? "Redone" : "Nothing to redo";
        undo->Redo();
    }
}

// Writes the copied block, not the whole volume. lastExport changes only on success, so after a
// failed export ImportVox still reads the previous file.
bool VoxelWorkshop::ExportVox() {
    const std::shared_ptr<VoxelState>& copied = ModificationZoneManager::Instance().copiedState;
    if (!copied) {
        status = "Copy a block first";
        return false;
    }
    const std::optional<std::filesystem::path> written =
        VoxFormatImporter::StateToVoxFile(*copied, exportName, exportCategory, true);
    if (!written) {
        status = "The block could not be written";
        return false;
    }
    lastExport = written->string();
    status = "Written to " + lastExport;
    return true;
}

bool VoxelWorkshop::ImportVox() {
    if (lastExport.empty()) {
        status = "Nothing exported yet";
        return false;
    }
    // Binary mode keeps the platform from translating line-ending bytes inside the voxel data.
    std::ifstream file(lastExport, std::ios::binary);
    std::optional<VoxelState> state = VoxFormatImporter::TranslateToState(file, lastExport);
    if (!state) {
        status = "The file could not be read";
        return false;
    }
    ModificationZoneManager& zone = ModificationZoneManager::Instance();
    // The block read back replaces the copied one, so the next paste places it; the volume itself
    // is not touched here. The preview is refreshed after the swap so that it can show the new
    // block.
    zone.copiedState = std::make_shared<VoxelState>(std::move(*state));
    zone.SetMeshPreview();
    status = "Read back " + lastExport;
    return true;
}

// The scan call takes no arguments, so the model and precision are set on the tool beforehand and
// stay set afterwards. The model is active just for the scan and ends up hidden, even if it was
// visible before.
void VoxelWorkshop::ScanMesh() {
    VoxelMods* mods = Tool();
    if (!mods || !scanModel) {
        status = "No model to scan";
        return;
    }
    scanModel->SetActive(true);
    mods->tempGO = scanModel;
    // Several samples per voxel along each edge, so that the shell has no gaps.
    mods->objectScanPrecision = 3;
    ModificationZoneManager::Instance().ScanObjectMeshes();
    scanModel->SetActive(false);
    status = "Scanned " + scanModel->Name();
}

void VoxelWorkshop::ToggleTuning() {
    if (tuning)
        tuning->ToggleMenu();
}

void VoxelWorkshop::DrawWindow() {
    ImGui::SetNextWindowPos(ImVec2(10, 10), ImGuiCond_Always);
    ImGui::SetNextWindowSize(ImVec2(300, 0), ImGuiCond_Always);
    // ImGui requires End even when Begin returns false, hence the call before the early return.
    if (!ImGui::Begin("Workshop", nullptr, ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoCollapse)) {
        ImGui::End();
        return;
    }
    ImGui::TextUnformatted("Click the voxels to draw");
    // The radio buttons write plain numbers that are cast back to the brush, so 0 to 3 must match
    // the values of WorkshopBrush.
    int current = static_cast<int>(brush);
    ImGui::RadioButton("Add", &current, 0);
    ImGui::SameLine();
    ImGui::RadioButton("Remove", &current, 1);
    ImGui::SameLine();
    ImGui::RadioButton("Paint", &current, 2);
    ImGui::SameLine();
    ImGui::RadioButton("Zone", &current, 3);
    brush = static_cast<WorkshopBrush>(current);
    ImGui::SliderInt("Brush size", &shapeSize, 1, 5);
    ImGui::Checkbox("Round brush", &sphere);
    if (const std::shared_ptr<ColorPalette> palette = VolumeConfig::GetPalette()) {
        // At most 64 entries are offered, in rows of 16: entries 0, 16, 32 and 48 skip SameLine
        // and so begin a new row.
        const int count = std::min(static_cast<int>(palette->colors.size()), 64);
        for (int i = 0; i < count; ++i) {
            // All swatches share the label "##c"; the pushed index is what gives each its own
            // identity for clicks.
            ImGui::PushID(i);
            if (i % 16 != 0)
                ImGui::SameLine(0, 2);
            const ImVec4 color = ToImGui(palette->colors[std::size_t(i)]);
            if (ImGui::ColorButton("##c", color, ImGuiColorEditFlags_NoTooltip, ImVec2(14, 14)))
                SetColorIndex(i);
            ImGui::PopID();
        }
        ImGui::Text("Colour %d", colorIndex);
    }
    ImGui::Separator();
    ImGui::TextUnformatted("Zone");
    bool zoneChanged = ImGui::DragInt3("Start", zoneStart.data(), 0.2f, -64, 256);
    // The |= evaluates its right side even when Start has changed. A short-circuiting || would
    // leave the Size row undrawn for that frame. Sizes may be negative here, down to -64.
    zoneChanged |= ImGui::DragInt3("Size", zoneSize.data(), 0.2f, -64, 256);
    if (zoneChanged)
        ApplyZone();
    // Two buttons and the gap between them fill one row: 284 available with a spacing of 8 gives
    // 138 each.
    const ImVec2 half((ImGui::GetContentRegionAvail().x - ImGui::GetStyle().ItemSpacing.x) / 2, 0);
    if (ImGui::Button("Fill", half))
        FillZone();
    ImGui::SameLine();
    if (ImGui::Button("Empty", half))
        EmptyZone();
    if (ImGui::Button("Invert", half))
        InvertZone();
    ImGui::SameLine();
    if (ImGui::Button("Fill insides", half))
        FillZoneInsides();
    if (ImGui::Button("Paint zone", half))
        PaintZone();
    ImGui::Separator();
    if (ImGui::Button("Copy", half))
        CopyZone();
    ImGui::SameLine();
    if (ImGui::Button("Rotate", half)) {
        // The fields are read back because turning the zone goes through the manager, which may
        // then hold other values than the window.
        RotateZone();
        ReadZone();
    }
    if (ImGui::Button("Paste", half))
        PasteZone();
    ImGui::SameLine();
    if (ImGui::Button("Undo", half))
        Undo();
    if (ImGui::Button("Redo", half))
        Redo();
    ImGui::SameLine();
    if (ImGui::Button("Export VOX", half))
        ExportVox();
    if (ImGui::Button("Import VOX", half))
        ImportVox();
    ImGui::SameLine();
    if (ImGui::Button("Scan mesh", half))
        ScanMesh();
    if (ImGui::Button("Tuning menu", ImVec2(-1, 0)))
        ToggleTuning();
    // The text goes through "%s" because it can contain a file path or model name, where a percent
    // sign would otherwise be taken as a format code.
    if (!status.empty())
        ImGui::TextWrapped("%s", status.c_str());
    ImGui::End();
}

// The strings are the names by which fields and commands are reached through reflection, so
// renaming one breaks whatever refers to it. Writing colorIndex this way bypasses SetColorIndex,
// so after setup the brush keeps its old colour until that method runs.
void VoxelWorkshop::Describe(engine::TypeBuilder<VoxelWorkshop>& type) {
    type.Base<engine::Component>();
    type.Field("bench", &VoxelWorkshop::bench);
    type.Field("scanModel", &VoxelWorkshop::scanModel);
    type.Field("tuning", &VoxelWorkshop::tuning);
    type.Field("carTemplate", &VoxelWorkshop::carTemplate);
    type.Field("carPosition", &VoxelWorkshop::carPosition);
    type.Field("exportName", &VoxelWorkshop::exportName);
    type.Field("exportCategory", &VoxelWorkshop::exportCategory);
    type.Field("brush", &VoxelWorkshop::brush);
    type.Field("colorIndex", &VoxelWorkshop::colorIndex);
    type.Field("status", &VoxelWorkshop::status);
    type.Field("lastExport", &VoxelWorkshop::lastExport);
    type.Command("FillZone", &VoxelWorkshop::FillZone);
    type.Command("CopyZone", &VoxelWorkshop::CopyZone);
    type.Command("PasteZone", &VoxelWorkshop::PasteZone);
    type.Command("Undo", &VoxelWorkshop::Undo);
    type.Command("SolidCount", &VoxelWorkshop::SolidCount);
}

} // namespace holdvane
