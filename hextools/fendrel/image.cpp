// fendrel's memory image: 1024-byte pages with stored flags, at most 150 of
// them in memory, the least recently used of the rest in a swap file.
#include <algorithm>
#include <cstring>

#include "alert.h"
#include "fendrel.h"
#include "osdep.h"

void MemoryImage::set_fill(uint32_t fill, const ByteOrder &order) {
    fill_page_.fill(uint8_t(fill));
    if (fill & 0xFFFF00) {
        for (uint32_t i = 0; i < kPageBytes; i += 2) fill_page_[i + order.map2[1]] = uint8_t(fill >> 8);
        if (fill & 0xFF0000)
            for (uint32_t i = 0; i < kPageBytes; i += 4) fill_page_[i + order.map4[3]] = uint8_t(fill >> 16);
    }
}

void MemoryImage::unlink(int index) {
    ImagePage &p = pages_[size_t(index)];
    if (p.prev >= 0) pages_[size_t(p.prev)].next = p.next;
    if (p.next >= 0) pages_[size_t(p.next)].prev = p.prev;
    if (head_ == index) head_ = p.next;
    p.prev = p.next = -1;
}

void MemoryImage::link_head(int index) {
    ImagePage &p = pages_[size_t(index)];
    p.prev = -1;
    p.next = head_;
    if (head_ >= 0) pages_[size_t(head_)].prev = index;
    head_ = index;
}

// Writes the least recently used page of the in-memory run to the swap file
// and hands over its buffer.
bool MemoryImage::evict_into(std::unique_ptr<uint8_t[]> &out) {
    if (!swap_) {
        if (swap_name_.empty()) {
            char *name = os_temp_name();
            swap_name_ = name;
            std::free(name);
        }
        swap_ = std::fopen(swap_name_.c_str(), "w+b");
        if (!swap_) {
            alert_report(141, "swap", swap_name_);
            return false;
        }
    }
    if (head_ < 0 || pages_[size_t(head_)].next < 0) {
        alert_report(296);
        return false;
    }
    int victim = head_;
    while (pages_[size_t(victim)].next >= 0 && pages_[size_t(pages_[size_t(victim)].next)].state == ImagePage::IN_MEMORY)
        victim = pages_[size_t(victim)].next;
    ImagePage &v = pages_[size_t(victim)];
    if (!v.swap) {
        v.swap = swap_end_;
        swap_end_ += 2 * kPageBytes;
    }
    if (std::fseek(swap_, long(*v.swap), SEEK_SET) != 0 ||
        std::fwrite(v.buffer.get(), 1, 2 * kPageBytes, swap_) != 2 * kPageBytes) {
        alert_report(413, swap_name_);
        return false;
    }
    v.state = ImagePage::SWAPPED;
    out = std::move(v.buffer);
    return true;
}

ImagePage *MemoryImage::select(uint32_t n) {
    if (head_ >= 0 && pages_[size_t(head_)].number == n) return &pages_[size_t(head_)];
    auto it = index_.find(n);
    if (it != index_.end()) {
        const int index = it->second;
        ImagePage &p = pages_[size_t(index)];
        if (p.state == ImagePage::SWAPPED) {
            std::unique_ptr<uint8_t[]> buf;
            if (!evict_into(buf)) return nullptr;
            if (std::fseek(swap_, long(*p.swap), SEEK_SET) != 0) {
                alert_report(417, swap_name_);
                return nullptr;
            }
            if (std::fread(buf.get(), 1, 2 * kPageBytes, swap_) != 2 * kPageBytes) {
                alert_report(414, swap_name_);
                return nullptr;
            }
            p.buffer = std::move(buf);
            p.state = ImagePage::IN_MEMORY;
        }
        unlink(index);
        link_head(index);
        return &p;
    }
    if (pages_.size() >= kMaxPages) {
        alert_report(418, uint32_t(uint64_t(n) * kPageBytes), "the 4000 pages of the memory image");
        return nullptr;
    }
    if (pages_.capacity() < kMaxPages) pages_.reserve(kMaxPages);
    std::unique_ptr<uint8_t[]> buf;
    if (buffers_ < kMaxBuffers) {
        buf = std::make_unique<uint8_t[]>(2 * kPageBytes);
        ++buffers_;
    } else if (!evict_into(buf)) {
        return nullptr;
    }
    std::memcpy(buf.get(), fill_page_.data(), kPageBytes);
    std::memset(buf.get() + kPageBytes, 0, kPageBytes);
    const int index = int(pages_.size());
    ImagePage &p = pages_.emplace_back();
    p.number = n;
    p.high = uint64_t(n) * kPageBytes;
    p.low = uint64_t(n) * kPageBytes + kPageBytes;
    p.buffer = std::move(buf);
    p.state = ImagePage::IN_MEMORY;
    index_[n] = index;
    link_head(index);
    return &p;
}

bool MemoryImage::store(uint32_t address, const uint8_t *bytes, uint32_t count, bool replace) {
    if (count == 0) return true;
    if (uint64_t(address) + count > highest_end_) highest_end_ = uint32_t(std::min<uint64_t>(uint64_t(address) + count, 0xFFFFFFFFu));
    while (count > 0) {
        const uint32_t offset = address % kPageBytes;
        const uint32_t chunk = std::min(count, kPageBytes - offset);
        ImagePage *p = select(address / kPageBytes);
        if (!p) return false;
        if (address < p->low) p->low = address;
        uint8_t *data = p->data() + offset;
        uint8_t *flags = p->flags() + offset;
        for (uint32_t i = 0; i < chunk && !replace; ++i)
            if (flags[i] && data[i] != bytes[i]) {
                alert_report(1343, address + i, data[i], bytes[i]);
                break;
            }
        std::memcpy(data, bytes, chunk);
        std::memset(flags, 1, chunk);
        bytes += chunk;
        count -= chunk;
        // The page's end address may be 2^32 exactly for the last page.
        const uint64_t end = uint64_t(address) + chunk;
        if (end > p->high) p->high = end;
        address += chunk;
    }
    return true;
}

std::vector<int> MemoryImage::sorted_pages() const {
    std::vector<int> order(pages_.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = int(i);
    std::sort(order.begin(), order.end(),
              [this](int a, int b) { return pages_[size_t(a)].number < pages_[size_t(b)].number; });
    return order;
}

void MemoryImage::release() {
    for (ImagePage &p : pages_) {
        p.buffer.reset();
        p.state = ImagePage::RELEASED;
    }
}

void MemoryImage::close_swap() {
    if (swap_) {
        std::fclose(swap_);
        swap_ = nullptr;
    }
    if (!swap_name_.empty()) {
        std::remove(swap_name_.c_str());
        swap_name_.clear();
    }
}
