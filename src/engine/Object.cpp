// The handle table: slot 0 is never used, so a zero handle is the empty one. Main thread only.
#include "engine/Object.hpp"

#include <vector>

namespace tovi::detail {
namespace {

// Generations start at 1, so a default handle, with generation 0, matches no slot.
struct Slot {
    Object* object{nullptr};
    uint32_t generation{1};
};

struct HandleTable {
    std::vector<Slot> slots{Slot{}};
    std::vector<uint32_t> free;
};

HandleTable& Table() {
    static HandleTable table;
    return table;
}

} // namespace

HandleId AcquireHandle(Object* object) {
    HandleTable& table = Table();
    uint32_t index = 0;
    // The most recently freed slot is reused first, with the generation ReleaseHandle left in it.
    if (!table.free.empty()) {
        index = table.free.back();
        table.free.pop_back();
    } else {
        index = static_cast<uint32_t>(table.slots.size());
        table.slots.emplace_back();
    }
    table.slots[index].object = object;
    return {index, table.slots[index].generation};
}

void ReleaseHandle(HandleId id) {
    HandleTable& table = Table();
    // A stale or repeated release must stop here: pushing an index on the free list twice would
    // give two objects one slot.
    if (id.index == 0 || id.index >= table.slots.size() ||
        table.slots[id.index].generation != id.generation) {
        return;
    }
    Slot& slot = table.slots[id.index];
    slot.object = nullptr;
    ++slot.generation;
    // Skips 0 when the counter wraps round.
    if (slot.generation == 0) {
        slot.generation = 1;
    }
    table.free.push_back(id.index);
}

Object* ResolveHandle(HandleId id) {
    const HandleTable& table = Table();
    if (id.index == 0 || id.index >= table.slots.size()) {
        return nullptr;
    }
    const Slot& slot = table.slots[id.index];
    // After slot 3 is released at generation 1, handle {3, 1} gives nullptr even once a new object
    // lives there as {3, 2}.
    return slot.generation == id.generation ? slot.object : nullptr;
}

} // namespace tovi::detail
