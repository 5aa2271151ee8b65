// MCI command strings (mciSendStringA) for mp3 files: libmpg123 decodes, ALSA plays on a thread of
// the device's own. The ALSA device is "default" unless TOOLBOX_ALSA_DEVICE names another (tests use
// "null").
//
// Commands: open FILE|"FILE" [type T] [alias A] [wait]; play A [wait]; stop A; close A|all;
// status A mode|length|position (milliseconds). Aliases compare with ASCII case folded.
#pragma once
#include "platform/text.h"

#include <cstdint>

namespace mci {

constexpr unsigned MCIERR_BASE = 256;
constexpr unsigned MCIERR_UNRECOGNIZED_KEYWORD = MCIERR_BASE + 3;
constexpr unsigned MCIERR_UNRECOGNIZED_COMMAND = MCIERR_BASE + 5;
constexpr unsigned MCIERR_HARDWARE = MCIERR_BASE + 6;
constexpr unsigned MCIERR_INVALID_DEVICE_NAME = MCIERR_BASE + 7;
constexpr unsigned MCIERR_MISSING_COMMAND_STRING = MCIERR_BASE + 11;
constexpr unsigned MCIERR_MISSING_PARAMETER = MCIERR_BASE + 17;
constexpr unsigned MCIERR_FILE_NOT_FOUND = MCIERR_BASE + 19;
constexpr unsigned MCIERR_DUPLICATE_ALIAS = MCIERR_BASE + 33;
constexpr unsigned MCIERR_INVALID_FILE = MCIERR_BASE + 40;

// Runs one command string. A status result goes to *ret (at most ret_size - 1 bytes; nothing when
// ret is null or ret_size is 0). `callback` is the notify window, unused here. 0 on success.
unsigned mciSendStringA(const Text& command, Text* ret = nullptr, unsigned ret_size = 0,
                        std::intptr_t callback = 0);

} // namespace mci
