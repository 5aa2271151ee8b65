#include "platform/heap.h"

// The shell sets this at start-up; the tests start with it unset, as the clients allow.
HANDLE g_process_heap = 0;
