// Text to speech: an mp3 rendering of a text from one of two speech services, cached in the
// user's temporary folder under the MD5 of the text's bytes and played through MCI.
#pragma once
#include "platform/text.h"

#include <cstdint>

// Reads `text` aloud (the first service when `first_service`, else the second); without a text,
// plays `audio` bytes, else an existing `audio_file`. A `folder` that is a directory also gets a
// copy of what is played.
void tts_speak_text(const Text& text = {}, bool first_service = false, const ByteSet& audio = {},
                    const Text& audio_file = {}, const Text& folder = {});

bool tts_is_directory(const Text& path);
// The user's temporary folder, ending with the path separator.
Text tts_temp_folder();
bool tts_file_exists(const Text& path);
// Copies a file; with `fail_if_exists` an existing destination is left alone and false returned.
bool tts_copy_file(const Text& source, const Text& destination, bool fail_if_exists = false);
// `count` random Chinese characters of the GB2312 area (two bytes each, 0xB0 to 0xDA).
Text tts_random_alias(int count, bool pinyin = false);
// minimum + a 15-bit draw modulo (maximum - minimum + 1); a maximum of 0 counts as 0x7FFFFFFF.
std::int64_t tts_random_int(std::int64_t minimum, std::int64_t maximum);
// Opens the file under the alias and plays it without waiting; true when playing started.
bool tts_play_file(const Text& file, const Text& alias);

// The cache file for these source bytes: temporary folder, lower-case MD5 hex, ".mp3".
Text tts_cache_file(const ByteSet& source);
// The request URL of the first or the second speech service for a text.
Text tts_service_url(const Text& text, bool first_service);
