
// Helpers of the program, carried in every generated script.
function encrypt_@NAME@(textToencrypt, key, iv, mode, padding, hexkey, hexiv, hextext, hexresult) {
    var opts = cipher_options_@NAME@(key, iv, mode, padding, hexkey, hexiv);
    if (typeof opts === "string") return opts;
    var src = cipher_number_@NAME@(hextext) ? CryptoJS.enc.Hex.parse(String(textToencrypt))
                                            : CryptoJS.enc.Utf8.parse(String(textToencrypt));
    var b64 = CryptoJS.@CIPHER@.encrypt(src, opts.key, opts.cfg).toString();
    return cipher_number_@NAME@(hexresult) ? HexEncode(Base64Decode(b64)) : b64;
}

function decrypt_@NAME@(textTodecrypt, key, iv, mode, padding, hexkey, hexiv, hextext) {
    var opts = cipher_options_@NAME@(key, iv, mode, padding, hexkey, hexiv);
    if (typeof opts === "string") return opts;
    var src = String(textTodecrypt);
    if (cipher_number_@NAME@(hextext)) src = Base64Encode(HexDecode(src));
    return CryptoJS.@CIPHER@.decrypt(src, opts.key, opts.cfg).toString(CryptoJS.enc.Utf8);
}

// A missing or empty value counts as 0; anything else is read as a number.
function cipher_number_@NAME@(v) {
    if (v === undefined || v === null || v === "") return 0;
    return Number(v);
}

function cipher_options_@NAME@(key, iv, mode, padding, hexkey, hexiv) {
    var m = cipher_number_@NAME@(mode), p = cipher_number_@NAME@(padding);
    if (isNaN(m) || isNaN(p)) return mode + "  " + padding;
    m = Math.floor(m);
    p = Math.floor(p);
    if (m >= 6 || m <= -1) m = 0;
    if (p > 5 || p < 0) p = 0;
    var modes = [CryptoJS.mode.CBC, CryptoJS.mode.ECB, CryptoJS.mode.CFB, CryptoJS.mode.OFB, CryptoJS.mode.CTR,
                 CryptoJS.mode.CTRGladman];
    var pads = [CryptoJS.pad.Pkcs7, CryptoJS.pad.NoPadding, CryptoJS.pad.ZeroPadding, CryptoJS.pad.Iso10126,
                CryptoJS.pad.Iso97971, CryptoJS.pad.AnsiX923];
    var k = cipher_number_@NAME@(hexkey) ? CryptoJS.enc.Hex.parse(String(key === undefined ? "" : key))
                                         : CryptoJS.enc.Utf8.parse(String(key === undefined ? "" : key));
    var cfg = {mode: modes[m], padding: pads[p]};
    if (m != 1) {
        cfg.iv = cipher_number_@NAME@(hexiv) ? CryptoJS.enc.Hex.parse(String(iv === undefined ? "" : iv))
                                             : CryptoJS.enc.Utf8.parse(String(iv === undefined ? "" : iv));
    }
    return {key: k, cfg: cfg};
}

// Two lower-case hex digits per byte-valued character.
function HexEncode(str) {
    var out = "";
    for (var i = 0; i < str.length; i++) {
        var h = (str.charCodeAt(i) & 0xff).toString(16);
        out += h.length < 2 ? "0" + h : h;
    }
    return out;
}

// Pairs of hex digits to characters; a leading "0x" is dropped, an odd count gives "".
function HexDecode(text) {
    var s = String(text);
    if (s.substr(0, 2).toLowerCase() == "0x") s = s.substr(2);
    if (s.length % 2 != 0) return "";
    var out = "";
    for (var i = 0; i < s.length; i += 2) out += String.fromCharCode(parseInt(s.substr(i, 2), 16));
    return out;
}

var Base64Chars = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Byte-valued characters to standard Base64 with "=" padding.
function Base64Encode(str) {
    var out = "";
    for (var i = 0; i < str.length; i += 3) {
        var a = str.charCodeAt(i) & 0xff, b = i + 1 < str.length ? str.charCodeAt(i + 1) & 0xff : 0,
            c = i + 2 < str.length ? str.charCodeAt(i + 2) & 0xff : 0;
        var n = (a << 16) | (b << 8) | c;
        out += Base64Chars.charAt((n >> 18) & 63) + Base64Chars.charAt((n >> 12) & 63);
        out += i + 1 < str.length ? Base64Chars.charAt((n >> 6) & 63) : "=";
        out += i + 2 < str.length ? Base64Chars.charAt(n & 63) : "=";
    }
    return out;
}

// Standard Base64 to byte-valued characters; characters outside the alphabet are skipped.
function Base64Decode(text) {
    var s = String(text).replace(/[^A-Za-z0-9+\/]/g, "");
    var out = "";
    for (var i = 0; i + 1 < s.length; i += 4) {
        var n = 0, k;
        for (k = 0; k < 4; k++) n = (n << 6) | (i + k < s.length ? Base64Chars.indexOf(s.charAt(i + k)) : 0);
        out += String.fromCharCode((n >> 16) & 0xff);
        if (i + 2 < s.length) out += String.fromCharCode((n >> 8) & 0xff);
        if (i + 3 < s.length) out += String.fromCharCode(n & 0xff);
    }
    return out;
}
