#include "web/translate.h"

// tk(text): the text's UTF-8 bytes folded into the first key part by a shift/add/xor schedule,
// finished by a second schedule and the second key part; "result.(result ^ first part)".
const Text& translate_token_script() {
    static const Text script = R"JS(
var translate_key = [406644, 1294847351 + 1998313718];
function translate_steps(a, steps) {
    for (var i = 0; i < steps.length - 2; i += 3) {
        var c = steps.charAt(i + 2);
        var d = c >= "a" ? c.charCodeAt(0) - 87 : Number(c);
        d = steps.charAt(i + 1) == "+" ? a >>> d : a << d;
        a = steps.charAt(i) == "+" ? (a + d) & 4294967295 : a ^ d;
    }
    return a;
}
function tk(text) {
    var bytes = [];
    for (var i = 0; i < text.length; i++) {
        var c = text.charCodeAt(i);
        if (c < 128) {
            bytes.push(c);
        } else if (c < 2048) {
            bytes.push((c >> 6) | 192, (c & 63) | 128);
        } else if ((c & 64512) == 55296 && i + 1 < text.length && (text.charCodeAt(i + 1) & 64512) == 56320) {
            c = 65536 + ((c & 1023) << 10) + (text.charCodeAt(++i) & 1023);
            bytes.push((c >> 18) | 240, ((c >> 12) & 63) | 128, ((c >> 6) & 63) | 128, (c & 63) | 128);
        } else {
            bytes.push((c >> 12) | 224, ((c >> 6) & 63) | 128, (c & 63) | 128);
        }
    }
    var a = translate_key[0];
    for (var j = 0; j < bytes.length; j++) {
        a += bytes[j];
        a = translate_steps(a, "+-a^+6");
    }
    a = translate_steps(a, "+-3^+b+-f");
    a ^= translate_key[1];
    if (a < 0) a = (a & 2147483647) + 2147483648;
    a %= 1000000;
    return a.toString() + "." + (a ^ translate_key[0]);
}
)JS";
    return script;
}
