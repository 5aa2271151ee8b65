// CryptoJS script builders: a library text (the pinned crypto-js release joined with the program's
// helpers) followed by an encrypt/decrypt template filled from the cipher settings.
#pragma once
#include "platform/text.h"

#include <string_view>

// The three embedded library texts.
std::string_view cryptojs_library_aes();
std::string_view cryptojs_library_des();
std::string_view cryptojs_library_tripledes();

// The templates: `algorithm` is "AES", "DES" or "TripleDES". ECB is used for the mode ECB, CBC for
// every other mode.
Text cryptojs_template_ecb(std::string_view algorithm);
Text cryptojs_template_cbc(std::string_view algorithm);

// Settings are texts: key and IV, their encodings ("Hex", "Utf8", "Base64"), the library's mode
// and padding names, the output form ("Hex" exactly, or another text for Base64). mode_selection is
// the current index of the page's mode list: 1 (ECB) picks the ECB template.
Text cipher_cryptojs_aes_code(const Text& key, const Text& iv, const Text& key_encoding,
                              const Text& iv_encoding, const Text& mode, const Text& padding,
                              const Text& output, int mode_selection);
Text cipher_cryptojs_des_code(const Text& key, const Text& iv, const Text& key_encoding,
                              const Text& iv_encoding, const Text& mode, const Text& padding,
                              const Text& output, int mode_selection);
Text cipher_cryptojs_tripledes_code(const Text& key, const Text& iv, const Text& key_encoding,
                                    const Text& iv_encoding, const Text& mode, const Text& padding,
                                    const Text& output, int mode_selection);
