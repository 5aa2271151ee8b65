#include "web/page/register.h"
#include "web/page/captcha_page.h"
#include "web/page/post_page.h"
#include "web/page/translate_page.h"

void register_web_page() {
    register_post_page();
    register_captcha_page();
    register_translate_page();
}
