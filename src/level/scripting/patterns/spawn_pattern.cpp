/*
 * Turns a chain of spawn patterns into poses. PatternIterator lays out the raw points of one level
 * from its record, using TraverseCells for the grids and GridMod for the eased grid. Iterate
 * applies the level's offsets to those points, then passes them to the sink or repeats the
 * sub-pattern at each of them, so control runs depth first from the outer level to the innermost.
 * GetSpawnCount works out the size of the chain without laying it out, so its cases must stay in
 * step with those of PatternIterator. A level whose record is missing or of another kind yields
 * nothing, except Single, which needs no record.
 */
#include "level/scripting/patterns/spawn_pattern.h"

#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "foundation/util/bezier_spline.h"
#include "level/scripting/actions/spawn_modification.h"

#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>

namespace holdvane {

namespace {

// Maps an index to 0..1 with both ends included: 3 cells give 0, 0.5 and 1. A lone cell divides by
// 1 instead of 0 and lands on 0.
float Normalized(int index, int count) {
    return static_cast<float>(index) / static_cast<float>(count > 1 ? count - 1 : 1);
}

// With n == 1 this is true for the only cell, so callers must rule out such axes first.
bool OnOuterFace(int i, int n) {
    return i == 0 || i == n - 1;
}

/// Whether the walk has a setting for every curve it visits; stored data can lack them.
bool Walkable(const Velmoran::BezierSplineSerializable& path) {
    // Even a path with shared settings needs one entry in each list.
    if (path.CurveCount() < 1 || path.density.empty() || path.reachCurveEnd.empty())
        return false;
    const auto curves = static_cast<std::size_t>(path.CurveCount());
    return !path.IndividualDensity() || (path.density.size() >= curves && path.reachCurveEnd.size() >= curves);
}

// fmod keeps the sign of its input, so negative angles need the extra turn: -90 becomes 270, and
// 720 becomes 0.
float Wrap360(float degrees) {
    const float wrapped = std::fmod(degrees, 360.f);
    return wrapped < 0 ? wrapped + 360.f : wrapped;
}

} // namespace

// Walks the block with z fastest, then y, then x, and keeps the cells that the traversal kind
// selects. The order matters to callers, since it is the order in which points are handed out. A
// count of zero or less on any axis gives an empty list.
std::vector<engine::Vector3> TraverseCells(ArrayTransversionsTypes type, int nx, int ny, int nz,
                                           const engine::Vector3& offset) {
    std::vector<engine::Vector3> cells;
    if (nx <= 0 || ny <= 0 || nz <= 0)
        return cells;
    const bool offsetKind = type == ArrayTransversionsTypes::BasicOffset ||
                            type == ArrayTransversionsTypes::DiagonalOffset ||
                            type == ArrayTransversionsTypes::BoundingBoxOffset;
    // The shift is added after normalizing, so an offset of 1 moves a cell by the whole 0..1
    // extent of the block, not by one cell. Other kinds ignore the offset they are given.
    const engine::Vector3 shift = offsetKind ? offset : engine::Vector3(0);
    for (int x = 0; x < nx; ++x)
        for (int y = 0; y < ny; ++y)
            for (int z = 0; z < nz; ++z) {
                bool keep = true;
                switch (type) {
                // An axis with one cell is left out of the test because its cell would always
                // count as an outer face. A 3x1x3 block thus keeps 8 cells and drops the middle
                // one; with y included it would keep all 9.
                case ArrayTransversionsTypes::BoundingBox:
                case ArrayTransversionsTypes::BoundingBoxOffset:
                    // The shell of the block: a cell on an outer face of any axis that has more than one cell.
                    keep = (nx > 1 && OnOuterFace(x, nx)) || (ny > 1 && OnOuterFace(y, ny)) ||
                           (nz > 1 && OnOuterFace(z, nz));
                    break;
                case ArrayTransversionsTypes::Cross:
                case ArrayTransversionsTypes::Diagonal:
                case ArrayTransversionsTypes::DiagonalOffset: {
                    // The two diagonals of the ground plane, at every height.
                    const float u = Normalized(x, nx), w = Normalized(z, nz);
                    // The tolerance absorbs rounding in the divisions. Comparing normalized values
                    // lets the diagonals work on unequal counts too: 3x5 keeps the four corners
                    // and the centre, 3x3 keeps 5 of its 9 cells.
                    keep = std::abs(u - w) < 1e-4f || std::abs(u + w - 1) < 1e-4f;
                    break;
                }
                // The indices count from zero, so the first cell is even. A 3x1x3 block splits
                // into 4 odd and 5 even cells, like a chequerboard.
                case ArrayTransversionsTypes::Odd: keep = (x + y + z) % 2 == 1; break;
                case ArrayTransversionsTypes::Even: keep = (x + y + z) % 2 == 0; break;
                case ArrayTransversionsTypes::PoT:
                case ArrayTransversionsTypes::PoTI: {
                    // Cells whose running index is a power of two (or, inverted, is not).
                    const int index = (x * ny + y) * nz + z + 1;
                    // Clearing the lowest set bit leaves zero only for a power of two. The index
                    // starts at 1, so zero never reaches this test. In a 3x1x3 block, indices 1,
                    // 2, 4 and 8 pass and the inverted kind keeps the other 5.
                    const bool power = (index & (index - 1)) == 0;
                    keep = type == ArrayTransversionsTypes::PoT ? power : !power;
                    break;
                }
                // Basic and BasicOffset keep every cell, as would a new kind that has no case
                // above.
                default: break;
                }
                if (keep)
                    cells.emplace_back(Normalized(x, nx) + shift.x, Normalized(y, ny) + shift.y,
                                       Normalized(z, nz) + shift.z);
            }
    return cells;
}

// Starts a pass over the grid with no turn. The offsets are always handed over; TraverseCells
// decides whether the kind uses them.
std::vector<engine::Vector3> GridMod::Init() {
    CurrentRotation = engine::Quaternion(1, 0, 0, 0);
    return TraverseCells(traversionType, xCount, yCount, zCount, {xOffset, yOffset, zOffset});
}

// Takes one normalized cell from Init to its final place and leaves the matching turn in
// CurrentRotation, which the next call overwrites. A caller that wants the turn must read it
// before translating another cell.
engine::Vector3 GridMod::Translate(const engine::Vector3& cell) {
    const auto ex = xEase.GetEaser(), ey = yEase.GetEaser(), ez = zEase.GetEaser(), er = rotationEase.GetEaser();
    // An axis without an easer keeps its linear coordinate.
    const engine::Vector3 eased(ex ? ex(cell.x) : cell.x, ey ? ey(cell.y) : cell.y, ez ? ez(cell.z) : cell.z);
    // The anchor is subtracted and not added back, so the anchor becomes the origin of the result
    // and the pivot of the turn. It is measured in normalized units, so 0.5 is the middle of an
    // axis.
    const engine::Vector3 a = eased - anchor.ToVector3();
    // The distance is taken before the sizes are applied, so resizing the grid does not change how
    // far cells turn. It is not limited to 1: with the anchor at zero, cell (1, 0, 1) is about
    // 1.41 away and the easer receives that value times the strength.
    const float amount = glm::length(a) * rotationStrength;
    const float t = er ? er(amount) : amount;
    const engine::Vector3 turn = rotation.ToVector3() * t;
    // Unwrapped angles, composed X then Y then Z, so that a target of 720 turns twice.
    const engine::Quaternion r = glm::angleAxis(glm::radians(turn.x), engine::Vector3(1, 0, 0)) *
                                 glm::angleAxis(glm::radians(turn.y), engine::Vector3(0, 1, 0)) *
                                 glm::angleAxis(glm::radians(turn.z), engine::Vector3(0, 0, 1));
    CurrentRotation = r;
    // Scaling comes before turning, so the sizes follow the grid's own axes. With xSize 15 and no
    // easing, anchor or rotation, x = 0.5 lands at 7.5.
    return r * engine::Vector3(a.x * xSize, a.y * ySize, a.z * zSize);
}

// Multiplies the counts down the chain: a ring of 8 with a 3x1x3 grid below gives 72. Anchors that
// Iterate hands to its sink for outer points are not included.
std::int32_t SpawnPattern::GetSpawnCount() const {
    std::int64_t own = 0;
    switch (spawnPatternType) {
    case SpawnPatternType::Single: own = 1; break;
    case SpawnPatternType::Ring:
        own = DataAs<RingSpawnPatternData>() ? DataAs<RingSpawnPatternData>()->spawnAmount : 0;
        break;
    case SpawnPatternType::Grid:
        own = DataAs<GridSpawnPatternData>() ? DataAs<GridSpawnPatternData>()->GetTotalAmount() : 0;
        break;
    case SpawnPatternType::GridAdvanced:
        own = DataAs<GridAdvancedSpawnPatternData>() ? DataAs<GridAdvancedSpawnPatternData>()->GetTotalAmount() : 0;
        break;
    case SpawnPatternType::CustomPoints:
        if (const auto* custom = DataAs<CustomSpawnPatternData>(); custom && custom->points)
            own = static_cast<std::int64_t>(custom->points->size());
        break;
    case SpawnPatternType::Spline:
        // The same test guards the walk in PatternIterator, so a spline that cannot be walked
        // counts as zero here and gives no points there.
        if (const auto path = Spline(); path && Walkable(*path))
            own = path->GetTotalDensity();
        break;
    }
    // A level without points makes the whole chain zero. The sub-pattern's count is already
    // clamped to 32 bits, and the 64-bit product leaves room to multiply before clamping again.
    if (subPattern)
        own *= subPattern->GetSpawnCount();
    // Negative counts from a record end up as zero, and oversized ones stop at INT32_MAX instead
    // of wrapping.
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(own, 0, INT32_MAX));
}

// Iterate raises the tier by one per level, so the innermost points carry the starting tier plus
// this number.
std::int32_t SpawnPattern::Levels() const {
    return 1 + (subPattern ? subPattern->Levels() : 0);
}

// Lays out one level in its own space, before any offsets. The pattern is not const because the
// eased grid writes its current turn while it is being walked.
std::vector<engine::Vector3> SpawnPattern::PatternIterator(SpawnPattern& pattern) {
    std::vector<engine::Vector3> out;
    const auto add = [&](const engine::Vector3& point, const engine::Vector3& direction) {
        out.push_back(point);
        // The list holds either points alone or point and direction pairs. Iterate steps through
        // it by the same flag, so the two must agree on this layout.
        if (pattern.applyDirection)
            out.push_back(direction);
    };
    switch (pattern.spawnPatternType) {
    case SpawnPatternType::Single: add(engine::Vector3(0), engine::Vector3(0)); break;
    case SpawnPatternType::Ring:
        if (const auto* ring = pattern.DataAs<RingSpawnPatternData>()) {
            // Not centred, the ring's bounding square starts at the origin.
            const engine::Vector3 c =
                ring->centerOut ? engine::Vector3(0) : engine::Vector3(ring->spread, 0, ring->spread);
            for (int i = 0; i < ring->spawnAmount; ++i) {
                // Dividing by the amount, not by the amount minus one, keeps a full ring from
                // placing its last point on its first: 8 points stand 45 degrees apart and end at
                // 315. With an arc of 0.5 the steps are 22.5 degrees and end at 157.5. An amount
                // of zero never gets here, as the loop does not run.
                const float theta =
                    static_cast<float>(i) * ring->ringArc * 360.f / static_cast<float>(ring->spawnAmount);
                const float radians = glm::radians(theta);
                // Angle 0 lies on +Z and 90 degrees on +X. With a spread of 20 and no centring,
                // the first point is (20, 0, 40).
                add(c + engine::Vector3(ring->spread * std::sin(radians), 0, ring->spread * std::cos(radians)),
                    engine::Vector3(0, theta, 0));
            }
        }
        break;
    case SpawnPatternType::Grid:
        if (const auto* grid = pattern.DataAs<GridSpawnPatternData>()) {
            // An axis with a single cell has its coordinate at 0 already, so it must not be
            // shifted.
            const auto centre = [&](int count, float spread) { return count >= 2 ? -0.5f * count * spread : 0.f; };
            const engine::Vector3 c =
                grid->centerOut ? engine::Vector3(centre(grid->rows, grid->xSpread), centre(grid->cols, grid->ySpread),
                                                  centre(grid->depth, grid->zSpread))
                                : engine::Vector3(0);
            // The cells span count times spread, so spread is not the gap between neighbours.
            // Three rows at 5 span 15 and stand at 0, 7.5 and 15, or at -7.5, 0 and 7.5 when
            // centred. No offset is passed, so the Offset kinds give the same cells as their plain
            // forms.
            for (const engine::Vector3& cell : TraverseCells(grid->traversionType, grid->rows, grid->cols, grid->depth))
                add(c + engine::Vector3(cell.x * grid->rows * grid->xSpread, cell.y * grid->cols * grid->ySpread,
                                        cell.z * grid->depth * grid->zSpread),
                    engine::Vector3(0));
        }
        break;
    case SpawnPatternType::GridAdvanced:
        if (auto* advanced = pattern.DataAs<GridAdvancedSpawnPatternData>()) {
            GridMod& mod = advanced->mod;
            for (const engine::Vector3& cell : mod.Init()) {
                const engine::Vector3 point = mod.Translate(cell);
                // Must follow Translate for the same cell, which has just set CurrentRotation.
                const engine::Vector3 euler = engine::ToEuler(mod.CurrentRotation);
                add(point, engine::Vector3(Wrap360(euler.x), Wrap360(euler.y), Wrap360(euler.z)));
            }
        }
        break;
    case SpawnPatternType::CustomPoints:
        if (const auto* custom = pattern.DataAs<CustomSpawnPatternData>(); custom && custom->points)
            for (const CustomPoint& point : *custom->points)
                add(point.position.ToVector3(), point.rotation.ToVector3());
        break;
    case SpawnPatternType::Spline:
        if (const auto path = pattern.Spline(); path && Walkable(*path)) {
            Velmoran::SplineIterator walk(path);
            engine::Vector3 point, direction;
            while (walk.Iterate(point, direction))
                add(point, direction);
        }
        break;
    }
    return out;
}

// Composes each raw point with the level's offsets and sends it on. With a parent transform the
// poses stay local and the input pose goes unused at every level; without one the input pose is
// the frame, and it is composed anew for each level below.
void SpawnPattern::Iterate(const engine::Vector3& inputPosition, const engine::Quaternion& inputRotation,
                           engine::Ref<engine::Transform> parentTransform, std::int32_t tier, const Sink& sink) {
    const std::int32_t levelTier = tier + 1;
    const engine::Quaternion o = engine::FromEuler(rotationOffset.ToVector3());
    const engine::Vector3 s = positionOffset.ToVector3();
    const std::vector<engine::Vector3> raw = PatternIterator(*this);
    const std::size_t step = applyDirection ? 2 : 1;
    // The bound guarantees that raw[i + 1] exists whenever directions are present.
    for (std::size_t i = 0; i + step <= raw.size(); i += step) {
        const engine::Quaternion d = applyDirection ? engine::FromEuler(raw[i + 1]) : engine::Quaternion(1, 0, 0, 0);
        // The rotation offset also turns the position offset, so the level swings as a whole
        // around the origin of its frame.
        const engine::Vector3 q = o * (s + raw[i]);
        // The point's own direction is applied inside the turned level, so this order of factors
        // matters.
        const engine::Quaternion r = o * d;
        if (!subPattern) {
            if (parentTransform)
                sink({nullptr, q, r, parentTransform, levelTier});
            else
                sink({nullptr, inputPosition + inputRotation * q, inputRotation * r, nullptr, levelTier});
            continue;
        }
        if (parentTransform) {
            engine::SceneObject& anchor = engine::SceneObject::Create("SpawnAnchor");
            const engine::Ref<engine::SceneObject> anchorRef(&anchor);
            // The action hears of the anchor before it is parented and posed, and again through
            // OnSpawned once it is in place and the sink has had it. Patterns without an action
            // skip both calls.
            if (parent)
                parent->OnPreSpawned(levelTier, anchorRef);
            anchor.GetTransform().SetParent(parentTransform, engine::Keep::LocalPose);
            anchor.GetTransform().SetLocalPosition(q);
            anchor.GetTransform().SetLocalRotation(r);
            sink({anchorRef, q, r, parentTransform, levelTier});
            if (parent)
                parent->OnSpawned(levelTier, anchorRef);
            // The anchor's transform is the parent of the next level, so it must be posed and
            // reported first; the sink then receives every anchor ahead of the points below it.
            subPattern->Iterate(inputPosition, inputRotation, engine::Ref<engine::Transform>(&anchor.GetTransform()),
                                levelTier, sink);
        } else {
            // Outer points are not reported here. Their pose only becomes the input frame of the
            // next level, while the tier still rises by one.
            subPattern->Iterate(inputPosition + inputRotation * q, inputRotation * r, nullptr, levelTier, sink);
        }
    }
}

// Discards the old record with its values, so it belongs after a change of spawnPatternType.
// Single ends up without a record.
void SpawnPattern::ChangeDataType() {
    spawnPatternData.reset();
    switch (spawnPatternType) {
    case SpawnPatternType::Ring: spawnPatternData = std::make_shared<RingSpawnPatternData>(); break;
    case SpawnPatternType::Grid: spawnPatternData = std::make_shared<GridSpawnPatternData>(); break;
    case SpawnPatternType::GridAdvanced: spawnPatternData = std::make_shared<GridAdvancedSpawnPatternData>(); break;
    case SpawnPatternType::CustomPoints: {
        auto custom = std::make_shared<CustomSpawnPatternData>();
        // Gives the record an empty list rather than none, so points can be appended directly.
        // Until then the level has no points.
        custom->points.emplace();
        spawnPatternData = std::move(custom);
        break;
    }
    case SpawnPatternType::Spline: spawnPatternData = std::make_shared<SplineSpawnPatternData>(); break;
    default: break;
    }
}

// Checks the type as well as the record, so a spline record left over from an earlier type is not
// used.
std::shared_ptr<Velmoran::BezierSplineSerializable> SpawnPattern::Spline() const {
    const auto* path = spawnPatternType == SpawnPatternType::Spline ? DataAs<SplineSpawnPatternData>() : nullptr;
    return path ? path->spawnSpline : nullptr;
}

// Runs down the whole chain, as a spline level can sit at any depth; Deserialize mirrors it.
void SpawnPattern::Serialize() {
    if (const auto path = Spline())
        path->Serialize();
    if (subPattern)
        subPattern->Serialize();
}

void SpawnPattern::Deserialize() {
    if (const auto path = Spline())
        path->Deserialize();
    if (subPattern)
        subPattern->Deserialize();
}

// Each level notifies through its own pointer, so the action is set on all of them. The pointer is
// not owned, and a sub-pattern attached later keeps its own until this is called again.
void SpawnPattern::SetParent(SpawnModification* action) {
    parent = action;
    if (subPattern)
        subPattern->SetParent(action);
}

void Describe(engine::TypeBuilder<SpawnPatternType>& type) {
    type.Name("Holdvane.SpawnPatternType");
    type.Value("Single", SpawnPatternType::Single)
        .Value("Ring", SpawnPatternType::Ring)
        .Value("Grid", SpawnPatternType::Grid)
        .Value("GridAdvanced", SpawnPatternType::GridAdvanced)
        .Value("Spline", SpawnPatternType::Spline)
        .Value("CustomPoints", SpawnPatternType::CustomPoints);
}

// A new kind needs a value here and a case in TraverseCells.
void Describe(engine::TypeBuilder<ArrayTransversionsTypes>& type) {
    type.Name("Holdvane.ArrayTransversionsTypes");
    type.Value("Basic", ArrayTransversionsTypes::Basic)
        .Value("BasicOffset", ArrayTransversionsTypes::BasicOffset)
        .Value("Diagonal", ArrayTransversionsTypes::Diagonal)
        .Value("DiagonalOffset", ArrayTransversionsTypes::DiagonalOffset)
        .Value("BoundingBox", ArrayTransversionsTypes::BoundingBox)
        .Value("BoundingBoxOffset", ArrayTransversionsTypes::BoundingBoxOffset)
        .Value("Cross", ArrayTransversionsTypes::Cross)
        .Value("PoT", ArrayTransversionsTypes::PoT)
        .Value("Odd", ArrayTransversionsTypes::Odd)
        .Value("Even", ArrayTransversionsTypes::Even)
        .Value("PoTI", ArrayTransversionsTypes::PoTI);
}

void RingSpawnPatternData::Describe(engine::TypeBuilder<RingSpawnPatternData>& type) {
    type.Name("Holdvane.RingSpawnPatternData");
    type.Base<SpawnPatternData>();
    type.Field("spawnAmount", &RingSpawnPatternData::spawnAmount);
    type.Field("spread", &RingSpawnPatternData::spread);
    type.Field("ringArc", &RingSpawnPatternData::ringArc);
    type.Field("centerOut", &RingSpawnPatternData::centerOut);
}

void GridSpawnPatternData::Describe(engine::TypeBuilder<GridSpawnPatternData>& type) {
    type.Name("Holdvane.GridSpawnPatternData");
    type.Base<SpawnPatternData>();
    type.Field("rows", &GridSpawnPatternData::rows);
    type.Field("cols", &GridSpawnPatternData::cols);
    type.Field("depth", &GridSpawnPatternData::depth);
    type.Field("xSpread", &GridSpawnPatternData::xSpread);
    type.Field("ySpread", &GridSpawnPatternData::ySpread);
    type.Field("zSpread", &GridSpawnPatternData::zSpread);
    type.Field("traversionType", &GridSpawnPatternData::traversionType);
    type.Field("centerOut", &GridSpawnPatternData::centerOut);
}

void GridMod::Describe(engine::TypeBuilder<GridMod>& type) {
    type.Name("Holdvane.GridMod");
    type.Field("xCount", &GridMod::xCount);
    type.Field("yCount", &GridMod::yCount);
    type.Field("zCount", &GridMod::zCount);
    type.Field("xOffset", &GridMod::xOffset);
    type.Field("yOffset", &GridMod::yOffset);
    type.Field("zOffset", &GridMod::zOffset);
    type.Field("xSize", &GridMod::xSize);
    type.Field("ySize", &GridMod::ySize);
    type.Field("zSize", &GridMod::zSize);
    type.Field("xEase", &GridMod::xEase);
    type.Field("yEase", &GridMod::yEase);
    type.Field("zEase", &GridMod::zEase);
    type.Field("anchor", &GridMod::anchor);
    type.Field("rotation", &GridMod::rotation);
    type.Field("rotationStrength", &GridMod::rotationStrength);
    type.Field("rotationEase", &GridMod::rotationEase);
    type.Field("easeX", &GridMod::easeX);
    type.Field("traversionType", &GridMod::traversionType);
}

void GridAdvancedSpawnPatternData::Describe(engine::TypeBuilder<GridAdvancedSpawnPatternData>& type) {
    type.Name("Holdvane.GridAdvancedSpawnPatternData");
    type.Base<SpawnPatternData>();
    type.Field("mod", &GridAdvancedSpawnPatternData::mod);
}

void SplineSpawnPatternData::Describe(engine::TypeBuilder<SplineSpawnPatternData>& type) {
    type.Name("Holdvane.SplineSpawnPatternData");
    type.Base<SpawnPatternData>();
    type.Field("spawnSpline", &SplineSpawnPatternData::spawnSpline);
}

// The data field is declared through the base record, and each derived record names that base in
// its own Describe.
void SpawnPattern::Describe(engine::TypeBuilder<SpawnPattern>& type) {
    type.Name("Holdvane.SpawnPattern");
    type.Field("spawnPatternType", &SpawnPattern::spawnPatternType);
    type.Field("spawnPatternData", &SpawnPattern::spawnPatternData);
    type.Field("applyDirection", &SpawnPattern::applyDirection);
    type.Field("positionOffset", &SpawnPattern::positionOffset);
    type.Field("rotationOffset", &SpawnPattern::rotationOffset);
    type.Field("subPattern", &SpawnPattern::subPattern);
}

} // namespace holdvane
