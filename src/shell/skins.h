// Window skins through the outside skin engine, mapped by g_memory_dll_loader. This build
// carries neither the engine nor its 38 skin files, so windows stay unskinned; the skin
// numbers and the calls the engine would get are kept.
#pragma once
#include "platform/text.h"

#include <cstddef>
#include <cstdint>
#include <optional>

constexpr int kSkinCount = 38;
// The size in bytes of skin `index` (1 to 38) as the engine's vendor ships it; 0 outside.
std::size_t shell_skin_size(int index);
// The skin's bytes; empty when this build does not carry it.
ByteSet shell_skin_bytes(int index);
// The engine image ("SkinH_EL.dll"); empty when this build does not carry it.
ByteSet shell_skin_engine_image();
// Tests hand in an engine image of their own (empty: back to the carried one).
void shell_set_skin_engine_image(ByteSet image);

// 1 to 38 applies that skin; any other index does nothing.
void apply_skin_by_index(int index);
// Loads the engine and attaches the skin; aero 1 also turns the glass effect on.
void apply_skin(const ByteSet& skin, std::optional<int> aero = {});

// The pointer routines of the engine calls: 32-bit addresses below 4 GiB where the engine can
// read the bytes (the copies stay for the life of the process, as the engine may keep them).
std::uint32_t shell_bytes_data_pointer(const ByteSet& bytes);
std::uint32_t shell_read_pointer(const Text& text);
std::uint32_t shell_variable_address(std::int32_t value);
// Calls a 32-bit address with up to ten words (missing ones 0); its 32-bit result.
std::uint32_t shell_call_address(std::uint32_t function, std::uint32_t a1 = 0, std::uint32_t a2 = 0,
                                 std::uint32_t a3 = 0, std::uint32_t a4 = 0, std::uint32_t a5 = 0,
                                 std::uint32_t a6 = 0, std::uint32_t a7 = 0, std::uint32_t a8 = 0,
                                 std::uint32_t a9 = 0, std::uint32_t a10 = 0);
