// The version check's update: the download over WinINet with resume, its progress text and the
// check of the downloaded program's signature.
#pragma once
#include "platform/text.h"

#include <cstdint>

// The callback's four integers: the length of the whole file (for a resumed download the
// server's announced length plus the part already on disk; 0 when unknown), the bytes
// downloaded in total, the milliseconds since the transfer began, the bytes of this call.
using UpdateProgressCallback = void (*)(std::int32_t total, std::int32_t downloaded, std::int32_t elapsed,
                                        std::int32_t this_call);

// 0 on success, -1 on failure (with its message box) or when a stop was asked (without one).
int update_download_file(const Text& url, const Text& local_file, UpdateProgressCallback progress,
                         std::int64_t resume_offset, bool resume);
// Asks a running download to stop after its current read; the next download clears it.
void update_request_stop();
void update_clear_stop();

// The status text of one progress call, and the progress bar position (-1: leave the bar).
Text update_progress_text(std::int64_t total, std::int64_t downloaded, std::int64_t elapsed,
                          std::int64_t this_call);
int update_progress_position(std::int64_t total, std::int64_t downloaded);
// A number as the platform writes it: to the nearest hundredth, no trailing zeros.
Text update_number_text(double value);

// Files and the address of the new version (the maker's site over HTTPS).
Text update_download_url(const Text& version);
Text update_partial_file();
Text update_program_file();

// The downloaded program's signature: a detached signature file (program file + ".sig")
// checked with the public key of the setting "update_public_key", signed by the publisher of
// the setting "update_publisher". Without a configured key nothing is trusted.
bool update_verify_program(const Text& program_file);

// Milliseconds since an arbitrary start, as GetTickCount counts them.
std::uint32_t update_tick_count();
