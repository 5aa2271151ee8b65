// Placeholders for operations not written yet; see external.h.
#include "shell/external.h"

#define TOOLBOX_PLACEHOLDER __attribute__((weak))

TOOLBOX_PLACEHOLDER void apply_skin_by_index(int) {}
TOOLBOX_PLACEHOLDER void shell_startup_thread() {}
