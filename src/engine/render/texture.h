#pragma once

#include "engine/io/bytes.h"
#include "engine/math/color.h"
#include "engine/math/vector.h"
#include "engine/resources/asset.h"

#include <filesystem>
#include <memory>
#include <span>
#include <vector>

namespace engine {

namespace detail {
struct GpuTexture;
struct TextureAccess;
} // namespace detail

enum class FilterMode { Point, Bilinear };
enum class WrapMode { Repeat, Clamp };
enum class TextureFormat {
    Rgba8,    ///< Four bytes per pixel, sRGB colours.
    RgbaHalf, ///< Four half floats per pixel, for pictures beyond 0 to 1.
    Alpha8,   ///< One byte per pixel, read as alpha with white colour: glyphs.
};

/// Pixels that shaders sample. Rows run from the bottom of the picture up, as on the device.
class Texture : public Asset {
public:
    Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;
    ~Texture() override;

    int Width() const { return width; }
    int Height() const { return height; }
    Vector2Int Size() const { return {width, height}; }
    TextureFormat Format() const { return format; }

    FilterMode filterMode = FilterMode::Bilinear;
    WrapMode wrapMode = WrapMode::Clamp;

    static void Describe(TypeBuilder<Texture>& type);

protected:
    friend struct detail::GpuTexture;
    friend struct detail::TextureAccess;

    int width = 0;
    int height = 0;
    TextureFormat format = TextureFormat::Rgba8;
    std::unique_ptr<detail::GpuTexture> gpu;
};

/// A picture kept in memory and copied to the device by `Apply`. PNG and JPEG files load as these.
class Texture2D : public Texture {
public:
    Texture2D() = default;
    /// Transparent black. Sizes below 1 become 1.
    Texture2D(int width, int height, TextureFormat format = TextureFormat::Rgba8);

    /// Throws `std::runtime_error` that names the file when it is not a picture.
    static std::shared_ptr<Texture2D> Load(const std::filesystem::path& file);
    /// A PNG or JPEG held in memory, such as a download; `source` (its file or link) names it and the errors. A
    /// `maxSize` above 0 refuses a picture wider or higher than that before any pixel is decoded. Throws
    /// `std::runtime_error` that names the source when the bytes are not a picture or it is too large.
    static std::shared_ptr<Texture2D> LoadFromMemory(ByteSpan bytes, std::string_view source, int maxSize = 0);
    /// One white pixel: what a material samples when it has no texture.
    static const std::shared_ptr<Texture2D>& White();
    /// One opaque black pixel: what stands in for a picture that could not be read.
    static const std::shared_ptr<Texture2D>& Black();

    /// Changes the size, and clears the pixels.
    void Resize(int newWidth, int newHeight);
    /// Outside the picture: the edge pixel, or the wrapped one for `WrapMode::Repeat`.
    Color GetPixel(int x, int y) const;
    void SetPixel(int x, int y, const Color& color);
    /// Row after row from the bottom left; as many as the picture has pixels.
    std::vector<Color> GetPixels() const;
    void SetPixels(std::span<const Color> pixels);
    std::span<const Color32> Pixels32() const { return pixels; }
    /// A block of `blockWidth` x `blockHeight` pixels at (x, y); a block that does not fit is refused with an error.
    void SetPixels32(std::span<const Color32> block, int x = 0, int y = 0, int blockWidth = -1, int blockHeight = -1);
    /// Sends the pixels changed since the device last took them before the next draw: the bounds of what changed, or
    /// the whole picture where its size or every pixel changed.
    void Apply();

    /// Writes the picture as PNG, top row first as image files have it. False, with an error logged, when it fails.
    bool SavePng(const std::filesystem::path& file) const;

    static void Describe(TypeBuilder<Texture2D>& type);

private:
    friend struct detail::TextureAccess;

    std::vector<Color32> pixels;    ///< Rgba8 and Alpha8; for Alpha8 only `a` is used.
    std::vector<Color> floatPixels; ///< RgbaHalf.
    bool dirty = true;
    /// The bounds of the pixels written since the device last took them, from `changedLow` to before `changedHigh`;
    /// none while low is not below high.
    Vector2Int changedLow{0}, changedHigh{0};
    void NoteChanged(int x, int y, int blockWidth, int blockHeight);
};

/// A texture that a camera draws into. Without video it keeps its size and reads back transparent black.
class RenderTexture : public Texture {
public:
    /// `depthBits` 0, 16 or 24.
    RenderTexture(int width, int height, int depthBits = 16, TextureFormat format = TextureFormat::Rgba8);

    int DepthBits() const { return depthBits; }
    /// Frees the device's memory; the next use makes it again.
    void Release();

    /// The pixels as drawn so far, row after row from the bottom left.
    std::vector<Color32> ReadPixels() const;
    /// The same into a picture of the same size, with this format.
    std::shared_ptr<Texture2D> ToTexture2D(TextureFormat pictureFormat = TextureFormat::Rgba8) const;

private:
    int depthBits;
};

} // namespace engine
