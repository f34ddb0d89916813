/*
 * Loads, edits and saves pictures held in memory, and reads back those that cameras draw into. A
 * Texture2D keeps its pixels in one of two arrays, chosen by its format; the writing methods
 * change that array, widen the bounds of what changed and set the dirty flag. The device's copy is
 * marked stale only by Apply or Resize, so a series of writes has to end with Apply. A
 * RenderTexture holds no pixels here: it reads them from the device and can turn them into a
 * Texture2D. Both kinds of picture keep the bottom row first, so loading and PNG writing each turn
 * the rows over.
 */
#include "engine/render/texture.h"

#include "engine/core/log.h"
#include "engine/io/compression.h"
#include "engine/reflect/type_builder.h"
#include "engine/render/camera.h"
#include "engine/render/internal/device.h"
#include "engine/render/internal/readback.h"
#include "engine/render/render_system.h"

#include <stb/stb_image.h>

#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

// The picture writer's own compressor is several times slower than the system's zlib, and screenshots of a wide
// screen are megabytes of pixels: the writer hands its filtered rows to zlib instead. It frees what it is given with
// `free`, so the result is copied into memory of `malloc`'s.
unsigned char* CompressPngRows(unsigned char* data, int length, int* outLength, int /*quality*/) {
    const engine::Bytes packed = engine::ZlibDeflate({data, static_cast<std::size_t>(length)});
    auto* out = static_cast<unsigned char*>(std::malloc(packed.size()));
    // A null result makes the picture writer fail, which WritePng logs and reports as false.
    if (out == nullptr)
        return nullptr;
    std::memcpy(out, packed.data(), packed.size());
    *outLength = static_cast<int>(packed.size());
    return out;
}

} // namespace

// These have to stand before the include, since the header reads them while it compiles its
// implementation, and after CompressPngRows, which that implementation calls.
#define STBIW_ZLIB_COMPRESS CompressPngRows
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <algorithm>

namespace engine {

// The header only declares GpuTexture, and destroying the `gpu` pointer needs the whole type, so
// constructor and destructor are defined here.
Texture::Texture() = default;
Texture::~Texture() = default;

void Texture::Describe(TypeBuilder<Texture>& type) {
    type.Base<Asset>();
    type.Field("filterMode", &Texture::filterMode);
    type.Field("wrapMode", &Texture::wrapMode);
}

void Texture2D::Describe(TypeBuilder<Texture2D>& type) {
    type.Base<Texture>();
    type.Attribute(AssetFiles{{".png", ".jpg"},
                              [](const std::filesystem::path& file) -> std::shared_ptr<Asset> { return Load(file); }});
}

Texture2D::Texture2D(int newWidth, int newHeight, TextureFormat pictureFormat) {
    // The format comes first because Resize chooses the pixel array by it.
    format = pictureFormat;
    Resize(newWidth, newHeight);
}

void Texture2D::Resize(int newWidth, int newHeight) {
    width = std::max(newWidth, 1);
    height = std::max(newHeight, 1);
    // Widened before multiplying: 50,000 x 50,000 is 2.5 billion, more than an int holds.
    const auto count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    // Only the array that fits the format is filled and the other is emptied, so Pixels32 is an
    // empty span for RgbaHalf.
    if (format == TextureFormat::RgbaHalf) {
        floatPixels.assign(count, Color::clear);
        pixels.clear();
    } else {
        pixels.assign(count, Color32());
        floatPixels.clear();
    }
    NoteChanged(0, 0, width, height);
    dirty = true;
    // The old device copy no longer matches, so it is marked here without waiting for Apply.
    if (gpu)
        gpu->stale = true;
}

// Keeps one rectangle around all that changed, with its high corner exclusive. Writing pixel (2,
// 3) and then (5, 1) gives low (2, 1) and high (6, 4), which is 12 pixels for two changes.
void Texture2D::NoteChanged(int x, int y, int blockWidth, int blockHeight) {
    // An empty block changes nothing, but joining it in would stretch the bounds to its position.
    if (blockWidth <= 0 || blockHeight <= 0)
        return;
    const Vector2Int low{x, y}, high{x + blockWidth, y + blockHeight};
    // Empty bounds are replaced, not joined; otherwise their (0, 0) would stay the low corner of
    // every later change.
    const bool none = changedLow.x >= changedHigh.x || changedLow.y >= changedHigh.y;
    changedLow = none ? low : glm::min(changedLow, low);
    changedHigh = none ? high : glm::max(changedHigh, high);
}

std::shared_ptr<Texture2D> Texture2D::Load(const std::filesystem::path& file) {
    int w = 0, h = 0, channels = 0;
    // The decoder gives the top row first unless told to flip. The setting belongs to the calling
    // thread, so it is made before each decode.
    stbi_set_flip_vertically_on_load_thread(1);
    // The final 4 asks for RGBA whatever the file holds, so each pixel matches one Color32;
    // `channels` receives the file's own count.
    unsigned char* data = stbi_load(file.c_str(), &w, &h, &channels, 4);
    if (!data)
        throw std::runtime_error(
            fmt::format("{} is no picture that can be read: {}", file.string(), stbi_failure_reason()));
    // The constructor sizes the array to w x h, exactly what was decoded, and notes the whole
    // picture as changed, so the direct copy below needs no NoteChanged.
    auto texture = std::make_shared<Texture2D>(w, h);
    std::copy_n(reinterpret_cast<const Color32*>(data), texture->pixels.size(), texture->pixels.begin());
    stbi_image_free(data);
    texture->SetName(file.stem().string());
    return texture;
}

// The checks run from cheap to costly: empty input, length, header, size limit, and only then the
// decoding.
std::shared_ptr<Texture2D> Texture2D::LoadFromMemory(ByteSpan bytes, std::string_view source, int maxSize) {
    if (bytes.empty())
        throw std::runtime_error(fmt::format("{} is no picture that can be read: it is empty", source));
    // The decoder takes an int length; anything near that is far beyond any picture worth decoding.
    if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        throw std::runtime_error(fmt::format("{} is no picture that can be read: it is too long", source));
    const auto length = static_cast<int>(bytes.size());
    int w = 0, h = 0, channels = 0;
    // The header alone tells the size, so that a huge picture is refused before its pixels are allocated.
    if (!stbi_info_from_memory(bytes.data(), length, &w, &h, &channels))
        throw std::runtime_error(fmt::format("{} is no picture that can be read: {}", source, stbi_failure_reason()));
    // Either side alone can refuse the picture: with a limit of 4096, 4096 x 4096 passes and 4097
    // x 10 does not. A limit of 0 or less lets every size through.
    if (maxSize > 0 && (w > maxSize || h > maxSize))
        throw std::runtime_error(
            fmt::format("{} is a picture of {} x {} px, larger than {} x {}", source, w, h, maxSize, maxSize));
    stbi_set_flip_vertically_on_load_thread(1);
    unsigned char* data = stbi_load_from_memory(bytes.data(), length, &w, &h, &channels, 4);
    if (!data)
        throw std::runtime_error(fmt::format("{} is no picture that can be read: {}", source, stbi_failure_reason()));
    auto texture = std::make_shared<Texture2D>(w, h);
    std::copy_n(reinterpret_cast<const Color32*>(data), texture->pixels.size(), texture->pixels.begin());
    stbi_image_free(data);
    texture->SetName(std::string(source));
    return texture;
}

// Made on the first call and shared by all callers afterwards, so writing to it or resizing it
// would change it for everyone.
const std::shared_ptr<Texture2D>& Texture2D::Black() {
    static const auto black = [] {
        auto texture = std::make_shared<Texture2D>(1, 1);
        texture->SetName("Black");
        texture->SetPixel(0, 0, Color::black);
        texture->Apply();
        return texture;
    }();
    return black;
}

const std::shared_ptr<Texture2D>& Texture2D::White() {
    static const auto white = [] {
        auto texture = std::make_shared<Texture2D>(1, 1);
        texture->SetName("White");
        texture->SetPixel(0, 0, Color::white);
        texture->Apply();
        return texture;
    }();
    return white;
}

namespace {

// Brings a coordinate into 0 to size - 1; size must be above 0. The remainder of a negative number
// is negative in C++, hence the second step: for size 4, -1 gives -1, then 3, and 5 gives 1.
// Clamping turns the same two into 0 and 3.
int Place(int coordinate, int size, WrapMode wrap) {
    if (wrap == WrapMode::Repeat)
        return ((coordinate % size) + size) % size;
    return std::clamp(coordinate, 0, size - 1);
}

} // namespace

Color Texture2D::GetPixel(int x, int y) const {
    const auto index = static_cast<std::size_t>(Place(y, height, wrapMode)) * static_cast<std::size_t>(width) +
                       static_cast<std::size_t>(Place(x, width, wrapMode));
    if (format == TextureFormat::RgbaHalf)
        return floatPixels[index];
    return pixels[index];
}

// A pixel outside the picture is ignored without an error, unlike in GetPixel, which wraps or
// clamps it.
void Texture2D::SetPixel(int x, int y, const Color& color) {
    if (x < 0 || y < 0 || x >= width || y >= height)
        return;
    const auto index = static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x);
    if (format == TextureFormat::RgbaHalf)
        floatPixels[index] = color;
    else
        pixels[index] = Color32(color);
    NoteChanged(x, y, 1, 1);
    dirty = true;
}

std::vector<Color> Texture2D::GetPixels() const {
    if (format == TextureFormat::RgbaHalf)
        return floatPixels;
    return {pixels.begin(), pixels.end()};
}

void Texture2D::SetPixels(std::span<const Color> values) {
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    // The byte branch writes into the existing array without growing it, so a wrong count must be
    // refused first; the picture then stays as it was.
    if (values.size() != count) {
        LogError("Texture \"{}\": {} pixels for a picture of {} x {}", Name(), values.size(), width, height);
        return;
    }
    if (format == TextureFormat::RgbaHalf)
        floatPixels.assign(values.begin(), values.end());
    else
        std::transform(values.begin(), values.end(), pixels.begin(), [](const Color& c) { return Color32(c); });
    NoteChanged(0, 0, width, height);
    dirty = true;
}

// A negative block width or height stands for the picture's whole width or height, so the default
// arguments replace everything.
void Texture2D::SetPixels32(std::span<const Color32> block, int x, int y, int blockWidth, int blockHeight) {
    if (blockWidth < 0)
        blockWidth = width;
    if (blockHeight < 0)
        blockHeight = height;
    // RgbaHalf is refused because its byte array is empty. A block must fit whole and is never
    // cropped: one 4 wide at x = 5 ends at 9 and is refused by a picture 8 wide.
    if (format == TextureFormat::RgbaHalf || x < 0 || y < 0 || x + blockWidth > width || y + blockHeight > height ||
        block.size() != static_cast<std::size_t>(blockWidth) * static_cast<std::size_t>(blockHeight)) {
        LogError("Texture \"{}\": a block of {} pixels, {} x {} at ({}, {}), does not fit a picture of {} x {}", Name(),
                 block.size(), blockWidth, blockHeight, x, y, width, height);
        return;
    }
    // Rows are copied one by one because the block's rows may be shorter than the picture's. At
    // (2, 1) in a picture 8 wide, the first row lands at index 10.
    for (int row = 0; row < blockHeight; ++row)
        std::copy_n(block.begin() + static_cast<std::ptrdiff_t>(row) * blockWidth, blockWidth,
                    pixels.begin() + static_cast<std::ptrdiff_t>(y + row) * width + x);
    NoteChanged(x, y, blockWidth, blockHeight);
    dirty = true;
}

// Copies nothing itself. The changed bounds are left standing, and without a device copy there is
// nothing to mark.
void Texture2D::Apply() {
    dirty = false;
    if (gpu)
        gpu->stale = true;
}

bool Texture2D::SavePng(const std::filesystem::path& file) const {
    std::vector<Color32> rgba;
    if (format == TextureFormat::RgbaHalf)
        rgba.assign(floatPixels.begin(), floatPixels.end());
    else
        rgba = pixels;
    return detail::WritePng(file, width, height, rgba);
}

namespace detail {

bool WritePng(const std::filesystem::path& file, int width, int height, std::span<const Color32> bottomUp) {
    std::error_code error;
    // The error code is not read: a folder that cannot be made shows up below as a failed write.
    if (file.has_parent_path())
        std::filesystem::create_directories(file.parent_path(), error);
    // For 2 x 3 pixels the stride is 8 bytes and the last row starts at byte 16; steps of -8 then
    // reach bytes 8 and 0.
    const int stride = width * 4;
    const auto* last =
        reinterpret_cast<const unsigned char*>(bottomUp.data()) + static_cast<std::ptrdiff_t>(height - 1) * stride;
    // A negative stride from the last row writes the top row first, as PNG files have it. Each row is filtered
    // against the one above it: the writer would otherwise try all five filters on every row and keep the best,
    // which costs more than the compression itself and makes rendered pictures hardly smaller.
    stbi_write_force_png_filter = 2;
    // The count is compared first, so the writer never runs over a span of the wrong length.
    if (bottomUp.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) ||
        !stbi_write_png(file.c_str(), width, height, 4, last, -stride)) {
        LogError("Could not write the picture {}", file.string());
        return false;
    }
    return true;
}

} // namespace detail

RenderTexture::RenderTexture(int newWidth, int newHeight, int bits, TextureFormat pictureFormat) : depthBits(bits) {
    width = std::max(newWidth, 1);
    height = std::max(newHeight, 1);
    // Alpha8 is not kept for a target, so Format can differ from what was asked for.
    format = pictureFormat == TextureFormat::Alpha8 ? TextureFormat::Rgba8 : pictureFormat;
    if (depthBits != 0 && depthBits != 16 && depthBits != 24) {
        LogWarning("Render texture: {} depth bits is no choice; it gets 24", depthBits);
        depthBits = 24;
    }
}

// Size, format and depth bits stay, which is all that describes the picture.
void RenderTexture::Release() {
    gpu.reset();
}

// The result has width x height entries even without a device, when ReadTarget returns them
// untouched. The call can draw whole cameras, so it may be costly.
std::vector<Color32> RenderTexture::ReadPixels() const {
    // While frames go undrawn, the cameras that draw into this picture draw now, so that it holds what the last frame
    // would have left in it.
    if (!RenderSystem::IsDrawing())
        for (const Ref<Camera>& camera : Camera::AllCameras())
            if (camera->targetTexture.get() == this)
                Engine::System<RenderSystem>().RenderCamera(*camera);
    return detail::ReadTarget(const_cast<RenderTexture&>(*this));
}

std::shared_ptr<Texture2D> RenderTexture::ToTexture2D(TextureFormat pictureFormat) const {
    auto picture = std::make_shared<Texture2D>(width, height, pictureFormat);
    const auto read = ReadPixels();
    // SetPixels32 refuses RgbaHalf, so the bytes are turned into floats for SetPixels; they keep
    // the precision of bytes.
    if (pictureFormat == TextureFormat::RgbaHalf) {
        std::vector<Color> colors(read.begin(), read.end());
        picture->SetPixels(colors);
    } else {
        picture->SetPixels32(read);
    }
    picture->Apply();
    return picture;
}

} // namespace engine
