// Chinese-English translation through two web services. The direction follows the text: a text
// whose first character is a letter goes from English to Chinese, any other from Chinese to English.
#pragma once
#include "platform/text.h"

// Translation by the first service; its request carries a token computed by the token script.
Text translate_google(const Text& text, Text* source = nullptr, Text* target = nullptr);
// Translation by the second service: a request signed with the configured id and key.
Text translate_signed(const Text& text);
// True when the first byte is a letter; false for an empty text.
bool translate_starts_with_letter(const Text& text);
// Seconds since the local date-time 1970-01-01 08:00:00 and three digits of milliseconds; with
// `ten_digits` only the first 10 characters.
Text translate_unix_timestamp(bool ten_digits = false);

// The request URLs, for a given token or salt.
Text translate_google_url(const Text& text, const Text& source, const Text& target, const Text& token);
Text translate_signed_url(const Text& text, const Text& salt);
// The script that defines tk(text), the first service's request token.
const Text& translate_token_script();
