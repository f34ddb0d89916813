/*
 * Checks the Base64, compression and crypto functions of engine/io against known vectors, round
 * trips and input they must refuse. Malformed data comes back as std::nullopt, in some calls with
 * a text saying why, while arguments such as a key of the wrong size throw std::invalid_argument.
 * Of and Hex turn literals into the byte vectors that the calls take. The RSA test signs and
 * exports its keys through OpenSSL directly, in a fixture that owns the key pair, so that only the
 * verification is the engine's.
 */
#include "engine/io/base64.h"
#include "engine/io/compression.h"
#include "engine/io/crypto.h"
#include "engine/math/random.h"

#include <gtest/gtest.h>
#include <openssl/core_names.h>
#include <openssl/encoder.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>

namespace engine {
namespace {

// Copies the bytes, so the result does not depend on the view's lifetime.
Bytes Of(std::string_view text) {
    const ByteSpan bytes = AsBytes(text);
    return {bytes.begin(), bytes.end()};
}

Bytes Hex(std::string_view text) {
    // Malformed hex makes value() throw, so a typo in a test vector fails the test instead of
    // giving other bytes.
    return FromHex(text).value();
}

TEST(Base64, EncodesAndDecodes) {
    struct Case {
        const char* plain;
        const char* encoded;
    };
    // Lengths 0 to 6 meet each remainder modulo 3: one byte left over ends in "==", two in "=",
    // none without padding.
    for (const Case& c : {Case{"", ""}, Case{"f", "Zg=="}, Case{"fo", "Zm8="}, Case{"foo", "Zm9v"},
                          Case{"foob", "Zm9vYg=="}, Case{"fooba", "Zm9vYmE="}, Case{"foobar", "Zm9vYmFy"}}) {
        EXPECT_EQ(EncodeBase64(c.plain), c.encoded);
        EXPECT_EQ(DecodeBase64(c.encoded), Of(c.plain));
    }
    // The 24 bits split into the groups 62, 63, 63, 62, so both symbols outside letters and digits
    // appear.
    EXPECT_EQ(EncodeBase64(Bytes{0xfb, 0xff, 0xfe}), "+//+");
    EXPECT_EQ(DecodeBase64(" Zm9v\r\nYmFy\n"), Of("foobar"));
}

TEST(Base64, RefusesWhatIsNotBase64) {
    // Besides wrong lengths, foreign characters and misplaced padding, this holds encodings with
    // stray bits: the 'h' of "Zh==" is 33, binary 100001, whose low four bits belong to no byte
    // and must be zero, as in "Zg==". In "Zm9=" it is the low two bits of '9'.
    for (const char* text : {"Zm9", "Zm9v!", "Zg=", "Z===", "Zg==Zg==", "Zm=v", "Zh==", "Zm9=", "Zg-_"})
        EXPECT_EQ(DecodeBase64(text), std::nullopt) << text;
}

TEST(Compression, RoundTripsWithinTheBound) {
    // The fixed seed gives the same noise in each run.
    Random random(1);
    Bytes noisy(100'000);
    for (auto& byte : noisy)
        byte = static_cast<std::uint8_t>(random.Range(0, 256));
    const Bytes repetitive(200'000, 'a');
    // std::as_const makes both pointers const Bytes*, without which the braced list has no single
    // type to deduce.
    for (const Bytes* input : {&std::as_const(noisy), &repetitive}) {
        const Bytes deflated = Deflate(*input);
        // The bound is inclusive: output of exactly that size passes.
        EXPECT_EQ(Inflate(deflated, input->size()), *input);
        const Bytes zipped = GZip(*input, 9);
        EXPECT_EQ(GUnzip(zipped, input->size()), *input);
    }
    EXPECT_LT(Deflate(repetitive).size(), 1000u);
    EXPECT_EQ(Inflate(Deflate(Bytes()), 0), Bytes());
    // The largest bound must neither overflow in the size arithmetic nor be allocated up front.
    EXPECT_EQ(Inflate(Deflate(repetitive), SIZE_MAX), repetitive);
    const Bytes zipped = GZip(Of("hello"));
    EXPECT_EQ(zipped[0], 0x1f);
    EXPECT_EQ(zipped[1], 0x8b);
}

TEST(Compression, RefusesBrokenOrOversizedData) {
    const Bytes input(200'000, 'a');
    const Bytes deflated = Deflate(input);
    std::string why;
    EXPECT_EQ(Inflate(deflated, input.size() - 1, &why), std::nullopt);
    EXPECT_NE(why.find("more than 199999 bytes"), std::string::npos) << why;

    EXPECT_EQ(Inflate(ByteSpan(deflated).first(deflated.size() / 2), input.size(), &why), std::nullopt);
    EXPECT_NE(why.find("cut short"), std::string::npos) << why;

    Bytes trailing = deflated;
    trailing.push_back(0);
    EXPECT_EQ(Inflate(trailing, input.size(), &why), std::nullopt);
    EXPECT_NE(why.find("follow"), std::string::npos) << why;

    // Deflate reads bits from the low end: 0xff marks a final block, then gives block type 3,
    // which is reserved.
    EXPECT_EQ(Inflate(Of("\xff\xff\xff not deflate"), 1000, &why), std::nullopt);
    EXPECT_NE(why.find("broken"), std::string::npos) << why;

    Bytes zipped = GZip(Of("check me"));
    // A gzip stream ends in four bytes of CRC-32 and four of length, so the sixth byte from the
    // end lies in the CRC.
    zipped[zipped.size() - 6] ^= 1; // the check sum
    EXPECT_EQ(GUnzip(zipped, 1000, &why), std::nullopt);
    EXPECT_EQ(GUnzip(Deflate(Of("raw is no gzip")), 1000), std::nullopt);
}

TEST(Crypto, DigestsMatchTheirStandards) {
    EXPECT_EQ(ToHex(Md5(Of(""))), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(Md5Hex("The quick brown fox jumps over the lazy dog", true), "9E107D9D372BB6826BD81D3542A419D6");
    EXPECT_EQ(ToHex(Sha1(Of("abc"))), "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_EQ(ToHex(Sha256(Of("abc"))), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(ToHex(HmacSha1(Of("Jefe"), Of("what do ya want for nothing?"))),
              "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79");
    EXPECT_EQ(ToHex(HmacSha256(Of("Jefe"), Of("what do ya want for nothing?"))),
              "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
    EXPECT_EQ(ToHex(HmacSha256({}, {})).size(), 64u);
    EXPECT_EQ(ToHex(Pbkdf2Sha1(Of("password"), Of("salt"), 2, 20)), "ea600e44311f192490414fa62d3027f05da0c066");
    EXPECT_THROW(Pbkdf2Sha1(Of("password"), Of("salt"), 0, 20), std::invalid_argument);

    EXPECT_EQ(FromHex("00fFa0"), (Bytes{0, 255, 160}));
    EXPECT_EQ(FromHex("abc"), std::nullopt);
    EXPECT_EQ(FromHex("zz"), std::nullopt);
    EXPECT_EQ(RandomBytes(32).size(), 32u);
    // Two equal draws of 16 random bytes have a chance of 1 in 2^128, so this does not fail by
    // accident.
    EXPECT_NE(RandomBytes(16), RandomBytes(16));
}

TEST(Crypto, AesInCbcMode) {
    const Bytes key = Hex("2b7e151628aed2a6abf7158809cf4f3c");
    const Bytes iv = Hex("000102030405060708090a0b0c0d0e0f");
    const Bytes cipher = AesEncrypt(key, iv, Hex("6bc1bee22e409f96e93d7e117393172a"));
    ASSERT_EQ(cipher.size(), 32u); // one block of data and one of padding
    EXPECT_EQ(ToHex(ByteSpan(cipher).first(16)), "7649abac8119b246cee98e9b12e9197d");
    EXPECT_EQ(AesDecrypt(key, iv, cipher), Hex("6bc1bee22e409f96e93d7e117393172a"));

    const Bytes longKey(32, 7);
    const Bytes text = Of("a text that spans several blocks of sixteen bytes");
    // The 49 bytes of text fill three blocks and one byte of a fourth, and the 32-byte key selects
    // AES-256.
    EXPECT_EQ(AesDecrypt(longKey, iv, AesEncrypt(longKey, iv, text)), text);
    // Ciphertext that is no whole number of blocks is refused by value; the wrong key and IV sizes
    // below throw.
    EXPECT_EQ(AesDecrypt(longKey, iv, ByteSpan(cipher).first(15)), std::nullopt);
    EXPECT_THROW(AesEncrypt(Bytes(15), iv, text), std::invalid_argument);
    EXPECT_THROW(AesEncrypt(key, Bytes(8), text), std::invalid_argument);
}

/// A fresh key pair, and signatures made with it.
class RsaSignature : public ::testing::Test {
protected:
    RsaSignature() : key(EVP_RSA_gen(2048)) {}
    ~RsaSignature() override { EVP_PKEY_free(key); }

    // The first EVP_DigestSign call, without a buffer, only asks for the length needed; the second
    // writes the signature. The caller picks the digest, so one key can sign for both SHA-1 and
    // SHA-256.
    Bytes Sign(ByteSpan data, const EVP_MD* digest) const {
        EVP_MD_CTX* context = EVP_MD_CTX_new();
        std::size_t length = 0;
        EVP_DigestSignInit(context, nullptr, digest, nullptr, key);
        EVP_DigestSign(context, nullptr, &length, data.data(), data.size());
        Bytes signature(length);
        EVP_DigestSign(context, signature.data(), &length, data.data(), data.size());
        EVP_MD_CTX_free(context);
        return signature;
    }

    Bytes PublicKey(const char* format, const char* structure) const {
        OSSL_ENCODER_CTX* encoder = OSSL_ENCODER_CTX_new_for_pkey(key, EVP_PKEY_PUBLIC_KEY, format, structure, nullptr);
        unsigned char* data = nullptr;
        std::size_t length = 0;
        // With data null, the encoder allocates the buffer itself, so it is copied and then
        // released with OPENSSL_free.
        OSSL_ENCODER_to_data(encoder, &data, &length);
        OSSL_ENCODER_CTX_free(encoder);
        Bytes bytes(data, data + length);
        OPENSSL_free(data);
        return bytes;
    }

    EVP_PKEY* key;
};

TEST_F(RsaSignature, VerifiesWhatTheKeySigned) {
    const Bytes receipt = Of(R"({"orderId":"12345","purchaseState":0})");
    const Bytes sha1 = Sign(receipt, EVP_sha1()), sha256 = Sign(receipt, EVP_sha256());
    const Bytes pem = PublicKey("PEM", "SubjectPublicKeyInfo");
    const Bytes bare = PublicKey("DER", "type-specific");
    const std::string base64 = EncodeBase64(PublicKey("DER", "SubjectPublicKeyInfo"));
    // The same key in three forms, with nothing telling the verifier which: PEM text, the bare
    // PKCS#1 structure in DER, and Base64 of the SubjectPublicKeyInfo without PEM's header lines.
    for (const ByteSpan publicKey : {ByteSpan(pem), ByteSpan(bare), AsBytes(base64)}) {
        EXPECT_TRUE(VerifyRsaSignature(publicKey, receipt, sha1, SignatureDigest::Sha1));
        EXPECT_TRUE(VerifyRsaSignature(publicKey, receipt, sha256, SignatureDigest::Sha256));
    }

    std::string why;
    EXPECT_FALSE(VerifyRsaSignature(pem, receipt, sha1, SignatureDigest::Sha256, &why));
    EXPECT_EQ(why, "the signature does not match");
    Bytes altered = receipt;
    altered.back() ^= 1;
    EXPECT_FALSE(VerifyRsaSignature(pem, altered, sha256, SignatureDigest::Sha256));
    // A signature by a 2048-bit key has 256 bytes, so 100 of them cannot match.
    EXPECT_FALSE(VerifyRsaSignature(pem, receipt, ByteSpan(sha256).first(100), SignatureDigest::Sha256));
    EXPECT_FALSE(VerifyRsaSignature(Of("not a key"), receipt, sha256, SignatureDigest::Sha256, &why));
    EXPECT_NE(why.find("public key"), std::string::npos);
}

} // namespace
} // namespace engine
