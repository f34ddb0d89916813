/*
 * Turns ".shader" text into Shader objects and keeps the property numbers and global values that
 * materials share. A loaded file first has its include lines replaced, then Parse splits the
 * result into fixed state and two GLSL sources, and FromSource moves these into a Shader. No GLSL
 * is compiled along this path; only directives and the presence of both sections are checked.
 * Property numbers and global values live in function-local statics, made on first use and kept
 * for the rest of the run.
 */
#include "engine/render/shader.h"

#include "engine/core/log.h"
#include "engine/reflect/type_builder.h"
#include "engine/render/internal/device.h"
#include "engine/render/internal/globals.h"
#include "engine/render/texture.h"
#include "engine/resources/resources.h"

#include <fstream>
#include <sstream>
#include <unordered_map>

namespace engine {

Shader::Shader() = default;
// Defined here because the header only declares GpuProgram, and the unique_ptr that owns one needs
// the complete type to delete it.
Shader::~Shader() = default;

namespace {

std::string_view Trim(std::string_view text) {
    // The cast to unsigned char matters: isspace is undefined for negative values, which bytes of
    // UTF-8 text can give where char is signed.
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

/// The word after a directive, without a trailing comment.
std::string_view Argument(std::string_view line) {
    // For "#pass opaque  // note" the caller passes " opaque  // note" and gets "opaque": the
    // second Trim drops the blanks that stood before the comment.
    line = Trim(line);
    if (const auto comment = line.find("//"); comment != std::string_view::npos)
        line = Trim(line.substr(0, comment));
    return line;
}

struct ShaderText {
    RenderPass pass = RenderPass::Opaque;
    CullMode cull = CullMode::Back;
    // Stays empty unless the file has a #zwrite line, since the default depends on the pass, which
    // may be named further down.
    std::optional<bool> zWrite;
    bool zTest = true;
    bool instancing = false;
    std::string vertex, fragment;
};

// Reads line by line in one of three states. Directives count only in the header; after the first
// #vertex or #fragment every line but those two markers is GLSL and is copied as it stands. Bad
// input throws, so a ShaderText that is returned has both sections.
ShaderText Parse(std::string_view source) {
    ShaderText text;
    enum class Section { Header, Vertex, Fragment } section = Section::Header;
    int number = 0;
    std::size_t start = 0;
    // The last line needs no line break: find then gives npos, min cuts it to the size, and start
    // ends up one past the size, which stops the loop. For "a\nb" the lines start at 0 and 2, and
    // start ends at 4.
    while (start <= source.size()) {
        const std::size_t end = std::min(source.find('\n', start), source.size());
        const std::string_view line = source.substr(start, end - start);
        start = end + 1;
        ++number;
        const std::string_view trimmed = Trim(line);
        const auto fail = [&](std::string_view why) {
            throw std::runtime_error(fmt::format("line {}: {}: \"{}\"", number, why, trimmed));
        };
        const auto directive = [&](std::string_view word) {
            // The word must end there or be followed by white space, so "#passage" is not taken
            // for "#pass".
            return trimmed.starts_with(word) &&
                   (trimmed.size() == word.size() || std::isspace(static_cast<unsigned char>(trimmed[word.size()])));
        };
        if (directive("#vertex")) {
            section = Section::Vertex;
            continue;
        }
        if (directive("#fragment")) {
            section = Section::Fragment;
            continue;
        }
        // The untrimmed line is kept, with its indentation, and a repeated marker adds to the text
        // its section already has. GLSL's own lines such as "#define" must get here before the
        // directive checks below, which would refuse them.
        if (section != Section::Header) {
            (section == Section::Vertex ? text.vertex : text.fragment).append(line).append("\n");
            continue;
        }
        if (trimmed.empty() || trimmed.starts_with("//"))
            continue;
        const auto onOff = [&](std::string_view value) {
            if (value == "on")
                return true;
            if (value == "off")
                return false;
            fail("expected on or off");
            return false;
        };
        if (directive("#pass")) {
            // The number skips the directive's own length: 5 for "#pass" and "#cull", 7 for
            // "#zwrite", 6 for "#ztest".
            const auto value = Argument(trimmed.substr(5));
            if (value == "opaque")
                text.pass = RenderPass::Opaque;
            else if (value == "transparent")
                text.pass = RenderPass::Transparent;
            else if (value == "additive")
                text.pass = RenderPass::Additive;
            else
                fail("the pass is opaque, transparent or additive");
        } else if (directive("#cull")) {
            const auto value = Argument(trimmed.substr(5));
            if (value == "back")
                text.cull = CullMode::Back;
            else if (value == "front")
                text.cull = CullMode::Front;
            else if (value == "off")
                text.cull = CullMode::Off;
            else
                fail("culling is back, front or off");
        } else if (directive("#zwrite")) {
            text.zWrite = onOff(Argument(trimmed.substr(7)));
        } else if (directive("#ztest")) {
            const auto value = Argument(trimmed.substr(6));
            if (value == "lequal")
                text.zTest = true;
            else if (value == "always")
                text.zTest = false;
            else
                fail("the depth test is lequal or always");
        } else if (directive("#instancing")) {
            text.instancing = true;
        } else {
            fail("unknown directive before #vertex");
        }
    }
    // Sections of nothing but white space count as missing.
    if (Trim(text.vertex).empty() || Trim(text.fragment).empty())
        throw std::runtime_error("a shader needs both a #vertex and a #fragment section");
    return text;
}

std::unordered_map<std::string, int>& PropertyIds() {
    static std::unordered_map<std::string, int> ids;
    return ids;
}

} // namespace

std::shared_ptr<Shader> Shader::FromSource(std::string name, std::string_view source) {
    ShaderText text = Parse(source);
    auto shader = std::make_shared<Shader>();
    shader->SetName(std::move(name));
    shader->pass = text.pass;
    shader->cull = text.cull;
    // Settled only after the whole header is read, so the order of #pass and #zwrite does not
    // matter: an additive shader without #zwrite gets false, one with "#zwrite on" gets true.
    shader->zWrite = text.zWrite.value_or(text.pass == RenderPass::Opaque);
    shader->zTest = text.zTest;
    shader->instancing = text.instancing;
    shader->vertexSource = std::move(text.vertex);
    shader->fragmentSource = std::move(text.fragment);
    return shader;
}

std::shared_ptr<Shader> Shader::Find(std::string_view name) {
    // An empty name gives null quietly, while a name that finds nothing is logged.
    if (name.empty())
        return nullptr;
    auto shader = Resources::Load<Shader>("Shaders/" + std::string(name));
    if (!shader)
        LogError("There is no shader \"{}\"", name);
    return shader;
}

int Shader::PropertyId(std::string_view name) {
    auto& ids = PropertyIds();
    // The number is the map's size before the insertion: the first name gets 0, the second 1, and
    // a known name keeps its old number because try_emplace leaves the entry alone.
    const auto [place, added] = ids.try_emplace(std::string(name), static_cast<int>(ids.size()));
    if (added)
        detail::PropertyNames().push_back(place->first);
    return place->second;
}

namespace detail {

std::vector<std::string>& PropertyNames() {
    static std::vector<std::string> names;
    return names;
}

ShaderProperties& GlobalProperties() {
    static ShaderProperties globals;
    return globals;
}

} // namespace detail

void Shader::SetGlobalFloat(std::string_view name, float value) {
    detail::GlobalProperties().SetFloat(name, value);
}
void Shader::SetGlobalVector(std::string_view name, const Vector4& value) {
    detail::GlobalProperties().SetVector(name, value);
}
void Shader::SetGlobalColor(std::string_view name, const Color& value) {
    detail::GlobalProperties().SetColor(name, value);
}
void Shader::SetGlobalTexture(std::string_view name, std::shared_ptr<Texture> texture) {
    detail::GlobalProperties().SetTexture(name, std::move(texture));
}
float Shader::GetGlobalFloat(std::string_view name) {
    return detail::GlobalProperties().GetFloat(name);
}
Vector4 Shader::GetGlobalVector(std::string_view name) {
    return detail::GlobalProperties().GetVector(name);
}
Color Shader::GetGlobalColor(std::string_view name) {
    return detail::GlobalProperties().GetColor(name);
}

namespace {

std::string ReadFile(const std::filesystem::path& file) {
    // Binary mode leaves line breaks as they are in the file; a carriage return at the end of a
    // directive line is removed by Trim.
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw std::runtime_error(fmt::format("{} cannot be read", file.string()));
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

/// Puts each `#include "NAME"` line's file in its place: beside the shader, or in an Include folder of any folder
/// above it.
std::string WithIncludes(const std::filesystem::path& file, std::string_view source) {
    return Shader::ExpandIncludes(source, [&](const std::string& name) {
        std::filesystem::path included = file.parent_path() / name;
        // For Voxel/Lit.shader under content/shaders this tries Voxel itself, then Voxel/Include,
        // then content/shaders/Include, and so on upwards; the nearest match wins.
        for (auto folder = file.parent_path(); !std::filesystem::exists(included); folder = folder.parent_path()) {
            included = folder / "Include" / name;
            // The parent of a root folder is itself, and a relative path ends up empty; without
            // this stop a missing include would loop for ever.
            if (folder == folder.parent_path() || folder.empty())
                break;
        }
        if (!std::filesystem::exists(included))
            throw std::runtime_error(fmt::format("the include \"{}\" is nowhere", name));
        return ReadFile(included);
    });
}

} // namespace

std::string Shader::ExpandIncludes(std::string_view source, FunctionRef<std::string(const std::string& name)> read) {
    std::string result;
    std::size_t start = 0;
    while (start < source.size()) {
        const std::size_t end = std::min(source.find('\n', start), source.size());
        const std::string_view line = source.substr(start, end - start);
        start = end + 1;
        const std::string_view trimmed = Trim(line);
        if (!trimmed.starts_with("#include")) {
            result.append(line).append("\n");
            continue;
        }
        const auto open = trimmed.find('"'), close = trimmed.rfind('"');
        // A lone quote is found at the same place from both ends, so close <= open catches it as
        // well as missing quotes.
        if (open == std::string_view::npos || close <= open)
            throw std::runtime_error(fmt::format("an include names its file in quotes: \"{}\"", trimmed));
        // What read returns goes in as it is: include lines inside it are not expanded in turn.
        result.append(read(std::string(trimmed.substr(open + 1, close - open - 1)))).append("\n");
    }
    return result;
}

void Shader::Describe(TypeBuilder<Shader>& type) {
    type.Base<Asset>();
    type.Attribute(AssetFiles{{".shader"}, [](const std::filesystem::path& file) -> std::shared_ptr<Asset> {
                                  // Includes are expanded before parsing, so a line number in a
                                  // parse error counts lines of the expanded text. The shader's
                                  // name is the file's stem, "Lit" for Voxel/Lit.shader.
                                  return FromSource(file.stem().string(), WithIncludes(file, ReadFile(file)));
                              }});
}

} // namespace engine
