// The DWARF section listings of the ELF listing: strings, abbreviations, the
// entry tree, line programs with their line matrix, call frames, name and
// address tables, macros and location lists. Every read is bounded by its
// section; a lister that runs out of bytes says so and stops.
#include <algorithm>
#include <cctype>
#include <cinttypes>
#include <cstdio>
#include <ctime>
#include <set>

#include "alert.h"
#include "byteorder.h"
#include "elf.h"

namespace {

constexpr unsigned kMaxDepth = 200;

struct Name {
    uint32_t value;
    const char *name;
};

struct NameClass {
    const char *prefix;
    std::vector<Name> names;
    bool user = false;
    uint32_t user_low = 0, user_high = 0;
};

const NameClass kTag{"TAG",
                     {{0, "padding"}, {0x01, "array_type"}, {0x02, "class_type"}, {0x03, "entry_point"},
                      {0x04, "enumeration_type"}, {0x05, "formal_parameter"}, {0x08, "imported_declaration"},
                      {0x0a, "label"}, {0x0b, "lexical_block"}, {0x0d, "member"}, {0x0f, "pointer_type"},
                      {0x10, "reference_type"}, {0x11, "compile_unit"}, {0x12, "string_type"},
                      {0x13, "structure_type"}, {0x15, "subroutine_type"}, {0x16, "typedef"}, {0x17, "union_type"},
                      {0x18, "unspecified_parameters"}, {0x19, "variant"}, {0x1a, "common_block"},
                      {0x1b, "common_inclusion"}, {0x1c, "inheritance"}, {0x1d, "inlined_subroutine"},
                      {0x1e, "module"}, {0x1f, "ptr_to_member_type"}, {0x20, "set_type"}, {0x21, "subrange_type"},
                      {0x22, "with_stmt"}, {0x23, "access_declaration"}, {0x24, "base_type"},
                      {0x25, "catch_block"}, {0x26, "const_type"}, {0x27, "constant"}, {0x28, "enumerator"},
                      {0x29, "file_type"}, {0x2a, "friend"}, {0x2b, "namelist"}, {0x2c, "namelist_item"},
                      {0x2d, "packed_type"}, {0x2e, "subprogram"}, {0x2f, "template_type_param"},
                      {0x30, "template_value_param"}, {0x31, "thrown_type"}, {0x32, "try_block"},
                      {0x33, "variant_part"}, {0x34, "variable"}, {0x35, "volatile_type"}},
                     true, 0x4080, 0xFFFF};
const NameClass kAt{"AT",
                    {{0x01, "sibling"}, {0x02, "location"}, {0x03, "name"}, {0x09, "ordering"}, {0x0b, "byte_size"},
                     {0x0c, "bit_offset"}, {0x0d, "bit_size"}, {0x10, "stmt_list"}, {0x11, "low_pc"},
                     {0x12, "high_pc"}, {0x13, "language"}, {0x15, "discr"}, {0x16, "discr_value"},
                     {0x17, "visibility"}, {0x18, "import"}, {0x19, "string_length"}, {0x1a, "common_reference"},
                     {0x1b, "comp_dir"}, {0x1c, "const_value"}, {0x1d, "containing_type"}, {0x1e, "default_value"},
                     {0x20, "inline"}, {0x21, "is_optional"}, {0x22, "lower_bound"}, {0x25, "producer"},
                     {0x27, "prototyped"}, {0x2a, "return_addr"}, {0x2c, "start_scope"}, {0x2e, "stride_size"},
                     {0x2f, "upper_bound"}, {0x31, "abstract_origin"}, {0x32, "accessibility"},
                     {0x33, "address_class"}, {0x34, "artificial"}, {0x35, "base_types"},
                     {0x36, "calling_convention"}, {0x37, "count"}, {0x38, "data_member_location"},
                     {0x39, "decl_column"}, {0x3a, "decl_file"}, {0x3b, "decl_line"}, {0x3c, "declaration"},
                     {0x3d, "discr_list"}, {0x3e, "encoding"}, {0x3f, "external"}, {0x40, "frame_base"},
                     {0x41, "friend"}, {0x42, "identifier_case"}, {0x43, "macro_info"}, {0x44, "namelist_item"},
                     {0x45, "priority"}, {0x46, "segment"}, {0x47, "declaration_ref"}, {0x48, "static_link"},
                     {0x49, "type"}, {0x4a, "use_location"}, {0x4b, "variable_parameter"}, {0x4c, "virtuality"},
                     {0x4d, "vtable_elem_location"}},
                    true, 0x2000, 0x3FFF};
const NameClass kForm{"FORM",
                      {{0x01, "addr"}, {0x03, "block2"}, {0x04, "block4"}, {0x05, "data2"}, {0x06, "data4"},
                       {0x07, "data8"}, {0x08, "string"}, {0x09, "block"}, {0x0a, "block1"}, {0x0b, "data1"},
                       {0x0c, "flag"}, {0x0d, "sdata"}, {0x0e, "strp"}, {0x0f, "udata"}, {0x10, "ref_addr"},
                       {0x11, "ref1"}, {0x12, "ref2"}, {0x13, "ref4"}, {0x14, "ref8"}, {0x15, "ref_udata"},
                       {0x16, "indirect"}}};

std::vector<Name> op_names() {
    std::vector<Name> v = {{0x03, "addr"}, {0x06, "deref"}, {0x08, "const1u"}, {0x09, "const1s"},
                           {0x0a, "const2u"}, {0x0b, "const2s"}, {0x0c, "const4u"}, {0x0d, "const4s"},
                           {0x0e, "const8u"}, {0x0f, "const8s"}, {0x10, "constu"}, {0x11, "consts"},
                           {0x12, "dup"}, {0x13, "drop"}, {0x14, "over"}, {0x15, "pick"}, {0x16, "swap"},
                           {0x17, "rot"}, {0x18, "xderef"}, {0x19, "abs"}, {0x1a, "and"}, {0x1b, "div"},
                           {0x1c, "minus"}, {0x1d, "mod"}, {0x1e, "mul"}, {0x1f, "neg"}, {0x20, "not"},
                           {0x21, "or"}, {0x22, "plus"}, {0x23, "plus_uconst"}, {0x24, "shl"}, {0x25, "shr"},
                           {0x26, "shra"}, {0x27, "xor"}, {0x28, "bra"}, {0x29, "eq"}, {0x2a, "ge"}, {0x2b, "gt"},
                           {0x2c, "le"}, {0x2d, "lt"}, {0x2e, "ne"}, {0x2f, "skip"}};
    static const char *const kNumbered[] = {"lit", "reg", "breg"};
    static std::vector<std::string> texts;
    if (texts.empty())
        for (int k = 0; k < 3; ++k)
            for (int i = 0; i < 32; ++i) texts.push_back(kNumbered[k] + std::to_string(i));
    for (int k = 0; k < 3; ++k)
        for (int i = 0; i < 32; ++i)
            v.push_back({static_cast<uint32_t>(0x30 + 32 * k + i), texts[static_cast<size_t>(32 * k + i)].c_str()});
    v.insert(v.end(), {{0x90, "regx"}, {0x91, "fbreg"}, {0x92, "bregx"}, {0x93, "piece"}, {0x94, "deref_size"},
                       {0x95, "xderef_size"}, {0x96, "nop"}});
    return v;
}
const NameClass kOp{"OP", op_names(), true, 0xE0, 0xFF};
const NameClass kAte{"ATE",
                     {{1, "address"}, {2, "boolean"}, {3, "complex_float"}, {4, "float"}, {5, "signed"},
                      {6, "signed_char"}, {7, "unsigned"}, {8, "unsigned_char"}},
                     true, 0x80, 0xFF};
const NameClass kLang{"LANG",
                      {{1, "C89"}, {2, "C"}, {3, "Ada83"}, {4, "C_plus_plus"}, {5, "Cobol74"}, {6, "Cobol85"},
                       {7, "Fortran77"}, {8, "Fortran90"}, {9, "Pascal83"}, {10, "Modula2"}},
                      true, 0x8000, 0xFFFF};
const NameClass kCfa{"CFA",
                     {{0x40, "advance_loc"}, {0x80, "offset"}, {0xc0, "restore"}, {0, "nop"}, {1, "set_loc"},
                      {2, "advance_loc1"}, {3, "advance_loc2"}, {4, "advance_loc4"}, {5, "offset_extended"},
                      {6, "restore_extended"}, {7, "undefined"}, {8, "same_value"}, {9, "register"},
                      {10, "remember_state"}, {11, "restore_state"}, {12, "def_cfa"}, {13, "def_cfa_register"},
                      {14, "def_cfa_offset"}},
                     true, 0x1C, 0x3F};
const NameClass kCc{"CC", {{1, "normal"}, {2, "program"}, {3, "nocall"}}, true, 0x40, 0xFF};
const NameClass kMacinfo{"MACINFO", {{1, "define"}, {2, "undef"}, {3, "start_file"}, {4, "end_file"}, {0xff, "vendor_ext"}}};
const NameClass kLns{"LNS",
                     {{1, "copy"}, {2, "advance_pc"}, {3, "advance_line"}, {4, "set_file"}, {5, "set_column"},
                      {6, "negate_stmt"}, {7, "set_basic_block"}, {8, "const_add_pc"}, {9, "fixed_advance_pc"}}};
const NameClass kLne{"LNE", {{1, "end_sequence"}, {2, "set_address"}, {3, "define_file"}}};
const NameClass kAccess{"ACCESS", {{1, "public"}, {2, "protected"}, {3, "private"}}};
const NameClass kVis{"VIS", {{1, "local"}, {2, "exported"}, {3, "qualified"}}};
const NameClass kVirtuality{"VIRTUALITY", {{0, "none"}, {1, "virtual"}, {2, "pure_virtual"}}};
const NameClass kId{"ID", {{0, "case_sensitive"}, {1, "up_case"}, {2, "down_case"}, {3, "case_insensitive"}}};
const NameClass kInl{"INL", {{0, "not_inlined"}, {1, "inlined"}, {2, "declared_not_inlined"}, {3, "declared_inlined"}}};
const NameClass kOrd{"ORD", {{0, "row_major"}, {1, "col_major"}}};
const NameClass kDsc{"DSC", {{0, "label"}, {1, "range"}}};

const Name *find_name(const NameClass &c, uint64_t value) {
    for (const Name &n : c.names)
        if (n.value == value) return &n;
    return nullptr;
}

// "DW_<class>_<name>" or the bare name; an unknown value as "?? 0x........".
std::string name_of(const NameClass &c, uint64_t value, bool prefixed) {
    if (const Name *n = find_name(c, value)) return prefixed ? fmt("DW_%s_%s", c.prefix, n->name) : std::string(n->name);
    std::string s = fmt("?? 0x%08lX", static_cast<unsigned long>(value));
    if (c.user && value >= c.user_low && value <= c.user_high) s += " (user-defined)";
    return s;
}

// The bare name with every '_' as a blank (the entries listing).
std::string spaced(const NameClass &c, uint64_t value) {
    std::string s = name_of(c, value, false);
    if (find_name(c, value)) std::replace(s.begin(), s.end(), '_', ' ');
    return s;
}

// A bounded reader over one section.
class Cursor {
public:
    Cursor(const uint8_t *base, size_t length, size_t at = 0) : base_(base), length_(length), pos_(at) {}
    size_t pos() const { return pos_; }
    void seek(size_t at) { pos_ = at; }
    size_t left() const { return pos_ < length_ ? length_ - pos_ : 0; }
    bool ok() const { return ok_; }
    bool need(size_t n) {
        if (left() < n) ok_ = false;
        return ok_;
    }
    uint64_t u8() { return need(1) ? base_[pos_++] : 0; }
    uint64_t u16() {
        if (!need(2)) return 0;
        pos_ += 2;
        return get16(base_ + pos_ - 2);
    }
    uint64_t u32() {
        if (!need(4)) return 0;
        pos_ += 4;
        return get32(base_ + pos_ - 4);
    }
    uint64_t u64() {
        if (!need(8)) return 0;
        pos_ += 8;
        return get64(base_ + pos_ - 8);
    }
    uint64_t sized(unsigned size) {
        switch (size) {
        case 1: return u8();
        case 2: return u16();
        case 4: return u32();
        case 8: return u64();
        default: return 0;
        }
    }
    uint64_t uleb() {
        if (!need(1)) return 0;
        const uint8_t *c = base_ + pos_;
        uint64_t v = get_uleb128(c, base_ + length_);
        if (c[-1] & 0x80) ok_ = false;
        pos_ = static_cast<size_t>(c - base_);
        return v;
    }
    int64_t sleb() {
        if (!need(1)) return 0;
        const uint8_t *c = base_ + pos_;
        int64_t v = get_sleb128(c, base_ + length_);
        if (c[-1] & 0x80) ok_ = false;
        pos_ = static_cast<size_t>(c - base_);
        return v;
    }
    std::string str() {
        std::string s;
        while (pos_ < length_ && base_[pos_]) s += static_cast<char>(base_[pos_++]);
        if (pos_ >= length_)
            ok_ = false;
        else
            ++pos_;
        return s;
    }
    void skip(uint64_t n) {
        if (n > left()) {
            ok_ = false;
            pos_ = length_;
        } else {
            pos_ += static_cast<size_t>(n);
        }
    }

private:
    const uint8_t *base_;
    size_t length_;
    size_t pos_;
    bool ok_ = true;
};

struct Section {
    Section(const char *n, const char *d) : name(n), description(d) {}
    const char *name;
    const char *description;
    bool present = false;
    uint32_t offset = 0, size = 0;
    std::vector<uint8_t> bytes;
    bool loaded = false;
};

class Lister {
public:
    explicit Lister(const InputFile &in) : in_(in) {}
    void run(const std::vector<elf::SectionHeader> &headers, const std::vector<uint8_t> &names);

private:
    bool load(Section &s);
    void heading(const Section &s);
    void truncated(const Section &s, size_t at) {
        alert_report(3633, s.name, static_cast<unsigned long>(at));
    }
    void strings(Section &s);
    void abbreviations(Section &s);
    void entries(Section &s);
    bool walk(Section &s, Cursor &c, size_t unit, size_t end, size_t abbrev_offset, unsigned depth);
    bool value(Section &s, Cursor &c, uint64_t form, uint64_t attribute, unsigned nesting);
    void lines(Section &s);
    void line_program(Section &s, size_t start);
    void frames(Section &s);
    bool frame_instructions(Cursor &c, size_t end, uint64_t code_align, int64_t data_align, bool fde, uint64_t loc);
    void names(Section &s);
    void aranges(Section &s);
    void macros(Section &s);
    void locations(Section &s);
    bool expression(Cursor &c, size_t end);

    const InputFile &in_;
    std::vector<Section> rows_ = {
        {".debug_str", "string table"},          {".debug_abbrev", "abbreviation table"},
        {".debug_info", "debug contributions"},  {".debug_line", "line number information"},
        {".debug_frame", "call frame information"}, {".debug_pubnames", "name lookup table"},
        {".debug_pubtypes", "name lookup table"}, {".debug_aranges", "address range table"},
        {".debug_macinfo", "macro information"}, {".debug_loc", "location lists"},
        {".debug_ranges", "address ranges"},
    };
    unsigned address_size_ = 4;
    std::vector<uint64_t> line_offsets_;
};

bool Lister::load(Section &s) {
    s.bytes.clear();
    s.loaded = false;
    if (!s.present) return false;
    if (s.offset > in_.bytes.size() || s.size > in_.bytes.size() - s.offset) {
        alert_report(666, s.name, s.description);
        return false;
    }
    s.bytes.assign(in_.bytes.begin() + s.offset, in_.bytes.begin() + s.offset + s.size);
    s.loaded = true;
    return true;
}

void Lister::heading(const Section &s) {
    std::string d = s.description;
    if (!d.empty()) d[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(d[0])));
    std::printf("%s (%s):\n", d.c_str(), s.name);
}

void Lister::strings(Section &s) {
    Cursor c(s.bytes.data(), s.bytes.size());
    while (c.left()) {
        size_t at = c.pos();
        std::string text = c.str();
        std::printf("0x%08lX: \"%s\"\n", static_cast<unsigned long>(at), text.c_str());
    }
}

void Lister::abbreviations(Section &s) {
    Cursor c(s.bytes.data(), s.bytes.size());
    while (c.left()) {
        size_t at = c.pos();
        uint64_t code = c.uleb();
        if (code == 0) continue;
        uint64_t tag = c.uleb();
        uint64_t children = c.u8();
        if (!c.ok()) return truncated(s, at);
        std::printf("\n@ 0x%08lX\n%5.5lu(%c): %s\n", static_cast<unsigned long>(at), static_cast<unsigned long>(code),
                    children == 0 ? 'N' : children == 1 ? 'Y' : '?', name_of(kTag, tag, true).c_str());
        for (;;) {
            uint64_t attribute = c.uleb(), form = c.uleb();
            if (!c.ok()) return truncated(s, at);
            if (attribute == 0 && form == 0) break;
            std::printf("          %-30s %s\n", name_of(kAt, attribute, true).c_str(), name_of(kForm, form, true).c_str());
        }
    }
}

const NameClass *named_values(uint64_t attribute) {
    switch (attribute) {
    case 0x13: return &kLang;
    case 0x3e: return &kAte;
    case 0x32: return &kAccess;
    case 0x17: return &kVis;
    case 0x4c: return &kVirtuality;
    case 0x42: return &kId;
    case 0x36: return &kCc;
    case 0x20: return &kInl;
    case 0x09: return &kOrd;
    case 0x3d: return &kDsc;
    default: return nullptr;
    }
}

bool Lister::value(Section &s, Cursor &c, uint64_t form, uint64_t attribute, unsigned nesting) {
    const NameClass *named = named_values(attribute);
    auto constant = [&](uint64_t v, const char *raw, bool is_signed) {
        const Name *n = named ? find_name(*named, v) : nullptr;
        if (n) std::printf("%s (", spaced(*named, v).c_str());
        if (is_signed)
            std::printf(raw, static_cast<long long>(v));
        else
            std::printf(raw, static_cast<unsigned long long>(v));
        if (n) std::printf(")");
        if (attribute == 0x10) line_offsets_.push_back(v);
    };
    switch (form) {
    case 0x01: case 0x10: {  // addr, ref_addr
        uint64_t v = c.sized(address_size_);
        switch (address_size_) {
        case 1: std::printf("0x%02X", static_cast<unsigned>(v)); break;
        case 2: std::printf("0x%04X", static_cast<unsigned>(v)); break;
        case 4: std::printf("0x%08lX", static_cast<unsigned long>(v)); break;
        case 8: std::printf("0x%08llX", static_cast<unsigned long long>(v)); break;
        default: break;
        }
        break;
    }
    case 0x0b: constant(c.u8(), "0x%02llX", false); break;
    case 0x11: std::printf("0x%02X", static_cast<unsigned>(c.u8())); break;
    case 0x05: constant(c.u16(), "0x%04llX", false); break;
    case 0x12: std::printf("0x%04X", static_cast<unsigned>(c.u16())); break;
    case 0x06: constant(c.u32(), "0x%08llX", false); break;
    case 0x13: std::printf("0x%08lX", static_cast<unsigned long>(c.u32())); break;
    case 0x07: case 0x14: std::printf("0x%08llX", static_cast<unsigned long long>(c.u64())); break;
    case 0x08: std::printf("\"%s\"", c.str().c_str()); break;
    case 0x0e: {
        uint64_t offset = c.u32();
        const Section &str = rows_[0];
        if (offset < str.bytes.size()) {
            Cursor sc(str.bytes.data(), str.bytes.size(), static_cast<size_t>(offset));
            std::printf("\"%s\"", sc.str().c_str());
        } else {
            std::printf("?? Invalid string table offset: 0x%08lX", static_cast<unsigned long>(offset));
        }
        break;
    }
    case 0x0a: case 0x03: case 0x04: case 0x09: {
        uint64_t n = form == 0x0a ? c.u8() : form == 0x03 ? c.u16() : form == 0x04 ? c.u32() : c.uleb();
        const char *f = form == 0x0a ? "0x%02llX" : form == 0x04 ? "0x%08llX" : "0x%04llX";
        std::printf(f, static_cast<unsigned long long>(n));
        c.skip(n);
        break;
    }
    case 0x0c: std::printf("%s", c.u8() ? "true" : "false"); break;
    case 0x0d: {
        int64_t v = c.sleb();
        constant(static_cast<uint64_t>(v), "%lld", true);
        break;
    }
    case 0x0f: constant(c.uleb(), "%llu", false); break;
    case 0x15: std::printf("0x%08llX", static_cast<unsigned long long>(c.uleb())); break;
    case 0x16: {
        uint64_t inner = c.uleb();
        std::printf("%s: ", spaced(kForm, inner).c_str());
        if (nesting > 4 || inner == 0x16) {
            alert_report(3634, s.name, static_cast<unsigned long>(c.pos()));
            return false;
        }
        return value(s, c, inner, attribute, nesting + 1);
    }
    default:
        if (attribute == 0x10) line_offsets_.push_back(0);
        std::printf("?? Unknown form 0x%lX", static_cast<unsigned long>(form));
        // The size of an unknown form is unknown: nothing after it can be read.
        return false;
    }
    return c.ok();
}

// One abbreviation declaration found by its code.
struct Declaration {
    uint64_t tag = 0;
    bool children = false;
    std::vector<std::pair<uint64_t, uint64_t>> attributes;
};

bool find_declaration(const Section &abbrev, size_t from, uint64_t code, Declaration &out) {
    Cursor c(abbrev.bytes.data(), abbrev.bytes.size(), from);
    while (c.left()) {
        uint64_t k = c.uleb();
        if (k == 0) continue;
        Declaration d;
        d.tag = c.uleb();
        d.children = c.u8() == 1;
        for (;;) {
            uint64_t a = c.uleb(), f = c.uleb();
            if (!c.ok()) return false;
            if (a == 0 && f == 0) break;
            d.attributes.emplace_back(a, f);
        }
        if (k == code) {
            out = std::move(d);
            return true;
        }
    }
    return false;
}

bool Lister::walk(Section &s, Cursor &c, size_t unit, size_t end, size_t abbrev_offset, unsigned depth) {
    if (depth > kMaxDepth) {
        alert_report(3634, s.name, static_cast<unsigned long>(c.pos()));
        return false;
    }
    const int indent = static_cast<int>(2 * depth);
    while (c.pos() < end) {
        const size_t at = c.pos();
        uint64_t code = c.uleb();
        if (!c.ok()) {
            truncated(s, at);
            return false;
        }
        if (code == 0) {
            if (::run().verbose >= 4) std::printf("%*s+<NULL ENTRY>\n", indent, "");
            return true;
        }
        Declaration d;
        if (!find_declaration(rows_[1], abbrev_offset, code, d)) {
            alert_report(658, static_cast<unsigned long>(code));
            return false;
        }
        std::printf("%*s+%s (%lu) @ 0x%lX (0x%lX)\n", indent, "", spaced(kTag, d.tag).c_str(),
                    static_cast<unsigned long>(code), static_cast<unsigned long>(at - unit),
                    static_cast<unsigned long>(at));
        for (const auto &[attribute, form] : d.attributes) {
            std::printf("%*s %s", indent, "", spaced(kAt, attribute).c_str());
            std::printf("[%s] = ", spaced(kForm, form).c_str());
            bool ok = value(s, c, form, attribute, 0);
            std::printf("\n");
            if (!ok) {
                if (!c.ok()) truncated(s, at);
                return false;
            }
        }
        if (d.children) {
            if (!walk(s, c, unit, end, abbrev_offset, depth + 1)) return false;
            if (depth == 0) return true;
        }
    }
    return true;
}

void Lister::entries(Section &s) {
    const Section &abbrev = rows_[1];
    Cursor c(s.bytes.data(), s.bytes.size());
    int number = 1;
    while (c.left()) {
        const size_t unit = c.pos();
        std::printf("\nCompilation Unit %d @ 0x%08lX\n", number++, static_cast<unsigned long>(unit));
        uint64_t length = c.u32();
        if (!c.ok()) return truncated(s, unit);
        if (length < 7) {
            alert_report(659, static_cast<unsigned long>(length));
            return;
        }
        uint64_t version = c.u16(), abbrev_offset = c.u32(), size = c.u8();
        if (!c.ok()) return truncated(s, unit);
        std::printf("size=%lu ver=0x%04X abbrev offset=0x%08lX, addrsize=%u\n\n", static_cast<unsigned long>(length),
                    static_cast<unsigned>(version), static_cast<unsigned long>(abbrev_offset),
                    static_cast<unsigned>(size));
        if (abbrev_offset >= abbrev.bytes.size()) {
            alert_report(660, static_cast<unsigned long>(abbrev.bytes.size()));
            return;
        }
        if (size != 1 && size != 2 && size != 4 && size != 8) {
            alert_report(661, static_cast<unsigned>(size));
            return;
        }
        address_size_ = static_cast<unsigned>(size);
        const size_t end = static_cast<size_t>(std::min<uint64_t>(unit + 4 + length, s.bytes.size()));
        Cursor body(s.bytes.data(), end, c.pos());
        walk(s, body, unit, end, static_cast<size_t>(abbrev_offset), 0);
        for (size_t i = std::min(body.pos(), end); i < end; ++i)
            if (s.bytes[i] != 0) {
                alert_report(662, static_cast<unsigned long>(i));
                break;
            }
        if (unit + 4 + length > s.bytes.size()) return truncated(s, unit);
        c.seek(end);
    }
}

std::string date_text(uint64_t time) {
    time_t t = static_cast<time_t>(time);
    const char *d = std::ctime(&t);
    std::string s = d ? d : "?";
    if (!s.empty() && s.back() == '\n') s.pop_back();
    return s;
}

void Lister::line_program(Section &s, size_t start) {
    Cursor c(s.bytes.data(), s.bytes.size(), start);
    const uint64_t length = c.u32();
    if (length <= 13) {
        alert_report(644, static_cast<unsigned long>(length));
        return;
    }
    const size_t end = start + 4 + static_cast<size_t>(length);
    Cursor h(s.bytes.data(), end, c.pos());
    uint64_t version = h.u16(), prolog = h.u32(), min_len = h.u8(), def_stmt = h.u8();
    int line_base = static_cast<int8_t>(h.u8());
    uint64_t line_range = h.u8(), opcode_base = h.u8();
    std::printf("size=%lu ver=%u prolog=%lu\n", static_cast<unsigned long>(length), static_cast<unsigned>(version),
                static_cast<unsigned long>(prolog));
    std::printf("min_len=%u def_stmt=%s line_base=%d line_range=%u opcode_base=%u\n", static_cast<unsigned>(min_len),
                def_stmt ? "true" : "false", line_base, static_cast<unsigned>(line_range),
                static_cast<unsigned>(opcode_base));
    if (opcode_base > length - 11) {
        alert_report(645, static_cast<unsigned>(opcode_base));
        return;
    }
    static const unsigned kStandard[7] = {0, 1, 1, 1, 1, 0, 0};
    std::vector<uint64_t> lengths(256, 0);
    std::printf("opcode lengths:");
    for (uint64_t i = 1; i < opcode_base; ++i) {
        lengths[i] = h.u8();
        std::printf(" %u", static_cast<unsigned>(lengths[i]));
        if (i <= 7 && lengths[i] != kStandard[i - 1]) std::printf("(?)");
    }
    std::printf("\nIncludes:\n");
    long n = 0;
    for (;;) {
        std::string d = h.str();
        if (!h.ok()) break;
        if (d.empty()) break;
        std::printf("%5ld.  \"%s\"\n", ++n, d.c_str());
    }
    if (n == 0 && h.ok()) std::printf("        None\n");
    if (h.ok()) std::printf("Files:\n");
    n = 0;
    while (h.ok()) {
        std::string f = h.str();
        if (!h.ok() || f.empty()) break;
        uint64_t dir = h.uleb(), time = h.uleb(), size = h.uleb();
        if (!h.ok()) break;
        std::printf("%5ld.  \"%s\"\n", ++n, f.c_str());
        std::printf("           dir: %5lu, time: %s (0x%08lX), %lu %s\n", static_cast<unsigned long>(dir),
                    date_text(time).c_str(), static_cast<unsigned long>(time), static_cast<unsigned long>(size),
                    size == 1 ? "byte" : "bytes");
    }
    if (!h.ok()) {
        alert_report(646);
        return;
    }
    const size_t declared = start + 10 + static_cast<size_t>(prolog);
    if (h.pos() != declared) {
        alert_report(647, static_cast<unsigned long>(h.pos() - start - 10), static_cast<unsigned long>(prolog));
        if (declared > end) return;
    }
    Cursor p(s.bytes.data(), end, declared);

    struct Row {
        unsigned long op;
        uint64_t address;
        uint64_t file;
        int64_t line;
        uint64_t column;
        bool is_stmt, basic_block;
    };
    uint64_t address = 0, file = 1, column = 0;
    int64_t line = 1;
    bool is_stmt = def_stmt != 0, basic_block = false;
    std::vector<Row> matrix;
    long sequence = 0;
    unsigned long op = 0;
    bool fresh = true;
    auto reset = [&]() {
        address = 0;
        file = 1;
        line = 1;
        column = 0;
        is_stmt = def_stmt != 0;
        basic_block = false;
    };
    while (p.left()) {
        if (fresh) {
            std::printf("\n\nStatement program sequence %ld\n\n", ++sequence);
            fresh = false;
            op = 0;
            matrix.clear();
        }
        const size_t at = p.pos();
        const uint64_t opcode = p.u8();
        std::printf("%5.5lu:  ", ++op);
        bool ended = false;
        if (opcode == 0) {
            uint64_t len = p.uleb();
            if (!p.ok()) break;
            if (len == 0) {
                std::printf("\n");
                alert_report(640);
                break;
            }
            const size_t op_end = p.pos() + static_cast<size_t>(std::min<uint64_t>(len, p.left()));
            uint64_t code = p.u8();
            std::printf("%-24s", name_of(kLne, code, true).c_str());
            if (code == 1) {
                matrix.push_back({op, address, file, line, column, is_stmt, basic_block});
                reset();
                ended = true;
            } else if (code == 2) {
                const uint64_t size = len - 1;
                if (size != 1 && size != 2 && size != 4 && size != 8) {
                    alert_report(641, static_cast<unsigned long>(size));
                    p.skip(size);
                } else {
                    address = p.sized(static_cast<unsigned>(size));
                    std::printf(": 0x%016llX", static_cast<unsigned long long>(address));
                }
            } else if (code == 3) {
                std::string name = p.str();
                if (p.pos() > op_end) alert_report(642);
                uint64_t dir = p.uleb(), time = p.uleb(), size = p.uleb();
                std::printf(": \"%s\" dir: %5lu, time: %s (0x%08lX), %lu %s\n", name.c_str(),
                            static_cast<unsigned long>(dir), date_text(time).c_str(), static_cast<unsigned long>(time),
                            static_cast<unsigned long>(size), size == 1 ? "byte" : "bytes");
                if (p.pos() != op_end) alert_report(643, static_cast<unsigned long>(len));
            } else {
                p.skip(len - 1);
            }
            if (p.pos() != op_end && code != 3) p.seek(op_end);
        } else if (opcode < opcode_base) {
            std::printf("%-24s", name_of(kLns, opcode, true).c_str());
            switch (opcode) {
            case 1:
                matrix.push_back({op, address, file, line, column, is_stmt, basic_block});
                basic_block = false;
                break;
            case 2: {
                uint64_t v = p.uleb();
                std::printf(": 0x%016llX", static_cast<unsigned long long>(v));
                address += v * min_len;
                break;
            }
            case 3: {
                int64_t v = p.sleb();
                std::printf(": %lld", static_cast<long long>(v));
                line += v;
                break;
            }
            case 4: file = p.uleb(); std::printf(": %llu", static_cast<unsigned long long>(file)); break;
            case 5: column = p.uleb(); std::printf(": %llu", static_cast<unsigned long long>(column)); break;
            case 6: is_stmt = !is_stmt; break;
            case 7: basic_block = true; break;
            case 8: address += line_range ? ((255 - opcode_base) / line_range) * min_len : 0; break;
            case 9: {
                uint64_t v = p.u16();
                std::printf(": 0x%016llX", static_cast<unsigned long long>(v));
                address += v;
                break;
            }
            default: {
                for (uint64_t k = 0; k < lengths[opcode]; ++k) p.uleb();
                std::printf(": %llu args", static_cast<unsigned long long>(lengths[opcode]));
                break;
            }
            }
        } else {
            const uint64_t adjusted = opcode - opcode_base;
            const int64_t line_advance = line_range ? line_base + static_cast<int64_t>(adjusted % line_range) : 0;
            const uint64_t address_advance = line_range ? (adjusted / line_range) * min_len : 0;
            std::printf("SPECIAL(line=%lld, addr=%lld)", static_cast<long long>(line_advance),
                        static_cast<long long>(address_advance));
            line += line_advance;
            address += address_advance;
            matrix.push_back({op, address, file, line, column, is_stmt, basic_block});
            basic_block = false;
        }
        std::printf("\n");
        if (!p.ok()) {
            truncated(s, at);
            break;
        }
        if (ended) {
            std::printf("\nGenerated line number matrix:\n\nstmt    address   file        line        column      "
                        "is_stmt      basic_block\n");
            for (const Row &r : matrix)
                std::printf("%5.5lu:  %016llX  %-10lu  %-10lld  %-10ld  %-5s        %-5s\n", r.op,
                            static_cast<unsigned long long>(r.address), static_cast<unsigned long>(r.file),
                            static_cast<long long>(r.line), static_cast<long>(r.column), r.is_stmt ? "true" : "false",
                            r.basic_block ? "true" : "false");
            fresh = true;
        }
    }
}

void Lister::lines(Section &s) {
    std::vector<uint64_t> offsets = line_offsets_;
    std::sort(offsets.begin(), offsets.end());
    offsets.erase(std::unique(offsets.begin(), offsets.end()), offsets.end());
    for (size_t i = 0; i < offsets.size(); ++i) {
        const uint64_t offset = offsets[i];
        if (offset > s.bytes.size()) {
            alert_report(648, static_cast<unsigned long>(offset));
            continue;
        }
        std::printf("\nGroup %u @ 0x%08lX\n\n", static_cast<unsigned>(i + 1), static_cast<unsigned long>(offset));
        Cursor c(s.bytes.data(), s.bytes.size(), static_cast<size_t>(offset));
        uint64_t length = c.u32();
        if (!c.ok()) {
            truncated(s, static_cast<size_t>(offset));
            continue;
        }
        if (length + 4 > s.bytes.size() - offset) {
            alert_report(649, static_cast<unsigned long>(length + 4));
            continue;
        }
        line_program(s, static_cast<size_t>(offset));
    }
}

bool Lister::frame_instructions(Cursor &c, size_t end, uint64_t code_align, int64_t data_align, bool fde,
                                uint64_t loc) {
    while (c.pos() < end) {
        uint64_t op = c.u8();
        uint64_t high = op & 0xC0, low = op & 0x3F;
        std::printf("        ");
        bool operand = false;
        auto reg = [&](uint64_t r) {
            std::printf("(r%llu", static_cast<unsigned long long>(r));
            operand = true;
        };
        auto advance = [&](uint64_t delta) {
            std::printf("(%llu", static_cast<unsigned long long>(delta * code_align));
            operand = true;
            if (fde) {
                loc += delta * code_align;
                std::printf(", loc -> 0x%08llX", static_cast<unsigned long long>(loc));
            }
        };
        if (high) {
            std::printf("%s", name_of(kCfa, high, true).c_str());
            if (high == 0x40) {
                advance(low);
            } else if (high == 0x80) {
                reg(low);
                std::printf(", %lld", static_cast<long long>(static_cast<int64_t>(c.uleb()) * data_align));
            } else {
                reg(low);
            }
        } else {
            if (op > 14) {
                std::printf("\n");
                alert_report(650, static_cast<unsigned>(op));
                return false;
            }
            std::printf("%s", name_of(kCfa, op, true).c_str());
            switch (op) {
            case 1:
                loc = c.sized(address_size_);
                std::printf("(0x%08llX", static_cast<unsigned long long>(loc));
                operand = true;
                break;
            case 2: advance(c.u8()); break;
            case 3: advance(c.u16()); break;
            case 4: advance(c.u32()); break;
            case 5:
                reg(c.uleb());
                std::printf(", %lld", static_cast<long long>(static_cast<int64_t>(c.uleb()) * data_align));
                break;
            case 9:
                reg(c.uleb());
                std::printf(", r%llu", static_cast<unsigned long long>(c.uleb()));
                break;
            case 12:
                reg(c.uleb());
                std::printf(", %lld", static_cast<long long>(c.uleb()));
                break;
            case 6: case 7: case 8: case 13: reg(c.uleb()); break;
            case 14:
                std::printf("(%lld", static_cast<long long>(c.uleb()));
                operand = true;
                break;
            default: break;
            }
        }
        if (operand) std::printf(")");
        std::printf("\n");
        if (!c.ok() || c.pos() > end) return false;
    }
    return true;
}

void Lister::frames(Section &s) {
    Cursor c(s.bytes.data(), s.bytes.size());
    while (c.left()) {
        const size_t at = c.pos();
        uint64_t length = c.u32();
        if (!c.ok() || length > c.left()) {
            alert_report(657, static_cast<unsigned long>(length));
            return;
        }
        const size_t end = c.pos() + static_cast<size_t>(length);
        Cursor e(s.bytes.data(), end, c.pos());
        uint64_t id = e.u32();
        if (id == 0xFFFFFFFF) {
            std::printf("\nCommon Information Entry @ 0x%08lX\n", static_cast<unsigned long>(at));
            if (length <= 6) {
                alert_report(651, static_cast<unsigned long>(length));
            } else {
                uint64_t version = e.u8();
                std::printf("size=%lu ver=%u\nAugmentation: ", static_cast<unsigned long>(length),
                            static_cast<unsigned>(version));
                std::string aug = e.str();
                if (!aug.empty()) {
                    std::printf("\"%s\" (unknown)\n", aug.c_str());
                } else {
                    std::printf("None\n");
                    uint64_t code_align = e.uleb();
                    int64_t data_align = e.sleb();
                    unsigned ret = static_cast<unsigned>(e.u8());
                    std::printf("code align=%llu, data align=%lld, return col=%d\n",
                                static_cast<unsigned long long>(code_align), static_cast<long long>(data_align), ret);
                    if (!e.ok() || !frame_instructions(e, end, code_align, data_align, false, 0))
                        if (!e.ok()) alert_report(652);
                }
            }
        } else {
            std::printf("\nFrame Description Entry @ 0x%08lX\n", static_cast<unsigned long>(at));
            if (length <= 8) {
                alert_report(653, static_cast<unsigned long>(length));
            } else {
                std::printf("size=%lu CIE_pointer=0x%08lX", static_cast<unsigned long>(length),
                            static_cast<unsigned long>(id));
                uint64_t location = 0, range = 0;
                if (address_size_ != 1 && address_size_ != 2 && address_size_ != 4 && address_size_ != 8) {
                    std::printf("\n");
                    alert_report(632, address_size_);
                } else {
                    location = e.sized(address_size_);
                    range = e.sized(address_size_);
                    std::printf(" location range=0x%08llX..0x%08llX\n", static_cast<unsigned long long>(location),
                                static_cast<unsigned long long>(location + range));
                    if (id >= s.bytes.size()) {
                        alert_report(654, static_cast<unsigned long>(id));
                    } else {
                        Cursor cie(s.bytes.data(), s.bytes.size(), static_cast<size_t>(id));
                        cie.u32();
                        if (cie.u32() != 0xFFFFFFFF) {
                            alert_report(655, static_cast<unsigned long>(id));
                        } else {
                            cie.u8();
                            cie.str();
                            uint64_t code_align = cie.uleb();
                            int64_t data_align = cie.sleb();
                            if (!e.ok() || !frame_instructions(e, end, code_align, data_align, true, location))
                                if (!e.ok()) alert_report(656);
                        }
                    }
                }
            }
        }
        c.seek(end);
    }
}

void Lister::names(Section &s) {
    Cursor c(s.bytes.data(), s.bytes.size());
    int number = 1;
    while (c.left()) {
        const size_t at = c.pos();
        std::printf("\nSet %d @ 0x%08lX\n", number++, static_cast<unsigned long>(at));
        uint64_t length = c.u32();
        if (!c.ok() || length < 20) {
            alert_report(663, static_cast<unsigned long>(length));
            return;
        }
        const size_t end = static_cast<size_t>(std::min<uint64_t>(at + 4 + length, s.bytes.size()));
        Cursor e(s.bytes.data(), end, c.pos());
        uint64_t version = e.u16(), offset = e.u32(), size = e.u32();
        std::printf("size=%lu, ver=%u, offs=0x%08lX, debug size=%lu\n", static_cast<unsigned long>(length),
                    static_cast<unsigned>(version), static_cast<unsigned long>(offset),
                    static_cast<unsigned long>(size));
        for (;;) {
            uint64_t die = e.u32();
            if (!e.ok() || die == 0) break;
            std::string name = e.str();
            std::printf("  0x%08lX: \"%s\"\n", static_cast<unsigned long>(die), name.c_str());
        }
        if (!e.ok()) truncated(s, at);
        if (at + 4 + length > s.bytes.size()) return;
        c.seek(end);
    }
}

void Lister::aranges(Section &s) {
    Cursor c(s.bytes.data(), s.bytes.size());
    int number = 1;
    while (c.left()) {
        const size_t at = c.pos();
        std::printf("\nSet %d @ 0x%08lX\n", number++, static_cast<unsigned long>(at));
        uint64_t length = c.u32();
        if (!c.ok() || length < 10) {
            alert_report(664, static_cast<unsigned long>(length));
            return;
        }
        uint64_t version = c.u16(), offset = c.u32(), size = c.u8(), segment = c.u8();
        std::printf("size=%lu, ver=%u, offs=0x%08lX", static_cast<unsigned long>(length), static_cast<unsigned>(version),
                    static_cast<unsigned long>(offset));
        std::printf(" addrsize=%u, segsize=%u", static_cast<unsigned>(size), static_cast<unsigned>(segment));
        if (segment == 0) std::printf(" (flat)");
        std::printf("\n");
        if (size != 1 && size != 2 && size != 4 && size != 8) {
            alert_report(632, static_cast<unsigned>(size));
            return;
        }
        address_size_ = static_cast<unsigned>(size);
        const size_t pair = 2 * size;
        size_t first = at + 12;
        first = (first + pair - 1) / pair * pair;
        c.seek(first);
        for (;;) {
            uint64_t start = c.sized(address_size_), len = c.sized(address_size_);
            if (!c.ok()) return truncated(s, at);
            if (start == 0 && len == 0) break;
            std::printf("  0x%08llX..0x%08llX\n", static_cast<unsigned long long>(start),
                        static_cast<unsigned long long>(start + len));
        }
    }
}

void Lister::macros(Section &s) {
    Cursor c(s.bytes.data(), s.bytes.size());
    int number = 1;
    bool heading = true;
    while (c.left()) {
        const size_t at = c.pos();
        if (heading) {
            std::printf("\nSet %d @ 0x%08lX\n", number++, static_cast<unsigned long>(at));
            heading = false;
        }
        uint64_t code = c.uleb();
        if (code == 0) {
            heading = true;
            continue;
        }
        std::printf("  %s", name_of(kMacinfo, code, true).c_str());
        if (code == 3) {
            long long line = static_cast<long long>(c.uleb());
            long long file = static_cast<long long>(c.uleb());
            std::printf("(%lld, %lld)", line, file);
        } else if (code == 1 || code == 2 || code == 0xff) {
            long long line = static_cast<long long>(c.uleb());
            std::string text = c.str();
            std::printf("(%lld, \"%s\")", line, text.c_str());
        }
        std::printf("\n");
        if (!c.ok()) return truncated(s, at);
        if (code != 1 && code != 2 && code != 3 && code != 4 && code != 0xff) {
            alert_report(3634, s.name, static_cast<unsigned long>(at));
            return;
        }
    }
}

bool Lister::expression(Cursor &c, size_t end) {
    while (c.pos() < end) {
        const uint64_t op = c.u8();
        std::printf("  %s", name_of(kOp, op, true).c_str());
        switch (op) {
        case 0x03: std::printf("(0x%08llX)", static_cast<unsigned long long>(c.sized(address_size_))); break;
        case 0x08: case 0x15: std::printf("(%u)", static_cast<unsigned>(c.u8())); break;
        case 0x09: std::printf("(%d)", static_cast<int>(c.u8())); break;
        case 0x0a: std::printf("(%u)", static_cast<unsigned>(c.u16())); break;
        case 0x0b: case 0x28: case 0x2f: std::printf("(%d)", static_cast<int>(c.u16())); break;
        case 0x0c: std::printf("(%lu)", static_cast<unsigned long>(c.u32())); break;
        case 0x0d: std::printf("(%ld)", static_cast<long>(static_cast<int32_t>(c.u32()))); break;
        case 0x0e: case 0x0f: std::printf("(0x%08llX)", static_cast<unsigned long long>(c.u64())); break;
        case 0x10: case 0x23: std::printf("(%llu)", static_cast<unsigned long long>(c.uleb())); break;
        case 0x11: std::printf("(%lld)", static_cast<long long>(c.sleb())); break;
        default:
            if (op >= 0x70 && op <= 0x8f) std::printf("(%lld)", static_cast<long long>(c.sleb()));
            break;
        }
        std::printf("\n");
        if (!c.ok() || c.pos() > end) {
            alert_report(665);
            return false;
        }
    }
    return true;
}

void Lister::locations(Section &s) {
    Cursor c(s.bytes.data(), s.bytes.size());
    int number = 1;
    bool heading = true;
    while (c.left()) {
        const size_t at = c.pos();
        if (heading) {
            std::printf("\nSet %d @ 0x%08lX\n", number++, static_cast<unsigned long>(at));
            heading = false;
        }
        uint64_t start = c.sized(address_size_), end = c.sized(address_size_);
        if (!c.ok()) return truncated(s, at);
        if (start == 0 && end == 0) {
            heading = true;
            continue;
        }
        uint64_t size = c.u16();
        if (!c.ok()) return truncated(s, at);
        std::printf("range=0x%08lX..0x%08lX size=%u\n", static_cast<unsigned long>(start),
                    static_cast<unsigned long>(end), static_cast<unsigned>(size));
        const size_t expression_end = c.pos() + static_cast<size_t>(size);
        Cursor e(s.bytes.data(), std::min(expression_end, s.bytes.size()), c.pos());
        if (!expression(e, expression_end)) return;
        if (expression_end > s.bytes.size()) return truncated(s, at);
        c.seek(expression_end);
    }
}

void Lister::run(const std::vector<elf::SectionHeader> &headers, const std::vector<uint8_t> &names) {
    for (const elf::SectionHeader &h : headers) {
        if (h.name >= names.size()) {
            alert_report_text("warning", "Invalid ELF section header. Skipping.");
            continue;
        }
        std::string name;
        for (size_t i = h.name; i < names.size() && names[i]; ++i) name += static_cast<char>(names[i]);
        for (Section &r : rows_)
            if (name == r.name) {
                r.present = true;
                r.offset = h.offset;
                r.size = h.size;
            }
    }
    Section &str = rows_[0], &abbrev = rows_[1], &info = rows_[2], &line = rows_[3];
    if (!info.present) {
        std::printf("\n\nNo DWARF found\n");
        return;
    }
    std::printf("\n\nDWARF:\n");
    if (!abbrev.present) {
        alert_report(667);
        return;
    }
    auto missing = [](const Section &s) { std::printf("No %s (from %s)\n", s.description, s.name); };
    auto section = [&](Section &s, const auto &lister) {
        std::printf("\n\n");
        if (!s.present) return missing(s);
        if (!load(s)) return;
        heading(s);
        lister(s);
    };
    load(str);
    if (::run().verbose >= 1) {
        std::printf("\n\n");
        if (!str.present) {
            missing(str);
        } else if (str.loaded) {
            heading(str);
            strings(str);
        }
    }
    section(abbrev, [this](Section &x) { abbreviations(x); });
    line_offsets_.clear();
    section(info, [this](Section &x) { entries(x); });
    str.bytes.clear();
    abbrev.bytes.clear();
    info.bytes.clear();
    if (!line_offsets_.empty()) {
        section(line, [this](Section &x) { lines(x); });
    } else {
        std::printf("\nNo references to line number information\n");
    }
    for (size_t i = 4; i <= 10; ++i) {
        Section &s = rows_[i];
        std::printf("\n\n");
        if (!s.present) {
            missing(s);
            continue;
        }
        if (!load(s)) continue;
        heading(s);
        switch (i) {
        case 4: frames(s); break;
        case 5: this->names(s); break;
        case 7: aranges(s); break;
        case 8: macros(s); break;
        case 9: locations(s); break;
        default: break;  // name lookup of types and address ranges: nothing is printed
        }
        s.bytes.clear();
    }
}

}  // namespace

void list_dwarf(const InputFile &in, const std::vector<elf::SectionHeader> &sections,
                const std::vector<uint8_t> &section_names) {
    Lister l(in);
    l.run(sections, section_names);
}
