#include "regexjson/page/register.h"

void register_regexjson_page() {}
