#include "bake/bake_step.h"
#include "engine/resources/json_value.h"
#include "garage/widgets/voxel_model_divider.h"
#include "voxel/objects/shapes/shape_model.h"
#include "voxel/storage/volume.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace bake {

namespace {

using engine::JsonValue;
using engine::Vector3;
using engine::Vector3Int;
using holdvane::DividerChunk;
using holdvane::VoxelModelDivider;

/// The same cut on every machine and every run.
std::uint32_t SeedOf(std::string_view id) {
    std::uint32_t hash = 2166136261u;
    for (const char c : id)
        hash = (hash ^ static_cast<std::uint8_t>(c)) * 16777619u;
    return hash;
}

/// Seeds spread over the car: each next one is the voxel farthest from those taken. Only voxels inside the body
/// are seeds, so that a lone stray voxel, which lies far from everything, does not become a piece of its own.
std::vector<Vector3Int> PickSeeds(const holdvane::VoxelPositionSet& voxels, int count, engine::Random& random) {
    std::vector<Vector3Int> all;
    for (const Vector3Int& at : voxels) {
        int solid = 0;
        for (const Vector3Int& step : DividerChunk::neighbours)
            solid += voxels.contains(at + step) ? 1 : 0;
        if (solid >= 5)
            all.push_back(at);
    }
    if (static_cast<int>(all.size()) < count) {
        all.clear();
        for (const Vector3Int& at : voxels)
            all.push_back(at);
    }
    std::vector<Vector3Int> seeds{all[static_cast<std::size_t>(random.Range(0, static_cast<int>(all.size())))]};
    std::vector<float> nearest(all.size(), std::numeric_limits<float>::max());
    while (static_cast<int>(seeds.size()) < count) {
        std::size_t farthest = 0;
        for (std::size_t i = 0; i < all.size(); ++i) {
            nearest[i] = std::min(nearest[i], glm::distance(Vector3(all[i]), Vector3(seeds.back())));
            if (nearest[i] > nearest[farthest])
                farthest = i;
        }
        seeds.push_back(all[farthest]);
    }
    return seeds;
}

/// Grows the pieces side by side, one voxel each in turn, until none can grow; what none reached goes to the piece
/// beside it, so that every voxel of the car lands in exactly one piece.
std::vector<std::vector<Vector3Int>> Divide(const holdvane::VoxelPositionSet& voxels, int count, std::uint32_t seed,
                                            float reach) {
    VoxelModelDivider divider(seed);
    divider.openList = voxels;
    divider.multiplierRange = reach;
    const auto take = [&](Vector3Int position) {
        divider.openList.erase(position);
        for (const auto& chunk : divider.chunks)
            chunk->RemoveFromPossibilities(position);
    };
    for (const Vector3Int& start : PickSeeds(voxels, count, divider.random)) {
        take(start);
        divider.chunks.push_back(std::make_unique<DividerChunk>(divider, start));
    }
    for (bool grew = true; grew;) {
        grew = false;
        for (const auto& chunk : divider.chunks)
            if (chunk->ExpandChunk()) {
                take(chunk->positions.back());
                grew = true;
            }
    }
    std::vector<std::vector<Vector3Int>> pieces;
    std::map<Vector3Int, std::size_t, holdvane::VoxelPositionLess> owner;
    for (const auto& chunk : divider.chunks) {
        for (const Vector3Int& position : chunk->positions)
            owner[position] = pieces.size();
        pieces.push_back(chunk->positions);
    }
    std::deque<Vector3Int> frontier;
    for (const auto& [position, piece] : owner)
        frontier.push_back(position);
    while (!frontier.empty()) {
        const Vector3Int at = frontier.front();
        frontier.pop_front();
        for (const Vector3Int& step : DividerChunk::neighbours) {
            const Vector3Int next = at + step;
            if (!divider.openList.erase(next))
                continue;
            owner[next] = owner[at];
            pieces[owner[at]].push_back(next);
            frontier.push_back(next);
        }
    }
    // Voxels that touch no other are few; they join the piece whose seed is nearest.
    for (const Vector3Int& loose : divider.openList) {
        std::size_t best = 0;
        for (std::size_t i = 1; i < pieces.size(); ++i)
            if (glm::distance(Vector3(loose), Vector3(pieces[i].front())) <
                glm::distance(Vector3(loose), Vector3(pieces[best].front())))
                best = i;
        pieces[best].push_back(loose);
    }
    return pieces;
}

/// The marker on the garage car's body, in the body's units: where the divided model is hung.
Vector3 MarkerOnBody(BakeJob& job, const std::string& id) {
    const JsonValue display = JsonValue::Parse(job.Read(fmt::format("templates/Prefabs/GarageVehicles/{}.json", id)));
    const auto named = [](const JsonValue& parent, std::string_view name) -> const JsonValue* {
        const JsonValue* children = parent.Find("children");
        if (children && children->IsArray())
            for (const JsonValue& child : children->AsArray())
                if (const JsonValue* own = child.Find("name"); own && own->IsText() && own->AsText() == name)
                    return &child;
        return nullptr;
    };
    const JsonValue* body = named(display, "Body");
    const JsonValue* marker = body ? named(*body, "ModelPosition") : nullptr;
    const JsonValue* position = marker ? marker->Find("position") : nullptr;
    if (!position || !position->IsArray() || position->AsArray().size() != 3)
        throw std::runtime_error(fmt::format(
            "templates/Prefabs/GarageVehicles/{}.json: \"Body/ModelPosition\" has no position to hang the chunks on",
            id));
    const JsonValue::Array& xyz = position->AsArray();
    return {xyz[0].AsFloat(), xyz[1].AsFloat(), xyz[2].AsFloat()};
}

/// One piece as a model of its own, cut to its box; `low` is where that box starts in the car's voxels.
holdvane::ShapeModel PieceModel(const holdvane::ShapeModel& car, const std::vector<Vector3Int>& piece,
                                Vector3Int& low) {
    low = piece.front();
    Vector3Int high = piece.front();
    for (const Vector3Int& at : piece)
        low = glm::min(low, at), high = glm::max(high, at);
    const Vector3Int size = high - low + Vector3Int(1);
    holdvane::ShapeModel model;
    model.settings = car.settings;
    model.voxelConfig = car.voxelConfig;
    model.collapse = car.collapse;
    holdvane::VoxelState& state = model.state;
    state.xSize = size.x, state.ySize = size.y, state.zSize = size.z;
    state.containsStates = state.containsColors = true;
    state.copiedStates.assign(static_cast<std::size_t>(state.VoxelCount()), 0);
    state.copiedColors.assign(static_cast<std::size_t>(state.VoxelCount()), 0);
    for (const Vector3Int& at : piece) {
        const auto from = static_cast<std::size_t>(car.state.Index(at.x, at.y, at.z));
        const Vector3Int local = at - low;
        const auto to = static_cast<std::size_t>(state.Index(local.x, local.y, local.z));
        state.copiedStates[to] = car.state.copiedStates[from];
        state.copiedColors[to] = car.state.copiedColors[from];
    }
    model.settings.xSize = size.x, model.settings.ySize = size.y, model.settings.zSize = size.z;
    model.settings.chunkSizeX = model.settings.chunkSizeY = model.settings.chunkSizeZ = 16;
    holdvane::Volume::FixConfigForBitwiseMath(model.settings);
    return model;
}

void BakeCar(BakeJob& job, const std::string& id, int count) {
    const holdvane::ShapeModel car = holdvane::ShapeProgram::Evaluate(job.Read(fmt::format("voxels/Cars/{}.json", id)));
    holdvane::VoxelPositionSet voxels;
    for (int x = 0; x < car.state.xSize; ++x)
        for (int y = 0; y < car.state.ySize; ++y)
            for (int z = 0; z < car.state.zSize; ++z)
                if (car.state.copiedStates[static_cast<std::size_t>(car.state.Index(x, y, z))] != 0)
                    voxels.insert({x, y, z});
    if (static_cast<int>(voxels.size()) < count * 4)
        throw std::runtime_error(fmt::format("\"{}\": {} voxels are too few for {} chunks", id, voxels.size(), count));
    // A piece reaches about twice the radius of a ball of its share of the voxels.
    const float reach = 2.f * std::cbrt(3.f * static_cast<float>(voxels.size()) / (4.f * 3.1416f * count)) + 2;
    const std::vector<std::vector<Vector3Int>> pieces = Divide(voxels, count, SeedOf(id), reach);

    const float voxel = car.settings.volumeWorldSize;
    const Vector3 marker = MarkerOnBody(job, id);
    std::string objects, children;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        Vector3Int low;
        const holdvane::ShapeModel model = PieceModel(car, pieces[i], low);
        const std::string name = fmt::format("Chunk{:02}", i);
        const std::vector<std::uint8_t> bytes = model.Encode();
        job.Write(fmt::format("Voxels/DividedCars/{}/{}.voxmodel", id, name),
                  std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        const Vector3 at = Vector3(low) * voxel - marker;
        objects += fmt::format(R"({}{{"gameObject": "@{}", "size": {}, "index": {}}})", i ? ", " : "", name,
                               pieces[i].size(), i);
        // Each piece sits at the model's origin, so that its home is the pose of the divided model itself.
        children += fmt::format(R"({}{{"name": "{}", "active": false, "children": [{{"name": "Voxels",
 "position": [{}, {}, {}], "components": {{"ShapeModelVolume": {{"model": "Voxels/DividedCars/{}/{}"}}}}}}]}})",
                                i ? ",\n" : "", name, at.x, at.y, at.z, id, name);
    }
    job.Write(fmt::format("Prefabs/DividedCars/{}.template", id),
              fmt::format(R"({{"name": "{0}", "components": {{"VoxelModelDividerController": {{"ID": "{0}",
 "objects": [{1}]}}}}, "children": [{2}]}})",
                          id, objects, children));
}

} // namespace

/// The cars collected in chunks: assets/Prefabs/DividedCars/CarsData.json lists them, and each gets its divided
/// model "Prefabs/DividedCars/<id>", its body from voxels/Cars/<id>.json cut into as many pieces as it has chunks,
/// each piece a model "Voxels/DividedCars/<id>/ChunkNN", hung where the garage car's "Body/ModelPosition" marks.
BakeStep DividedCarsStep() {
    return {"assets", "CarsData.json",
            [](BakeJob& job) {
                const std::string source = job.ReadSource();
                const JsonValue data = JsonValue::Parse(source);
                job.Write(job.ResourcePath() + "CarsData.asset", data.ToText());
                const JsonValue* cars = data.Find("carsData");
                if (!cars || !cars->IsArray())
                    throw std::runtime_error("\"carsData\": the list of cars is missing");
                for (std::size_t i = 0; i < cars->AsArray().size(); ++i) {
                    const JsonValue& car = cars->AsArray()[i];
                    const JsonValue* id = car.Find("ID");
                    const JsonValue* count = car.Find("chunksCount");
                    if (!id || !id->IsText() || id->AsText().empty())
                        throw std::runtime_error(fmt::format("carsData[{}].ID: a car id is missing", i));
                    if (!count || !count->IsNumber() || count->AsInteger() < 1)
                        throw std::runtime_error(fmt::format("carsData[{}].chunksCount: one chunk or more", i));
                    BakeCar(job, id->AsText(), static_cast<int>(count->AsInteger()));
                }
            },
            2};
}

} // namespace bake
