// Feeds arbitrary bytes to the GIF decoder of the animated icons: each file must decode or be refused with one of the
// decoder's three errors, every image must be a whole canvas within the largest size, and the canvases made and
// handed out must stay within the decoder's bound.

#include "engine/io/gif_decoder.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::GifDecoder decoder(std::vector<std::uint8_t>(data, data + size));
    try {
        while (const engine::GifImage* image = decoder.NextImage()) {
            if (image->width < 1 || image->height < 1 || image->width > engine::GifDecoder::MaxCanvasSide ||
                image->height > engine::GifDecoder::MaxCanvasSide)
                std::abort();
            if (!image->rawImage || image->rawImage->size() != static_cast<std::size_t>(image->width) * image->height)
                std::abort();
            // A caller keeps a copy of every image.
            const engine::GifImage kept = image->Clone();
            if (kept.rawImage->size() != image->rawImage->size())
                std::abort();
        }
    } catch (const engine::GifError& error) {
        const char* text = error.what();
        if (std::strcmp(text, "Invalid data") != 0 && std::strcmp(text, "Unsupported GIF version") != 0 &&
            std::strcmp(text, "Unexpected block type") != 0)
            std::abort();
        if (error.Offset() > size)
            std::abort();
    }
    if (decoder.DecodedBytes() > engine::GifDecoder::MaxDecodedBytes)
        std::abort();
    return 0;
}
