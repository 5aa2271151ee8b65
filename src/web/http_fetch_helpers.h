// Helpers of the one-call fetch routines: URL pieces, header-line pieces, the response
// "Set-Cookie" scan and the merge of cookie lists ("a=1; b=2").
#pragma once
#include "platform/text.h"

#include <vector>

Text http_url_host(const Text& url, bool main_domain = false, bool keep_port = false);
int http_url_port(const Text& url);
Text http_url_path(const Text& url);

Text http_header_name(const Text& line);
Text http_header_value(const Text& line);

// Merges new cookies into the variable (new pairs first, then the old pairs whose names the new
// ones do not have; "=deleted" pairs dropped; repeats removed) and returns the result.
Text http_merge_cookies(Text& cookies, const Text& new_cookies);
Text http_cookie_name(const Text& pair);
bool http_cookie_list_has(const std::vector<Text>& pairs, const Text& name);
Text http_dedupe_list(const Text& text, const Text& separator);
int http_list_find(const std::vector<Text>& texts, const Text& text);

// Every "Set-Cookie" (any case) written "Set-Cookie" in *normalised; the pairs of those lines
// joined by "; " are returned.
Text http_set_cookie_pairs(const Text& raw_headers, Text* normalised);
