#pragma once

#include "engine/io/bytes.h"

#include <optional>

namespace engine {

// Compressed data often comes from files and the network, so what comes out of it is bounded: a small input that
// would unpack into more than `maxOutput` bytes is refused instead of filling the memory.

/// Raw Deflate, without a header or check sum. `level` from 0 (store) to 9 (smallest); -1 for the default.
Bytes Deflate(ByteSpan input, int level = -1);
/// Nothing for data that is broken, cut short, followed by more bytes, or larger than `maxOutput` unpacked.
/// `whyNot` receives the reason.
std::optional<Bytes> Inflate(ByteSpan input, std::size_t maxOutput, std::string* whyNot = nullptr);

/// The zlib format, with its two-byte header and Adler-32 check sum, as PNG pictures hold their pixels.
Bytes ZlibDeflate(ByteSpan input, int level = -1);

/// The GZip format, with its header and check sum.
Bytes GZip(ByteSpan input, int level = -1);
/// As `Inflate`, for one GZip member; a wrong check sum is broken data too.
std::optional<Bytes> GUnzip(ByteSpan input, std::size_t maxOutput, std::string* whyNot = nullptr);

} // namespace engine
