// Bytes compiled into the program by toolbox_embed() in CMake.
#pragma once
#include <string_view>

#define TOOLBOX_EMBEDDED(symbol)                                                                          \
    ([]() -> std::string_view {                                                                          \
        extern const char toolbox_embed_##symbol[] __asm__("toolbox_embed_" #symbol);                     \
        extern const char toolbox_embed_##symbol##_end[] __asm__("toolbox_embed_" #symbol "_end");        \
        return std::string_view(toolbox_embed_##symbol,                                                  \
                                std::size_t(toolbox_embed_##symbol##_end - toolbox_embed_##symbol));     \
    }())
