/*
 * Holds the block cipher to known answers for nine pairs of block and key size, and the chained
 * mode with 32-byte blocks to a fixed ciphertext, to round trips and to damaged input. The known
 * answers matter because a cipher that is wrong in the same way in both directions would still
 * pass a round trip. Unsupported sizes throw, while data that cannot be decrypted gives an empty
 * result.
 */
#include "engine/io/crypto.h"
#include "engine/io/rijndael.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace engine {
namespace {

Bytes Hex(std::string_view text) {
    return FromHex(text).value();
}

// The known-answer table of the cipher's authors for every block and key size: key and plaintext are prefixes of
// these, as long as the key and the block.
constexpr std::string_view TableKey = "2b7e151628aed2a6abf7158809cf4f3c762e7160f38b4da56a784d9045190cfe";
constexpr std::string_view TablePlain = "3243f6a8885a308d313198a2e03707344a4093822299f31d0082efa98ec4e6c8";

// Sizes are in bytes; the cipher text is in hex and as long as the block.
struct KnownAnswer {
    std::size_t block, key;
    std::string_view cipher;
};

TEST(Rijndael, EncryptsAndDecryptsThePublishedKnownAnswersOfEverySize) {
    const KnownAnswer answers[] = {
        {16, 16, "3925841d02dc09fbdc118597196a0b32"},
        {16, 24, "f9fb29aefc384a250340d833b87ebc00"},
        {16, 32, "1a6e6c2c662e7da6501ffb62bc9e93f3"},
        {24, 16, "b24d275489e82bb8f7375e0d5fcdb1f481757c538b65148a"},
        {24, 24, "725ae43b5f3161de806a7c93e0bca93c967ec1ae1b71e1cf"},
        {24, 32, "0ebacf199e3315c2e34b24fcc7c46ef4388aa475d66c194c"},
        {32, 16, "7d15479076b69a46ffb3b3beae97ad8313f622f67fedb487de9f06b9ed9c8f19"},
        {32, 24, "5d7101727bb25781bf6715b0e6955282b9610e23a43c2eb062699f0ebf5887b2"},
        {32, 32, "a49406115dfb30a40418aafa4869b7c6a886ff31602a7dd19c889dc64f7e4e7a"},
    };
    for (const auto& answer : answers) {
        SCOPED_TRACE(testing::Message() << "block " << answer.block * 8 << ", key " << answer.key * 8);
        // A byte takes two hex digits, so a 24-byte key is the first 48 digits of the table key.
        const Rijndael cipher(Hex(TableKey.substr(0, answer.key * 2)), answer.block);
        const Bytes plain = Hex(TablePlain.substr(0, answer.block * 2));
        // Blocks are encrypted and decrypted in place, so the work is done on a copy and the
        // plaintext stays for comparison.
        Bytes block = plain;
        cipher.EncryptBlock(block.data());
        EXPECT_EQ(ToHex(block), answer.cipher);
        cipher.DecryptBlock(block.data());
        EXPECT_EQ(block, plain);
    }
    // The AES standard's example of a 256-bit key, whose key schedule differs from the shorter keys'.
    const Rijndael aes(Hex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f"), 16);
    Bytes block = Hex("00112233445566778899aabbccddeeff");
    aes.EncryptBlock(block.data());
    EXPECT_EQ(ToHex(block), "8ea2b7ca516745bfeafc49904b496089");
}

TEST(Rijndael, RefusesSizesItHasNot) {
    EXPECT_THROW(Rijndael(Bytes(20), 32), std::invalid_argument);
    EXPECT_THROW(Rijndael(Bytes(32), 20), std::invalid_argument);
    // The vector must be as long as a block, 32 bytes; the 16 that would suit AES are refused.
    EXPECT_THROW(Rijndael256CbcEncrypt(Bytes(32), Bytes(16), {}), std::invalid_argument);
    EXPECT_THROW(Rijndael256CbcDecrypt(Bytes(31), Bytes(32), Bytes(32)), std::invalid_argument);
}

// Shared by the chaining tests and constant, so a test that needs another key changes a copy.
const Bytes ChainKey = Hex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
const Bytes ChainVector = Hex("202122232425262728292a2b2c2d2e2f303132333435363738393a3b3c3d3e3f");

TEST(Rijndael256Cbc, ChainsBlocksAndPadsAsAnotherImplementationDoes) {
    // 43 bytes fill one block and 11 bytes of a second, so the result covers both chaining and
    // padding and has 64 bytes.
    const std::string plain = "The quick brown fox jumps over the lazy dog";
    const Bytes cipher = Rijndael256CbcEncrypt(ChainKey, ChainVector, AsBytes(plain));
    EXPECT_EQ(ToHex(cipher), "c3d05a66797a6e8f8865bc820a92879951a251b0dc594e9ff36ae46deee7d78c"
                             "1b42a5e2c857c561f7d10f4061b3788ede04d3e6a854f175eb4278574cfadd3d");
    EXPECT_EQ(ToText(Rijndael256CbcDecrypt(ChainKey, ChainVector, cipher).value()), plain);
}

TEST(Rijndael256Cbc, EveryLengthComesBackAndAWholeBlockOfPaddingIsAdded) {
    // The lengths lie around the block size of 32. 31 bytes are padded to 32, but 32 become 64: a
    // full last block gets a whole block of padding, so that the end of the data can be told.
    for (std::size_t length : {0u, 1u, 31u, 32u, 33u, 64u, 100u}) {
        SCOPED_TRACE(length);
        Bytes plain(length);
        for (std::size_t i = 0; i < length; ++i)
            plain[i] = static_cast<std::uint8_t>(i * 7);
        const Bytes cipher = Rijndael256CbcEncrypt(ChainKey, ChainVector, plain);
        EXPECT_EQ(cipher.size(), (length / 32 + 1) * 32);
        EXPECT_EQ(Rijndael256CbcDecrypt(ChainKey, ChainVector, cipher), plain);
    }
}

TEST(Rijndael256Cbc, DamagedOrShortDataOrAWrongKeyGivesNothing) {
    const Bytes cipher = Rijndael256CbcEncrypt(ChainKey, ChainVector, AsBytes("a value of the player"));
    Bytes wrongKey = ChainKey;
    wrongKey[0] ^= 1;
    Bytes damaged = cipher;
    // The 21 bytes of text make a single block, so one changed bit garbles all of it on
    // decryption, padding included.
    damaged.back() ^= 0x40;
    EXPECT_FALSE(Rijndael256CbcDecrypt(wrongKey, ChainVector, cipher));
    EXPECT_FALSE(Rijndael256CbcDecrypt(ChainKey, ChainVector, damaged));
    // 31 bytes are no whole number of blocks.
    EXPECT_FALSE(Rijndael256CbcDecrypt(ChainKey, ChainVector, Bytes(cipher.begin(), cipher.end() - 1)));
    // Even an empty plaintext encrypts to one block, so empty data cannot be a result of
    // encryption.
    EXPECT_FALSE(Rijndael256CbcDecrypt(ChainKey, ChainVector, {}));
}

} // namespace
} // namespace engine
