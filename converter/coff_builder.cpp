// The shared part of the COFF writers: sections, symbol entries, the string
// table, structure tags, type words and the headers.
#include "coff_builder.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>

#include "byteorder.h"
#include "format.h"
#include "formats.h"

namespace coffw {

bool Builder::is_program_class(uint32_t class_index) const {
    if (!class_index) return false;
    const SegmentEntry *s = db_segment_at_index(class_index);
    if (!s) return false;
    for (const std::string &n : run().sections)
        if (n == s->name) return true;
    return false;
}

uint32_t Builder::section_of(Location loc) const {
    const auto &blocks = db().blocks;
    if (is_program_class(loc.segment)) {
        const uint64_t a = static_cast<uint64_t>(loc.address) * program_unit();
        auto it = std::upper_bound(block_starts_.begin(), block_starts_.end(), std::make_pair(a, UINT32_MAX));
        if (it != block_starts_.begin()) {
            const uint32_t j = std::prev(it)->second;
            if (a < static_cast<uint64_t>(blocks[j].address) + blocks[j].length()) return blocks_first_ + j;
        }
        return loc.segment + layout_.first_section;
    }
    uint32_t n = db_segment_at(loc.address, loc.segment, data_unit());
    uint32_t drop = 0;
    for (uint32_t i = 0; i < n && i < dropped_.size(); ++i)
        if (dropped_[i]) ++drop;
    return n + layout_.first_section - drop;
}

uint32_t Builder::string_offset(const std::string &s) {
    auto it = string_at_.find(s);
    if (it != string_at_.end()) return it->second;
    uint32_t off = string_length_;
    string_at_.emplace(s, off);
    strings_.push_back(s);
    string_length_ += static_cast<uint32_t>(s.size() + 1);
    return off;
}

void Builder::put_name(uint8_t *field, const std::string &name) {
    std::fill(field, field + 8, 0);
    if (name.size() <= 8)
        std::copy(name.begin(), name.end(), field);
    else
        put32(field + 4, string_offset(name));
}

size_t Builder::add(const std::string &name, uint32_t value, int16_t section, uint32_t type, uint8_t klass,
                    uint8_t naux) {
    Entry e{};
    put_name(e.data(), name);
    put32(e.data() + 8, value);
    put16(e.data() + 12, static_cast<uint16_t>(section));
    if (layout_.type_bytes == 2)
        put16(e.data() + 14, type & 0xFFFF);
    else
        put32(e.data() + 14, type);
    e[14 + layout_.type_bytes] = klass;
    e[15 + layout_.type_bytes] = naux;
    entries_.push_back(e);
    return entries_.size() - 1;
}

size_t Builder::add_aux(const Entry &aux) {
    entries_.push_back(aux);
    return entries_.size() - 1;
}

void Builder::add_type_aux(const TypeWord &w) {
    if (!w.has_aux) return;
    size_t a = add_aux(w.aux);
    for (auto &p : pending_)
        if (p.second == SIZE_MAX) p.second = a;
}

size_t Builder::add_typed(const std::string &name, uint32_t value, int16_t section, const TypeWord &w,
                          uint8_t klass) {
    size_t index = add(name, value, section, w.word, klass, w.has_aux ? 1 : 0);
    add_type_aux(w);
    fill_pending();
    return index;
}

// Tag definitions a chain needs, outer structures before the ones they hold.
void Builder::write_tags(const TypeChain &start) {
    const int16_t section = layout_.tag_section;
    std::vector<const TypeChain *> work{&start};
    while (!work.empty()) {
        const TypeChain *chain = work.back();
        work.pop_back();
        const TypeElement *found = nullptr;
        for (size_t i = chain->size(); i-- > 0;) {
            const TypeElement &e = (*chain)[i];
            if (e.kind == TY_POINTER || e.kind == TY_FUNCTION || e.kind == TY_ARRAY || e.kind == TY_QUALIFIER) continue;
            if (e.kind == TY_STRUCT) found = &e;
            break;
        }
        if (!found || !found->ref) continue;
        tag_keys_.emplace_back(1, *found);
        const TypeChain &key = tag_keys_.back();
        if (tags_.get(key, 0)) {
            tag_keys_.pop_back();
            continue;
        }
        DebugSymbol *s = found->ref;
        std::string name = s->has_tag ? s->tag : fmt(".u%d", counter_++);
        size_t tag = add(name, 0, section, 0, C_STRTAG, 1);
        size_t tag_aux = add_aux();
        put16(at(tag_aux) + 6, s->size);
        tags_.put(key, 0, static_cast<uint32_t>(tag));
        s->tag_index = static_cast<uint32_t>(tag);
        for (const StructMember &m : s->members) {
            if (m.bit_width) {
                add(m.name, m.bit_offset + m.offset * 8, section, 12, C_FIELD, 1);
                size_t a = add_aux();
                put16(at(a) + 6, m.bit_width);
            } else {
                TypeWord w = type_word(m.type);
                add(m.name, m.offset, section, w.word, C_MOS, w.has_aux ? 1 : 0);
                add_type_aux(w);
            }
        }
        add(".eos", 0, layout_.eos_section, 0, C_EOS, 1);
        size_t eos_aux = add_aux();
        put32(at(eos_aux), static_cast<uint32_t>(tag));
        put16(at(eos_aux) + 6, s->size);
        put32(at(tag_aux) + 12, static_cast<uint32_t>(eos_aux));
        for (size_t k = s->members.size(); k-- > 0;) work.push_back(&s->members[k].type);
    }
}

void Builder::fill_pending() {
    for (auto &p : pending_) {
        TypeChain key(1, p.first);
        const uint32_t *found = tags_.get(key, 0);
        if (found && p.second < entries_.size()) put32(at(p.second), *found);
    }
    pending_.clear();
}

// The type word and auxiliary entry of a chain: the base type in the low bits,
// then the derivations from the base outwards, the outermost highest.
TypeWord Builder::type_word(const TypeChain &chain) {
    TypeWord w;
    if (chain.empty()) return w;
    const uint32_t base_mask = (1u << layout_.base_bits) - 1;
    const uint32_t word_mask = layout_.type_bytes == 2 ? 0xFFFFu : 0xFFFFFFFFu;
    const TypeElement &base = chain[0];
    uint32_t below_size = 0;  // size of the element type below the arrays
    uint64_t product = 1;
    bool in_arrays = false;
    switch (base.kind) {
    case TY_BASIC: w.word = basic_word(base.v1, base.v2 & 0xFF); break;
    case TY_ENUM: w.word = 2; break;
    case TY_STRUCT: {
        w.word = 8;
        w.has_aux = true;
        put16(w.aux.data() + 6, base.ref ? base.ref->size : 0);
        TypeChain key(1, base);
        if (const uint32_t *found = tags_.get(key, 0))
            put32(w.aux.data(), *found);
        else
            pending_.emplace_back(base, SIZE_MAX);  // the entry's index is filled in by the caller
        break;
    }
    default: break;
    }
    const TypeElement *prev = &base;
    for (size_t i = base.kind == TY_BASIC || base.kind == TY_ENUM || base.kind == TY_STRUCT ? 1 : 0; i < chain.size(); ++i) {
        const TypeElement &e = chain[i];
        uint32_t code = 0;
        switch (e.kind) {
        case TY_POINTER: code = 1; break;
        case TY_FUNCTION: code = 2; break;
        case TY_ARRAY: code = 3; break;
        default: continue;
        }
        uint32_t derivs = w.word >> layout_.base_bits;
        w.word = ((w.word & base_mask) | ((derivs << layout_.deriv_bits | code) << layout_.base_bits)) & word_mask;
        if (e.kind == TY_ARRAY) {
            if (!in_arrays) {
                product = 1;
                if (prev->kind == TY_STRUCT)
                    below_size = prev->ref ? prev->ref->size : 0;
                else if (prev->kind == TY_POINTER)
                    below_size = pointer_size();
                else
                    below_size = base_size(w.word & base_mask);
            }
            in_arrays = true;
            product *= e.v1;
            if (product > 0xFFFFFFFFu) product = 0xFFFFFFFFu;
            w.has_aux = true;
            uint8_t *dims = w.aux.data() + 8;
            std::memmove(dims + 2, dims, 6);
            put16(dims, e.v1);
            put16(w.aux.data() + 6, static_cast<uint32_t>((product * below_size) & 0xFFFF));
        } else {
            in_arrays = false;
        }
        prev = &e;
    }
    return w;
}

void Builder::build_sections(std::string &out, const Section *first) {
    SymbolDatabase &d = db();
    if (first) sections_.push_back(*first);
    auto named = [&](const std::string &name) {
        if (!layout_.long_names) return name.substr(0, 8);
        if (name.size() > 8) string_offset(name);
        return name;
    };
    std::map<std::string, int> seen;
    for (auto &s : d.segments) {
        int &count = seen[s->name];
        bool drop = is_program_class(s->space);
        dropped_.push_back(drop);
        std::string name = count ? fmt("%s.%d", s->name, count) : s->name;
        ++count;
        if (drop) continue;
        sections_.push_back(Section{named(name), s->address / data_unit(), s->size, 0, 0, 0, 0x80});
    }
    blocks_first_ = static_cast<uint32_t>(sections_.size() + 1);
    const size_t headers = sections_.size() + d.blocks.size() + (layout_.spare_headers ? d.segments.size() : 0);
    offset_ = kFileHeader + layout_.opt_header + kSectionHeader * static_cast<uint32_t>(headers);
    out.assign(offset_, '\0');
    for (size_t j = 0; j < d.blocks.size(); ++j) {
        const DataBlock &b = d.blocks[j];
        sections_.push_back(Section{named(fmt("_text%d", static_cast<int>(j))), b.address / program_unit(),
                                    b.length(), offset_, 0, 0, 0x20});
        out.append(reinterpret_cast<const char *>(b.bytes.data()), b.bytes.size());
        offset_ += b.length();
        block_starts_.emplace_back(b.address, static_cast<uint32_t>(j));
    }
    std::sort(block_starts_.begin(), block_starts_.end());
}

std::vector<std::vector<Builder::PlacedLine>> Builder::place_lines(bool assembly) const {
    std::vector<std::vector<PlacedLine>> placed(db().blocks.size());
    auto place = [&](ModuleFile *file, LineEntry *l, DebugSymbol *scope) {
        const uint32_t n = section_of(Location{l->start, l->segment});
        if (n >= blocks_first_ && n - blocks_first_ < placed.size()) placed[n - blocks_first_].push_back({file, l, scope});
    };
    for (DebugSymbol *f : functions_) {
        if (f->coff_lines.empty() || !f->function) continue;
        ModuleFile *file = f->has_second ? db_file(f->second) : nullptr;
        for (LineEntry *l : f->coff_lines) place(file, l, f);
    }
    if (assembly)
        for (auto &file : db().files) {
            const std::string &n = file->name;
            if (n.size() < 3 || find_nocase(n.substr(n.size() - 3), ".as") != 0) continue;
            for (LineEntry *l : file->lines)
                if (l->start) place(file.get(), l, nullptr);
        }
    return placed;
}

void Builder::append_symbols(std::string &out) const {
    for (const Entry &e : entries_) out.append(reinterpret_cast<const char *>(e.data()), layout_.entry_size);
    uint8_t len[4];
    put32(len, string_length_);
    out.append(reinterpret_cast<const char *>(len), 4);
    for (const std::string &s : strings_) {
        out += s;
        out += '\0';
    }
}

void Builder::put_headers(std::string &out, uint32_t symptr, uint32_t flags) {
    uint8_t *p = reinterpret_cast<uint8_t *>(out.data());
    put16(p + 2, static_cast<uint32_t>(sections_.size()));
    put32(p + 4, timestamp());
    put32(p + 8, symptr);
    put32(p + 12, static_cast<uint32_t>(entries_.size()));
    put16(p + 16, layout_.opt_header);
    put16(p + 18, flags);
    uint8_t *h = p + kFileHeader + layout_.opt_header;
    for (const Section &s : sections_) {
        std::fill(h, h + kSectionHeader, 0);
        put_name(h, s.name);
        put32(h + 8, s.paddr);
        put32(h + 16, s.size);
        put32(h + 20, s.scnptr);
        put32(h + 28, s.lnnoptr);
        put16(h + 34, s.nlines);
        put32(h + 36, s.flags);
        h += kSectionHeader;
    }
}

uint32_t Builder::timestamp() {
    time_t now = std::time(nullptr);
    if (const char *epoch = std::getenv("SOURCE_DATE_EPOCH")) now = static_cast<time_t>(std::strtoll(epoch, nullptr, 10));
    return static_cast<uint32_t>(now);
}

}  // namespace coffw
