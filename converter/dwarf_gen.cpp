// DWARF generation: one compilation unit per module of the scope tree, with
// its types, variables and functions, and one line-number program per unit
// made from the database's line entries.
#include <algorithm>
#include <map>
#include <memory>

#include "alert.h"
#include "byteorder.h"
#include "debuginfo.h"
#include "elf.h"
#include "symdb.h"

namespace {

constexpr int64_t kInProgress = -1;

enum : uint32_t {
    TAG_array_type = 0x01, TAG_enumeration_type = 0x04, TAG_formal_parameter = 0x05, TAG_member = 0x0D,
    TAG_pointer_type = 0x0F, TAG_compile_unit = 0x11, TAG_structure_type = 0x13, TAG_subroutine_type = 0x15,
    TAG_typedef = 0x16, TAG_union_type = 0x17, TAG_subrange_type = 0x21, TAG_base_type = 0x24,
    TAG_const_type = 0x26, TAG_enumerator = 0x28, TAG_subprogram = 0x2E, TAG_variable = 0x34,
    TAG_volatile_type = 0x35,
};
enum : uint32_t {
    AT_sibling = 0x01, AT_location = 0x02, AT_name = 0x03, AT_byte_size = 0x0B, AT_bit_offset = 0x0C,
    AT_bit_size = 0x0D, AT_stmt_list = 0x10, AT_low_pc = 0x11, AT_high_pc = 0x12, AT_language = 0x13,
    AT_const_value = 0x1C, AT_producer = 0x25, AT_upper_bound = 0x2F, AT_data_member_location = 0x38,
    AT_decl_file = 0x3A, AT_decl_line = 0x3B, AT_encoding = 0x3E, AT_external = 0x3F, AT_frame_base = 0x40,
    AT_type = 0x49,
};
enum : uint32_t {
    FORM_addr = 0x01, FORM_data2 = 0x05, FORM_data4 = 0x06, FORM_string = 0x08, FORM_block1 = 0x0A,
    FORM_data1 = 0x0B, FORM_flag = 0x0C, FORM_udata = 0x0F, FORM_ref4 = 0x13,
};

struct TypeDie;

// One DIE being built: its abbreviation's shape and its attribute bytes.
class Die {
public:
    Die(uint32_t tag, bool children) : tag_(tag), children_(children) {}
    void attr(uint32_t at, uint32_t form) {
        shape_.push_back(at);
        shape_.push_back(form);
    }
    void u8(uint32_t v) { bytes_.push_back(static_cast<uint8_t>(v)); }
    void u16(uint32_t v) {
        uint8_t b[2];
        put16(b, v);
        bytes_.insert(bytes_.end(), b, b + 2);
    }
    // The position of the 32-bit field within the DIE's bytes.
    size_t u32(uint32_t v) {
        uint8_t b[4];
        put32(b, v);
        bytes_.insert(bytes_.end(), b, b + 4);
        return bytes_.size() - 4;
    }
    size_t addr(uint64_t v, unsigned size);
    void uleb(uint64_t v) {
        uint8_t b[10], *c = b;
        put_uleb128(c, v);
        bytes_.insert(bytes_.end(), b, c);
    }
    void sleb(int64_t v) {
        uint8_t b[10], *c = b;
        put_sleb128(c, v);
        bytes_.insert(bytes_.end(), b, c);
    }
    void str(const std::string &s) {
        bytes_.insert(bytes_.end(), s.begin(), s.end());
        bytes_.push_back(0);
    }
    void raw(const std::vector<uint8_t> &b) { bytes_.insert(bytes_.end(), b.begin(), b.end()); }
    // A child DIE written inside this one: its abbreviation code and bytes,
    // with its references still to be patched.
    void child(const Die &c, uint32_t code) {
        uleb(code);
        const size_t at = bytes_.size();
        bytes_.insert(bytes_.end(), c.bytes_.begin(), c.bytes_.end());
        for (const auto &[position, target] : c.refs_) refs_.push_back({at + position, target});
    }
    // A reference field at `position` to a type whose DIE is still being
    // built: patched once that DIE has its offset.
    void pending_ref(size_t position, TypeDie *target) { refs_.push_back({position, target}); }
    const std::vector<std::pair<size_t, TypeDie *>> &refs() const { return refs_; }
    void patch32(size_t at, uint32_t v) { put32(bytes_.data() + at, v); }
    std::vector<uint8_t> &bytes() { return bytes_; }
    uint32_t tag() const { return tag_; }
    bool children() const { return children_; }
    void set_children(bool children) { children_ = children; }
    const std::vector<uint32_t> &shape() const { return shape_; }

private:
    uint32_t tag_;
    bool children_;
    std::vector<uint32_t> shape_;
    std::vector<uint8_t> bytes_;
    std::vector<std::pair<size_t, TypeDie *>> refs_;
};

size_t Die::addr(uint64_t v, unsigned size) {
    size_t at = bytes_.size();
    uint8_t b[8] = {};
    switch (size) {
    case 1: b[0] = static_cast<uint8_t>(v); break;
    case 2: put16(b, static_cast<uint32_t>(v)); break;
    case 4: put32(b, static_cast<uint32_t>(v)); break;
    case 8: put64(b, v); break;
    default: return at;
    }
    bytes_.insert(bytes_.end(), b, b + size);
    return at;
}

struct TypeDie {
    std::string key;
    TypeChain chain;  // the chain whose last element this DIE describes
    int64_t offset = 0;
};

struct LineFile {
    std::string name;
    uint32_t directory = 0;
    uint32_t db_index = 0;
};

struct BackPatch {
    TypeDie *target;
    size_t position;  // in .debug_info
};

class Generator {
public:
    void run(std::vector<DwarfSection> &sections);

private:
    void unit(DebugSymbol *module);
    void walk(DebugSymbol *scope, int64_t frame_base);
    void variable(DebugSymbol *e, DebugSymbol *scope, int64_t frame_base);
    void typedef_entry(DebugSymbol *e);
    void subprogram(DebugSymbol *f);
    void set_file(DebugSymbol *e);
    void line_program();

    // The unit-relative offset of the type of chain[0..at]; 0 when there is none.
    int64_t type_of(const TypeChain &chain, int at);
    // The remembered type of chain[0..at], made (not yet generated) when new.
    TypeDie *find_type(const TypeChain &chain, int at);
    int64_t generate(TypeDie &t);
    int64_t structure(TypeDie &t, const TypeElement &e);
    // A DW_FORM_ref4 field naming a type (as type_of gave it): a type still
    // being built is patched when it is done.
    void type_ref(Die &d, int64_t type);

    uint32_t abbrev(const Die &d);
    // Appends a DIE to .debug_info; the unit-relative offset where it landed.
    int64_t append(Die &d);
    void zero() { info_.push_back(0); }
    int64_t here() const { return static_cast<int64_t>(info_.size()) - static_cast<int64_t>(unit_start_); }
    uint8_t decl_file() const { return static_cast<uint8_t>(current_file_); }
    void range(uint32_t low, uint32_t high) {
        low_ = std::min(low_, low);
        high_ = std::max(high_, high);
    }

    unsigned address_size_ = 0;
    std::vector<uint8_t> abbrev_, info_, line_;
    std::map<std::vector<uint32_t>, uint32_t> codes_;
    std::vector<std::unique_ptr<TypeDie>> basics_, general_;
    std::vector<BackPatch> patches_;
    TypeDie *in_progress_ = nullptr;  // the type type_of last found still being built
    size_t unit_start_ = 0;
    uint32_t low_ = 0xFFFFFFFF, high_ = 0;
    std::vector<LineFile> files_;
    std::vector<std::string> dirs_;
    uint32_t current_file_ = 0;
};

uint32_t Generator::abbrev(const Die &d) {
    std::vector<uint32_t> key{d.tag(), d.children() ? 1u : 0u};
    key.insert(key.end(), d.shape().begin(), d.shape().end());
    auto it = codes_.find(key);
    if (it != codes_.end()) return it->second;
    uint32_t code = static_cast<uint32_t>(codes_.size() + 1);
    codes_.emplace(key, code);
    uint8_t b[10], *c;
    auto uleb = [&](uint64_t v) {
        c = b;
        put_uleb128(c, v);
        abbrev_.insert(abbrev_.end(), b, c);
    };
    uleb(code);
    uleb(d.tag());
    abbrev_.push_back(d.children() ? 1 : 0);
    for (uint32_t v : d.shape()) uleb(v);
    abbrev_.push_back(0);
    abbrev_.push_back(0);
    return code;
}

int64_t Generator::append(Die &d) {
    std::vector<uint8_t> out;
    uint8_t b[10], *c = b;
    put_uleb128(c, abbrev(d));
    out.assign(b, c);
    // A DIE is written whole, however many members it has: cutting it would
    // leave the rest of the unit unreadable.
    const size_t fields = info_.size() + out.size();
    out.insert(out.end(), d.bytes().begin(), d.bytes().end());
    int64_t at = here();
    info_.insert(info_.end(), out.begin(), out.end());
    for (const auto &[position, target] : d.refs()) patches_.push_back({target, fields + position});
    return at;
}

// The whole text of the chain from `at` inwards: two chains share a DIE only
// when every element agrees (a key cut short would give a pointer the DIE of
// the type it points to).
std::string key_of(const TypeChain &chain, int at) {
    std::string key;
    for (int i = at; i >= 0; --i) key += chain[i].name;
    return key;
}

TypeDie *Generator::find_type(const TypeChain &chain, int at) {
    if (at < 0 || at >= static_cast<int>(chain.size())) return nullptr;
    const std::string key = key_of(chain, at);
    for (auto &b : basics_)
        if (b->key == key) return b.get();
    for (auto &g : general_)
        if (g->key == key) return g.get();
    general_.push_back(std::make_unique<TypeDie>());
    TypeDie *t = general_.back().get();
    t->key = key;
    t->chain.assign(chain.begin(), chain.begin() + at + 1);
    return t;
}

int64_t Generator::type_of(const TypeChain &chain, int at) {
    TypeNesting nesting;
    if (nesting.too_deep()) return 0;
    TypeDie *t = find_type(chain, at);
    if (!t) return 0;
    if (t->offset == kInProgress) in_progress_ = t;
    if (t->offset != 0) return t->offset;
    if (t->chain.empty()) return 0;
    return generate(*t);
}

const char *basic_name(const std::string &name, uint32_t klass, uint32_t &encoding) {
    struct Row {
        uint32_t klass;
        const char *key, *text;
        uint32_t encoding;
    };
    static const Row rows[] = {
        {1, "c", "char", 6}, {1, "s", "short int", 5}, {1, "i", "int", 5}, {1, "m", "short long int", 5},
        {1, "l", "long int", 5}, {2, "uc", "unsigned char", 8}, {2, "us", "short unsigned int", 7},
        {2, "ui", "unsigned int", 7}, {2, "um", "short long unsigned int", 7}, {2, "ul", "long unsigned int", 7},
        {3, "f", "float", 4}, {3, "d", "double", 4},
    };
    encoding = klass == 1 ? 5 : klass == 2 ? 7 : klass == 3 ? 4 : 2;
    for (const Row &r : rows)
        if (r.klass == klass && name == r.key) {
            encoding = r.encoding;
            return r.text;
        }
    return nullptr;
}

void Generator::type_ref(Die &d, int64_t type) {
    const size_t at = d.u32(static_cast<uint32_t>(type));
    if (type == kInProgress) d.pending_ref(at, in_progress_);
}

int64_t Generator::generate(TypeDie &t) {
    const TypeChain &chain = t.chain;
    const int at = static_cast<int>(chain.size()) - 1;
    const TypeElement &e = chain[at];
    int64_t result = 0;
    switch (e.kind) {
    case TY_BASIC: {
        if (e.v1 == 0) return 0;
        uint32_t encoding = 0;
        const char *text = basic_name(e.name, e.v1, encoding);
        Die d(TAG_base_type, false);
        d.attr(AT_name, FORM_string);
        d.str(text ? text : t.key);
        d.attr(AT_byte_size, FORM_data1);
        d.u8(e.v2);
        d.attr(AT_encoding, FORM_data1);
        d.u8(encoding);
        result = append(d);
        break;
    }
    case TY_FUNCTION: {
        int64_t ret = type_of(chain, at - 1);
        Die d(TAG_subroutine_type, false);
        if (ret) {
            d.attr(AT_type, FORM_ref4);
            type_ref(d, ret);
        }
        result = append(d);
        break;
    }
    case TY_POINTER: {
        int64_t inner = type_of(chain, at - 1);
        Die d(TAG_pointer_type, false);
        if (inner) {
            d.attr(AT_type, FORM_ref4);
            type_ref(d, inner);
        }
        d.attr(AT_byte_size, FORM_data1);
        d.u8(machine_type_size(chain, at));
        result = append(d);
        break;
    }
    case TY_ENUM: {
        const DebugSymbol *s = e.ref;
        Die d(TAG_enumeration_type, true);
        d.attr(AT_sibling, FORM_ref4);
        size_t sibling = d.u32(0);
        if (s && s->has_tag && !s->tag.empty() && s->tag != ".") {
            d.attr(AT_name, FORM_string);
            d.str(s->tag);
        }
        d.attr(AT_byte_size, FORM_data1);
        d.u8(s ? s->size : 0);
        std::vector<uint8_t> body;
        if (s)
            for (const EnumMember &m : s->enumerators) {
                Die en(TAG_enumerator, false);
                en.attr(AT_name, FORM_string);
                en.str(m.name);
                en.attr(AT_const_value, FORM_data4);
                en.u32(static_cast<uint32_t>(m.value));
                uint8_t b[10], *c = b;
                put_uleb128(c, abbrev(en));
                body.insert(body.end(), b, c);
                body.insert(body.end(), en.bytes().begin(), en.bytes().end());
            }
        body.push_back(0);
        d.raw(body);
        // The sibling lies just past the closing 0 byte.
        uint8_t b[10], *c = b;
        put_uleb128(c, abbrev(d));
        d.patch32(sibling, static_cast<uint32_t>(here() + (c - b) + static_cast<int64_t>(d.bytes().size())));
        result = append(d);
        break;
    }
    case TY_STRUCT: return structure(t, e);
    case TY_ARRAY: {
        int inner = at;
        while (inner >= 0 && chain[inner].kind == TY_ARRAY) --inner;
        int64_t element = type_of(chain, inner);
        if (!element) return 0;
        Die d(TAG_array_type, true);
        d.attr(AT_sibling, FORM_ref4);
        size_t sibling = d.u32(0);
        d.attr(AT_type, FORM_ref4);
        type_ref(d, element);
        std::vector<uint8_t> body;
        for (int i = at; i > inner; --i) {
            Die sr(TAG_subrange_type, false);
            sr.attr(AT_upper_bound, FORM_data4);
            sr.u32(chain[i].v1 - 1);
            uint8_t b[10], *c = b;
            put_uleb128(c, abbrev(sr));
            body.insert(body.end(), b, c);
            body.insert(body.end(), sr.bytes().begin(), sr.bytes().end());
        }
        body.push_back(0);
        d.raw(body);
        uint8_t b[10], *c = b;
        put_uleb128(c, abbrev(d));
        d.patch32(sibling, static_cast<uint32_t>(here() + (c - b) + static_cast<int64_t>(d.bytes().size())));
        result = append(d);
        break;
    }
    case TY_QUALIFIER: {
        int64_t inner = type_of(chain, at - 1);
        if (!inner) return 0;
        const bool is_const = e.v1 & 0x80000, is_volatile = e.v1 & 0x2;
        // A qualifier DWARF has no DIE for stands for its inner type; while
        // that is still being built, so is this (nothing is remembered yet).
        if (inner == kInProgress && !is_const && !is_volatile) return kInProgress;
        if (is_const) {
            Die d(TAG_const_type, false);
            d.attr(AT_type, FORM_ref4);
            type_ref(d, inner);
            inner = append(d);
        }
        if (is_volatile) {
            Die d(TAG_volatile_type, false);
            d.attr(AT_type, FORM_ref4);
            type_ref(d, inner);
            inner = append(d);
        }
        result = inner;
        break;
    }
    default: return 0;
    }
    t.offset = result;
    return result;
}

int64_t Generator::structure(TypeDie &t, const TypeElement &e) {
    const DebugSymbol *s = e.ref;
    if (!s) return 0;
    t.offset = kInProgress;
    Die d(s->is_union ? TAG_union_type : TAG_structure_type, true);
    d.attr(AT_sibling, FORM_ref4);
    size_t sibling = d.u32(0);
    if (s->has_tag && !s->tag.empty()) {
        d.attr(AT_name, FORM_string);
        d.str(s->tag);
    }
    d.attr(AT_byte_size, FORM_data1);
    d.u8(s->size);
    d.attr(AT_decl_file, FORM_data1);
    d.u8(decl_file());
    d.attr(AT_decl_line, FORM_data2);
    d.u16(s->line);
    for (const StructMember &m : s->members) {
        int64_t type = type_of(m.type, static_cast<int>(m.type.size()) - 1);
        if (!type) {
            alert_report_text("warning", "DWARF: Couldn't find type for '%s'", m.name);
            continue;
        }
        Die md(TAG_member, false);
        md.attr(AT_name, FORM_string);
        md.str(m.name);
        md.attr(AT_type, FORM_ref4);
        type_ref(md, type);
        if (m.bit_width) {
            // The bits to the left of the field's most significant bit.
            const uint32_t storage = m.size ? m.size : 1;
            md.attr(AT_byte_size, FORM_data1);
            md.u8(storage);
            md.attr(AT_bit_size, FORM_data1);
            md.u8(m.bit_width);
            md.attr(AT_bit_offset, FORM_data1);
            md.u8(8 * storage - m.bit_offset - m.bit_width);
        }
        if (!s->is_union) {
            md.attr(AT_data_member_location, FORM_block1);
            std::vector<uint8_t> loc{0x23};
            uint8_t b[10], *c = b;
            put_uleb128(c, m.offset);
            loc.insert(loc.end(), b, c);
            md.u8(static_cast<uint32_t>(loc.size()));
            md.raw(loc);
        }
        d.child(md, abbrev(md));
    }
    d.u8(0);
    uint8_t b[10], *c = b;
    put_uleb128(c, abbrev(d));
    d.patch32(sibling, static_cast<uint32_t>(here() + (c - b) + static_cast<int64_t>(d.bytes().size())));
    int64_t at = append(d);
    t.offset = at;
    // References to this structure made while it was being built (by
    // pointers, arrays, functions and qualifiers around it).
    for (size_t i = 0; i < patches_.size();) {
        if (patches_[i].target == &t) {
            if (patches_[i].position + 4 <= info_.size()) put32(info_.data() + patches_[i].position, static_cast<uint32_t>(at));
            patches_.erase(patches_.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
    return at;
}

bool is_function_chain(const TypeChain &chain) {
    for (size_t i = chain.size(); i-- > 0;) {
        if (chain[i].kind == TY_QUALIFIER) continue;
        return chain[i].kind == TY_FUNCTION;
    }
    return false;
}

void Generator::variable(DebugSymbol *e, DebugSymbol *scope, int64_t frame_base) {
    uint32_t address = 0, segment = 0;
    if (!machine_resolve(e, scope, address, segment)) {
        if (e->kind == SK_EXTERN || e->kind == SK_GLOBAL || e->kind == SK_STATIC)
            alert_report_text("warning", "DWARF: Can't find variable location: '%s'", e->name);
        return;
    }
    if (is_function_chain(e->type)) return;
    int64_t type = type_of(e->type, static_cast<int>(e->type.size()) - 1);
    if (!type) {
        alert_report_text("warning", "DWARF: Couldn't find type for '%s'", e->name);
        return;
    }
    Die d(e->kind == SK_PARAM ? TAG_formal_parameter : TAG_variable, false);
    d.attr(AT_name, FORM_string);
    d.str(e->name);
    d.attr(AT_decl_file, FORM_data1);
    d.u8(decl_file());
    d.attr(AT_decl_line, FORM_data2);
    d.u16(e->line);
    d.attr(AT_type, FORM_ref4);
    d.u32(static_cast<uint32_t>(type));
    if (e->kind == SK_EXTERN) {
        d.attr(AT_external, FORM_flag);
        d.u8(1);
    }
    Die loc(0, false);
    if ((e->kind == SK_AUTO || e->kind == SK_PARAM) && !machine_static_frames()) {
        loc.u8(0x91);
        loc.sleb(static_cast<int64_t>(address) - frame_base);
    } else if (e->kind == SK_REG) {
        loc.u8(0x90);
        loc.uleb(address);
    } else {
        // Objects of a compiled stack live at fixed addresses like the globals.
        loc.u8(0x03);
        loc.addr(elf::elf_address(address, segment), address_size_);
    }
    d.attr(AT_location, FORM_block1);
    d.u8(static_cast<uint32_t>(loc.bytes().size()));
    d.raw(loc.bytes());
    append(d);
}

void Generator::typedef_entry(DebugSymbol *e) {
    int64_t type = type_of(e->type, static_cast<int>(e->type.size()) - 1);
    if (!type) {
        alert_report_text("warning", "DWARF: Couldn't find type for '%s'", e->name);
        return;
    }
    Die d(TAG_typedef, false);
    d.attr(AT_name, FORM_string);
    d.str(e->name);
    d.attr(AT_decl_file, FORM_data1);
    d.u8(decl_file());
    d.attr(AT_decl_line, FORM_data2);
    d.u16(e->line);
    d.attr(AT_type, FORM_ref4);
    d.u32(static_cast<uint32_t>(type));
    append(d);
}

void Generator::subprogram(DebugSymbol *f) {
    DebugSymbol *fe = f->function;
    static const DebugSymbol kNone;
    const DebugSymbol &fn = fe ? *fe : kNone;
    // The return type: the chain inside the function element (qualifiers of the
    // function itself are not part of it).
    int at = static_cast<int>(fn.type.size()) - 1;
    while (at >= 0 && fn.type[at].kind == TY_QUALIFIER) --at;
    int64_t ret = at >= 0 && fn.type[at].kind == TY_FUNCTION ? type_of(fn.type, at - 1) : 0;
    const bool children = !f->entries.empty();
    Die d(TAG_subprogram, children);
    d.attr(AT_name, FORM_string);
    d.str(fn.name);
    if (ret) {
        d.attr(AT_type, FORM_ref4);
        d.u32(static_cast<uint32_t>(ret));
    }
    d.attr(AT_external, FORM_data1);
    d.u8(fn.kind == SK_EXTERN ? 1 : 0);
    d.attr(AT_decl_file, FORM_udata);
    d.uleb(current_file_);
    d.attr(AT_decl_line, FORM_udata);
    d.uleb(fn.line);
    // Code addresses in the units of the file's sections (bytes).
    uint32_t low = 0, high = 0, value = 0, segment = 0;
    if (db_symbol_value(fn.name, value, segment)) low = static_cast<uint32_t>(elf::elf_address(value, segment));
    std::string end_name = "__end_of" + fn.name;
    if (end_name.size() > 128) end_name.resize(128);
    // A function the code generator split into pieces (one per program page)
    // has its end label in its last piece: its range is its first piece.
    if (db_symbol_value("__pieceend" + fn.name + "_0", value, segment) ||
        db_symbol_value(end_name, value, segment))
        high = static_cast<uint32_t>(elf::elf_address(value, segment));
    if (high <= low) high = low + 1;
    d.attr(AT_low_pc, FORM_addr);
    d.addr(low, address_size_);
    d.attr(AT_high_pc, FORM_addr);
    d.addr(high, address_size_);
    if (!machine_static_frames()) {
        // Frame-relative locations count from the stack pointer register.
        d.attr(AT_frame_base, FORM_block1);
        d.u8(1);
        d.u8(0x6D);
    }
    range(low, high);
    const size_t start = info_.size();
    append(d);
    const size_t body = info_.size();
    walk(f, 0);
    if (!children) return;
    if (info_.size() == body) {
        // No entry of the scope gave a DIE: the subprogram has no children.
        info_.resize(start);
        d.set_children(false);
        append(d);
    } else {
        zero();
    }
}

void Generator::set_file(DebugSymbol *e) {
    const std::string &full = e->name;
    size_t cut = full.find_last_of("/\\:");
    std::string dir = cut == std::string::npos ? std::string() : full.substr(0, cut);
    std::string base = cut == std::string::npos ? full : full.substr(cut + 1);
    for (size_t i = 0; i < files_.size(); ++i)
        if (files_[i].name == base) {
            current_file_ = static_cast<uint32_t>(i);
            return;
        }
    LineFile lf;
    lf.name = base;
    if (!dir.empty()) {
        size_t k = 1;
        while (k < dirs_.size() && dirs_[k] != dir) ++k;
        if (k == dirs_.size()) dirs_.push_back(dir);
        lf.directory = static_cast<uint32_t>(k);
    }
    const ModuleFile *mf = db_file(full);
    lf.db_index = mf ? mf->index : 0;
    current_file_ = static_cast<uint32_t>(files_.size());
    files_.push_back(lf);
}

void Generator::walk(DebugSymbol *scope, int64_t frame_base) {
    for (DebugSymbol *e : scope->entries) {
        switch (e->kind) {
        case SK_AUTO: case SK_PARAM: case SK_REG:
        case SK_EXTERN: case SK_GLOBAL: case SK_STATIC: variable(e, scope, frame_base); break;
        case SK_TYPEDEF: typedef_entry(e); break;
        case SK_BLOCK: walk(e, frame_base); break;
        case SK_FUNC: subprogram(e); break;
        case SK_ENUM: {
            TypeElement el;
            el.kind = TY_ENUM;
            el.name = e->name;
            el.ref = e;
            type_of(TypeChain{el}, 0);
            break;
        }
        case SK_FILENAME: set_file(e); break;
        default: break;
        }
    }
}

void Generator::unit(DebugSymbol *module) {
    low_ = 0xFFFFFFFF;
    high_ = 0;
    general_.clear();
    patches_.clear();
    for (auto &b : basics_) b->offset = 0;
    files_.assign(1, LineFile{module->name, 0, 0});
    dirs_.assign(1, std::string());
    current_file_ = 0;

    unit_start_ = info_.size();
    uint8_t h[11], *p = h;
    p = put32(p, 0);
    p = put16(p, 2);
    p = put32(p, 0);
    *p = static_cast<uint8_t>(address_size_);
    info_.insert(info_.end(), h, h + 11);

    const bool children = module->entries.size() > 1;
    Die cu(TAG_compile_unit, children);
    cu.attr(AT_stmt_list, FORM_data4);
    cu.u32(static_cast<uint32_t>(line_.size()));
    cu.attr(AT_producer, FORM_string);
    cu.str("Dravin - Zarvo Software");
    cu.attr(AT_language, FORM_data2);
    cu.u16(module->kind == SK_NODEBUG ? 0x8001 : 1);
    cu.attr(AT_name, FORM_string);
    cu.str(module->name);
    cu.attr(AT_low_pc, FORM_addr);
    size_t low_at = cu.addr(0, address_size_);
    cu.attr(AT_high_pc, FORM_addr);
    size_t high_at = cu.addr(0, address_size_);
    const size_t cu_start = info_.size();
    append(cu);
    size_t cu_end = info_.size();
    walk(module, 0);
    if (children && info_.size() == cu_end) {
        // No entry gave a DIE: the unit has no children.
        info_.resize(cu_start);
        cu.set_children(false);
        append(cu);
        cu_end = info_.size();
    } else if (children) {
        zero();
    }
    const size_t cu_fields = cu_end - cu.bytes().size();
    put32(info_.data() + unit_start_, static_cast<uint32_t>(info_.size() - unit_start_ - 4));
    line_program();

    // A unit that covers no address gets an empty range rather than a reversed one.
    if (low_ > high_) low_ = high_ = 0;
    Die lo(0, false), hi(0, false);
    lo.addr(low_, address_size_);
    hi.addr(high_, address_size_);
    std::copy(lo.bytes().begin(), lo.bytes().end(), info_.begin() + static_cast<std::ptrdiff_t>(cu_fields + low_at));
    std::copy(hi.bytes().begin(), hi.bytes().end(), info_.begin() + static_cast<std::ptrdiff_t>(cu_fields + high_at));
}

void Generator::line_program() {
    const size_t start = line_.size();
    auto u8 = [&](uint32_t v) { line_.push_back(static_cast<uint8_t>(v)); };
    auto u16 = [&](uint32_t v) {
        uint8_t b[2];
        put16(b, v);
        line_.insert(line_.end(), b, b + 2);
    };
    auto u32 = [&](uint32_t v) {
        uint8_t b[4];
        put32(b, v);
        line_.insert(line_.end(), b, b + 4);
    };
    auto uleb = [&](uint64_t v) {
        uint8_t b[10], *c = b;
        put_uleb128(c, v);
        line_.insert(line_.end(), b, c);
    };
    auto sleb = [&](int64_t v) {
        uint8_t b[10], *c = b;
        put_sleb128(c, v);
        line_.insert(line_.end(), b, c);
    };
    auto str = [&](const std::string &s) {
        line_.insert(line_.end(), s.begin(), s.end());
        line_.push_back(0);
    };
    constexpr int kLineBase = -5, kLineRange = 15, kOpcodeBase = 10;
    u32(0);
    u16(2);
    const size_t header_length_at = line_.size();
    u32(0);
    u8(1);  // minimum_instruction_length
    u8(1);  // default_is_stmt
    u8(static_cast<uint8_t>(kLineBase));
    u8(kLineRange);
    u8(kOpcodeBase);
    for (uint32_t len : {0, 1, 1, 1, 1, 0, 0, 0, 0}) u8(len);
    for (size_t i = 1; i < dirs_.size(); ++i) str(dirs_[i]);
    u8(0);
    for (size_t i = 1; i < files_.size(); ++i) {
        str(files_[i].name);
        uleb(files_[i].directory);
        uleb(0);
        uleb(0);
    }
    u8(0);
    put32(line_.data() + header_length_at, static_cast<uint32_t>(line_.size() - header_length_at - 4));

    std::vector<const LineEntry *> rows;
    for (auto &l : db().lines) rows.push_back(l.get());
    std::stable_sort(rows.begin(), rows.end(), [](const LineEntry *a, const LineEntry *b) {
        if (a->start != b->start) return a->start < b->start;
        return a->line < b->line;
    });
    uint32_t address = 0, file = 1;
    int64_t line = 1;
    bool looked_up = false;
    uint32_t last_db = 0, found = 0;
    uint64_t last_end = 0;
    for (const LineEntry *r : rows) {
        if (!r->file) continue;  // an entry of no source file
        if (!looked_up || r->file != last_db) {
            found = 0;
            for (size_t i = files_.size(); i-- > 1;)
                if (files_[i].db_index == r->file) {
                    found = static_cast<uint32_t>(i);
                    break;
                }
            last_db = r->file;
            looked_up = true;
        }
        if (!found) continue;
        // A row that repeats the line of the row before it in the same file
        // ends a sequence; the same line number in another file is a row.
        const bool same_file = found == file;
        if (found != file) {
            u8(4);
            uleb(found);
            file = found;
        }
        const uint32_t start = static_cast<uint32_t>(elf::elf_address(r->start, r->segment));
        range(start, start);
        const uint32_t advance = start - address;
        const int64_t line_advance = static_cast<int64_t>(r->line) - line;
        if (line_advance == 0 && same_file) {
            u8(2);
            uleb(advance);
            u8(0);
            u8(1);
            u8(1);
            address = 0;
            file = 1;
            line = 1;
            looked_up = false;
            continue;
        }
        if (address == 0) {
            u8(3);
            sleb(line_advance);
            u8(0);
            u8(address_size_ + 1);
            u8(2);
            Die a(0, false);
            a.addr(start, address_size_);
            line_.insert(line_.end(), a.bytes().begin(), a.bytes().end());
            u8(1);
        } else {
            uint32_t address_part = advance;
            if (advance >= 32) {
                u8(2);
                uleb(advance);
                address_part = 0;
            } else if (advance >= 16) {
                u8(8);
                address_part = advance - 16;
            }
            int64_t line_part = line_advance;
            if (line_advance > kLineBase + kLineRange - 1 || line_advance < kLineBase) {
                u8(3);
                sleb(line_advance);
                line_part = 0;
            }
            u8(static_cast<uint32_t>((line_part - kLineBase) + kLineRange * address_part + kOpcodeBase));
        }
        address = start;
        line = r->line;
        const uint64_t unit = elf::elf_address(1, r->segment);
        last_end = (r->end >= r->start ? uint64_t{r->end} + 1 : uint64_t{r->start} + 1) * unit;
    }
    // The last sequence ends just past its last row, so that readers keep it.
    if (address != 0 || line != 1) {
        u8(2);
        uleb(last_end - address);
        u8(0);
        u8(1);
        u8(1);
    }
    put32(line_.data() + start, static_cast<uint32_t>(line_.size() - start - 4));
}

void Generator::run(std::vector<DwarfSection> &sections) {
    DebugSymbol *root = scope_root();
    if (!root) return;
    // The address size comes from the target's pointers, but holds at least the
    // code addresses the units refer to.
    TypeChain pointer(1);
    pointer[0].kind = TY_POINTER;
    pointer[0].name = "*";
    uint32_t size = machine_type_size(pointer, 0);
    uint64_t highest = 0;
    for (auto &l : db().lines) highest = std::max(highest, elf::elf_address(l->start, l->segment));
    for (auto &s : db().symbols) highest = std::max(highest, elf::elf_address(s->value, s->segment));
    if (size <= 2 && size != 0) size = highest > 0xFFFF ? 4 : 2;
    else if (size == 3) size = 4;
    else if (size >= 5 && size <= 8) size = 8;
    if (size == 0 || size > 8) alert_report(632, size);
    address_size_ = size;

    for (DebugSymbol *e : root->entries) {
        if (e->kind == SK_TYPEDEF) {
            basics_.push_back(std::make_unique<TypeDie>());
            TypeDie &t = *basics_.back();
            t.key = e->name;
            if (!e->type.empty()) t.chain.assign(1, e->type[0]);
        } else if (e->kind == SK_MODULE || e->kind == SK_NODEBUG) {
            unit(e);
        }
    }
    abbrev_.push_back(0);
    sections.push_back({".debug_abbrev", std::move(abbrev_)});
    sections.push_back({".debug_info", std::move(info_)});
    sections.push_back({".debug_line", std::move(line_)});
}

}  // namespace

int generate_dwarf(std::vector<DwarfSection> &sections) {
    Generator g;
    g.run(sections);
    return 0;
}
