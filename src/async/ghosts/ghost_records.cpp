/*
 * Holds the recorded samples and the table around them, and decides whether a table can be played.
 * A sample keeps its pose as separate floats and its wheel rotations as four parallel lists, one
 * for each component, and its methods put the quaternions together again. Read turns bytes into a
 * table and passes it through Defect, so its callers get either a playable table or null with a
 * reason. The Describe functions name the fields for reflection.
 */
#include "async/ghosts/ghost_records.h"

#include "engine/reflect/type_builder.h"
#include "framework/serialization/binary_serializer.h"

#include <fmt/format.h>

#include <algorithm>

namespace holdvane {

// Each component list starts with a single 0, so a sample left like this counts as one wheel and
// Defect refuses its table.
GhostRecord::GhostRecord() : WheelsRotations_x{0}, WheelsRotations_y{0}, WheelsRotations_z{0}, WheelsRotations_w{0} {}

// Entry 0 of each wheel list belongs to the first rotation and entry 1 to the second, so
// WheelsRotations_x[1] is the x of wheelRotation2. The player reads them in the same order as
// front and rear.
GhostRecord::GhostRecord(const engine::Vector3& bodyPosition, const engine::Quaternion& bodyRotation,
                         const engine::Quaternion& wheelRotation1, const engine::Quaternion& wheelRotation2,
                         float frameTime)
    : BodyPosition_x(bodyPosition.x), BodyPosition_y(bodyPosition.y), BodyPosition_z(bodyPosition.z),
      BodyRotation_x(bodyRotation.x), BodyRotation_y(bodyRotation.y), BodyRotation_z(bodyRotation.z),
      BodyRotation_w(bodyRotation.w), WheelsRotations_x{wheelRotation1.x, wheelRotation2.x},
      WheelsRotations_y{wheelRotation1.y, wheelRotation2.y}, WheelsRotations_z{wheelRotation1.z, wheelRotation2.z},
      WheelsRotations_w{wheelRotation1.w, wheelRotation2.w}, FrameTime(frameTime) {}

engine::Quaternion GhostRecord::BodyRotation() const {
    // The quaternion's constructor takes w first, while the fields list it last; passing them in
    // field order would give another rotation.
    return engine::Quaternion(BodyRotation_w, BodyRotation_x, BodyRotation_y, BodyRotation_z);
}

engine::Quaternion GhostRecord::WheelRotation(std::size_t index) const {
    // Index 1 needs two entries in each list, hence the plus one. A missing wheel reads as
    // unturned.
    if (!HasWheels(index + 1))
        return engine::Quaternion(1, 0, 0, 0);
    return engine::Quaternion(WheelsRotations_w[index], WheelsRotations_x[index], WheelsRotations_y[index],
                              WheelsRotations_z[index]);
}

bool GhostRecord::HasWheels(std::size_t count) const {
    // The shortest list decides, because a rotation needs all four components: sizes 2, 2, 2 and 1
    // make one whole wheel.
    return std::min({WheelsRotations_x.size(), WheelsRotations_y.size(), WheelsRotations_z.size(),
                     WheelsRotations_w.size()}) >= count;
}

// Cuts the data to the counted samples, so the recorder can pass its whole buffer: with 250
// samples taken, the empty slots behind them are dropped. Count keeps the number as given, so a
// count of 10 for 4 samples stores 4 and is then reported by Defect, while a negative count stores
// none.
GhostRecordsTable::GhostRecordsTable(int count, const std::vector<std::shared_ptr<GhostRecord>>& data, float time)
    : Count(count), Time(time) {
    const auto kept = static_cast<std::size_t>(std::clamp<std::ptrdiff_t>(count, 0, std::ssize(data)));
    Data.assign(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(kept));
}

// Returns the first defect found, or an empty text for a table that can be played. The count is
// checked against the data first, since the loop below uses it to index Data.
std::string GhostRecordsTable::Defect() const {
    if (Count < 0 || static_cast<std::size_t>(Count) > Data.size())
        return fmt::format("its count {} does not match its {} samples", Count, Data.size());
    // The player takes samples 0 and 1 as soon as it loads a table and needs a pair to move
    // between.
    if (Count < 2)
        return fmt::format("it holds {} samples, and a drive needs two at least", Count);
    for (int i = 0; i < Count; ++i) {
        const std::shared_ptr<GhostRecord>& sample = Data[static_cast<std::size_t>(i)];
        if (!sample)
            return fmt::format("sample {} is missing", i);
        // One entry is for the front wheels and one for the rear.
        if (!sample->HasWheels(2))
            return fmt::format("sample {} holds fewer than two wheels", i);
    }
    return {};
}

// Bad bytes end as a null result with the reason in `defect`, not as an exception derived from
// std::exception. The text is set on both paths, so whatever the caller left in it does not
// matter.
std::shared_ptr<GhostRecordsTable> GhostRecordsTable::Read(std::span<const std::uint8_t> bytes, std::string& defect) {
    std::shared_ptr<GhostRecordsTable> table;
    try {
        table = Velmoran::BinarySerializer::Deserialize<std::shared_ptr<GhostRecordsTable>>(bytes);
        defect = table ? table->Defect() : "it holds no table";
    } catch (const std::exception& error) {
        defect = error.what();
    }
    // A table that was read but has a defect is dropped here too.
    return defect.empty() ? table : nullptr;
}

void GhostRecord::Describe(engine::TypeBuilder<GhostRecord>& type) {
    type.Name("OstivGhost.GhostRecord");
    type.Field("BodyPosition_x", &GhostRecord::BodyPosition_x);
    type.Field("BodyPosition_y", &GhostRecord::BodyPosition_y);
    type.Field("BodyPosition_z", &GhostRecord::BodyPosition_z);
    type.Field("BodyRotation_x", &GhostRecord::BodyRotation_x);
    type.Field("BodyRotation_y", &GhostRecord::BodyRotation_y);
    type.Field("BodyRotation_z", &GhostRecord::BodyRotation_z);
    type.Field("BodyRotation_w", &GhostRecord::BodyRotation_w);
    type.Field("WheelsRotations_x", &GhostRecord::WheelsRotations_x);
    type.Field("WheelsRotations_y", &GhostRecord::WheelsRotations_y);
    type.Field("WheelsRotations_z", &GhostRecord::WheelsRotations_z);
    type.Field("WheelsRotations_w", &GhostRecord::WheelsRotations_w);
    type.Field("FrameTime", &GhostRecord::FrameTime);
}

void GhostRecordsTable::Describe(engine::TypeBuilder<GhostRecordsTable>& type) {
    type.Name("OstivGhost.GhostRecordsTable");
    type.Field("Data", &GhostRecordsTable::Data);
    // Count is described apart from Data, so a table that was read can hold a count that disagrees
    // with its samples; Defect checks for that.
    type.Field("Count", &GhostRecordsTable::Count);
    type.Field("Time", &GhostRecordsTable::Time);
}

void GhostDataHelper::Describe(engine::TypeBuilder<GhostDataHelper>& type) {
    type.Name("OstivGhost.GhostDataHelper");
    type.Base<engine::Component>();
    type.Field("save", &GhostDataHelper::save);
    type.Field("asset", &GhostDataHelper::asset);
    type.Field("container", &GhostDataHelper::container);
    type.Field("level", &GhostDataHelper::level);
    type.Field("vehicle", &GhostDataHelper::vehicle);
    type.Field("levelGroup", &GhostDataHelper::levelGroup);
}

} // namespace holdvane
