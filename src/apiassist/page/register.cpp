#include "apiassist/page/register.h"

void register_apiassist_page() {}
