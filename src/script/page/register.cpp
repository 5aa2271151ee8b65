#include "script/page/register.h"

void register_script_page() {}
