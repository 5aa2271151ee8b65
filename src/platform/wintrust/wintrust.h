// WinVerifyTrust stand-in. Linux programs carry no code signature, so a program file is
// trusted through a detached signature file beside it (file name + ".sig"):
//     publisher=<publisher name, UTF-8>
//     ed25519=<128 hex digits>
// The Ed25519 signature covers "file-signature-1\n", the publisher line's value, "\n" and the
// lower-case hex SHA-256 of the file. The public key (64 hex digits) is the caller's; without
// one nothing is trusted. Nothing throws.
#pragma once
#include "platform/text.h"

#include <cstdint>

namespace wintrust {

using LONG = std::int32_t;
constexpr LONG ERROR_SUCCESS = 0;
constexpr LONG TRUST_E_PROVIDER_UNKNOWN = LONG(0x800B0001);     // no public key configured
constexpr LONG TRUST_E_NOSIGNATURE = LONG(0x800B0100);          // no or unreadable signature file
constexpr LONG TRUST_E_BAD_DIGEST = LONG(0x80096010);           // the signature does not match
constexpr LONG TRUST_E_SUBJECT_FORM_UNKNOWN = LONG(0x800B0003); // the file cannot be read

// ERROR_SUCCESS when `file` carries a valid signature for `public_key_hex`; the signer's
// publisher name (GBK) goes to *publisher then.
LONG WinVerifyTrust(const Text& file, const Text& public_key_hex, Text* publisher = nullptr);

// The signature file's text for `data` signed by `publisher` with a 32-byte private key (hex);
// empty when the key is not 64 hex digits. The maker's signing step; tests sign with it too.
std::string signature_file_text(const ByteSet& data, const Text& publisher, const Text& private_key_hex);
// The public key (hex) of a private key (hex); empty when malformed.
Text public_key_of(const Text& private_key_hex);

} // namespace wintrust
