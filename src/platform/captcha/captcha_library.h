// The outside captcha recognition library: recognition libraries (".cds" files) loaded by path
// and password, codes read from image bytes, an image file or a window. Same calls, arguments and
// results as the Windows library the pages were written for; recognition is Tesseract 5 with
// Leptonica decoding the image from memory.
//
// Recognition-library file (".cds"): UTF-8 text, one "key=value" per line; blank lines and lines
// starting with "#" are skipped. The first line is the magic "CDS 1". Keys, each at most once:
//
//   whitelist=0123456789   characters a code is made of (required, not empty)
//   length=4               characters in a code; a reading of another length fails (0 = any; 0..31)
//   psm=7                  Tesseract page-segmentation mode 0..13 (7: one line, 8: one word)
//   threshold=0            1..255: grey level under which a pixel is ink, before recognition;
//                          0 = Tesseract's own binarisation
//   scale=1                whole-number enlargement 1..8 before recognition (small images read better)
//   password=pbkdf2-sha256$<iterations>$<salt hex>$<digest hex>
//                          optional: the library opens only with this password (PBKDF2-HMAC-SHA256 of
//                          its GBK bytes); without the line any password opens it
//
// Anything else (other first line, unknown or repeated key, value out of range, file over 64 KiB)
// makes the file unreadable: LoadCdsFromFile returns -1 and CdsLastError says why.
#pragma once
#include "platform/text.h"

#include <string_view>

// The caller's result buffer holds at least this many bytes; a code is written as at most
// kCdsResultSize - 1 bytes of GBK text and a zero byte.
constexpr int kCdsResultSize = 32;

// Loads a recognition library; its handle (1, 2, ...) or -1.
int LoadCdsFromFile(const Text& path, const Text& password);
// Reads the code in an image file's bytes (png, jpeg, bmp, gif, tiff) into result; 1 on success.
int GetVcodeFromBuffer(int library, const void* image, int length, char* result);
int GetVcodeFromFile(int library, const Text& image_path, char* result);
// Unloads every library; their handles fail from then on. Returns 1.
int FreeAllCdsFile();
// Time limit of one recognition with `library`, in milliseconds (0: none); 1 when the handle is
// loaded and the time not negative.
int SetTimeOut(int library, int milliseconds);
// Reading a window's picture: there is no window capture here, so this always fails (returns 0).
int GetVcodeFromHWND(int library, int window, int reserved, char* result, int reserved2);

// Why the last call above failed, in GBK ("" after a success).
Text CdsLastError();

// The "password=" line for a library file (without the line end), for the tools that write them.
Text cds_password_line(const Text& password, std::string_view salt, int iterations = 100000);
