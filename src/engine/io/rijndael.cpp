/*
 * Computes the cipher one byte at a time from tables built at start-up. The constructor expands
 * the key into round keys, which the two block functions walk in opposite directions over a block
 * laid out column by column, row r of column c at byte c * 4 + r. The two CBC functions each build
 * a cipher for one call and chain its blocks. Nothing here changes shared state once the tables
 * are filled.
 */
#include "engine/io/rijndael.h"

#include <fmt/format.h>

#include <algorithm>
#include <stdexcept>

namespace engine {
namespace {

// Multiplies by x in GF(2^8): the bit shifted out is folded back as 0x1b, so 0x80 gives 0x1b.
constexpr std::uint8_t Times2(std::uint8_t value) {
    return static_cast<std::uint8_t>(value << 1 ^ (value & 0x80 ? 0x1b : 0));
}

// Shift-and-add over the bits of `b`, with xor as the addition; `Multiply(a, 3)` is `a ^
// Times2(a)`.
constexpr std::uint8_t Multiply(std::uint8_t a, std::uint8_t b) {
    std::uint8_t product = 0;
    for (; b; b >>= 1, a = Times2(a))
        if (b & 1)
            product ^= a;
    return product;
}

/// The substitution box: the inverse in GF(2^8), found by powers of the generator 3, then the affine map.
struct Boxes {
    std::array<std::uint8_t, 256> forward{}, inverse{};
    Boxes() {
        std::array<std::uint8_t, 255> power{};
        std::array<int, 256> logarithm{};
        std::uint8_t value = 1;
        for (int exponent = 0; exponent < 255; ++exponent) {
            power[exponent] = value;
            logarithm[value] = exponent;
            value = Multiply(value, 3);
        }
        for (int byte = 0; byte < 256; ++byte) {
            // The powers of 3 repeat after 255 steps, so the inverse of 3^n is 3^(255 - n). The
            // modulo serves byte 1, whose logarithm 0 would otherwise index past the end. Zero has
            // no inverse and maps to itself.
            const std::uint8_t reciprocal = byte == 0 ? 0 : power[(255 - logarithm[byte]) % 255];
            std::uint8_t result = 0x63;
            // Xors the reciprocal rotated left by 0 to 4 bits into 0x63. Byte 1 gives 0x63 ^ 0x1f
            // = 0x7c.
            for (int shift = 0; shift < 5; ++shift)
                result ^= static_cast<std::uint8_t>(reciprocal << shift | reciprocal >> (8 - shift));
            forward[byte] = result;
            inverse[result] = static_cast<std::uint8_t>(byte);
        }
    }
};
// Filled by a run-time initialiser, so ciphers are to be used only after it has run, not from
// static initialisers of other source files.
const Boxes boxes;

/// How far each row moves left, by the number of columns of the block (4, 6 or 8).
constexpr std::array<std::size_t, 4> Shifts(std::size_t columns) {
    if (columns == 8)
        return {0, 1, 3, 4};
    return {0, 1, 2, 3};
}

void AddRoundKey(std::uint8_t* block, const std::uint8_t* key, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i)
        block[i] ^= key[i];
}

void ShiftRows(std::uint8_t* block, std::size_t columns, bool inverse) {
    const auto shifts = Shifts(columns);
    std::array<std::uint8_t, 32> copy{};
    std::copy(block, block + columns * 4, copy.begin());
    for (std::size_t row = 1; row < 4; ++row)
        for (std::size_t column = 0; column < columns; ++column) {
            // With 8 columns, row 2 and column 6, `moved` is (6 + 3) % 8 = 1: encryption brings
            // byte 6 to byte 26, and the inverse puts it back.
            const std::size_t moved = (column + shifts[row]) % columns;
            if (inverse)
                block[moved * 4 + row] = copy[column * 4 + row];
            else
                block[column * 4 + row] = copy[moved * 4 + row];
        }
}

void MixColumns(std::uint8_t* block, std::size_t columns, bool inverse) {
    const std::array<std::uint8_t, 4> row =
        inverse ? std::array<std::uint8_t, 4>{14, 11, 13, 9} : std::array<std::uint8_t, 4>{2, 3, 1, 1};
    for (std::size_t column = 0; column < columns; ++column) {
        std::uint8_t* c = block + column * 4;
        // The column is overwritten byte by byte, while each sum needs all four old values.
        const std::array<std::uint8_t, 4> in{c[0], c[1], c[2], c[3]};
        for (std::size_t i = 0; i < 4; ++i) {
            std::uint8_t sum = 0;
            // Each matrix row is the first one turned right by `i`: for `i` = 1 the factors are 1,
            // 2, 3, 1.
            for (std::size_t j = 0; j < 4; ++j)
                sum ^= Multiply(in[j], row[(j + 4 - i) % 4]);
            c[i] = sum;
        }
    }
}

// `AddRoundKey` reads 32 bytes from the vector's bare pointer, so its length must be settled
// before any block is touched.
void CheckSizes(ByteSpan key, ByteSpan iv) {
    if (iv.size() != 32)
        throw std::invalid_argument(
            fmt::format("Rijndael-256 needs a 32-byte initialisation vector, not {} bytes", iv.size()));
    if (key.size() != 16 && key.size() != 24 && key.size() != 32)
        throw std::invalid_argument(fmt::format("Rijndael needs a key of 16, 24 or 32 bytes, not {}", key.size()));
}

} // namespace

Rijndael::Rijndael(ByteSpan key, std::size_t blockSize) : columns(blockSize / 4) {
    if (blockSize != 16 && blockSize != 24 && blockSize != 32)
        throw std::invalid_argument(fmt::format("Rijndael needs a block of 16, 24 or 32 bytes, not {}", blockSize));
    if (key.size() != 16 && key.size() != 24 && key.size() != 32)
        throw std::invalid_argument(fmt::format("Rijndael needs a key of 16, 24 or 32 bytes, not {}", key.size()));
    const std::size_t keyWords = key.size() / 4;
    // The larger of key and block decides: 10 rounds when both have 16 bytes, 14 when either has
    // 32.
    rounds = static_cast<int>(std::max(keyWords, columns)) + 6;
    // At most 8 * 15 = 120 words, or 480 bytes, which is exactly what `schedule` holds.
    const std::size_t words = columns * static_cast<std::size_t>(rounds + 1);
    std::copy(key.begin(), key.end(), schedule.begin());
    std::uint8_t constant = 1;
    for (std::size_t word = keyWords; word < words; ++word) {
        std::array<std::uint8_t, 4> t{};
        std::copy_n(&schedule[(word - 1) * 4], 4, t.begin());
        if (word % keyWords == 0) {
            // The word is turned by one byte, substituted, and its first byte xored with the round
            // constant.
            t = {static_cast<std::uint8_t>(boxes.forward[t[1]] ^ constant), boxes.forward[t[2]], boxes.forward[t[3]],
                 boxes.forward[t[0]]};
            constant = Times2(constant);
        } else if (keyWords > 6 && word % keyWords == 4) {
            for (auto& byte : t)
                byte = boxes.forward[byte];
        }
        for (std::size_t i = 0; i < 4; ++i)
            schedule[word * 4 + i] = schedule[(word - keyWords) * 4 + i] ^ t[i];
    }
}

void Rijndael::EncryptBlock(std::uint8_t* block) const {
    const std::size_t size = BlockSize();
    AddRoundKey(block, schedule.data(), size);
    for (int round = 1; round <= rounds; ++round) {
        for (std::size_t i = 0; i < size; ++i)
            block[i] = boxes.forward[block[i]];
        ShiftRows(block, columns, false);
        // The last round leaves out the mixing, and `DecryptBlock` skips it for the same round.
        if (round != rounds)
            MixColumns(block, columns, false);
        AddRoundKey(block, schedule.data() + static_cast<std::size_t>(round) * size, size);
    }
}

// Undoes `EncryptBlock` step by step from the last round key; the key is taken off before the
// inverse mixing because it was added after the mixing.
void Rijndael::DecryptBlock(std::uint8_t* block) const {
    const std::size_t size = BlockSize();
    for (int round = rounds; round >= 1; --round) {
        AddRoundKey(block, schedule.data() + static_cast<std::size_t>(round) * size, size);
        if (round != rounds)
            MixColumns(block, columns, true);
        ShiftRows(block, columns, true);
        for (std::size_t i = 0; i < size; ++i)
            block[i] = boxes.inverse[block[i]];
    }
    AddRoundKey(block, schedule.data(), size);
}

Bytes Rijndael256CbcEncrypt(ByteSpan key, ByteSpan iv, ByteSpan plain) {
    CheckSizes(key, iv);
    const Rijndael cipher(key, 32);
    // Always 1 to 32, so whole blocks gain a full block of padding: 40 bytes get 24, 32 bytes get
    // 32, and empty input becomes one block.
    const std::size_t padding = 32 - plain.size() % 32;
    Bytes output(plain.begin(), plain.end());
    output.insert(output.end(), padding, static_cast<std::uint8_t>(padding));
    // Points at the vector first and then into `output`, which must not be resized from here on.
    const std::uint8_t* previous = iv.data();
    for (std::size_t at = 0; at < output.size(); at += 32) {
        AddRoundKey(output.data() + at, previous, 32);
        cipher.EncryptBlock(output.data() + at);
        previous = output.data() + at;
    }
    return output;
}

std::optional<Bytes> Rijndael256CbcDecrypt(ByteSpan key, ByteSpan iv, ByteSpan cipherText) {
    CheckSizes(key, iv);
    if (cipherText.empty() || cipherText.size() % 32 != 0)
        return std::nullopt;
    const Rijndael cipher(key, 32);
    Bytes output(cipherText.begin(), cipherText.end());
    for (std::size_t at = 0; at < output.size(); at += 32) {
        cipher.DecryptBlock(output.data() + at);
        // Chains with the block before from `cipherText`, since the one in `output` is already
        // decrypted.
        AddRoundKey(output.data() + at, at == 0 ? iv.data() : cipherText.data() + at - 32, 32);
    }
    const std::uint8_t padding = output.back();
    // The output has at least 32 bytes, so this bound also keeps the subtraction below from
    // wrapping.
    if (padding == 0 || padding > 32)
        return std::nullopt;
    for (std::size_t i = output.size() - padding; i < output.size(); ++i)
        if (output[i] != padding)
            return std::nullopt;
    // A block of nothing but padding leaves an empty result, which is distinct from `nullopt`.
    output.resize(output.size() - padding);
    return output;
}

} // namespace engine
