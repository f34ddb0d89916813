#pragma once

#include "engine/core/ref.h"
#include "engine/scene/component.h"

#include <string_view>

namespace engine {
class SceneObject;
class Transform;
} // namespace engine

namespace holdvane {

class ModificationZoneManager;
class Volume;
class VoxelMods;

/// Ties the modification zone to the volume that scans capture into and to the zone colour tool on its "Scanner"
/// sibling, which holds the scan options. A capturer without a volume removes itself when it starts.
class ModelCapturer : public engine::Component {
public:
    static inline engine::Ref<ModelCapturer> Instance;

    ModificationZoneManager& modZone();

    // The capture bounds are the zone's; the setters only keep the values.
    int startX();
    int startY();
    int startZ();
    int endX();
    int endY();
    int endZ();
    void SetStartX(int value) { _startX = value; }
    void SetStartY(int value) { _startY = value; }
    void SetStartZ(int value) { _startZ = value; }
    void SetEndX(int value) { _endX = value; }
    void SetEndY(int value) { _endY = value; }
    void SetEndZ(int value) { _endZ = value; }

    /// The capture size from the stored bounds and scales; the scanner goes to the zone's first cell centre.
    void UpdateZoneSize();
    static void SetLayerOnChildren(engine::Transform& parent, std::string_view name, int layer);

    engine::Ref<Volume> volume;
    int maxX = 0, maxY = 0, maxZ = 0; ///< the volume grid's sizes
    int temp1 = 0, temp2 = 0;
    int _startX = 0, _startY = 0, _startZ = 0, _endX = 0, _endY = 0, _endZ = 0;
    int startXRot = 0, startYRot = 0, startZRot = 0, endXRot = 0, endYRot = 0, endZRot = 0;
    int scaleSizeX = 1, scaleSizeY = 1, scaleSizeZ = 1;
    bool updateZone = false;
    int maxTrimValue = 0;
    engine::Ref<VoxelMods> scanScript;
    engine::Ref<engine::SceneObject> scanner;
    bool showDebug = false;
    int sizeX = 0, sizeY = 0, sizeZ = 0;

    static void Describe(engine::TypeBuilder<ModelCapturer>& type);

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;

private:
    engine::Ref<ModificationZoneManager> _modZone;
};

} // namespace holdvane
