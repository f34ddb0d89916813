#pragma once

#include "engine/io/bytes.h"

#include <array>
#include <cstdint>
#include <optional>

namespace engine {

/// The Rijndael block cipher in all its sizes: a block of 16, 24 or 32 bytes and a key of 16, 24 or 32 bytes. With
/// a 16-byte block it is AES; OpenSSL has only that size, so the larger blocks are done here.
class Rijndael {
public:
    /// Other sizes throw `std::invalid_argument`.
    Rijndael(ByteSpan key, std::size_t blockSize);

    std::size_t BlockSize() const { return columns * 4; }
    /// One block in place.
    void EncryptBlock(std::uint8_t* block) const;
    void DecryptBlock(std::uint8_t* block) const;

private:
    std::size_t columns;
    int rounds;
    /// Round keys, column by column, (rounds + 1) blocks of them.
    std::array<std::uint8_t, std::size_t{15} * 32> schedule{};
};

/// Rijndael with a 32-byte block in CBC mode with PKCS #7 padding; the initialisation vector is one block. Wrong
/// sizes throw `std::invalid_argument`.
Bytes Rijndael256CbcEncrypt(ByteSpan key, ByteSpan iv, ByteSpan plain);
/// Nothing when the length is no whole number of blocks or the padding is wrong, as it is for a wrong key or
/// damaged data nearly always.
std::optional<Bytes> Rijndael256CbcDecrypt(ByteSpan key, ByteSpan iv, ByteSpan cipher);

} // namespace engine
