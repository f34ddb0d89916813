#pragma once

#include "engine/math/quaternion.h"
#include "engine/math/vector.h"
#include "engine/scene/component.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace engine {
template <class T>
class TypeBuilder;
class Asset;
} // namespace engine

namespace holdvane {

/// One sample of a recorded drive: the car body's world pose, the local rotations of two of its wheels' visible
/// parts (the front wheel first, then the rear one) and the match clock at which it was taken.
class GhostRecord {
public:
    /// One zero entry in each wheel array, as the binary reader expects before it fills the fields.
    GhostRecord();
    GhostRecord(const engine::Vector3& bodyPosition, const engine::Quaternion& bodyRotation,
                const engine::Quaternion& wheelRotation1, const engine::Quaternion& wheelRotation2, float frameTime);

    engine::Vector3 BodyPosition() const { return {BodyPosition_x, BodyPosition_y, BodyPosition_z}; }
    engine::Quaternion BodyRotation() const;
    /// Entry `index` of the wheel arrays; identity where an array is shorter.
    engine::Quaternion WheelRotation(std::size_t index) const;
    /// The wheel arrays have at least `count` entries each.
    bool HasWheels(std::size_t count) const;

    float BodyPosition_x = 0, BodyPosition_y = 0, BodyPosition_z = 0;
    float BodyRotation_x = 0, BodyRotation_y = 0, BodyRotation_z = 0, BodyRotation_w = 1;
    std::vector<float> WheelsRotations_x, WheelsRotations_y, WheelsRotations_z, WheelsRotations_w;
    /// s of the match clock; 0 or less in data without frame times.
    float FrameTime = 0;

    static void Describe(engine::TypeBuilder<GhostRecord>& type);
};

/// A whole recorded drive: its samples, oldest first, and its length on the match clock. This is the content of a
/// ghost file and of a ghost table among the game's resources.
class GhostRecordsTable {
public:
    GhostRecordsTable() = default;
    GhostRecordsTable(int count, const std::vector<std::shared_ptr<GhostRecord>>& data, float time = 0);

    /// Why the table cannot be played, or empty when it can: a count beyond its data, fewer than two samples, a
    /// missing sample or one with fewer than two wheel entries. Reading a ghost refuses such a table.
    std::string Defect() const;
    /// The table that the bytes of a ghost file hold, or null with `defect` saying why it cannot be played.
    static std::shared_ptr<GhostRecordsTable> Read(std::span<const std::uint8_t> bytes, std::string& defect);

    std::vector<std::shared_ptr<GhostRecord>> Data;
    /// Samples at the front of `Data` that are valid.
    int Count = 0;
    /// s of the match clock that the drive lasted.
    float Time = 0;

    static void Describe(engine::TypeBuilder<GhostRecordsTable>& type);
};

/// Holds what prepares a ghost table among the game's resources: the table, the asset it goes to and the level,
/// car and group it belongs to. The game gives it no behaviour.
class GhostDataHelper : public engine::Component {
public:
    bool save = false;
    std::string asset; ///< resource path of the binary asset
    std::shared_ptr<GhostRecordsTable> container;
    int level = 0;
    std::string vehicle;
    std::string levelGroup;

    static void Describe(engine::TypeBuilder<GhostDataHelper>& type);
};

} // namespace holdvane
