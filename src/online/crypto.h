// The cryptography of the records, behind one seam: Ed25519 keys and signatures, SHA-256,
// random bytes and base64url. crypto_native.cpp builds on libsodium; crypto_browser.cpp on the
// page's WebCrypto (whose calls are asynchronous: they suspend the program until the answer).
// Both give the same bytes for the same input: Ed25519 signatures are deterministic.
#pragma once
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kuoppala::online::crypto {

using Bytes32 = std::array<unsigned char, 32>;
// A secret key: the 32-byte seed, then the 32-byte public key.
using Bytes64 = std::array<unsigned char, 64>;

void random_bytes(unsigned char* out, std::size_t count);
// The public key of the Ed25519 key pair of `seed`.
Bytes32 public_key_of_seed(const Bytes32& seed);
// The 64-byte signature of `body`.
std::string sign(std::string_view body, const Bytes64& secret_key);
bool verify(std::string_view body, std::string_view signature, const Bytes32& public_key);
// The 32-byte digest.
std::string sha256(std::string_view bytes);

// base64url without padding; decoding refuses padding, other letters and stray bits.
std::string to_base64url(std::string_view bytes);
std::optional<std::string> from_base64url(std::string_view text);

}  // namespace kuoppala::online::crypto
