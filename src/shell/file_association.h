// The ".js" file type: registry values written as the XDG desktop entry and default
// application of the user's own folders (platform/registry).
#pragma once
#include "platform/text.h"

// True when every needed write succeeded; values that already hold the wanted text are not
// written again.
bool shell_register_file_association(const Text& program, const Text& extension, const Text& icon_file,
                                     bool clear_user_choice, const Text& description);
