#pragma once

#include "engine/math/color.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace engine {

class Texture2D;

/// The byte that opens each block of a GIF file.
enum class Block : std::uint8_t { Image = 44, Extension = 33, End = 59 };
enum class Extension : std::uint8_t { GraphicControl = 249, Comments = 254, PlainText = 1, ApplicationData = 255 };
enum class ImageFlag : std::uint8_t { Interlaced = 64, ColorTable = 128, TableSizeMask = 7, BitDepthMask = 112 };
enum class ControlFlags : std::uint8_t { HasTransparency = 1, DisposalMask = 12 };
enum class Disposal : std::uint8_t { None = 0, DoNotDispose = 4, RestoreBackground = 8, ReturnToPrevious = 12 };

/// A file the decoder refuses. The text is one of "Invalid data", "Unsupported GIF version" and "Unexpected block
/// type"; `Offset` is where in the file the fault was found.
class GifError : public std::runtime_error {
public:
    GifError(const char* text, std::size_t offset) : std::runtime_error(text), offset(offset) {}
    std::size_t Offset() const { return offset; }

private:
    std::size_t offset;
};

/// One composed picture of a GIF: the whole canvas after an image was drawn, rows bottom row first, and how long it
/// stays on screen.
class GifImage {
public:
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t delayInMilliseconds = 0;
    /// Shared with the decoder's canvas until cloned.
    std::shared_ptr<std::vector<Color32>> rawImage;

    /// An independent copy, with a canvas of its own.
    GifImage Clone() const;
    /// A point-filtered, clamped texture of the canvas, applied. Main thread only.
    std::shared_ptr<Texture2D> CreateTexture() const;
};

/// Reads GIF87a and GIF89a files image by image, composing each onto a full-size canvas. It touches no engine object,
/// so it runs on a worker. Hostile files are bounded: a canvas larger than `MaxCanvasSide` either way, or more than
/// `MaxDecodedBytes` of canvases made and handed out over the whole file, is refused as "Invalid data", and every
/// colour index, code and write is checked against its table or canvas.
class GifDecoder {
public:
    static constexpr std::uint16_t NoCode = 65535;
    static constexpr std::uint16_t NoTransparency = 65535;
    static constexpr int MaxCanvasSide = 4096;
    /// What one file may cost: every canvas the decoder makes and every image it hands out (which its caller keeps a
    /// copy of) counts its whole canvas. One image of the largest canvas fits: 128 MiB.
    static constexpr std::size_t MaxDecodedBytes = std::size_t{128} << 20;

    GifDecoder() = default;
    explicit GifDecoder(std::vector<std::uint8_t> data, int maxSide = MaxCanvasSide) { Load(std::move(data), maxSide); }

    /// Forgets the previous file and takes this one. A canvas wider or taller than `maxSide` (at most
    /// `MaxCanvasSide`), what the picture's place can show, is refused from the header, before any pixel is made;
    /// `Width` and `Height` then tell what it asked for.
    void Load(std::vector<std::uint8_t> data, int maxSide = MaxCanvasSide);
    /// Whether the file's header asked for a canvas larger than the decoder was allowed.
    bool TooLarge() const { return width > maxSide || height > maxSide; }
    /// The next composed image, or null at the end of the file. Valid until the next call: clone what you keep.
    /// Throws `GifError`.
    const GifImage* NextImage();

    const std::string& Version() const { return version; }
    std::uint16_t Width() const { return width; }
    std::uint16_t Height() const { return height; }
    Color32 BackgroundColor() const { return backgroundColor; }
    /// Canvas bytes made or handed out so far.
    std::size_t DecodedBytes() const { return decodedBytes; }

private:
    using Canvas = std::vector<Color32>;

    [[noreturn]] void Fail(const char* text) const { throw GifError(text, pointer); }
    std::uint8_t ReadByte();
    std::uint16_t ReadUInt16();
    void Skip(std::size_t count);
    void SkipSubBlocks();
    void ReadHeader();
    void ReadColorTable(std::vector<Color32>& table, std::uint8_t flags);
    void ReadControlBlock();
    /// False when the block gives no image.
    bool ReadImageBlock();
    void DecompressInto(bool interlaced);
    std::shared_ptr<Canvas> NewCanvas() const;

    std::string version;
    std::uint16_t width = 0, height = 0;
    int maxSide = MaxCanvasSide;
    Color32 backgroundColor;
    std::vector<std::uint8_t> input;
    std::size_t pointer = 0;
    bool headerRead = false;
    std::vector<Color32> globalColorTable, localColorTable;
    const std::vector<Color32>* activeColorTable = nullptr;
    std::uint16_t transparentIndex = NoTransparency;
    GifImage gifImage;
    std::uint16_t imageLeft = 0, imageTop = 0, imageWidth = 0, imageHeight = 0;
    std::shared_ptr<Canvas> output;
    std::shared_ptr<Canvas> previousImage;
    std::size_t decodedBytes = 0;

    // The code table: each code is its prefix code and its last index, so the table never grows.
    std::vector<std::uint16_t> prefix = std::vector<std::uint16_t>(4096);
    std::vector<std::uint16_t> suffix = std::vector<std::uint16_t>(4096);
    std::vector<std::uint16_t> firstIndex = std::vector<std::uint16_t>(4096);
    std::vector<std::uint16_t> lengths = std::vector<std::uint16_t>(4096);
    std::vector<std::uint16_t> stack = std::vector<std::uint16_t>(4097);
};

} // namespace engine
