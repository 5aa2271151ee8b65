#include "shell/skins.h"

#include "platform/call32/call32.h"
#include "platform/memory/memory.h"
#include "shell/globals.h"

#include <cstring>
#include <mutex>

namespace {

constexpr std::size_t kSkinSizes[kSkinCount] = {
    7105,  15306, 20685, 58441, 5088,  20058, 10017, 24894, 10201, 8565,  4275,  19380, 37237,
    8224,  23718, 15978, 10937, 8490,  18985, 19941, 24160, 10934, 8321,  13192, 26370, 23450,
    16746, 45197, 9721,  12278, 20958, 15484, 8262,  17679, 25104, 10591, 41098, 7122};

std::mutex g_mutex;
ByteSet g_engine_override;

// A copy of `n` bytes below 4 GiB, zero-terminated; 0 when there is no memory.
std::uint32_t low_copy(const void* data, std::size_t n) {
    const std::uint32_t at =
        memory::VirtualAlloc(0, n + 1, memory::MEM_COMMIT | memory::MEM_RESERVE, memory::PAGE_READWRITE);
    if (at && n) std::memcpy(memory::at(at), data, n);
    return at;
}

} // namespace

std::size_t shell_skin_size(int index) {
    return index >= 1 && index <= kSkinCount ? kSkinSizes[index - 1] : 0;
}

ByteSet shell_skin_bytes(int) {
    return {}; // the vendor's skin files are not carried
}

ByteSet shell_skin_engine_image() {
    std::lock_guard lock(g_mutex);
    return g_engine_override; // the vendor's engine is not carried
}

void shell_set_skin_engine_image(ByteSet image) {
    std::lock_guard lock(g_mutex);
    g_engine_override = std::move(image);
}

std::uint32_t shell_bytes_data_pointer(const ByteSet& bytes) {
    return bytes.empty() ? 0 : low_copy(bytes.data(), bytes.size());
}
std::uint32_t shell_read_pointer(const Text& text) {
    return low_copy(text.data(), text.size());
}
std::uint32_t shell_variable_address(std::int32_t value) {
    return low_copy(&value, sizeof value);
}

std::uint32_t shell_call_address(std::uint32_t function, std::uint32_t a1, std::uint32_t a2, std::uint32_t a3,
                                 std::uint32_t a4, std::uint32_t a5, std::uint32_t a6, std::uint32_t a7,
                                 std::uint32_t a8, std::uint32_t a9, std::uint32_t a10) {
    return call32::call(function, {a1, a2, a3, a4, a5, a6, a7, a8, a9, a10});
}

void apply_skin(const ByteSet& skin, std::optional<int> aero) {
    auto& loader = *shell::g_memory_dll_loader;
    const bool loaded = loader.load(shell_skin_engine_image());
    const std::uint32_t attach = loader.export_address("SkinH_AttachRes");
    shell::g_skin_set_aero = loader.export_address("SkinH_SetAero");
    if (!loaded || attach == 0 || shell::g_skin_set_aero == 0) return;
    shell_call_address(attach, shell_bytes_data_pointer(skin), std::uint32_t(skin.size()),
                       shell_read_pointer(""), 0, 0, 0);
    if (aero && *aero == 1)
        shell_call_address(std::uint32_t(shell::g_skin_set_aero), shell_variable_address(1));
}

void apply_skin_by_index(int index) {
    if (index < 1 || index > kSkinCount) return;
    apply_skin(shell_skin_bytes(index));
}
