// The image store: pages of 64 cells by base address, the kinds of memory,
// the store rules and the masks.
#include <cstring>

#include "alert.h"
#include "moskel.h"

MoskelState ms;

namespace {

struct KindRow {
    char map;
    const char *text;
};

// Rows 9 to 13 take the input arguments as their texts.
constexpr KindRow kKindRowsFixed[kKindRows] = {
    {'-', "Unused memory"},         {'F', "Filled ROM"},
    {'S', "Stored serial code"},    {'A', "Stored ASCII string"},
    {'R', "Reserved for checksum"}, {'C', "Stored checksum result"},
    {'T', "Trailing code"},         {'&', "Find & replace opcode"},
    {'X', "Find & delete opcode"},  {'1', ""},
    {'2', ""},                      {'3', ""},
    {'4', ""},                      {'5', ""},
};

}  // namespace

Image::Image() { clear(); }

void Image::clear() {
    pages_.clear();
    last_ = &pages_[0];
    last_->base = 0;
}

const ImagePage *Image::find(uint32_t address) const {
    uint32_t base = address & ~(kPageSize - 1);
    if (last_ && last_->base == base) return last_;
    auto it = pages_.find(base);
    return it == pages_.end() ? nullptr : &it->second;
}

ImagePage &Image::page(uint32_t address) {
    uint32_t base = address & ~(kPageSize - 1);
    if (last_ && last_->base == base) return *last_;
    auto [it, added] = pages_.try_emplace(base);
    if (added) it->second.base = base;
    last_ = &it->second;
    return *last_;
}

const ImagePage *Image::first_at_or_after(uint32_t base) const {
    auto it = pages_.lower_bound(base);
    return it == pages_.end() ? nullptr : &it->second;
}

const ImagePage *Image::next(const ImagePage *page) const {
    if (page->base > 0xFFFFFFFFu - kPageSize) return nullptr;
    return first_at_or_after(page->base + kPageSize);
}

void kinds_init() {
    for (unsigned k = 0; k < kKindRows; ++k) ms.kind_text[k] = kKindRowsFixed[k].text;
}

const char *kind_text(MemoryKind kind) {
    unsigned k = kind & 0x0F;
    return k < kKindRows ? ms.kind_text[k].c_str() : "";
}

char kind_char(unsigned k) { return k < kKindRows ? kKindRowsFixed[k].map : '?'; }

bool address_room(uint32_t address, uint64_t count, const char *what) {
    if (count == 0 || uint64_t(address) + count - 1 <= 0xFFFFFFFFu) return true;
    alert_report(3301, what, address);
    return false;
}

void store_byte(uint8_t value, uint32_t address, MemoryKind kind) {
    uint8_t mask = 0xFF;
    for (const MaskSpec &m : ms.masks)
        if (m.start <= address && address <= m.end) mask &= m.bytes[address % m.bytes.size()];
    value &= mask;
    ImagePage &page = ms.image.page(address);
    Cell &cell = page.cells[address % kPageSize];
    const MemoryKind old = cell.kind;
    if ((old & KIND_FORCED) && (kind & KIND_FORCED) && cell.value != value)
        alert_report(962, address, kind_text(old), kind_text(kind));
    if (old == 0 || (kind & 0x0F) == KIND_CHECKSUM || kind == KIND_REPLACED || kind == KIND_DELETED ||
        (kind & KIND_FORCED)) {
        cell.value = value;
        cell.kind = kind;
    } else if (kind != KIND_FILL && !(old & KIND_FORCED) && cell.value != value) {
        alert_report(944, address, kind_text(old), kind_text(kind));
    }
    if (ms.size_flag) {
        if (kind == KIND_DELETED)
            --ms.total;
        else
            ++ms.total;
    }
}
