/*
 * Packs and unpacks whole buffers in memory with zlib. Two internal functions do the work for all
 * formats, and the public ones only choose the level, the bound and the window constant that
 * selects the framing. Packing throws when zlib fails; unpacking gives nothing and, if asked, a
 * reason.
 */
#include "engine/io/compression.h"

#include <fmt/format.h>
#include <zlib.h>

#include <algorithm>

namespace engine {
namespace {

// zlib reads the framing from this number: negative means raw data, 15 a zlib header, and 16 more
// a GZip header. The window is 32 KiB in all three.
constexpr int rawWindow = -15;
constexpr int zlibWindow = 15;
constexpr int gzipWindow = 15 + 16;

Bytes Compress(ByteSpan input, int level, int window) {
    z_stream stream{};
    if (deflateInit2(&stream, std::clamp(level, -1, 9), Z_DEFLATED, window, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::bad_alloc();
    // deflateBound covers the worst case, so one call with Z_FINISH can complete the stream and no
    // loop is needed.
    Bytes output(deflateBound(&stream, static_cast<uLong>(input.size())) + 32);
    stream.next_in = const_cast<Bytef*>(input.data());
    stream.avail_in = static_cast<uInt>(input.size());
    stream.next_out = output.data();
    stream.avail_out = static_cast<uInt>(output.size());
    const int status = deflate(&stream, Z_FINISH);
    output.resize(stream.total_out);
    deflateEnd(&stream);
    // Checked after deflateEnd, so that the stream's memory is released before the throw.
    if (status != Z_STREAM_END)
        throw std::bad_alloc();
    return output;
}

std::optional<Bytes> Decompress(ByteSpan input, std::size_t maxOutput, int window, std::string* whyNot) {
    const auto fail = [&](std::string reason) -> std::optional<Bytes> {
        if (whyNot)
            *whyNot = std::move(reason);
        return std::nullopt;
    };
    z_stream stream{};
    if (inflateInit2(&stream, window) != Z_OK)
        return fail("out of memory");
    stream.next_in = const_cast<Bytef*>(input.data());
    stream.avail_in = static_cast<uInt>(input.size());

    // Room for one byte beyond the bound, to tell output that fits exactly from output that goes on.
    const std::size_t limit = maxOutput == SIZE_MAX ? maxOutput : maxOutput + 1;
    Bytes output;
    int status = Z_OK;
    while (status == Z_OK) {
        if (output.size() == limit)
            break;
        // Doubles the buffer: 16384 bytes, then 32768, then 65536. The limit cuts this short, so a
        // bound of 100 gives room for 101, and 1 << 30 keeps the step within zlib's 32-bit count.
        const std::size_t room =
            std::min<std::size_t>({std::max<std::size_t>(output.size(), 16384), limit - output.size(), 1 << 30});
        const std::size_t used = output.size();
        output.resize(used + room);
        stream.next_out = output.data() + used;
        stream.avail_out = static_cast<uInt>(room);
        // Input that stops early gives Z_OK while there is progress, then Z_BUF_ERROR, which ends
        // the loop.
        status = inflate(&stream, Z_NO_FLUSH);
        output.resize(used + room - stream.avail_out);
        if (status == Z_BUF_ERROR && stream.avail_in == 0)
            break;
    }
    const std::size_t leftOver = stream.avail_in;
    const std::string message = stream.msg ? stream.msg : "invalid";
    inflateEnd(&stream);

    // Must come before the status checks: output stopped at the limit can still have Z_OK and
    // would be reported as cut short.
    if (output.size() > maxOutput)
        return fail(fmt::format("it unpacks into more than {} bytes", maxOutput));
    if (status == Z_MEM_ERROR)
        return fail("out of memory");
    if (status == Z_OK || status == Z_BUF_ERROR)
        return fail("the data is cut short");
    if (status != Z_STREAM_END)
        return fail(fmt::format("the data is broken: {}", message));
    // inflate stops after one stream, so a second GZip member counts as left over.
    if (leftOver > 0)
        return fail(fmt::format("{} bytes follow the end of the data", leftOver));
    return output;
}

} // namespace

Bytes Deflate(ByteSpan input, int level) {
    return Compress(input, level, rawWindow);
}

std::optional<Bytes> Inflate(ByteSpan input, std::size_t maxOutput, std::string* whyNot) {
    return Decompress(input, maxOutput, rawWindow, whyNot);
}

Bytes ZlibDeflate(ByteSpan input, int level) {
    return Compress(input, level, zlibWindow);
}

Bytes GZip(ByteSpan input, int level) {
    return Compress(input, level, gzipWindow);
}

std::optional<Bytes> GUnzip(ByteSpan input, std::size_t maxOutput, std::string* whyNot) {
    return Decompress(input, maxOutput, gzipWindow, whyNot);
}

} // namespace engine
