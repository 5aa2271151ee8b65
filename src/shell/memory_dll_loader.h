// MemoryDllLoader: maps a 32-bit Windows DLL image from bytes in memory (below 4 GiB), applies
// its base relocations, fills its import table through our module table or a resolver, runs
// its entry point through the 32-bit call gate and looks its exports up by name or ordinal.
#pragma once
#include "platform/text.h"

#include <cstdint>
#include <functional>
#include <memory>

class MemoryDllLoader {
  public:
    // An import's address from the DLL's name and the function's name (for an import by
    // ordinal, the ordinal's decimal text) and the value given to load; 0 when unknown.
    using Resolver = std::function<std::uint32_t(const char* dll, const char* function, std::uint32_t value)>;

    MemoryDllLoader() = default;
    // Slot 0, destroy: unloads.
    ~MemoryDllLoader();
    // Slot 1, copy: shares the mapped image; it is released when the last holder lets go.
    MemoryDllLoader(const MemoryDllLoader&) = default;
    MemoryDllLoader& operator=(const MemoryDllLoader&) = default;

    // Slot 2: true when the image is mapped (a loaded one is unloaded first).
    bool load(const ByteSet& image, const Resolver& resolver = {}, std::uint32_t resolver_value = 0);
    // Slot 3: true when nothing is loaded afterwards.
    bool unload();
    // Slot 4: the export's address, 0 when not found; a name that is the decimal text of an
    // integer is an ordinal.
    std::uint32_t export_address(const Text& name) const;
    // Slot 5: module base + the entry point's address; 0 while nothing is loaded.
    std::uint32_t entry_point() const;
    // Slot 6.
    std::uint32_t module_base() const;

    struct Image; // the mapping, released (entry point detached, memory freed) by its last holder

  private:
    std::shared_ptr<Image> image_;
};
