/*
 * Checks mesh data without drawing anything: the built-in shapes, editing, packed voxel vertices
 * and meshes read from content. A parameterized test holds each built-in shape to the same rules
 * of winding, normals and bounds. The editing tests feed a mesh good and bad data and watch its
 * version, its lists and the error log. A refused change must log one error and leave version and
 * triangles as they were, while an accepted one gives a new version.
 */
#include "engine/reflect/copy.h"
#include "engine/render/mesh.h"
#include "render_test_support.h"
#include "support/engine_test.h"

namespace engine {
namespace {

struct Primitive {
    const char* name;
    // A function and not a mesh, so nothing is built until the test body calls it.
    std::shared_ptr<Mesh> (*make)();
    // Half the size along each axis: 0.5 stands for a shape one unit wide, and the flat quad has 0
    // in z.
    Vector3 extents;
};

class PrimitiveTest : public ::testing::TestWithParam<Primitive> {};

TEST_P(PrimitiveTest, FacesOutwardsWithFittingNormalsAndBounds) {
    const auto mesh = GetParam().make();
    EXPECT_TRUE(Approximately(mesh->BoundsExtents(), GetParam().extents));
    EXPECT_TRUE(Approximately(mesh->BoundsCenter(), Vector3(0)));
    // The loop below looks up normals by vertex index, so a shorter list has to end the test here.
    ASSERT_EQ(mesh->Normals().size(), mesh->Vertices().size());
    ASSERT_EQ(mesh->Uvs().size(), mesh->Vertices().size());
    const auto triangles = mesh->Triangles();
    // Without triangles the loop would check nothing and the test would pass.
    ASSERT_GT(triangles.size(), 0u);
    for (std::size_t i = 0; i < triangles.size(); i += 3) {
        const Vector3 a = mesh->Vertices()[triangles[i]], b = mesh->Vertices()[triangles[i + 1]],
                      c = mesh->Vertices()[triangles[i + 2]];
        // The corners (0, 0, 0), (0, 1, 0), (1, 0, 0) give (0, 0, -1), so that order faces
        // backwards along z. The length is twice the triangle's area, and one with almost no area
        // has no direction worth comparing.
        const Vector3 facing = Cross(b - a, c - a);
        if (SquaredLength(facing) < 1e-12f)
            continue; // the sphere's poles
        // A triangle faces along (b - a) x (c - a), which is where its vertex normals point.
        EXPECT_GT(Dot(facing, mesh->Normals()[triangles[i]]), 0) << GetParam().name << " triangle " << i / 3;
    }
}

// The last argument names each case after its shape. GoogleTest needs these names to be unique and
// made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Builtins, PrimitiveTest,
                         ::testing::Values(Primitive{"cube", &Mesh::Cube, Vector3(0.5f)},
                                           Primitive{"sphere", &Mesh::Sphere, Vector3(0.5f)},
                                           Primitive{"quad", &Mesh::Quad, Vector3(0.5f, 0.5f, 0)}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MeshTest, TheQuadFacesACameraThatLooksAlongZ) {
    EXPECT_TRUE(Approximately(Mesh::Quad()->Normals()[0], Axis::back));
}

class MeshEditTest : public EngineTest {};

TEST_F(MeshEditTest, APackedMeshGivesItsFloatsThroughTheUnpackingAndTurnsToFloatsWhenChanged) {
    const PackedQuads quads = MakePackedQuads();
    // The spans point into quads and hold no indices themselves, so quads has to outlive their
    // use.
    const std::span<const std::uint16_t> lists[] = {quads.triangles[0], quads.triangles[1]};
    Mesh mesh;
    ASSERT_TRUE(mesh.SetPackedVoxels(quads.vertices, lists, quads.Frame(0.25f, true)));
    ASSERT_TRUE(mesh.IsPacked());
    EXPECT_EQ(mesh.VertexCount(), static_cast<int>(quads.vertices.size()));
    EXPECT_EQ(mesh.SubmeshCount(), 2);
    // 12 quads of 12 indices each make 144 indices, split evenly over the two lists, so 48
    // triangles.
    EXPECT_EQ(mesh.TriangleCount(), static_cast<int>(quads.triangles[0].size() + quads.triangles[1].size()) / 3);

    // Copied before mesh has been asked for any floats, so the loop also proves that a copy of a
    // packed mesh unpacks to the same values.
    const Mesh copy(mesh);
    for (const Mesh* each : {static_cast<const Mesh*>(&mesh), &copy}) {
        ASSERT_EQ(each->Vertices().size(), quads.vertices.size());
        const PackedChunkFrame frame = quads.Frame(0.25f, true);
        // Starts inside out, so the first vertex sets both corners and the rest can only widen
        // them.
        Vector3 low(1e9f), high(-1e9f);
        for (std::size_t i = 0; i < quads.vertices.size(); ++i) {
            // Unpack is the reference, compared exactly and not approximately, so the mesh has to
            // arrive at the very same floats.
            const UnpackedVoxelVertex expected = Unpack(quads.vertices[i], frame);
            EXPECT_EQ(each->Vertices()[i], expected.position);
            EXPECT_EQ(each->Normals()[i], expected.normal);
            EXPECT_EQ(each->Uvs()[i], expected.uv);
            EXPECT_EQ(each->Colors()[i], expected.color);
            low = glm::min(low, expected.position);
            high = glm::max(high, expected.position);
        }
        EXPECT_EQ(each->BoundsMin(), low);
        EXPECT_EQ(each->BoundsMax(), high);
        for (int s = 0; s < 2; ++s)
            EXPECT_TRUE(std::ranges::equal(each->Triangles(s), quads.triangles[s]));
        // Widens the 16-bit indices and joins the lists in submesh order. Nothing is added to the
        // second list, as both index the same vertices.
        std::vector<std::uint32_t> all(quads.triangles[0].begin(), quads.triangles[0].end());
        all.insert(all.end(), quads.triangles[1].begin(), quads.triangles[1].end());
        EXPECT_EQ(each->AllTriangles(), all);
    }

    // Copied field by field, as content is written, it goes as its floats.
    Mesh fresh;
    // A new mesh whose floats were never read, so DeepCopy has to get them from the packed data.
    ASSERT_TRUE(fresh.SetPackedVoxels(quads.vertices, lists, quads.Frame(0.25f, true)));
    const Mesh fields = DeepCopy(fresh);
    EXPECT_FALSE(fields.IsPacked());
    EXPECT_TRUE(std::ranges::equal(fields.Uvs(), copy.Uvs()));
    EXPECT_TRUE(std::ranges::equal(fields.Triangles(1), quads.triangles[1]));

    // A change keeps every other value and leaves the floats as the mesh's data.
    const std::vector<Vector3> positions(mesh.Vertices().begin(), mesh.Vertices().end());
    const std::vector<Color32> white(positions.size(), Color32(255, 255, 255, 255));
    const auto version = mesh.Version();
    mesh.SetColors(white);
    EXPECT_FALSE(mesh.IsPacked());
    EXPECT_NE(mesh.Version(), version);
    EXPECT_TRUE(std::ranges::equal(mesh.Vertices(), positions));
    EXPECT_EQ(mesh.Colors()[3], Color32(255, 255, 255, 255));
    EXPECT_EQ(mesh.SubmeshCount(), 2);
    EXPECT_TRUE(std::ranges::equal(mesh.Triangles(1), quads.triangles[1]));

    mesh.Clear();
    EXPECT_EQ(mesh.VertexCount(), 0);
    EXPECT_FALSE(mesh.IsPacked());
}

TEST_F(MeshEditTest, RefusesPackedVoxelsThatDoNotFitAndTakesTooManyTexturesAsFloats) {
    PackedQuads quads = MakePackedQuads();
    Mesh mesh;
    const std::span<const std::uint16_t> good[] = {quads.triangles[0]};
    ASSERT_TRUE(mesh.SetPackedVoxels(quads.vertices, good, quads.Frame(1, false)));
    const auto version = mesh.Version();

    // With 48 vertices the valid indices are 0 to 47, and 48 is the first one outside.
    const std::uint16_t outside[] = {0, 1, static_cast<std::uint16_t>(quads.vertices.size())};
    const std::uint16_t partial[] = {0, 1};
    const std::span<const std::uint16_t> bad[][1] = {{outside}, {partial}};
    for (const auto& lists : bad)
        EXPECT_FALSE(mesh.SetPackedVoxels(quads.vertices, lists, quads.Frame(1, false)));
    // One more than the 65535 that a 16-bit number can hold.
    const std::vector<PackedVoxelVertex> tooMany(65536);
    EXPECT_FALSE(mesh.SetPackedVoxels(tooMany, {}, quads.Frame(1, false)));
    // One error for each refused call: the two bad lists and the oversized vertex array. Take also
    // empties the log, so a later count starts from nothing.
    EXPECT_EQ(log.Take(LogLevel::Error).size(), 3u);
    EXPECT_EQ(mesh.Version(), version);
    EXPECT_EQ(mesh.VertexCount(), static_cast<int>(quads.vertices.size()));
    EXPECT_TRUE(std::ranges::equal(mesh.PackedTriangles(0), quads.triangles[0]));

    // More textures than a draw takes: the same vertices, in floats.
    quads.textures.resize(Mesh::maxPackedTextures + 1, VoxelTexture{Vector4(0.25f, 0, 0.5f, 0.5f), false});
    for (PackedVoxelVertex& vertex : quads.vertices)
        vertex.texture = static_cast<std::uint8_t>(Mesh::maxPackedTextures);
    // Has to follow the resize, as Frame passes on the textures that quads has at the time of the
    // call.
    const PackedChunkFrame crowded = quads.Frame(1, false);
    // True means the data was taken, not that it stayed packed; ask IsPacked for that.
    ASSERT_TRUE(mesh.SetPackedVoxels(quads.vertices, good, crowded));
    EXPECT_FALSE(mesh.IsPacked());
    ASSERT_EQ(mesh.VertexCount(), static_cast<int>(quads.vertices.size()));
    for (std::size_t i = 0; i < quads.vertices.size(); ++i) {
        EXPECT_EQ(mesh.Vertices()[i], Unpack(quads.vertices[i], crowded).position);
        EXPECT_EQ(mesh.Uvs()[i], Unpack(quads.vertices[i], crowded).uv);
    }
    EXPECT_TRUE(std::ranges::equal(mesh.Triangles(0), quads.triangles[0]));
}

TEST_F(MeshEditTest, RefusesTrianglesThatDoNotFitAndKeepsTheOldOnes) {
    Mesh mesh;
    const Vector3 corners[] = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}};
    mesh.SetVertices(corners);
    const int good[] = {0, 1, 2};
    ASSERT_TRUE(mesh.SetTriangles(good));
    const auto version = mesh.Version();
    const int outside[] = {0, 1, 3};
    const int partial[] = {0, 1};
    EXPECT_FALSE(mesh.SetTriangles(outside));
    EXPECT_FALSE(mesh.SetTriangles(partial));
    EXPECT_EQ(log.Take(LogLevel::Error).size(), 2u);
    EXPECT_EQ(mesh.TriangleCount(), 1);
    // An unchanged version tells whoever compares versions that there is nothing new to pick up.
    EXPECT_EQ(mesh.Version(), version);
    // The mesh has one submesh, numbered 0, so asking for the next one throws and does not return
    // an empty list.
    EXPECT_THROW(mesh.Triangles(1), std::out_of_range);
}

TEST_F(MeshEditTest, FewerVerticesDropTheTrianglesAndListsThatNoLongerFit) {
    Mesh mesh;
    const Vector3 corners[] = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 0}};
    mesh.SetVertices(corners);
    const Color32 colors[] = {Color32(), Color32(), Color32(), Color32()};
    mesh.SetColors(colors);
    mesh.SetSubmeshCount(2);
    const int first[] = {0, 1, 2};
    const int second[] = {1, 3, 2};
    mesh.SetTriangles(first, 0);
    mesh.SetTriangles(second, 1);
    // Vertex 3 goes away. The list {1, 3, 2} uses it and is emptied as a whole, while {0, 1, 2}
    // still fits and stays. Four colours no longer match three vertices, so they go too, all with
    // a single error.
    mesh.SetVertices(std::span(corners, 3));
    EXPECT_EQ(mesh.Triangles(0).size(), 3u);
    EXPECT_TRUE(mesh.Triangles(1).empty());
    EXPECT_TRUE(mesh.Colors().empty());
    EXPECT_EQ(log.Take(LogLevel::Error).size(), 1u);
    const Vector3 wrongCount[] = {{0, 0, 1}};
    mesh.SetNormals(wrongCount);
    // One normal for three vertices is refused, which leaves the mesh without normals.
    EXPECT_TRUE(mesh.Normals().empty());
    EXPECT_EQ(log.Take(LogLevel::Error).size(), 1u);
}

TEST_F(MeshEditTest, KeepsACpuCopyForCollidersAndMarksEachChange) {
    const auto mesh = Mesh::MakeBox({2, 4, 6});
    EXPECT_TRUE(Approximately(mesh->BoundsExtents(), Vector3(1, 2, 3)));
    // Six faces of two triangles give 36 indices. The 24 vertices checked below are four for each
    // face, so faces share no corners and each can have its own normal.
    EXPECT_EQ(mesh->AllTriangles().size(), 36u);
    const auto before = mesh->Version();
    mesh->RecalculateNormals();
    EXPECT_NE(mesh->Version(), before);
    for (const Vector3& normal : mesh->Normals())
        EXPECT_NEAR(Length(normal), 1, 1e-5f);
    Mesh copy = *mesh;
    copy.Clear();
    EXPECT_EQ(mesh->VertexCount(), 24) << "a copy has data of its own";
    // A cleared mesh still has one submesh, not none.
    EXPECT_EQ(copy.SubmeshCount(), 1);
}

} // namespace
} // namespace engine

#include "engine/resources/resources.h"

namespace engine {
namespace {

TEST_F(MeshEditTest, AMeshAssetIsReadFromContentAndABrokenOneIsRefusedByName) {
    WriteContent("Meshes/Wedge.asset", R"({"$type": "Mesh", "vertices": [[0, 0, 0], [0, 1, 0], [2, 0, 0]],
                                          "colors": ["#ff0000", "#00ff00", "#0000ff"], "submeshes": [[0, 1, 2]]})");
    // The only valid index is 0, so 1 is the first that does not fit, and the error has to name it
    // along with the asset.
    WriteContent("Meshes/Broken.asset", R"({"$type": "Mesh", "vertices": [[0, 0, 0]], "submeshes": [[0, 1, 2]]})");
    const auto wedge = Resources::Load<Mesh>("Meshes/Wedge");
    ASSERT_TRUE(wedge);
    EXPECT_TRUE(Approximately(wedge->BoundsMax(), Vector3(2, 1, 0)));
    EXPECT_EQ(wedge->Colors()[1], Color32(0, 255, 0));
    // Compares pointers: the built-in name gives the very mesh that Mesh::Cube returns, so a
    // change to it would show wherever it is used.
    EXPECT_EQ(Resources::Load<Mesh>("Builtin/Cube"), Mesh::Cube());
    EXPECT_FALSE(Resources::Load<Mesh>("Meshes/Broken"));
    const auto errors = log.Take(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_THAT(errors[0], ::testing::HasSubstr("Broken"));
    EXPECT_THAT(errors[0], ::testing::HasSubstr("triangle index 1"));
}

} // namespace
} // namespace engine
