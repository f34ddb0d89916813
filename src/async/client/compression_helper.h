#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <stdexcept>
#include <vector>

namespace QORVX {

/// A stream that no LZF encoder makes: a back reference before the output's start, or a chunk cut short.
class LzfCorruptError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// LZF compression of byte arrays (literal runs and back references within 8 KiB), in the standard format, for the
/// ghost data that travels as Base64 text.
class CompressionHelper {
public:
    static constexpr int HLOG = 14;
    static constexpr int HSIZE = 1 << HLOG;
    static constexpr int MAX_LIT = 32;
    static constexpr int MAX_OFF = 8192;
    static constexpr int MAX_REF = 264;

    /// What a codec call did: bytes written, or that the output buffer was too small (nothing useful written).
    struct Result {
        std::size_t written = 0;
        bool tooSmall = false;
    };

    static std::vector<std::uint8_t> CompressBytes(std::span<const std::uint8_t> bytes);
    /// An empty input gives an empty output. Throws `LzfCorruptError` for a corrupt stream.
    static std::vector<std::uint8_t> DecompressBytes(std::span<const std::uint8_t> bytes);
    /// Decodes on the worker thread and calls back there: with the bytes, or with none when cancelled or corrupt.
    static void DecompressBytesAsync(std::vector<std::uint8_t> bytes,
                                     std::function<void(std::optional<std::vector<std::uint8_t>>)> callback);
    /// Stops the retries of the background decompressions that are running.
    static void CancelDecompression();

    /// Uses one shared table: compress on one thread at a time.
    static Result lzf_compress(std::span<const std::uint8_t> input, std::span<std::uint8_t> output);
    /// Throws `LzfCorruptError` for a corrupt stream.
    static Result lzf_decompress(std::span<const std::uint8_t> input, std::span<std::uint8_t> output);
};

} // namespace QORVX
