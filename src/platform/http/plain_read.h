// The runtime's plain HTTP read: a GET of a URL that returns the body bytes, following
// redirects. Empty on any failure (bad URL, no connection, time-out); only http and https.
#pragma once
#include "platform/text.h"

ByteSet http_plain_read(const Text& url);
