#include "web/page/register.h"

void register_web_page() {}
