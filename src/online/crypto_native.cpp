// The records' cryptography on libsodium.
#include <sodium.h>

#include <stdexcept>

#include "online/crypto.h"

namespace kuoppala::online::crypto {

namespace {

// Only a negative result is a failure: sodium_init gives 1 when the library was started already.
struct SodiumStart {
    SodiumStart() {
        if (sodium_init() < 0) throw std::runtime_error("libsodium cannot start");
    }
};

// The static local is built once, even with several threads calling. If its constructor throws, it
// stays unbuilt and the next call tries again.
void ensure_sodium() {
    static const SodiumStart started;
}

const unsigned char* bytes_of(std::string_view text) {
    return reinterpret_cast<const unsigned char*>(text.data());
}

}  // namespace

void random_bytes(unsigned char* out, std::size_t count) {
    ensure_sodium();
    randombytes_buf(out, count);
}

Bytes32 public_key_of_seed(const Bytes32& seed) {
    ensure_sodium();
    Bytes32 public_key;
    Bytes64 secret_key;
    crypto_sign_seed_keypair(public_key.data(), secret_key.data(), seed.data());
    // The key pair call writes the secret key too, though only the public one is wanted. A plain
    // fill of an array about to die could be optimised away; sodium_memzero is not.
    sodium_memzero(secret_key.data(), secret_key.size());
    return public_key;
}

std::string sign(std::string_view body, const Bytes64& secret_key) {
    ensure_sodium();
    // The signature's length is fixed, so the call below needs no length output and gets nullptr.
    std::string signature(crypto_sign_BYTES, '\0');
    crypto_sign_detached(reinterpret_cast<unsigned char*>(signature.data()), nullptr,
                         bytes_of(body), body.size(), secret_key.data());
    return signature;
}

// libsodium reads a full-length signature through the bare pointer, so the size is tested first;
// its 0 means the signature matches.
bool verify(std::string_view body, std::string_view signature, const Bytes32& public_key) {
    ensure_sodium();
    return signature.size() == crypto_sign_BYTES &&
           crypto_sign_verify_detached(bytes_of(signature), bytes_of(body), body.size(),
                                       public_key.data()) == 0;
}

std::string sha256(std::string_view bytes) {
    ensure_sodium();
    std::string digest(crypto_hash_sha256_BYTES, '\0');
    crypto_hash_sha256(reinterpret_cast<unsigned char*>(digest.data()), bytes_of(bytes),
                       bytes.size());
    return digest;
}

std::string to_base64url(std::string_view bytes) {
    ensure_sodium();
    constexpr int variant = sodium_base64_VARIANT_URLSAFE_NO_PADDING;
    // The encoded length counts the terminating NUL: one byte needs 3 places, of which 2
    // characters remain.
    std::string text(sodium_base64_encoded_len(bytes.size(), variant), '\0');
    sodium_bin2base64(text.data(), text.size(), bytes_of(bytes), bytes.size(), variant);
    text.resize(text.size() - 1);  // the terminating NUL
    return text;
}

// The buffer is a little larger than the decoded bytes need. Given `end`, the decoder can stop at
// a foreign character and still report success, so `end` must also be compared with the end of the
// text.
std::optional<std::string> from_base64url(std::string_view text) {
    ensure_sodium();
    std::string bytes(text.size() * 3 / 4 + 3, '\0');
    std::size_t length = 0;
    const char* end = nullptr;
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(), text.data(),
                          text.size(), nullptr, &length, &end,
                          sodium_base64_VARIANT_URLSAFE_NO_PADDING) != 0 ||
        end != text.data() + text.size())
        return std::nullopt;
    // Cuts off the spare room, leaving the bytes really decoded.
    bytes.resize(length);
    return bytes;
}

}  // namespace kuoppala::online::crypto
