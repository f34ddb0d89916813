#include "engine/io/gif_decoder.h"

#include <algorithm>

namespace engine {

namespace {

constexpr const char* InvalidData = "Invalid data";
constexpr int MaxCodes = 4096;

/// The canvas row that the `decoded`-th row of an interlaced image of `height` rows belongs to: every 8th row from 0,
/// every 8th from 4, every 4th from 2, then every 2nd from 1.
int InterlacedRow(int decoded, int height) {
    const int first = (height + 7) / 8;
    if (decoded < first)
        return decoded * 8;
    decoded -= first;
    const int second = (height + 3) / 8;
    if (decoded < second)
        return 4 + decoded * 8;
    decoded -= second;
    const int third = (height + 1) / 4;
    if (decoded < third)
        return 2 + decoded * 4;
    decoded -= third;
    return 1 + decoded * 2;
}

} // namespace

GifImage GifImage::Clone() const {
    GifImage copy;
    copy.width = width;
    copy.height = height;
    copy.delayInMilliseconds = delayInMilliseconds;
    if (rawImage)
        copy.rawImage = std::make_shared<std::vector<Color32>>(*rawImage);
    return copy;
}

void GifDecoder::Load(std::vector<std::uint8_t> data, int maxSide) {
    this->maxSide = std::clamp(maxSide, 1, int{MaxCanvasSide});
    input = std::move(data);
    pointer = 0;
    headerRead = false;
    version.clear();
    width = height = 0;
    globalColorTable.assign(256, Color32(0, 0, 0, 0));
    localColorTable.assign(256, Color32(0, 0, 0, 0));
    activeColorTable = &globalColorTable;
    transparentIndex = NoTransparency;
    output.reset();
    previousImage.reset();
    gifImage = GifImage();
    decodedBytes = 0;
}

std::uint8_t GifDecoder::ReadByte() {
    if (pointer >= input.size())
        Fail(InvalidData);
    return input[pointer++];
}

std::uint16_t GifDecoder::ReadUInt16() {
    const std::uint8_t low = ReadByte();
    return static_cast<std::uint16_t>(low | (ReadByte() << 8));
}

void GifDecoder::Skip(std::size_t count) {
    if (count > input.size() - pointer)
        Fail(InvalidData);
    pointer += count;
}

void GifDecoder::SkipSubBlocks() {
    for (std::uint8_t length = ReadByte(); length != 0; length = ReadByte())
        Skip(length);
}

std::shared_ptr<GifDecoder::Canvas> GifDecoder::NewCanvas() const {
    return std::make_shared<Canvas>(static_cast<std::size_t>(width) * height, Color32(0, 0, 0, 0));
}

void GifDecoder::ReadHeader() {
    if (input.size() <= 12)
        Fail(InvalidData);
    version.assign(input.begin(), input.begin() + 6);
    if (version != "GIF87a" && version != "GIF89a")
        Fail("Unsupported GIF version");
    pointer = 6;
    width = ReadUInt16();
    height = ReadUInt16();
    // A canvas is all the memory an image needs; a hostile header asks for up to 16 GiB of it.
    if (width == 0 || height == 0 || TooLarge())
        Fail(InvalidData);
    const std::uint8_t flags = ReadByte();
    const std::uint8_t backgroundIndex = ReadByte();
    ReadByte(); // the pixel aspect ratio
    if (flags & static_cast<std::uint8_t>(ImageFlag::ColorTable))
        ReadColorTable(globalColorTable, flags);
    backgroundColor = globalColorTable[backgroundIndex];
    gifImage.width = width;
    gifImage.height = height;
    headerRead = true;
}

void GifDecoder::ReadColorTable(std::vector<Color32>& table, std::uint8_t flags) {
    const int count = 1 << ((flags & static_cast<std::uint8_t>(ImageFlag::TableSizeMask)) + 1);
    if (static_cast<std::size_t>(count) * 3 > input.size() - pointer)
        Fail(InvalidData);
    for (int i = 0; i < count; ++i) {
        const std::uint8_t* rgb = &input[pointer + static_cast<std::size_t>(i) * 3];
        table[static_cast<std::size_t>(i)] = Color32(rgb[0], rgb[1], rgb[2], 255);
    }
    pointer += static_cast<std::size_t>(count) * 3;
}

void GifDecoder::ReadControlBlock() {
    ReadByte(); // its size, always 4
    const std::uint8_t flags = ReadByte();
    gifImage.delayInMilliseconds = ReadUInt16() * 10;
    const std::uint8_t transparent = ReadByte();
    transparentIndex =
        (flags & static_cast<std::uint8_t>(ControlFlags::HasTransparency)) ? transparent : NoTransparency;
    ReadByte(); // the terminator

    const auto disposal = static_cast<Disposal>(flags & static_cast<std::uint8_t>(ControlFlags::DisposalMask));
    const std::size_t canvasBytes = static_cast<std::size_t>(width) * height * sizeof(Color32);
    switch (disposal) {
    case Disposal::RestoreBackground:
    case Disposal::ReturnToPrevious: {
        // A fresh canvas each time: counted, so that a file of nothing but control blocks cannot keep the decoder busy
        // clearing the largest canvas.
        if (canvasBytes > MaxDecodedBytes - std::min(decodedBytes, MaxDecodedBytes))
            Fail(InvalidData);
        decodedBytes += canvasBytes;
        auto canvas = NewCanvas();
        if (disposal == Disposal::ReturnToPrevious && previousImage)
            *canvas = *previousImage;
        output = std::move(canvas);
        break;
    }
    case Disposal::None:
    case Disposal::DoNotDispose: previousImage = output; break;
    }
}

const GifImage* GifDecoder::NextImage() {
    if (!headerRead)
        ReadHeader();
    for (;;) {
        const std::uint8_t introducer = ReadByte();
        switch (static_cast<Block>(introducer)) {
        case Block::Extension:
            if (ReadByte() == static_cast<std::uint8_t>(Extension::GraphicControl))
                ReadControlBlock();
            else
                SkipSubBlocks();
            break;
        case Block::Image:
            if (ReadImageBlock())
                return &gifImage;
            break;
        case Block::End: return nullptr;
        default: --pointer; Fail("Unexpected block type");
        }
    }
}

bool GifDecoder::ReadImageBlock() {
    imageLeft = ReadUInt16();
    imageTop = ReadUInt16();
    imageWidth = ReadUInt16();
    imageHeight = ReadUInt16();
    const std::uint8_t flags = ReadByte();
    // An empty image still has its table and data; they are passed over so that the next block is read where it is.
    if (flags & static_cast<std::uint8_t>(ImageFlag::ColorTable)) {
        ReadColorTable(localColorTable, flags);
        activeColorTable = &localColorTable;
    } else {
        activeColorTable = &globalColorTable;
    }
    if (imageWidth == 0 || imageHeight == 0) {
        ReadByte(); // the code size
        SkipSubBlocks();
        return false;
    }

    const std::size_t canvasBytes = static_cast<std::size_t>(width) * height * sizeof(Color32);
    const std::size_t firstCanvas = output ? 0 : canvasBytes;
    if (canvasBytes + firstCanvas > MaxDecodedBytes - std::min(decodedBytes, MaxDecodedBytes))
        Fail(InvalidData);
    decodedBytes += canvasBytes + firstCanvas;
    if (!output) {
        output = NewCanvas();
        previousImage = output;
    }
    DecompressInto((flags & static_cast<std::uint8_t>(ImageFlag::Interlaced)) != 0);
    gifImage.rawImage = output;
    return true;
}

void GifDecoder::DecompressInto(bool interlaced) {
    int minimumSize = ReadByte();
    minimumSize = std::min(minimumSize, 11);
    const int clearCode = 1 << minimumSize;
    const int endCode = clearCode + 1;
    const int firstFree = clearCode + 2;
    for (int code = 0; code < firstFree; ++code) {
        prefix[static_cast<std::size_t>(code)] = NoCode;
        suffix[static_cast<std::size_t>(code)] = static_cast<std::uint16_t>(code);
        firstIndex[static_cast<std::size_t>(code)] = static_cast<std::uint16_t>(code);
        lengths[static_cast<std::size_t>(code)] = 1;
    }
    int codeSize = minimumSize + 1;
    int limit = 1 << codeSize;
    int next = firstFree;
    int previous = NoCode;

    // The bit stream runs across the data's sub-blocks; a length of 0 ends it.
    std::uint32_t bits = 0;
    int bitCount = 0;
    std::size_t blockLeft = 0;
    bool streamEnded = false;

    // Where the next index goes: its column and its row among the image's rows.
    int column = 0;
    int row = 0;
    bool imageFull = false;
    Canvas& canvas = *output;
    const std::vector<Color32>& table = *activeColorTable;
    const auto place = [&](std::uint16_t index) {
        const int imageRow = interlaced ? InterlacedRow(row, imageHeight) : row;
        const int y = imageTop + imageRow;
        if (y >= height) {
            // Rows come in order unless interlaced, so nothing after this one can land on the canvas.
            if (!interlaced) {
                imageFull = true;
                return;
            }
        } else {
            const int x = imageLeft + column;
            if (index != transparentIndex && x < width) {
                if (index >= table.size())
                    Fail(InvalidData);
                canvas[static_cast<std::size_t>(x) + static_cast<std::size_t>(width) * (height - 1 - y)] = table[index];
            }
        }
        if (++column == imageWidth) {
            column = 0;
            if (++row == imageHeight)
                imageFull = true;
        }
    };

    while (!imageFull) {
        while (bitCount < codeSize && !streamEnded) {
            if (blockLeft == 0) {
                blockLeft = ReadByte();
                if (blockLeft == 0) {
                    streamEnded = true;
                    break;
                }
            }
            bits |= static_cast<std::uint32_t>(ReadByte()) << bitCount;
            bitCount += 8;
            --blockLeft;
        }
        if (bitCount < codeSize)
            return; // the data ended without an end code: the image is as far as it got
        const int code = static_cast<int>(bits & ((1u << codeSize) - 1));
        bits >>= codeSize;
        bitCount -= codeSize;

        if (code == clearCode) {
            codeSize = minimumSize + 1;
            limit = 1 << codeSize;
            next = firstFree;
            previous = NoCode;
            continue;
        }
        if (code == endCode)
            break;

        int emitted;
        std::uint16_t first;
        if (code < next) {
            emitted = code;
            first = firstIndex[static_cast<std::size_t>(code)];
        } else if (previous == NoCode) {
            continue; // nothing to build it from
        } else {
            emitted = -1;
            first = firstIndex[static_cast<std::size_t>(previous)];
        }
        int added = -1;
        if (previous != NoCode && next < MaxCodes) {
            prefix[static_cast<std::size_t>(next)] = static_cast<std::uint16_t>(previous);
            suffix[static_cast<std::size_t>(next)] = first;
            firstIndex[static_cast<std::size_t>(next)] = firstIndex[static_cast<std::size_t>(previous)];
            lengths[static_cast<std::size_t>(next)] =
                static_cast<std::uint16_t>(lengths[static_cast<std::size_t>(previous)] + 1);
            added = next++;
        }
        // A code beyond the table stands for the entry just made from the previous one, which is what it decodes to.
        if (emitted < 0)
            emitted = added;
        if (emitted < 0)
            continue;

        // Every entry's prefix is an earlier code, so the walk ends within its length.
        const int length = lengths[static_cast<std::size_t>(emitted)];
        int walk = emitted;
        for (int i = length - 1; i >= 0; --i) {
            if (walk == NoCode)
                Fail(InvalidData);
            stack[static_cast<std::size_t>(i)] = suffix[static_cast<std::size_t>(walk)];
            walk = prefix[static_cast<std::size_t>(walk)];
        }
        for (int i = 0; i < length && !imageFull; ++i)
            place(stack[static_cast<std::size_t>(i)]);

        previous = emitted;
        if (next >= limit && codeSize < 12) {
            ++codeSize;
            limit <<= 1;
        }
    }
    // The rest of the image's data, after its end code or once it has filled its rows.
    if (!streamEnded) {
        Skip(blockLeft);
        SkipSubBlocks();
    }
}

} // namespace engine
