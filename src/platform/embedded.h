// Bytes compiled into the program by toolbox_embed() in CMake.
#pragma once
#include <string_view>

#define TOOLBOX_EMBEDDED(symbol)                                                                          \
    ([]() -> std::string_view {                                                                          \
        extern const char toolbox_embed_##symbol[] __asm__("toolbox_embed_" #symbol);                     \
        extern const char toolbox_embed_##symbol##_end[] __asm__("toolbox_embed_" #symbol "_end");        \
        /* Two distinct objects to the compiler: hide where the pointers come from, else a loop  */   \
        /* from the first to the second may be taken to never end. */                                \
        const char* first = toolbox_embed_##symbol;                                                    \
        const char* last = toolbox_embed_##symbol##_end;                                               \
        __asm__("" : "+r"(first));                                                                     \
        __asm__("" : "+r"(last));                                                                      \
        return std::string_view(first, std::size_t(last - first));                                    \
    }())
