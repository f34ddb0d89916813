// Feeds arbitrary bytes to the Deflate and GZip readers that unpack voxel models and the compressed configuration:
// each must refuse them with a reason, stay within the size it is given, or give bytes that pack and unpack again
// to the same.

#include "engine/io/compression.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

constexpr std::size_t limit = 1 << 20;

void Check(const std::optional<engine::Bytes>& unpacked, const std::string& whyNot, bool gzip) {
    if (!unpacked) {
        if (whyNot.empty())
            std::abort(); // refused without a reason
        return;
    }
    if (unpacked->size() > limit)
        std::abort();
    const engine::Bytes packed = gzip ? engine::GZip(*unpacked) : engine::Deflate(*unpacked);
    const auto again = gzip ? engine::GUnzip(packed, limit) : engine::Inflate(packed, limit);
    if (!again || *again != *unpacked)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const engine::ByteSpan bytes(data, size);
    std::string whyNot;
    Check(engine::Inflate(bytes, limit, &whyNot), whyNot, false);
    whyNot.clear();
    Check(engine::GUnzip(bytes, limit, &whyNot), whyNot, true);
    return 0;
}
