// The records' cryptography in a page: Ed25519 and SHA-256 from the browser's WebCrypto
// (web/online.js keeps the imported keys), random bytes from its generator. WebCrypto answers
// asynchronously: each call suspends the program (ASYNCIFY) until the answer is there.
#include <emscripten.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <stdexcept>

#include "online/crypto.h"

namespace {

// The view made by subarray shares the heap's memory, so the generator writes straight into `out`;
// a slice would fill a copy and leave `out` unchanged.
EM_JS(void, page_random_bytes, (unsigned char* out, int count),
      { crypto.getRandomValues(HEAPU8.subarray(out, out + count)); });

// Returns 1 with the 32 bytes in `out`, or 0 when the page throws, which public_key_of_seed turns
// into a C++ exception. The seed is copied out of the heap before the wait.
EM_ASYNC_JS(int, page_public_key, (const unsigned char* seed, unsigned char* out), {
    try {
        const key = await kuoppalaOnline.crypto.publicKey(HEAPU8.slice(seed, seed + 32));
        // HEAPU8 is looked up again after the await, so the write goes through the heap view
        // current at that moment.
        HEAPU8.set(key, out);
        return 1;
    } catch (e) {
        console.error('Kuoppala: no Ed25519 key:', e);
        return 0;
    }
});

// Takes the seed alone, not the 64-byte secret key; `out` must have room for the whole signature.
EM_ASYNC_JS(int, page_sign,
            (const unsigned char* seed, const char* body, int length, unsigned char* out), {
                try {
                    const signature = await kuoppalaOnline.crypto.sign(
                        HEAPU8.slice(seed, seed + 32), HEAPU8.slice(body, body + length));
                    HEAPU8.set(signature, out);
                    return 1;
                } catch (e) {
                    console.error('Kuoppala: no signature:', e);
                    return 0;
                }
            });

// Reads 64 bytes at `signature` whatever its real length, so the caller checks the length first.
// An exception counts as a signature that does not match.
EM_ASYNC_JS(int, page_verify,
            (const unsigned char* key, const char* body, int length, const char* signature), {
                try {
                    return await kuoppalaOnline.crypto.verify(
                               HEAPU8.slice(key, key + 32), HEAPU8.slice(body, body + length),
                               HEAPU8.slice(signature, signature + 64))
                               ? 1
                               : 0;
                } catch (e) {
                    return 0;
                }
            });

// The digest comes as an ArrayBuffer and needs the Uint8Array around it before its 32 bytes can be
// set into the heap.
EM_ASYNC_JS(void, page_sha256, (const char* bytes, int length, unsigned char* out), {
    const digest = await crypto.subtle.digest('SHA-256', HEAPU8.slice(bytes, bytes + length));
    HEAPU8.set(new Uint8Array(digest), out);
});

// A character's place is its six-bit value, for both directions: A is 0, - is 62 and _ is 63.
constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

}  // namespace

namespace kuoppala::online::crypto {

// 70000 bytes take two calls, of 65536 and 4464; a count of zero makes none.
void random_bytes(unsigned char* out, std::size_t count) {
    // The generator gives at most 65536 bytes a call.
    for (std::size_t from = 0; from < count; from += 65536)
        page_random_bytes(out + from, int(std::min<std::size_t>(65536, count - from)));
}

Bytes32 public_key_of_seed(const Bytes32& seed) {
    Bytes32 key{};
    if (!page_public_key(seed.data(), key.data()))
        throw std::runtime_error("selain ei osaa Ed25519-avaimia (WebCrypto)");
    return key;
}

// The secret key begins with its seed, so its data pointer serves as the seed pointer page_sign
// expects.
std::string sign(std::string_view body, const Bytes64& secret_key) {
    std::string signature(64, '\0');
    if (!page_sign(secret_key.data(), body.data(), int(body.size()),
                   reinterpret_cast<unsigned char*>(signature.data())))
        throw std::runtime_error("selain ei osaa Ed25519-allekirjoituksia (WebCrypto)");
    return signature;
}

// The length test comes first: it guards the fixed 64-byte read and spares the page call for a
// wrong length.
bool verify(std::string_view body, std::string_view signature, const Bytes32& public_key) {
    return signature.size() == 64 &&
           page_verify(public_key.data(), body.data(), int(body.size()), signature.data()) != 0;
}

std::string sha256(std::string_view bytes) {
    std::string digest(32, '\0');
    page_sha256(bytes.data(), int(bytes.size()), reinterpret_cast<unsigned char*>(digest.data()));
    return digest;
}

// One byte 77 (01001101) gives 010011 = 19, T; the two bits left are filled with zeros to 010000 =
// 16, Q: "TQ".
std::string to_base64url(std::string_view bytes) {
    std::string text;
    std::uint32_t bits = 0;
    int count = 0;
    for (const char c : bytes) {
        // The cast keeps bytes above 127 from spreading their sign over the waiting bits. Old bits
        // may run off the top, as only the lowest `count` are still needed.
        bits = (bits << 8) | static_cast<unsigned char>(c);
        count += 8;
        while (count >= 6) text += alphabet[(bits >> (count -= 6)) & 63];
    }
    if (count > 0) text += alphabet[(bits << (6 - count)) & 63];
    return text;
}

// "TQ" gives 19 and 16, twelve bits: the top eight are 77 and the low four are zero. "TR" leaves a
// 1 there and is refused. Empty text gives an empty string, not nullopt.
std::optional<std::string> from_base64url(std::string_view text) {
    // As strict as libsodium's decoder: no padding, and the unused low bits of the last
    // character zero (a length of 4k+1 characters can hold no whole byte).
    if (text.size() % 4 == 1) return std::nullopt;
    std::string bytes;
    std::uint32_t bits = 0;
    int count = 0;
    for (const char c : text) {
        // strchr also finds the string's terminating NUL, which would pass as value 64, so a NUL
        // is refused beforehand.
        const char* at = c == '\0' ? nullptr : std::strchr(alphabet, c);
        if (at == nullptr) return std::nullopt;
        bits = (bits << 6) | std::uint32_t(at - alphabet);
        count += 6;
        if (count >= 8) bytes += char((bits >> (count -= 8)) & 255);
    }
    if ((bits & ((1u << count) - 1)) != 0) return std::nullopt;
    return bytes;
}

}  // namespace kuoppala::online::crypto
