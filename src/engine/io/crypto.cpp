/*
 * Puts OpenSSL's digests, HMAC, key derivation, random bytes, RSA verification and AES behind
 * functions that take byte spans. OpenSSL objects are held by owning pointers, so early returns
 * and throws release them. Wrong AES lengths and failures of the digests, key derivation or random
 * source throw, while data that does not parse, decrypt or verify gives an empty result or false.
 * OpenSSL queues its errors per thread, so code that swallows a failure also empties the queue, or
 * a later message could name an old error.
 */
#include "engine/io/crypto.h"

#include "engine/io/base64.h"

#include <fmt/format.h>
#include <openssl/decoder.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <openssl/rsa.h>

#include <memory>
#include <stdexcept>

namespace engine {
namespace {

// One stateless deleter with an overload for each OpenSSL type, so that `Owned` finds the matching
// free function at compile time. A new type needs an overload here before `Owned` can hold it.
struct Free {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
    void operator()(OSSL_DECODER_CTX* context) const { OSSL_DECODER_CTX_free(context); }
};
template <class T>
using Owned = std::unique_ptr<T, Free>;

// `Size` must be the length that `type` produces, such as 20 for SHA-1: OpenSSL writes the whole
// digest into the array before the length is compared.
template <std::size_t Size>
std::array<std::uint8_t, Size> Digest(const EVP_MD* type, ByteSpan data) {
    std::array<std::uint8_t, Size> digest{};
    unsigned int length = 0;
    if (!EVP_Digest(data.data(), data.size(), digest.data(), &length, type, nullptr) || length != Size)
        throw std::runtime_error("the digest could not be computed");
    return digest;
}

template <std::size_t Size>
std::array<std::uint8_t, Size> Hmac(const EVP_MD* type, ByteSpan key, ByteSpan data) {
    std::array<std::uint8_t, Size> digest{};
    unsigned int length = 0;
    // An empty span may hold a null pointer. A real address with length 0 says plainly that the
    // key is empty.
    static const std::uint8_t none = 0;
    if (!HMAC(type, key.empty() ? &none : key.data(), static_cast<int>(key.size()), data.data(), data.size(),
              digest.data(), &length) ||
        length != Size)
        throw std::runtime_error("the HMAC could not be computed");
    return digest;
}

// Reports the oldest queued error, usually the closest to the cause, and drops the rest so that
// the next report starts afresh.
std::string OpenSslError() {
    const unsigned long code = ERR_get_error();
    ERR_clear_error();
    if (code == 0)
        return "no reason given";
    char text[256];
    ERR_error_string_n(code, text, sizeof text);
    return text;
}

/// Tries each form that a public key is written in.
Owned<EVP_PKEY> ReadPublicKey(ByteSpan key) {
    // One attempt with one format and structure. Naming "RSA" makes keys of other kinds fail here.
    // The decoder stores the key through `&result`, and ownership passes to the caller.
    const auto decode = [](ByteSpan bytes, const char* format, const char* structure) -> Owned<EVP_PKEY> {
        EVP_PKEY* result = nullptr;
        Owned<OSSL_DECODER_CTX> decoder(
            OSSL_DECODER_CTX_new_for_pkey(&result, format, structure, "RSA", EVP_PKEY_PUBLIC_KEY, nullptr, nullptr));
        if (!decoder)
            return nullptr;
        // OSSL_DECODER_from_data moves the pointer and length past what it reads, so it gets
        // copies and the next attempt starts at the beginning again.
        const unsigned char* data = bytes.data();
        std::size_t length = bytes.size();
        if (!OSSL_DECODER_from_data(decoder.get(), &data, &length))
            return nullptr;
        return Owned<EVP_PKEY>(result);
    };
    for (const char* format : {"PEM", "DER"})
        for (const char* structure : {"SubjectPublicKeyInfo", "type-specific"})
            if (auto found = decode(key, format, structure))
                return found;
    // Reached only when the bytes as given are no key. DecodeBase64 skips line breaks, so wrapped
    // text works, and binary input outside the alphabet skips these attempts.
    if (const auto der = DecodeBase64(ToText(key)))
        for (const char* structure : {"SubjectPublicKeyInfo", "type-specific"})
            if (auto found = decode(*der, "DER", structure))
                return found;
    ERR_clear_error();
    return nullptr;
}

// The key's length alone picks the AES variant. Both lengths are checked here because OpenSSL gets
// bare pointers and reads as many bytes as the cipher needs, whatever the spans hold.
const EVP_CIPHER* AesCipher(ByteSpan key, ByteSpan iv) {
    if (iv.size() != 16)
        throw std::invalid_argument(fmt::format("AES needs a 16-byte initialisation vector, not {} bytes", iv.size()));
    switch (key.size()) {
    case 16: return EVP_aes_128_cbc();
    case 24: return EVP_aes_192_cbc();
    case 32: return EVP_aes_256_cbc();
    }
    throw std::invalid_argument(fmt::format("AES needs a key of 16, 24 or 32 bytes, not {}", key.size()));
}

std::optional<Bytes> RunCipher(ByteSpan key, ByteSpan iv, ByteSpan input, bool encrypt) {
    const EVP_CIPHER* cipher = AesCipher(key, iv);
    Owned<EVP_CIPHER_CTX> context(EVP_CIPHER_CTX_new());
    if (!context || !EVP_CipherInit_ex(context.get(), cipher, nullptr, key.data(), iv.data(), encrypt ? 1 : 0))
        throw std::runtime_error("the cipher could not be set up: " + OpenSslError());
    // Padding adds 1 to 16 bytes when encrypting: 15 bytes become 16, and 16 become 32.
    Bytes output(input.size() + 16);
    int written = 0, last = 0;
    // The final call writes behind what the update wrote. Encrypting 20 bytes, the update gives 16
    // and the final call another 16 with the padding. When decrypting, the final call is where the
    // padding is checked.
    if (!EVP_CipherUpdate(context.get(), output.data(), &written, input.data(), static_cast<int>(input.size())) ||
        !EVP_CipherFinal_ex(context.get(), output.data() + written, &last)) {
        ERR_clear_error();
        return std::nullopt;
    }
    output.resize(static_cast<std::size_t>(written) + static_cast<std::size_t>(last));
    return output;
}

} // namespace

Md5Digest Md5(ByteSpan data) {
    return Digest<16>(EVP_md5(), data);
}

Sha1Digest Sha1(ByteSpan data) {
    return Digest<20>(EVP_sha1(), data);
}

Sha256Digest Sha256(ByteSpan data) {
    return Digest<32>(EVP_sha256(), data);
}

Sha1Digest HmacSha1(ByteSpan key, ByteSpan data) {
    return Hmac<20>(EVP_sha1(), key, data);
}

Sha256Digest HmacSha256(ByteSpan key, ByteSpan data) {
    return Hmac<32>(EVP_sha256(), key, data);
}

// The high half of a byte comes first: 0xAF gives "af".
std::string ToHex(ByteSpan bytes, bool upperCase) {
    static constexpr char lower[] = "0123456789abcdef", upper[] = "0123456789ABCDEF";
    const char* digits = upperCase ? upper : lower;
    std::string text;
    text.reserve(bytes.size() * 2);
    for (const std::uint8_t byte : bytes) {
        text += digits[byte >> 4];
        text += digits[byte & 15];
    }
    return text;
}

std::optional<Bytes> FromHex(std::string_view text) {
    if (text.size() % 2 != 0)
        return std::nullopt;
    // Gives 0 to 15, or -1 for any other character, so the sign alone tells a bad digit.
    const auto digit = [](char c) {
        return c >= '0' && c <= '9'   ? c - '0'
               : c >= 'a' && c <= 'f' ? c - 'a' + 10
               : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                      : -1;
    };
    Bytes bytes;
    bytes.reserve(text.size() / 2);
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const int high = digit(text[i]), low = digit(text[i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        // "2f" gives 2 << 4 | 15 = 47.
        bytes.push_back(static_cast<std::uint8_t>(high << 4 | low));
    }
    return bytes;
}

// The work grows with `iterations`, and also with `length` in steps of SHA-1's 20 bytes: a 32-byte
// key runs all iterations twice.
Bytes Pbkdf2Sha1(ByteSpan password, ByteSpan salt, int iterations, std::size_t length) {
    if (iterations < 1)
        throw std::invalid_argument("PBKDF2 needs at least one iteration");
    Bytes key(length);
    if (!PKCS5_PBKDF2_HMAC_SHA1(reinterpret_cast<const char*>(password.data()), static_cast<int>(password.size()),
                                salt.data(), static_cast<int>(salt.size()), iterations, static_cast<int>(length),
                                key.data()))
        throw std::runtime_error("the key could not be derived: " + OpenSslError());
    return key;
}

Bytes RandomBytes(std::size_t count) {
    Bytes bytes(count);
    // A count of 0 gives an empty result without asking the system. A failure has to throw, as the
    // buffer of zeros would otherwise pass for random bytes.
    if (count > 0 && RAND_bytes(bytes.data(), static_cast<int>(count)) != 1)
        throw std::runtime_error("the system gave no random bytes: " + OpenSslError());
    return bytes;
}

bool VerifyRsaSignature(ByteSpan publicKey, ByteSpan data, ByteSpan signature, SignatureDigest digest,
                        std::string* whyNot) {
    const auto fail = [&](std::string reason) {
        if (whyNot)
            *whyNot = std::move(reason);
        return false;
    };
    const Owned<EVP_PKEY> key = ReadPublicKey(publicKey);
    if (!key)
        return fail("the public key cannot be read as an RSA key");
    Owned<EVP_MD_CTX> context(EVP_MD_CTX_new());
    // Belongs to `context` once the set-up has filled it in, so it is not freed separately.
    EVP_PKEY_CTX* keyContext = nullptr;
    // Any value but Sha1 selects SHA-256, so a new enumerator needs a case of its own here.
    const EVP_MD* type = digest == SignatureDigest::Sha1 ? EVP_sha1() : EVP_sha256();
    if (!context || EVP_DigestVerifyInit(context.get(), &keyContext, type, nullptr, key.get()) != 1 ||
        EVP_PKEY_CTX_set_rsa_padding(keyContext, RSA_PKCS1_PADDING) != 1)
        return fail("the verification could not be set up: " + OpenSslError());
    // Gives 1 for a match, 0 for a mismatch and possibly a negative number for other errors, so
    // the result is compared with 1 and not used as a truth value.
    const int result = EVP_DigestVerify(context.get(), signature.data(), signature.size(), data.data(), data.size());
    ERR_clear_error();
    return result == 1 || fail("the signature does not match");
}

Bytes AesEncrypt(ByteSpan key, ByteSpan iv, ByteSpan plain) {
    auto output = RunCipher(key, iv, plain, true);
    // Encrypting has no padding to reject, so an empty result is a failure of the library and not
    // an answer for the caller.
    if (!output)
        throw std::runtime_error("the data could not be encrypted");
    // `*output` is a reference into the optional, which a plain return would copy.
    return std::move(*output);
}

// Input whose length is not a multiple of 16 also gives nothing, while a wrong key or vector
// length still throws.
std::optional<Bytes> AesDecrypt(ByteSpan key, ByteSpan iv, ByteSpan cipher) {
    return RunCipher(key, iv, cipher, false);
}

} // namespace engine
