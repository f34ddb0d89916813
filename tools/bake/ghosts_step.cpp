/*
 * Builds a ghost model for each car out of the car's own templates. The step reads the material,
 * finds the car templates and hands each car's id on; the templates are then loaded as a chain
 * from the car to its bases, in which body, wheels and positions are looked up. The body's voxels
 * become a mesh, written as an asset of its own, while the wheels reuse the meshes that the car
 * names. The template that ties them together is written last, and anything required that is
 * absent throws with the place named.
 */
#include "bake/bake_step.h"
#include "engine/resources/json_value.h"
#include "voxel/objects/shapes/shape_model.h"

#include <fmt/format.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace bake {

namespace {

using engine::JsonValue;

constexpr std::string_view carsFolder = "templates/Prefabs/PerLevel/Vehicles";
// Every car must have all four, and their order here is the order of the entries in "wheelsTrans".
constexpr std::array<std::string_view, 4> wheelNames = {"WheelFL", "WheelFR", "WheelRL", "WheelRR"};

/// A car's template and the ones it extends, the car's own first.
std::vector<JsonValue> TemplateChain(BakeJob& job, std::string path) {
    std::vector<JsonValue> chain;
    // The limit of 8 levels also ends a chain of templates that extend each other in a circle.
    while (!path.empty() && chain.size() < 8) {
        chain.push_back(JsonValue::Parse(job.Read(fmt::format("templates/{}.json", path))));
        const JsonValue* extends = chain.back().Find("extends");
        // Copied out before the next push_back, which may move the values that `extends` points
        // into.
        path = extends && extends->IsText() ? extends->AsText() : std::string();
    }
    return chain;
}

// The result points into `parent` and lives only as long as it does. Of several children with the
// same name the first wins.
const JsonValue* Child(const JsonValue& parent, std::string_view name) {
    if (const JsonValue* children = parent.Find("children"); children && children->IsArray())
        for (const JsonValue& child : children->AsArray())
            if (const JsonValue* own = child.Find("name"); own && own->IsText() && own->AsText() == name)
                return &child;
    return nullptr;
}

/// The first value the chain gives at `path` of children, then `key` of that child.
const JsonValue* Lookup(const std::vector<JsonValue>& chain, std::initializer_list<std::string_view> path,
                        std::string_view key) {
    // A level that lacks the child or the key is passed over for the next one. The value found is
    // taken whole and not merged: if the car's own "Body" has "components", those of its bases are
    // not consulted. The result points into `chain`.
    for (const JsonValue& level : chain) {
        const JsonValue* at = &level;
        for (std::string_view name : path)
            if (!(at = at ? Child(*at, name) : nullptr))
                break;
        if (at)
            if (const JsonValue* value = at->Find(key))
                return value;
    }
    return nullptr;
}

// Gives the three numbers as JSON text, ready to be pasted into a template; `what` only names the
// place in the error.
std::string Vector(const JsonValue* value, std::string_view what) {
    if (!value || !value->IsArray() || value->AsArray().size() != 3)
        throw std::runtime_error(fmt::format("{}: no position", what));
    const JsonValue::Array& xyz = value->AsArray();
    return fmt::format("[{}, {}, {}]", xyz[0].AsFloat(), xyz[1].AsFloat(), xyz[2].AsFloat());
}

/// The outer faces of the body's voxels as a mesh of merged rectangles: each layer of each of the six directions is
/// covered by as few rectangles as the greedy sweep finds. A see-through shell needs no colours of its own; it
/// takes the ghost's tint.
std::string BodyMesh(const holdvane::ShapeModel& model) {
    const holdvane::VoxelState& state = model.state;
    const int size[3] = {state.xSize, state.ySize, state.zSize};
    const float voxel = model.settings.volumeWorldSize;
    // Outside the grid counts as empty, so voxels on its border get their faces and the neighbour
    // test below may step to -1 or one past the end.
    const auto solid = [&](int x, int y, int z) {
        if (x < 0 || y < 0 || z < 0 || x >= size[0] || y >= size[1] || z >= size[2])
            return false;
        return state.copiedStates[static_cast<std::size_t>(state.Index(x, y, z))] != 0;
    };
    std::string vertices, normals, triangles;
    int count = 0;
    for (int axis = 0; axis < 3; ++axis) {
        // The cyclic order makes u cross v point along +axis for all three axes (0 gives 1 and 2,
        // 1 gives 2 and 0), so one winding rule serves them all.
        const int u = (axis + 1) % 3, v = (axis + 2) % 3;
        for (int side = -1; side <= 1; side += 2) {
            for (int layer = 0; layer < size[axis]; ++layer) {
                // Holds char and not bool, because cell() hands out references to the elements,
                // which vector<bool> cannot give.
                std::vector<char> face(static_cast<std::size_t>(size[u]) * static_cast<std::size_t>(size[v]), 0);
                // A face of the layer by its row and column, counted in the index type.
                const auto cell = [&](int row, int column) -> char& {
                    return face[static_cast<std::size_t>(row) * static_cast<std::size_t>(size[v]) +
                                static_cast<std::size_t>(column)];
                };
                for (int a = 0; a < size[u]; ++a)
                    for (int b = 0; b < size[v]; ++b) {
                        int at[3], next[3];
                        at[axis] = layer, at[u] = a, at[v] = b;
                        next[axis] = layer + side, next[u] = a, next[v] = b;
                        // A face exists where a full voxel meets an empty one in this direction.
                        // Only the next voxel is asked, so a hollow closed inside the body gets
                        // faces too.
                        cell(a, b) = solid(at[0], at[1], at[2]) && !solid(next[0], next[1], next[2]);
                    }
                for (int a = 0; a < size[u]; ++a)
                    for (int b = 0; b < size[v]; ++b) {
                        if (!cell(a, b))
                            continue;
                        // Grows along v first, then along u for as long as the whole next strip is
                        // set. With (0,0), (0,1) and (1,0) set, the first rectangle takes the two
                        // cells of row 0 and stops, since (1,1) is missing; (1,0) then becomes a
                        // rectangle of its own.
                        int height = 1;
                        while (b + height < size[v] && cell(a, b + height))
                            ++height;
                        int width = 1;
                        // The width rises only after a full strip has passed; a failed strip adds
                        // 0 and ends the loop.
                        for (bool grows = true; grows && a + width < size[u]; width += grows ? 1 : 0)
                            for (int k = 0; k < height && grows; ++k)
                                grows = cell(a + width, b + k) != 0;
                        // Cleared so that the sweep does not cover these faces a second time.
                        for (int i = 0; i < width; ++i)
                            for (int k = 0; k < height; ++k)
                                cell(a + i, b + k) = 0;
                        // Voxel `layer` spans from layer to layer + 1: for layer 3 the positive
                        // side lies at 4 and the negative side at 3.
                        const float plane = static_cast<float>(side > 0 ? layer + 1 : layer);
                        const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
                        // Each rectangle gets four vertices of its own, even where it touches
                        // another, so that its normal stays flat. Positions are measured from the
                        // grid's corner and scaled from voxels to the model's units.
                        for (const auto& corner : corners) {
                            float p[3];
                            p[axis] = plane;
                            p[u] = static_cast<float>(a) + corner[0] * static_cast<float>(width);
                            p[v] = static_cast<float>(b) + corner[1] * static_cast<float>(height);
                            float n[3] = {0, 0, 0};
                            n[axis] = static_cast<float>(side);
                            vertices +=
                                fmt::format("{}[{},{},{}]", count ? "," : "", p[0] * voxel, p[1] * voxel, p[2] * voxel);
                            normals += fmt::format("{}[{},{},{}]", count ? "," : "", n[0], n[1], n[2]);
                            ++count;
                        }
                        // The four corners just added start here; two triangles share the diagonal
                        // from the first to the third.
                        const int first = count - 4;
                        // Wound so that the face looks along its normal; the shell is drawn from both sides anyway.
                        if (side > 0)
                            triangles += fmt::format("{}{},{},{},{},{},{}", triangles.empty() ? "" : ",", first,
                                                     first + 1, first + 2, first, first + 2, first + 3);
                        else
                            triangles += fmt::format("{}{},{},{},{},{},{}", triangles.empty() ? "" : ",", first,
                                                     first + 2, first + 1, first, first + 3, first + 2);
                    }
            }
        }
    }
    // Also reached when a side of the grid is 0, as no layer is then swept.
    if (count == 0)
        throw std::runtime_error("the body has no voxels");
    return fmt::format(R"({{"$type": "Mesh", "vertices": [{}], "normals": [{}], "submeshes": [[{}]]}})", vertices,
                       normals, triangles);
}

void BakeGhost(BakeJob& job, const std::string& id, const std::string& material) {
    // Has to outlive every pointer that Lookup returns below, as they all point into it.
    const std::vector<JsonValue> chain = TemplateChain(job, fmt::format("Prefabs/PerLevel/Vehicles/{}/Normal/Car", id));
    const std::string where = fmt::format("{}/{}/Normal/Car.json", carsFolder, id);
    const JsonValue* components = Lookup(chain, {"Body"}, "components");
    const JsonValue* volume = components ? components->Find("ShapeModelVolume") : nullptr;
    const JsonValue* model = volume ? volume->Find("model") : nullptr;
    if (!model || !model->IsText() || !model->AsText().starts_with("Voxels/"))
        throw std::runtime_error(fmt::format("{}: \"Body\" shows no voxel model", where));
    // "Voxels/" is 7 characters long, so "Voxels/Cars/Van" is read from "voxels/Cars/Van.json".
    // Paths that the program asks for through the callback carry neither folder nor extension.
    const holdvane::ShapeModel body = holdvane::ShapeProgram::Evaluate(
        job.Read(fmt::format("voxels/{}.json", model->AsText().substr(7))),
        [&job](const std::string& path) { return job.Read(fmt::format("voxels/{}.json", path)); });
    job.Write(fmt::format("Meshes/Ghosts/{}.asset", id), BodyMesh(body));

    std::string wheels, references;
    for (std::string_view wheel : wheelNames) {
        const JsonValue* tyre = Lookup(chain, {wheel, "Model", "Tyre"}, "components");
        const JsonValue* renderer = tyre ? tyre->Find("MeshRenderer") : nullptr;
        const JsonValue* mesh = renderer ? renderer->Find("mesh") : nullptr;
        if (!mesh || !mesh->IsText())
            throw std::runtime_error(fmt::format("{}: \"{}/Model/Tyre\" shows no mesh", where, wheel));
        // Starts with a comma because the wheels follow directly after "Body" in the list of
        // children.
        wheels +=
            fmt::format(R"(,
    {{"name": "{0}", "position": {1}, "children": [{{"name": "Model", "children": [{{"name": "Tyre",
      "components": {{"MeshRenderer": {{"mesh": "{2}", "materials": ["{3}"], "shadowCasting": "Off"}}}}}}]}}]}})",
                        wheel, Vector(Lookup(chain, {wheel}, "position"), fmt::format("{}: \"{}\"", where, wheel)),
                        mesh->AsText(), material);
        // Must match the "Model" child that is written for the same wheel above.
        references += fmt::format(R"({}"@{}/Model")", references.empty() ? "" : ", ", wheel);
    }
    job.Write(fmt::format("Ghosts/Ghost_{}.template", id),
              fmt::format(R"({{"name": "Ghost_{0}",
  "components": {{"OstivGhost.GhostPlayer": {{"bodyTrans": "@", "wheelsTrans": [{1}]}}}},
  "children": [
    {{"name": "Body", "position": {2},
     "components": {{"MeshRenderer": {{"mesh": "Meshes/Ghosts/{0}", "materials": ["{3}"], "shadowCasting": "Off"}}}}}}{4}
  ]}})",
                          id, references, Vector(Lookup(chain, {"Body"}, "position"), where + ": \"Body\""), material,
                          wheels));
}

} // namespace

/// The see-through ghost car of every car: assets/Ghosts/GhostCars.json names the ghosts' material, and each car
/// under templates/Prefabs/PerLevel/Vehicles/<id>/Normal/ gets "Ghosts/Ghost_<id>", its voxel body's outer shell
/// as the mesh "Meshes/Ghosts/<id>" where the car has its body, and its four wheels' tyres where the car has them.
/// Nothing of it collides, so the ghost drives through whatever stands in its way.
BakeStep GhostCarsStep() {
    return {"assets", "GhostCars.json", [](BakeJob& job) {
                const JsonValue settings = JsonValue::Parse(job.ReadSource());
                const JsonValue* material = settings.Find("material");
                if (!material || !material->IsText() || material->AsText().empty())
                    throw std::runtime_error("\"material\": the ghosts' material is missing");
                for (const std::filesystem::path& file : job.List(carsFolder, "Car.json")) {
                    const std::filesystem::path relative = file.lexically_relative(carsFolder);
                    // For "Van/Normal/Car.json" the parent folder is "Normal" and the first part,
                    // "Van", is the id. Cars in folders of another name get no ghost.
                    if (relative.parent_path().filename() != "Normal")
                        continue;
                    BakeGhost(job, relative.begin()->string(), material->AsText());
                }
            }};
}

} // namespace bake
