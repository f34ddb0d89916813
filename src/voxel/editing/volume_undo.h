#pragma once

#include "engine/core/ref.h"
#include "engine/scene/component.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace holdvane {

class Volume;

/// Which byte of a voxel an undo entry changed.
enum class UndoEntryType : std::int32_t { Brick = 0, Color = 1 };

/// One voxel change: a brick or colour byte of one voxel of one chunk of a volume.
struct UndoEntry {
    engine::Ref<Volume> affectedVolume;
    int chunkIndex = 0;
    int brickIndex = 0; ///< the voxel's flat index in its chunk
    std::uint8_t prevBrickValue = 0;
    std::uint8_t newBrickValue = 0;
    UndoEntryType entryType = UndoEntryType::Brick;
};

/// The voxel changes of one user action, in the order they were made.
struct UndoFrame {
    std::optional<std::vector<UndoEntry>> undoEntries;
    UndoEntry tempEntry;

    /// Writes every entry's new value (`forward`) or previous value back, in recording order, and queues each chunk
    /// touched for one rebuild. Entries of volumes that are gone are skipped.
    void ApplyFrame(bool forward);
};

/// The authoring tools' undo: a ring of the last few actions' voxel changes. The tools record each change before
/// making it and close the action when it ends. Recording is off whenever the component is enabled, until the tools
/// switch it on.
class VolumeUndo : public engine::Component {
public:
    /// The scene's undo, looked up once; none when the scene has none.
    static engine::Ref<VolumeUndo> Instance();

    bool isActive = true;
    int maxUndoCount = 5;
    std::vector<std::optional<UndoFrame>> undoStack;
    int currentUndoDepth = 0; ///< how many of the newest frames are undone
    int currentTopEntry = 0;  ///< ring index of the newest frame
    int totalEntries = 0;     ///< frames that can be undone
    std::optional<UndoFrame> tempFrame;

    /// Records one change before it is made: the chunk's current byte becomes the previous value.
    void NewEntry(Volume& affectedVolume, int chunkIndex, int brickIndex, std::uint8_t newValue,
                  UndoEntryType entryType);
    /// Closes the recorded frame into the ring; nothing when nothing was recorded.
    void GatherFrame();
    void Undo();
    void Redo();
    bool IsUndoAvailable() const { return currentUndoDepth < totalEntries; }
    bool IsRedoAvailable() const { return currentUndoDepth > 0; }

    /// Empties the scene's undo, when there is one.
    static void ClearUndoHistory();
    void NewUndoQueue(int size);
    int GetUndoIndex(int depth) const;
    int GetNextUndoIndex();

    static void Describe(engine::TypeBuilder<VolumeUndo>& type);

protected:
    void OnEnable() override;
};

} // namespace holdvane
