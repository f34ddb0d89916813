/*
 * Tests the GIF decoder with files that GifBuilder writes in memory and with two icons read from
 * disk. DecodeAll pulls images until the decoder has no more, ErrorOf turns a refusal into its
 * message, and At looks up a pixel by its place in the picture. Each image is compared as a
 * composed canvas, so what earlier images left behind counts as well. The tests go from plain
 * composition through compression, disposal and interlacing to damaged or oversized input.
 */
#include "ads/crosspromo/gif_builder.h"
#include "engine/io/gif_decoder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>

namespace engine {
namespace {

using holdvane::testing::GifBuilder;

// Tests name colours by index: 0 black, 1 red, 2 green, 3 blue. Four entries need two bits, which
// matches the builder's default code size of 2.
const std::vector<GifBuilder::Rgb> Palette = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
// Clear and Black differ in alpha alone, which tells a pixel never drawn from one drawn with index
// 0.
const Color32 Clear(0, 0, 0, 0), Black(0, 0, 0, 255), Red(255, 0, 0, 255), Green(0, 255, 0, 255), Blue(0, 0, 255, 255);

/// The pixel at (x, y) of a composed image, y counted from the top of the picture.
Color32 At(const GifImage& image, int x, int y) {
    // Rows are stored bottom first, so y is flipped. In a 3 by 2 image, (0, 0) is element 0 + 3 *
    // 1 = 3 and (2, 1) is element 2.
    return (*image.rawImage)[static_cast<std::size_t>(x + image.width * (image.height - 1 - y))];
}

/// Every image of the file, cloned as a caller keeps them.
std::vector<GifImage> DecodeAll(std::vector<std::uint8_t> bytes) {
    GifDecoder decoder(std::move(bytes));
    std::vector<GifImage> images;
    // A null pointer marks the end of the images; a GifError passes through to the caller, and the
    // images gathered so far are lost.
    while (const GifImage* image = decoder.NextImage())
        images.push_back(image->Clone());
    return images;
}

// Gives "none" when the whole file decodes, so that success and refusal can be compared in the
// same way.
std::string ErrorOf(std::vector<std::uint8_t> bytes) {
    try {
        DecodeAll(std::move(bytes));
    } catch (const GifError& error) {
        return error.what();
    }
    return "none";
}

TEST(GifDecoder, ComposesEachImageOntoTheCanvasBottomRowFirstWithItsDelay) {
    const auto images = DecodeAll(GifBuilder(3, 2, Palette)
                                      .Control(0, 10)
                                      .Image(0, 0, 3, 2, {1, 2, 3, 0, 1, 2})
                                      .Control(0, 25)
                                      .Image(1, 1, 1, 1, {3})
                                      .End());
    ASSERT_EQ(images.size(), 2u);
    EXPECT_EQ(images[0].width, 3);
    EXPECT_EQ(images[0].height, 2);
    EXPECT_EQ(images[0].delayInMilliseconds, 100);
    // The indices run from the top, so the bottom row is 0, 1, 2 and element 0 is black.
    EXPECT_EQ((*images[0].rawImage)[0], Black) << "the bottom row comes first";
    EXPECT_EQ(At(images[0], 0, 0), Red);
    EXPECT_EQ(At(images[0], 2, 1), Green);
    // The file counts in hundredths of a second: 25 becomes 250 ms.
    EXPECT_EQ(images[1].delayInMilliseconds, 250);
    EXPECT_EQ(At(images[1], 1, 1), Blue) << "drawn over the first";
    EXPECT_EQ(At(images[1], 0, 0), Red) << "the rest of the canvas is kept";
}

TEST(GifDecoder, DecodesLongRandomDataThroughAFullCodeTable) {
    // Enough pixels of 256 colours that the table fills, is cleared and fills again; runs make the codes that refer
    // to themselves.
    std::vector<GifBuilder::Rgb> palette(256);
    // Red holds the index and green its complement, so each index has a colour of its own and a
    // wrong one cannot pass.
    for (int i = 0; i < 256; ++i)
        palette[static_cast<std::size_t>(i)] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i), 7};
    // The fixed seed gives the same picture on each run.
    std::mt19937 random(53);
    std::vector<int> indices(200 * 150);
    // Out of each 291 pixels the first 97 are index 5 and the rest random. The noise fills the
    // table quickly: with 8-bit data the first free code is 258, so 3838 new entries reach the
    // limit of 4096.
    for (std::size_t i = 0; i < indices.size(); ++i)
        indices[i] = (i / 97) % 3 == 0 ? 5 : static_cast<int>(random() % 256);
    const auto images = DecodeAll(GifBuilder(200, 150, palette).Image(0, 0, 200, 150, indices, false, 8).End());
    ASSERT_EQ(images.size(), 1u);
    for (int y = 0; y < 150; ++y)
        for (int x = 0; x < 200; ++x) {
            const int index = indices[static_cast<std::size_t>(y * 200 + x)];
            ASSERT_EQ(At(images[0], x, y),
                      Color32(static_cast<std::uint8_t>(index), static_cast<std::uint8_t>(255 - index), 7, 255))
                << x << ", " << y;
        }
}

TEST(GifDecoder, RefusesWhatIsNoGifWithTheErrorOfItsKind) {
    // Only the version varies between these files, so it alone can cause the refusal.
    const auto header = [](std::string version) {
        return GifBuilder(1, 1, Palette, std::move(version)).Image(0, 0, 1, 1, {1}).End();
    };
    // The signature, screen size and three more bytes make 13, so the 12-byte case below stops one
    // byte short of a full header.
    const std::vector<std::uint8_t> whole = header("GIF89a");
    struct Case {
        std::vector<std::uint8_t> bytes;
        std::string error;
    } cases[] = {
        {{}, "Invalid data"},
        {std::vector<std::uint8_t>(whole.begin(), whole.begin() + 12), "Invalid data"},
        {header("GIF88a"), "Unsupported GIF version"},
        {header("gif89a"), "Unsupported GIF version"},
        {header("GIF89A"), "Unsupported GIF version"},
        {GifBuilder(1, 1, Palette).Raw({0x42}).End(), "Unexpected block type"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ErrorOf(c.bytes), c.error) << c.bytes.size() << " bytes";
    EXPECT_EQ(ErrorOf(header("GIF87a")), "none");
}

TEST(GifDecoder, DisposalClearsOrRestoresTheCanvasBeforeTheNextImage) {
    // Flags 0x09: transparency and restore to background, a delay of 0x32 hundredths.
    const auto restored = DecodeAll(
        GifBuilder(2, 1, Palette).Image(0, 0, 2, 1, {1, 1}).Control(0x09, 0x32, 0).Image(0, 0, 2, 1, {0, 2}).End());
    ASSERT_EQ(restored.size(), 2u);
    EXPECT_EQ(restored[1].delayInMilliseconds, 500);
    // The first image painted this pixel red and the second has the transparent index 0 here, so
    // Clear can come only from wiping the canvas in between.
    EXPECT_EQ(At(restored[1], 0, 0), Clear) << "cleared, and the transparent index is not drawn";
    EXPECT_EQ(At(restored[1], 1, 0), Green);

    // Return to previous: the canvas as the last "do not dispose" left it.
    const auto previous = DecodeAll(GifBuilder(2, 1, Palette)
                                        .Control(0x04, 1)
                                        .Image(0, 0, 2, 1, {1, 1})
                                        .Control(0x0C, 1)
                                        .Image(0, 0, 1, 1, {3})
                                        .End());
    ASSERT_EQ(previous.size(), 2u);
    EXPECT_EQ(At(previous[1], 0, 0), Blue);
    // The second image covers only the left pixel; the right one is still red from the canvas that
    // was brought back.
    EXPECT_EQ(At(previous[1], 1, 0), Red);
}

TEST(GifDecoder, AnImageWithoutAControlBlockKeepsTheLastDelayAndTransparency) {
    const auto images = DecodeAll(GifBuilder(2, 1, Palette)
                                      .Control(0x01, 7, 3)
                                      .Image(0, 0, 2, 1, {1, 2})
                                      .Comment("made for a test")
                                      .Raw({0x21, 0xFF, 0x03, 'a', 'b', 'c', 0x02, 1, 0, 0x00})
                                      .Image(0, 0, 2, 1, {3, 1})
                                      .End());
    ASSERT_EQ(images.size(), 2u);
    // The delay of 7 hundredths survives the comment and the application block that stand between
    // the two images.
    EXPECT_EQ(images[1].delayInMilliseconds, 70);
    EXPECT_EQ(At(images[1], 0, 0), Red) << "index 3 is still transparent";
    // Index 1 is drawn here, over the green the first image left.
    EXPECT_EQ(At(images[1], 1, 0), Red);
}

TEST(GifDecoder, ACodeSizeAbove11IsTakenAs11) {
    // The size byte says 12 while the data is encoded with 11. At 11 the clear code is 2048 and
    // codes start 12 bits wide, the widest GIF allows, so the picture comes out right only if the
    // decoder reads it as 11.
    const auto images = DecodeAll(GifBuilder(3, 1, Palette).Image(0, 0, 3, 1, {1, 2, 3}, false, 12, 11).End());
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(At(images[0], 0, 0), Red);
    EXPECT_EQ(At(images[0], 2, 0), Blue);
}

TEST(GifDecoder, InterlacedRowsGoWhereTheirPassPutsThem) {
    // Ten rows whose decoded order is rows 0, 8 | 4 | 2, 6 | 1, 3, 5, 7, 9; each decoded row is painted with its
    // place in that order modulo the palette, so the canvas shows where each one went.
    const int order[] = {0, 8, 4, 2, 6, 1, 3, 5, 7, 9};
    std::vector<GifBuilder::Rgb> palette;
    // Sixteen entries go with the code size of 4 used below, and leave each of the ten rows its
    // own shade.
    for (int i = 0; i < 16; ++i)
        palette.push_back({static_cast<std::uint8_t>(i * 10), 0, 0});
    std::vector<int> indices;
    for (int decoded = 0; decoded < 10; ++decoded)
        indices.push_back(decoded);
    const auto images = DecodeAll(GifBuilder(1, 10, palette).Image(0, 0, 1, 10, indices, true, 4).End());
    ASSERT_EQ(images.size(), 1u);
    // Decoded row 2, for example, carries index 2 with red 20 and has to turn up on canvas row 4.
    for (int decoded = 0; decoded < 10; ++decoded)
        EXPECT_EQ(At(images[0], 0, order[decoded]).r, decoded * 10) << "decoded row " << decoded;
}

TEST(GifDecoder, ImagesPastTheCanvasEdgesAreCut) {
    // Only the first pixel of the 2 by 3 image lies on the canvas; its second column is at x = 2
    // and its lower rows are at y = 2 and 3.
    const auto images = DecodeAll(GifBuilder(2, 2, Palette)
                                      .Image(1, 1, 2, 3, {1, 2, 3, 1, 2, 3})
                                      .Image(0, 5, 1, 1, {3}) // wholly below the canvas
                                      .End());
    ASSERT_EQ(images.size(), 2u);
    EXPECT_EQ(At(images[0], 1, 1), Red);
    EXPECT_EQ(At(images[0], 0, 1), Clear) << "the dropped column does not wrap to the next row";
    // With rows stored bottom first, a pixel written at x = 2 of row 1 would land in element 2,
    // which is this one.
    EXPECT_EQ(At(images[0], 0, 0), Clear);
    // The image outside the canvas still counts as an image and shows the canvas unchanged.
    EXPECT_EQ(At(images[1], 1, 1), Red);
}

TEST(GifDecoder, HostileFilesAreRefusedWithinTheirBounds) {
    // A canvas above 4096 either way.
    EXPECT_EQ(ErrorOf(GifBuilder(4097, 1, Palette).Image(0, 0, 1, 1, {1}).End()), "Invalid data");
    // 65535 is the largest size the 16-bit fields can hold.
    EXPECT_EQ(ErrorOf(GifBuilder(65535, 65535, Palette).Image(0, 0, 1, 1, {1}).End()), "Invalid data");
    // Data that ends inside an image, or inside a colour table.
    auto cut = GifBuilder(8, 8, Palette).Image(0, 0, 8, 8, std::vector<int>(64, 1)).End();
    // The 64 equal pixels compress to six bytes. Cutting six from the end takes the trailer, the
    // block terminator and four of those, so the block's length byte promises more than is left.
    cut.resize(cut.size() - 6);
    EXPECT_EQ(ErrorOf(cut), "Invalid data");
    // 0x87 announces a global table of 256 colours, 768 bytes, of which two follow.
    EXPECT_EQ(ErrorOf({'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x87, 0, 0, 1, 2}), "Invalid data");
    // A colour index beyond any table.
    EXPECT_EQ(ErrorOf(GifBuilder(2, 1, Palette).Image(0, 0, 2, 1, {300, 1}, false, 10).End()), "Invalid data");

    // The largest canvas cleared again and again: refused once the canvases made reach the bound.
    GifBuilder clearing(4096, 4096, Palette);
    // At four bytes a pixel one such canvas takes 64 MiB, so eight of them come to 512 MiB from a
    // file of a few dozen bytes.
    for (int i = 0; i < 8; ++i)
        clearing.Control(0x08, 1);
    // The decoder is used directly instead of through ErrorOf, because its byte count is read
    // after the refusal.
    GifDecoder decoder(clearing.Image(0, 0, 1, 1, {1}).End());
    try {
        decoder.NextImage();
        ADD_FAILURE() << "decoded";
    } catch (const GifError& error) {
        EXPECT_STREQ(error.what(), "Invalid data");
    }
    EXPECT_LE(decoder.DecodedBytes(), GifDecoder::MaxDecodedBytes);

    // Codes that are in no table are passed over without reading or writing outside it.
    std::vector<std::uint8_t> noise(600);
    std::mt19937 random(7);
    for (auto& byte : noise)
        byte = static_cast<std::uint8_t>(random());
    GifBuilder garbage(16, 16, Palette);
    // A hand-written image header: position 0, 0, size 16 by 16, no flags, code size 2. The noise
    // follows as three blocks of 200 bytes, and the zero added at the end closes them.
    garbage.Raw({0x2C, 0, 0, 0, 0, 16, 0, 16, 0, 0, 2});
    for (std::size_t at = 0; at < noise.size(); at += 200) {
        garbage.Raw({200});
        garbage.Raw(std::vector<std::uint8_t>(noise.begin() + static_cast<std::ptrdiff_t>(at),
                                              noise.begin() + static_cast<std::ptrdiff_t>(at + 200)));
    }
    const std::string error = ErrorOf(garbage.Raw({0}).End());
    // What the noise decodes to does not matter, so a picture and a refusal both pass; another
    // message does not.
    EXPECT_TRUE(error == "none" || error == "Invalid data") << error;
}

TEST(GifDecoder, ReadsAnIconMadeElsewhereAndTheServersOwn) {
    // A file of another encoder, kept among the fuzzer's seeds, and the server's icon: frames of 0.1, 0.5 and 1.2 s.
    for (const char* path :
         {HOLDVANE_FUZZ_SEEDS "/gif_decoder/racer-8x8.gif", HOLDVANE_PROMO_ASSETS "/icon-racer.gif"}) {
        // A file that cannot be opened reads as no bytes, which the decoder refuses with a
        // GifError, so a wrong path fails the test.
        std::ifstream file(path, std::ios::binary);
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file), {}};
        const auto images = DecodeAll(bytes);
        // An assertion that stops the test, since the lines below index three images.
        ASSERT_EQ(images.size(), 3u) << path;
        EXPECT_EQ(images[0].delayInMilliseconds, 100);
        EXPECT_EQ(images[1].delayInMilliseconds, 500);
        EXPECT_EQ(images[2].delayInMilliseconds, 1200);
    }
}

} // namespace
} // namespace engine
