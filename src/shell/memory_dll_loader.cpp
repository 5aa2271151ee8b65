#include "shell/memory_dll_loader.h"

#include "platform/call32/call32.h"
#include "platform/memory/memory.h"

#include <charconv>
#include <cstring>
#include <string>

namespace {

constexpr std::uint32_t kHeaderSize = 248; // NT headers of a PE32 image
constexpr std::uint16_t IMAGE_FILE_EXECUTABLE_IMAGE = 0x0002;
constexpr std::uint16_t IMAGE_FILE_DLL = 0x2000;
constexpr std::uint32_t DLL_PROCESS_DETACH = 0, DLL_PROCESS_ATTACH = 1;

// Offsets within the NT headers.
constexpr std::uint32_t kCharacteristics = 4 + 18, kNumberOfSections = 4 + 2;
constexpr std::uint32_t kOptional = 4 + 20;
constexpr std::uint32_t kEntryPoint = kOptional + 16, kImageBase = kOptional + 28;
constexpr std::uint32_t kSectionAlignment = kOptional + 32, kSizeOfImage = kOptional + 56;
constexpr std::uint32_t kDataDirectories = kOptional + 96;
constexpr int kExportDir = 0, kImportDir = 1, kRelocDir = 5;

std::uint32_t rd32(const std::uint8_t* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
std::uint16_t rd16(const std::uint8_t* p) {
    std::uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

// A view of a mapped image that refuses reads outside it.
struct View {
    std::uint8_t* base;
    std::uint64_t size;
    bool in(std::uint64_t rva, std::uint64_t n) const { return rva <= size && n <= size - rva; }
    std::uint32_t u32(std::uint64_t rva, bool& ok) const {
        if (!in(rva, 4)) return ok = false, 0;
        return rd32(base + rva);
    }
    // A zero-terminated text inside the image.
    const char* text(std::uint64_t rva) const {
        if (rva >= size) return nullptr;
        const void* end = std::memchr(base + rva, 0, std::size_t(size - rva));
        return end ? reinterpret_cast<const char*>(base + rva) : nullptr;
    }
};

bool header_marks(const std::uint8_t* base, std::uint64_t size, std::uint32_t& nt) {
    if (size < 64 || rd16(base) != 0x5A4D) return false;
    nt = rd32(base + 60);
    return std::uint64_t(nt) + kHeaderSize <= size && std::memcmp(base + nt, "PE\0\0", 4) == 0;
}

std::uint32_t directory(const std::uint8_t* nt, int index, std::uint32_t* size = nullptr) {
    if (size) *size = rd32(nt + kDataDirectories + 8 * index + 4);
    return rd32(nt + kDataDirectories + 8 * index);
}

void apply_relocations(const View& img, std::uint32_t dir, std::uint32_t dir_size, std::uint32_t delta) {
    const std::uint64_t end = std::uint64_t(dir) + dir_size;
    std::uint64_t at = dir;
    while (at + 8 <= end && img.in(at, 8)) {
        const std::uint32_t page = rd32(img.base + at), block = rd32(img.base + at + 4);
        if (page == 0 || block < 8 || at + block > end || !img.in(at, block)) break;
        for (std::uint32_t i = 0; i < (block - 8) / 2; ++i) {
            const std::uint16_t entry = rd16(img.base + at + 8 + 2 * i);
            if ((entry & 0xF000) != 0x3000) continue; // IMAGE_REL_BASED_HIGHLOW only
            const std::uint64_t target = std::uint64_t(page) + (entry & 0x0FFF);
            if (!img.in(target, 4)) continue; // a word outside the image is not ours to change
            std::uint32_t v = rd32(img.base + target) + delta;
            std::memcpy(img.base + target, &v, 4);
        }
        at += block;
    }
}

bool resolve_imports(const View& img, std::uint32_t dir, const MemoryDllLoader::Resolver& resolver,
                     std::uint32_t value) {
    for (std::uint64_t desc = dir;; desc += 20) {
        if (!img.in(desc, 20)) return false;
        const std::uint32_t name_rva = rd32(img.base + desc + 12), first_thunk = rd32(img.base + desc + 16);
        if (first_thunk == 0) return true;
        const char* dll = img.text(name_rva);
        if (!dll) return false;
        const memory::HMODULE module = memory::LoadLibraryA(dll);
        for (std::uint64_t thunk = first_thunk;; thunk += 4) {
            bool ok = true;
            const std::uint32_t entry = img.u32(thunk, ok);
            if (!ok) return false;
            if (entry == 0) break;
            std::string ordinal_text;
            const char* function = nullptr;
            if (entry & 0x80000000u) {
                ordinal_text = std::to_string(entry & 0xFFFF);
                function = ordinal_text.c_str();
            } else {
                function = img.text(std::uint64_t(entry) + 2); // after the hint
                if (!function) return false;
            }
            std::uint32_t address = resolver ? resolver(dll, function, value) : 0;
            if (!address && module) {
                const char* key = (entry & 0x80000000u)
                                      ? reinterpret_cast<const char*>(std::uintptr_t(entry & 0xFFFF))
                                      : function;
                address = memory::GetProcAddress(module, key);
            }
            if (!address) return false;
            std::memcpy(img.base + thunk, &address, 4);
        }
    }
}

std::uint32_t call_entry(std::uint32_t entry, std::uint32_t base, std::uint32_t reason) {
    return call32::call(entry, {base, reason, 0});
}

} // namespace

struct MemoryDllLoader::Image {
    std::uint32_t base = 0;
    std::uint32_t size = 0;
    ~Image() {
        std::uint32_t nt = 0;
        const std::uint8_t* p = memory::at(base);
        if (header_marks(p, size, nt)) {
            const std::uint32_t entry = rd32(p + nt + kEntryPoint);
            if ((rd16(p + nt + kCharacteristics) & IMAGE_FILE_DLL) && entry)
                call_entry(base + entry, base, DLL_PROCESS_DETACH);
        }
        memory::VirtualFree(base, 0, memory::MEM_RELEASE);
    }
};

MemoryDllLoader::~MemoryDllLoader() {
    unload();
}

bool MemoryDllLoader::load(const ByteSet& file, const Resolver& resolver, std::uint32_t resolver_value) {
    if (image_) unload();
    const std::uint8_t* data = file.data();
    const std::uint64_t n = file.size();
    std::uint32_t nt_at = 0;
    if (!header_marks(data, n, nt_at)) return false;
    const std::uint8_t* nt = data + nt_at;
    const std::uint16_t characteristics = rd16(nt + kCharacteristics);
    if (!(characteristics & IMAGE_FILE_EXECUTABLE_IMAGE)) return false;
    const std::uint32_t sections = rd16(nt + kNumberOfSections);
    const std::uint64_t headers = std::uint64_t(nt_at) + kHeaderSize + 40ull * sections;
    if (n < headers) return false;
    const std::uint8_t* section = nt + kHeaderSize;

    // Image size: SizeOfImage, grown to cover every section.
    const std::uint32_t alignment = rd32(nt + kSectionAlignment);
    if (alignment == 0) return false; // nothing to align to
    std::uint64_t image_size = rd32(nt + kSizeOfImage);
    for (std::uint32_t i = 0; i < sections; ++i) {
        const std::uint8_t* s = section + 40 * i;
        const std::uint64_t va = rd32(s + 12), raw = rd32(s + 16), vsize = rd32(s + 8) & 0xFFFF;
        const std::uint64_t end = (va + std::max(raw, vsize) + alignment - 1) / alignment * alignment;
        image_size = std::max(image_size, end);
    }
    if (image_size == 0 || image_size > 0x80000000ull || headers > image_size) return false;

    const std::uint32_t preferred = rd32(nt + kImageBase);
    constexpr auto kType = memory::MEM_RESERVE | memory::MEM_COMMIT;
    std::uint32_t base = memory::VirtualAlloc(preferred, image_size, kType, memory::PAGE_EXECUTE_READWRITE);
    if (!base) base = memory::VirtualAlloc(0, image_size, kType, memory::PAGE_EXECUTE_READWRITE);
    if (!base) return false;
    auto image = std::make_shared<Image>();
    image->base = base;
    image->size = std::uint32_t(image_size);
    const View img{memory::at(base), image_size};

    std::memcpy(img.base, data, std::size_t(headers));
    for (std::uint32_t i = 0; i < sections; ++i) {
        const std::uint8_t* s = section + 40 * i;
        const std::uint32_t va = rd32(s + 12), raw = rd32(s + 16), from = rd32(s + 20);
        if (raw == 0 || va == 0) continue;
        if (std::uint64_t(from) + raw > n || !img.in(va, raw)) {
            image->size = 0; // nothing of it was started: just free the memory
            return false;
        }
        std::memcpy(img.base + va, data + from, raw);
    }
    const std::uint8_t* mapped_nt = img.base + nt_at;
    std::uint32_t reloc_size = 0;
    const std::uint32_t reloc = directory(mapped_nt, kRelocDir, &reloc_size);
    if (reloc_size > 0) apply_relocations(img, reloc, reloc_size, base - preferred);
    const std::uint32_t imports = directory(mapped_nt, kImportDir);
    if (imports != 0 && !resolve_imports(img, imports, resolver, resolver_value)) {
        image->size = 0;
        return false;
    }
    const std::uint32_t entry = rd32(mapped_nt + kEntryPoint);
    if ((characteristics & IMAGE_FILE_DLL) && entry != 0) {
        if (!call32::available() || call_entry(base + entry, base, DLL_PROCESS_ATTACH) == 0) {
            image->size = 0; // the destructor would detach: do it here, as the refusal asks
            if (call32::available()) call_entry(base + entry, base, DLL_PROCESS_DETACH);
            return false;
        }
    }
    image_ = std::move(image);
    return true;
}

bool MemoryDllLoader::unload() {
    if (!image_) return true;
    std::uint32_t nt = 0;
    if (!header_marks(memory::at(image_->base), image_->size, nt)) return false; // not our image any more
    image_.reset();
    return true;
}

std::uint32_t MemoryDllLoader::export_address(const Text& name) const {
    if (!image_) return 0;
    const View img{memory::at(image_->base), image_->size};
    std::uint32_t nt = 0;
    if (!header_marks(img.base, img.size, nt)) return 0;
    const std::uint32_t dir = directory(img.base + nt, kExportDir);
    if (dir == 0 || !img.in(dir, 40)) return 0;
    const std::uint8_t* d = img.base + dir;
    const std::uint32_t ordinal_base = rd32(d + 16), functions = rd32(d + 20), names = rd32(d + 24);
    const std::uint32_t address_of_functions = rd32(d + 28), address_of_names = rd32(d + 32),
                        address_of_ordinals = rd32(d + 36);
    auto function_at = [&](std::int64_t index) -> std::uint32_t {
        bool ok = true;
        if (index < 0 || index >= std::int64_t(functions)) return 0;
        std::uint32_t rva = img.u32(std::uint64_t(address_of_functions) + 4 * std::uint64_t(index), ok);
        return ok && rva ? image_->base + rva : 0;
    };
    std::int64_t number = 0;
    auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), number);
    if (ec == std::errc() && end == name.data() + name.size() && std::to_string(number) == name)
        return function_at(number - std::int64_t(ordinal_base));
    for (std::uint32_t i = 0; i < names; ++i) {
        bool ok = true;
        const char* export_name = img.text(img.u32(std::uint64_t(address_of_names) + 4ull * i, ok));
        if (!ok || !export_name || name != export_name) continue;
        if (!img.in(std::uint64_t(address_of_ordinals) + 2ull * i, 2)) return 0;
        return function_at(rd16(img.base + address_of_ordinals + 2 * i));
    }
    return 0;
}

std::uint32_t MemoryDllLoader::entry_point() const {
    if (!image_) return 0;
    std::uint32_t nt = 0;
    const std::uint8_t* p = memory::at(image_->base);
    if (!header_marks(p, image_->size, nt)) return 0;
    return image_->base + rd32(p + nt + kEntryPoint);
}

std::uint32_t MemoryDllLoader::module_base() const {
    return image_ ? image_->base : 0;
}
