/*
 * Draws SVG sources as PNG pictures with the external program rsvg-convert, one by one for
 * textures and packed into a shared atlas for sprites. Either job draws into a Scratch folder,
 * loads the result to prove it readable, and passes the final bytes to BakeJob::Write, so that the
 * baker knows of them. For an atlas, the drawn sizes feed Pack, whose places go both into the
 * picture and into the asset that describes it. The functions at the end tie this work to folders
 * and suffixes.
 */
#include "bake/bake_step.h"
#include "engine/render/texture.h"
#include "engine/resources/json_value.h"

#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace bake {

namespace {

namespace fs = std::filesystem;

/// A folder of its own for one job's pictures, removed afterwards.
class Scratch {
public:
    Scratch() {
        // mkdtemp replaces the six X in place, so afterwards `pattern` holds the name of the
        // folder it made.
        std::string pattern = (fs::temp_directory_path() / "holdvane-atlas-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("cannot make a folder for the atlas's pictures");
        path = pattern;
    }
    // Runs as well when a step throws halfway. The error code keeps remove_all from throwing out
    // of the destructor, so a folder that cannot be removed does not fail the job.
    ~Scratch() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    fs::path path;
};

// Makes one shell word of a path. Between single quotes the shell takes every character as it is
// except the quote itself, which is written by closing, adding an escaped quote and opening again:
// it's becomes 'it'\''s'.
std::string Quoted(const fs::path& path) {
    std::string quoted = "'";
    for (const char c : path.string())
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// One sprite between drawing and writing. Its border is kept as the source gives it, before
// scaling, while `x` and `y` are atlas pixels that Pack fills in.
struct Placed {
    std::string name;
    std::shared_ptr<engine::Texture2D> picture;
    std::array<float, 4> border{}; ///< units: left, bottom, right, top
    int x = 0, y = 0;
};

/// Shelves of pictures, tallest first, in a square atlas of the smallest power of two that holds them all.
int Pack(std::vector<Placed>& sprites) {
    // Pixels kept free between neighbours and along the edges of the atlas.
    constexpr int padding = 2;
    std::sort(sprites.begin(), sprites.end(),
              [](const Placed& a, const Placed& b) { return a.picture->Height() > b.picture->Height(); });
    // Each size starts over and overwrites the places of the failed try. At 64, pictures of 40x30
    // and 20x10 go to (2, 2) and (2, 34): the second would need 44 + 20 + 2 = 66 in the first row,
    // so it opens a shelf at 2 + 30 + 2. Without sprites the answer is 64.
    for (int size = 64; size <= 4096; size *= 2) {
        int x = padding, y = padding, shelf = 0;
        bool fits = true;
        for (Placed& sprite : sprites) {
            const int w = sprite.picture->Width(), h = sprite.picture->Height();
            if (x + w + padding > size)
                x = padding, y += shelf + padding, shelf = 0;
            // The width is tested without `x`, as a picture wider than the atlas does not fit on a
            // fresh shelf either.
            if (w + 2 * padding > size || y + h + padding > size) {
                fits = false;
                break;
            }
            sprite.x = x;
            sprite.y = y;
            x += w + padding;
            shelf = std::max(shelf, h);
        }
        if (fits)
            return size;
    }
    throw std::runtime_error("the sprites do not fit in an atlas of 4096 pixels");
}

/// "sprites/Ui.json" lists the SVG files of the atlas "Sprites/Ui": each is rasterised with rsvg-convert at the
/// atlas's scale and packed into "Sprites/UiAtlas.png", and the sprites' places go to "Sprites/Ui.asset".
void BakeAtlas(BakeJob& job) {
    const engine::JsonValue source = engine::JsonValue::Parse(job.ReadSource());
    const float scale = source.Find("scale") ? source.At("scale").AsFloat() : 1;
    // Written as a negation so that a value that is not a number is refused too.
    if (!(scale > 0 && scale <= 16))
        throw std::runtime_error("\"scale\" lies above 0 and at most 16");
    Scratch scratch;
    std::vector<Placed> sprites;
    for (const auto& [name, entry] : source.At("sprites").AsObject()) {
        const std::string file = entry.At("file").AsText();
        const fs::path svg = fs::path("sprites") / file;
        // The text is not used, as rsvg-convert opens the file itself. Reading it through the job
        // records it as an input; without that, a changed SVG would not bake the atlas again.
        job.Read(svg);
        const fs::path png = scratch.path / (name + ".png");
        const std::string command = fmt::format("rsvg-convert --zoom={} --output={} {} 2>&1", scale, Quoted(png),
                                                Quoted(job.SourceRoot() / svg));
        if (std::system(command.c_str()) != 0 || !fs::exists(png))
            throw std::runtime_error(fmt::format("rsvg-convert cannot draw \"{}\" of the sprite \"{}\"", file, name));
        Placed placed{name, engine::Texture2D::Load(png)};
        if (const engine::JsonValue* border = entry.Find("border")) {
            const auto& sides = border->AsArray();
            if (sides.size() != 4)
                throw std::runtime_error(
                    fmt::format("the border of \"{}\" has four numbers: left, bottom, right, top", name));
            for (std::size_t i = 0; i < 4; ++i)
                placed.border[i] = sides[i].AsFloat();
        }
        sprites.push_back(std::move(placed));
    }

    // Reorders the sprites by height and sets their places, so it must run before the pictures are
    // copied.
    const int size = Pack(sprites);
    engine::Texture2D atlas(size, size);
    for (const Placed& sprite : sprites)
        atlas.SetPixels32(sprite.picture->Pixels32(), sprite.x, sprite.y, sprite.picture->Width(),
                          sprite.picture->Height());
    const fs::path atlasFile = scratch.path / "atlas.png";
    if (!atlas.SavePng(atlasFile))
        throw std::runtime_error("the atlas cannot be written");
    // SavePng writes to a file, so the bytes are read back from it to go through the job.
    std::ifstream stream(atlasFile, std::ios::binary);
    const std::string png((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    // Named without the extension, since the asset refers to the texture in this form; the file
    // adds ".png".
    const std::string texture = fmt::format("Sprites/{}Atlas", job.ResourcePath());
    job.Write(texture + ".png", png);

    engine::JsonValue::Members entries;
    // Undoes Pack's order by height, so that the order of the entries depends on the names alone.
    std::sort(sprites.begin(), sprites.end(), [](const Placed& a, const Placed& b) { return a.name < b.name; });
    for (const Placed& sprite : sprites) {
        const auto& b = sprite.border;
        // The rectangle is in pixels already, but the border is in units: 4 units at a scale of 2
        // become 8 pixels, and `pixelsPerUnit` of 2 leads back to 4.
        const auto pixels = [&](float units) { return double(units * scale); };
        entries.emplace_back(
            sprite.name,
            engine::JsonValue::Members{{"rect", engine::JsonValue::Members{{"x", sprite.x},
                                                                           {"y", sprite.y},
                                                                           {"width", sprite.picture->Width()},
                                                                           {"height", sprite.picture->Height()}}},
                                       {"border", engine::JsonValue::Members{{"left", pixels(b[0])},
                                                                             {"bottom", pixels(b[1])},
                                                                             {"right", pixels(b[2])},
                                                                             {"top", pixels(b[3])}}},
                                       {"pixelsPerUnit", double(scale)}});
    }
    const engine::JsonValue asset(
        engine::JsonValue::Members{{"$type", "SpriteAtlas"}, {"texture", texture}, {"sprites", std::move(entries)}});
    job.Write(fmt::format("Sprites/{}.asset", job.ResourcePath()), asset.ToText());
}

/// "textures/Lava.svg" is drawn at its own size into "Textures/Lava.png", a picture that materials name as a texture.
void BakeTexture(BakeJob& job) {
    // The text is dropped, as rsvg-convert reads the file itself; the call puts the source among
    // the job's inputs.
    job.ReadSource();
    Scratch scratch;
    const fs::path png = scratch.path / "texture.png";
    const std::string command = fmt::format("rsvg-convert --output={} {} 2>&1", Quoted(png), Quoted(job.Source()));
    if (std::system(command.c_str()) != 0 || !fs::exists(png))
        throw std::runtime_error("rsvg-convert cannot draw the texture");
    // Loading it proves the picture sound before a material meets it.
    engine::Texture2D::Load(png);
    // The bytes go out as rsvg-convert wrote them; the loaded picture is not encoded again.
    std::ifstream stream(png, std::ios::binary);
    const std::string contents((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    job.Write(fmt::format("Textures/{}.png", job.ResourcePath()), contents);
}

} // namespace

BakeStep TextureStep() {
    return {"textures", ".svg", BakeTexture};
}

BakeStep SpriteAtlasStep() {
    return {"sprites", ".json", BakeAtlas};
}

// Without a step of their own, FindSources would report the sprites' SVG files as baked by none.
// The empty function makes Run pass over them.
BakeStep SpriteSourceStep() {
    // Read by the atlases that name them.
    return {"sprites", ".svg", {}};
}

} // namespace bake
