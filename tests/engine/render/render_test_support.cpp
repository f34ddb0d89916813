/*
 * Prepares the engine for tests that draw and gives them ways to look at the result. Setting up
 * copies the shaders and a scene into the test's content, resets the settings shared by the
 * process, starts the engine and then checks for graphics. Pixel lookups work on the stored frame,
 * which a test has to read from the window first. A separate helper builds voxel quads for testing
 * packed meshes.
 */
#include "render_test_support.h"

#include "engine/render/camera.h"
#include "engine/render/quality.h"
#include "engine/render/render_settings.h"
#include "engine/render/window.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene.h"

#include <fstream>
#include <sstream>

namespace engine {

std::filesystem::path SourceContent() {
    std::error_code error;
    // Starts from the program's own place and not the working directory, so tests can be run from
    // anywhere. From /a/build/bin it tries /a/build/bin, /a/build and /a. If the link cannot be
    // read the path is empty, the loop is skipped and the failure below is reported.
    auto folder = std::filesystem::read_symlink("/proc/self/exe", error).parent_path();
    for (; !folder.empty() && folder != folder.parent_path(); folder = folder.parent_path())
        if (std::filesystem::exists(folder / "content" / "shaders"))
            return folder / "content";
    ADD_FAILURE() << "No content/shaders above the test program";
    return {};
}

DrawingTest::DrawingTest() {
    // Chosen in the constructor, so the options are there before SetUp starts the engine. Tests
    // rely on the size: (160, 90) is the middle of the window.
    options.video = EngineOptions::Video::Offscreen;
    options.width = 320;
    options.height = 180;
}

void DrawingTest::SetUp() {
    const auto content = SourceContent();
    const auto copy = [&](const std::filesystem::path& from, const std::filesystem::path& to) {
        // Binary mode passes the bytes on unchanged.
        std::ifstream in(from, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        WriteContent(to.string(), text.str());
    };
    // Keeps the folders below shaders, so shaders/A/B.glsl becomes Shaders/A/B.glsl, with the
    // capital that content paths use.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(content / "shaders")) {
        const auto extension = entry.path().extension();
        if (extension == ".shader" || extension == ".glsl")
            copy(entry.path(), "Shaders" / std::filesystem::relative(entry.path(), content / "shaders"));
    }
    copy(content / "scenes" / "showcase.json", "Scenes/showcase.scene");
    // The look and the quality level belong to the process; each test starts from the defaults.
    RenderSettings::Current() = RenderSettings();
    QualitySettings::SetLevel("High");
    // Runs after the files and settings are in place; the window can be asked for only after it.
    EngineTest::SetUp();
    ASSERT_TRUE(Engine::System<Window>().HasGraphics()) << "no OpenGL ES 3.0 context could be made offscreen";
}

bool DrawingTest::LoadScene(std::string_view name) {
    return static_cast<bool>(Scenes::Load(name));
}

Color32 DrawingTest::PixelAt(int x, int y) const {
    const Vector2Int size = Engine::System<Window>().Size();
    // A point outside the picture gives the nearest border pixel and no error: x = 400 reads
    // column 319.
    x = std::clamp(x, 0, size.x - 1);
    y = std::clamp(y, 0, size.y - 1);
    // Rows follow one another, so (160, 90) in a window 320 wide is entry 90 * 320 + 160 = 28960.
    // With no frame read yet, at throws.
    return frame.at(static_cast<std::size_t>(y) * static_cast<std::size_t>(size.x) + static_cast<std::size_t>(x));
}

Vector2 DrawingTest::ScreenOf(const Camera& camera, const Vector3& world) const {
    const Vector3 screen = camera.WorldToScreenPoint(world);
    return {screen.x, screen.y};
}

std::filesystem::path DrawingTest::SaveFrame(std::string_view name) const {
    const auto folder = std::filesystem::current_path() / "pictures";
    const auto file = folder / (std::string(name) + ".png");
    // Saves what the window holds, not the frame member, so the two can differ if frames ran since
    // the last read.
    Engine::System<Window>().SaveScreenshot(file);
    return file;
}

PackedChunkFrame PackedQuads::Frame(float voxelSize, bool withOcclusion) const {
    // The three offsets differ, so a mesh that mixes up two axes gets wrong positions and fails
    // the comparison.
    return {.voxelSize = voxelSize,
            .maxSize = 16,
            .xOffset = 16,
            .yOffset = 40,
            .zOffset = 8,
            .withOcclusion = withOcclusion,
            .textures = textures};
}

PackedQuads MakePackedQuads() {
    PackedQuads quads;
    for (int side = 0; side < 6; ++side)
        for (int texture = 0; texture < 2; ++texture) {
            // Sizes vary with side and texture, from 2 to 4 wide and 3 or 4 high, so the quads are
            // not all alike.
            const int width = 2 + side % 3, height = 3 + texture;
            Vector3 first, second;
            QuadEdges(side, width, height, first, second);
            const Vector3 start(1 + side * 2, 1 + texture * 7, 2 + side);
            // Taken before the four corners are added, so it is the number of the first one: 8 for
            // the third quad, whose indices 0, 2, 3 become 8, 10, 11.
            const auto base = static_cast<std::uint16_t>(quads.vertices.size());
            for (int corner = 0; corner < 4; ++corner) {
                // Walks around the quad: the start, then along first, then along both edges, then
                // along second alone.
                const Vector3 place =
                    start + (corner == 1 || corner == 2 ? first : Vector3(0)) + (corner >= 2 ? second : Vector3(0));
                PackedVoxelVertex vertex;
                vertex.x = static_cast<std::uint8_t>(place.x);
                vertex.y = static_cast<std::uint8_t>(place.y);
                vertex.z = static_cast<std::uint8_t>(place.z);
                // The side fills the low three bits and the corner sits above them: side 5, corner
                // 2 gives 5 + 16 = 21.
                vertex.sideAndCorner = static_cast<std::uint8_t>(side | corner << 3);
                vertex.width = static_cast<std::uint8_t>(width);
                vertex.height = static_cast<std::uint8_t>(height);
                vertex.texture = static_cast<std::uint8_t>(texture);
                // Red tells the corners apart and green the sides. The extremes are 210 and 105,
                // so neither leaves the range of a byte.
                vertex.color = Color32(static_cast<std::uint8_t>(150 + 20 * corner),
                                       static_cast<std::uint8_t>(255 - 30 * side), 200, 255);
                quads.vertices.push_back(vertex);
            }
            // Two triangles, then the same two in reverse order, so the quad can be seen from both
            // sides.
            const std::uint16_t both[] = {0, 1, 2, 0, 2, 3, 0, 2, 1, 0, 3, 2};
            // Indices are sorted into one list for each texture but count through all the
            // vertices, up to 47.
            for (const std::uint16_t index : both)
                quads.triangles[texture].push_back(static_cast<std::uint16_t>(base + index));
        }
    return quads;
}

} // namespace engine
