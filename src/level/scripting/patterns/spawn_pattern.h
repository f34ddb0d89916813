#pragma once

#include "engine/core/ref.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"
#include "engine/reflect/type_builder.h"
#include "foundation/util/vector_records.h"
#include "level/scripting/custom_ease.h"
#include "level/scripting/patterns/custom_spawn_pattern_data.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace engine {
class SceneObject;
class Transform;
} // namespace engine

namespace Velmoran {
class BezierSplineSerializable;
}

namespace holdvane {

class SpawnModification;

enum class SpawnPatternType : std::int32_t {
    Single = 0,
    Ring = 1,
    Grid = 2,
    GridAdvanced = 3,
    Spline = 4,
    CustomPoints = 5
};

void Describe(engine::TypeBuilder<SpawnPatternType>& type);

/// The cell orders of the grid patterns.
enum class ArrayTransversionsTypes : std::int32_t {
    Basic = 0,
    BasicOffset = 1,
    Diagonal = 2,
    DiagonalOffset = 3,
    BoundingBox = 4,
    BoundingBoxOffset = 5,
    Cross = 6,
    PoT = 7,
    Odd = 8,
    Even = 9,
    PoTI = 10,
};
void Describe(engine::TypeBuilder<ArrayTransversionsTypes>& type);

/// Points around a circle of radius `spread`, turned through `ringArc` of a full turn.
struct RingSpawnPatternData : SpawnPatternData {
    std::int32_t spawnAmount = 8;
    float spread = 20;
    float ringArc = 1;
    bool centerOut = false;

    static void Describe(engine::TypeBuilder<RingSpawnPatternData>& type);
};

/// A block of rows x cols x depth cells.
struct GridSpawnPatternData : SpawnPatternData {
    std::int32_t rows = 3;
    std::int32_t cols = 1;
    std::int32_t depth = 3;
    float xSpread = 5;
    float ySpread = 5;
    float zSpread = 5;
    ArrayTransversionsTypes traversionType = ArrayTransversionsTypes::Basic;
    bool centerOut = false;

    std::int32_t GetTotalAmount() const { return rows * cols * depth; }

    static void Describe(engine::TypeBuilder<GridSpawnPatternData>& type);
};

/// A grid whose cells are eased per axis and turned by their distance from an anchor.
struct GridMod {
    std::int32_t xCount = 3, yCount = 1, zCount = 3;
    float xOffset = 0, yOffset = 0, zOffset = 0;
    float xSize = 15, ySize = 1, zSize = 15;
    CustomEase xEase, yEase, zEase;
    Velmoran::Float3 anchor;
    Velmoran::Float3 rotation; ///< degrees, at full strength
    float rotationStrength = 1;
    CustomEase rotationEase;
    CustomEase easeX; ///< kept in the record only

    ArrayTransversionsTypes traversionType = ArrayTransversionsTypes::Basic;

    /// The cells of the grid, normalized, in traversal order.
    std::vector<engine::Vector3> Init();
    engine::Vector3 Translate(const engine::Vector3& cell);

    /// The turn of the last translated cell; not stored.
    engine::Quaternion CurrentRotation{1, 0, 0, 0};

    static void Describe(engine::TypeBuilder<GridMod>& type);
};

struct GridAdvancedSpawnPatternData : SpawnPatternData {
    GridMod mod;

    std::int32_t GetTotalAmount() const { return mod.xCount * mod.yCount * mod.zCount; }

    static void Describe(engine::TypeBuilder<GridAdvancedSpawnPatternData>& type);
};

/// Points along a spline, walked at its density, each turned to look along the spline.
struct SplineSpawnPatternData : SpawnPatternData {
    std::shared_ptr<Velmoran::BezierSplineSerializable> spawnSpline;

    static void Describe(engine::TypeBuilder<SplineSpawnPatternData>& type);
};

/// One position of a spawn action's point table: what stands there (null while free), its pose relative to
/// `parent` (world space without one) and its tier.
struct SpawnPointInfo {
    engine::Ref<engine::SceneObject> spawn;
    engine::Vector3 position{0};
    engine::Quaternion rotation{1, 0, 0, 0};
    engine::Ref<engine::Transform> parent;
    std::int32_t tier = 0;
};

/// One level of a pattern chain: where the points of that level lie and how they are turned. A sub-pattern is
/// repeated at every point of its level, in that point's frame.
class SpawnPattern {
public:
    /// The points of this level times those of the levels below; an upper bound for traversals that skip cells.
    std::int32_t GetSpawnCount() const;
    /// The number of levels of the chain from this one down.
    std::int32_t Levels() const;

    using Sink = std::function<void(const SpawnPointInfo&)>;
    /// Every anchor and every innermost point of the chain, handed to `sink` in order. With a parent transform each
    /// outer point becomes an anchor object under it, and the levels below are relative to their anchor; without one
    /// all points come out in world space and no anchors are made.
    void Iterate(const engine::Vector3& inputPosition, const engine::Quaternion& inputRotation,
                 engine::Ref<engine::Transform> parentTransform, std::int32_t tier, const Sink& sink);
    /// The raw points of one level; with `applyDirection` each point is followed by its direction (Euler angles).
    static std::vector<engine::Vector3> PatternIterator(SpawnPattern& pattern);

    /// A fresh record of the current type with its defaults.
    void ChangeDataType();
    /// The record as that kind; null when it is of another kind or missing.
    template <class Data>
    Data* DataAs() const {
        return dynamic_cast<Data*>(spawnPatternData.get());
    }
    void SetParent(SpawnModification* action);
    /// Every spline level of the chain keeps its spline's points in, or rebuilds them from, the stored form.
    void Serialize();
    void Deserialize();
    /// The spline of this level when it is a spline level that has one.
    std::shared_ptr<Velmoran::BezierSplineSerializable> Spline() const;

    SpawnModification* parent = nullptr; ///< not stored
    SpawnPatternType spawnPatternType = SpawnPatternType::Single;
    /// The record of `spawnPatternType`; a level without one, or with one of another kind, has no points.
    std::shared_ptr<SpawnPatternData> spawnPatternData;
    bool applyDirection = false;
    Velmoran::Float3 positionOffset;
    Velmoran::Float3 rotationOffset; ///< degrees
    std::shared_ptr<SpawnPattern> subPattern;

    static void Describe(engine::TypeBuilder<SpawnPattern>& type);
};

/// The normalized cells of an nx x ny x nz block in the order of a traversal; offsets move the Offset kinds.
std::vector<engine::Vector3> TraverseCells(ArrayTransversionsTypes type, int nx, int ny, int nz,
                                           const engine::Vector3& offset = engine::Vector3(0));

} // namespace holdvane
