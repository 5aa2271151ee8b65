#include "winspy/page/register.h"

void register_winspy_page() {}
