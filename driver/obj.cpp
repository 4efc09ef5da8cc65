#include "obj.h"

#include <cstdlib>
#include <cstring>
#include <deque>
#include <unordered_set>
#include <vector>

#include "alert.h"
#include "alloc.h"
#include "dag.h"
#include "passes.h"

namespace {

constexpr unsigned kHeaderSize = 3;
constexpr unsigned kMaxBody = 509;
constexpr unsigned kTypeCount = 24;  // handler table: types 0 to 23
constexpr unsigned kSymbolBuckets = 100;

enum : unsigned { kReloc = 3, kSym = 4, kEnd = 6, kIdent = 7, kFnInfo = 12 };

constexpr unsigned kMsgOpen = 141;
constexpr unsigned kMsgLibrary = 300;
constexpr unsigned kMsgFnInfoCode = 375;
constexpr unsigned kMsgType = 380;
constexpr unsigned kMsgByteOrder = 503;
constexpr unsigned kMsgEndOfFile = 505;
constexpr unsigned kMsgLength = 506;
constexpr unsigned kMsgOpcode = 512;
constexpr unsigned kMsgShortBody = 1044;
constexpr unsigned kMsgBadMaps = 2101;
constexpr unsigned kMsgShortEntry = 2103;

struct ByteOrder {
    uint8_t map4[4];
    uint8_t map2[2];
};
constexpr ByteOrder kLittle = {{0, 1, 2, 3}, {0, 1}};

struct ScanState {
    ByteOrder order = kLittle;
    bool have_ident = false;
    HashTable *symbols = nullptr;
    Vector *calls = nullptr;
    Vector *sizes = nullptr;
    Vector *modules = nullptr;  // every ObjModule made, for obj_reset
    DagUniverse *universe = nullptr;
    ObjLibraryOrderFn library_order = build_library_order;
    // Message position: the file being read and its record count.
    const char *file = nullptr;
    unsigned record = 0;
};
ScanState g;

Vector *lazy(Vector *&v) {
    if (!v) v = vec_new();
    return v;
}

HashTable *symbol_table() {
    if (!g.symbols) g.symbols = hash_new(kSymbolBuckets, obj_symbol_hash, obj_symbol_compare);
    return g.symbols;
}

// The record of a global name, made as a plain reference when it is new.
ObjSymbol *symbol_of(InternedString name) {
    HashTable *t = symbol_table();
    auto *s = static_cast<ObjSymbol *>(hash_lookup(t, name));
    if (!s) {
        s = alloc_new<ObjSymbol>();
        s->name = name;
        s->flags = OBJ_SYM_REFERENCE;
        hash_insert(t, const_cast<char *>(name), s);
    }
    return s;
}

ObjModule *new_module(const char *name) {
    auto *m = alloc_new<ObjModule>();
    m->name = sc_intern(name);
    m->defined = vec_new();
    m->referenced = vec_new();
    if (!g.universe) g.universe = dag_new();
    m->node = dag_node_new(g.universe, m);
    vec_push(lazy(g.modules), m);
    return m;
}

// A record body walked field by field. A field that runs past the body
// breaks the walk: it reads as 0 and nothing after it is read.
class Body {
public:
    Body(const uint8_t *data, unsigned length) : data_(data), length_(length) {}

    bool broken() const { return broken_; }
    bool at_end() const { return broken_ || pos_ >= length_; }

    uint8_t byte() { return have(1) ? data_[pos_++] : 0; }
    uint32_t u16() { return field(g.order.map2, 2); }
    uint32_t u32() { return field(g.order.map4, 4); }
    void skip(unsigned n) {
        if (have(n)) pos_ += n;
    }
    // A name with its terminating zero, which must lie inside the body.
    InternedString name() {
        if (broken_) return nullptr;
        const void *nul = std::memchr(data_ + pos_, 0, length_ - pos_);
        if (!nul) {
            broken_ = true;
            return nullptr;
        }
        const char *s = reinterpret_cast<const char *>(data_ + pos_);
        pos_ += static_cast<unsigned>(static_cast<const uint8_t *>(nul) - (data_ + pos_)) + 1;
        return sc_intern(s);
    }

private:
    // An n-byte field in the order of the map (entry k: the position of the
    // byte of significance k).
    uint32_t field(const uint8_t *map, unsigned n) {
        if (!have(n)) return 0;
        uint32_t v = 0;
        for (unsigned k = 0; k < n; ++k) v |= uint32_t{data_[pos_ + map[k]]} << (8 * k);
        pos_ += n;
        return v;
    }
    bool have(unsigned n) {
        if (!broken_ && length_ - pos_ >= n) return true;
        broken_ = true;
        return false;
    }

    const uint8_t *data_;
    unsigned length_;
    unsigned pos_ = 0;
    bool broken_ = false;
};

const char *type_name(unsigned type) {
    switch (type) {
    case kReloc: return "RELOC";
    case kSym: return "SYM";
    case kIdent: return "IDENT";
    case kFnInfo: return "FNINFO";
    default: return "object";
    }
}

// Reports a record whose last entry runs past its body.
void entry_broken(unsigned type) { alert_report(kMsgShortEntry, type_name(type)); }

bool maps_valid(const ByteOrder &o) {
    bool seen4[4] = {}, seen2[2] = {};
    for (uint8_t p : o.map4) {
        if (p > 3 || seen4[p]) return false;
        seen4[p] = true;
    }
    for (uint8_t p : o.map2) {
        if (p > 1 || seen2[p]) return false;
        seen2[p] = true;
    }
    return true;
}

void ident_record(ObjModule *, const uint8_t *body, unsigned length) {
    ByteOrder o{};
    if (length < 6) {
        alert_report(kMsgBadMaps);
        return;
    }
    std::memcpy(o.map4, body, 4);
    std::memcpy(o.map2, body + 4, 2);
    if (!maps_valid(o)) {
        alert_report(kMsgBadMaps);
        return;
    }
    if (!g.have_ident) {
        g.order = o;
        g.have_ident = true;
        return;
    }
    for (unsigned k = 0; k < 4; ++k)
        if (o.map4[k] != g.order.map4[k]) alert_report(kMsgByteOrder);
    for (unsigned k = 0; k < 2; ++k)
        if (o.map2[k] != g.order.map2[k]) alert_report(kMsgByteOrder);
}

bool defining_kind(unsigned kind) { return kind == 0 || kind == 2 || kind == 7; }

void sym_record(ObjModule *m, const uint8_t *data, unsigned length) {
    Body body(data, length);
    while (!body.at_end()) {
        uint32_t value = body.u32();
        unsigned flags = body.u16();
        InternedString psect = body.name();
        InternedString name = body.name();
        if (body.broken()) {
            entry_broken(kSym);
            return;
        }
        unsigned kind = flags & OBJ_SYM_KIND_MASK;
        if (!(flags & OBJ_SYM_GLOBAL) || !(defining_kind(kind) || kind == 6)) continue;
        ObjSymbol *s = symbol_of(name);
        if (defining_kind(kind) && obj_symbol_undefined(s)) {
            vec_push(m->defined, s);
            s->module = m;
            s->psect = psect;
            s->value = value;
            s->flags = static_cast<uint8_t>(flags & 0x1F);
        }
    }
}

// Walks one relocation expression up to its opcode 0. False when the body
// ends first.
bool walk_expression(ObjModule *m, Body &body) {
    bool named_for_messages = false;
    for (;;) {
        if (body.at_end()) return false;
        uint8_t op = body.byte();
        switch (op) {
        case 0:
            return true;
        case 1: case 2: case 4: case 5: case 6: case 7: case 8: case 9: case 10: case 11: case 12:
        case 13: case 14: case 15: case 17: case 18: case 21: case 22: case 23:
            break;
        case 3:
            body.skip(4);
            break;
        case 19:
            named_for_messages = true;
            body.name();
            break;
        case 32: {
            InternedString name = body.name();
            if (name && named_for_messages) vec_push_unique(m->referenced, symbol_of(name));
            break;
        }
        case 16: case 20: case 80: case 96: case 144: case 160:
            body.name();
            break;
        default:
            alert_report(kMsgOpcode, unsigned{op});
            break;
        }
        if (body.broken()) return false;
    }
}

bool expression_follows(unsigned type) {
    unsigned kind = type & 0xF0;
    return type > 239 || kind == 0x30 || kind == 0x70;
}

void reloc_record(ObjModule *m, const uint8_t *data, unsigned length) {
    Body body(data, length);
    while (!body.at_end()) {
        body.u16();
        unsigned type = body.byte();
        bool ok = expression_follows(type) ? walk_expression(m, body) : body.name() != nullptr;
        if (!ok || body.broken()) {
            entry_broken(kReloc);
            return;
        }
    }
}

void fninfo_record(ObjModule *m, const uint8_t *data, unsigned length) {
    Body body(data, length);
    while (!body.at_end()) {
        unsigned code = body.byte();
        switch (code) {
        case 1: {
            InternedString caller = body.name();
            InternedString callee = body.name();
            if (body.broken()) break;
            auto *e = alloc_new<ObjCallEdge>();
            e->caller = caller;
            e->callee = callee;
            vec_push(lazy(g.calls), e);
            break;
        }
        case 5: {
            InternedString name = body.name();
            uint32_t autos = body.u32();
            uint32_t args = body.u32();
            if (body.broken()) break;
            auto *s = alloc_new<ObjFnSize>();
            s->name = name;
            s->auto_size = autos;
            s->arg_size = args;
            vec_push(lazy(g.sizes), s);
            break;
        }
        case 2: case 9:
            body.name();
            body.name();
            break;
        case 3: case 7:
            body.name();
            body.skip(2);
            break;
        case 4: case 6:
            body.name();
            break;
        case 8:
            body.skip(4);
            break;
        default:
            // The rest of the record cannot be walked.
            alert_report(kMsgFnInfoCode, code);
            return;
        }
        if (body.broken()) {
            entry_broken(kFnInfo);
            return;
        }
    }
}

using RecordHandler = void (*)(ObjModule *m, const uint8_t *body, unsigned length);
constexpr RecordHandler kHandlers[kTypeCount] = {
    nullptr, nullptr, nullptr, reloc_record, sym_record, nullptr, nullptr, ident_record,
    nullptr, nullptr, nullptr, nullptr,      fninfo_record,
};

// Sets the message position to a file and its record count; null clears it.
void set_position(const char *file) {
    g.file = file;
    g.record = 0;
    alert_set_position(file, file ? &g.record : nullptr, nullptr, nullptr);
}

bool ends_in_lib(const char *name) { return sc_ends_with(name, ".lib") || sc_ends_with(name, ".LIB"); }

uint32_t le16(const uint8_t *p) { return p[0] | uint32_t{p[1]} << 8; }
uint32_t le32(const uint8_t *p) { return le16(p) | le16(p + 2) << 16; }

// The size of an open file, or -1 when it cannot be found.
long file_size(std::FILE *f) {
    long here = std::ftell(f);
    if (here < 0 || std::fseek(f, 0, SEEK_END) != 0) return -1;
    long size = std::ftell(f);
    std::fseek(f, here, SEEK_SET);
    return size;
}

ObjModule *module_of(const DagNode *n) { return static_cast<ObjModule *>(n->data); }

// Most outgoing edges first; equal counts keep the order in which the modules
// were read.
int by_edges_desc(const void *a, const void *b) {
    const DagNode *x = *static_cast<DagNode *const *>(a);
    const DagNode *y = *static_cast<DagNode *const *>(b);
    unsigned ex = vec_size(x->edges), ey = vec_size(y->edges);
    if (ex != ey) return ex > ey ? -1 : 1;
    return x->id < y->id ? -1 : x->id > y->id;
}

// An edge from each module to every other module that defines a symbol it
// references.
void add_reference_edges() {
    for (unsigned i = 0; i < vec_size(g.universe->nodes); ++i) {
        auto *n = static_cast<DagNode *>(vec_get(g.universe->nodes, i));
        ObjModule *m = module_of(n);
        if (m->is_library) continue;
        for (unsigned k = 0; k < vec_size(m->referenced); ++k) {
            auto *s = static_cast<ObjSymbol *>(vec_get(m->referenced, k));
            if (s->module && s->module != m) dag_add_edge(n, s->module->node, 1, 0);
        }
    }
}

// Puts a placed module where it belongs: a library module among its
// library's names, any other into the object order.
void place(ObjModule *m, Vector *object_order) {
    if (m->library) vec_push(m->library->referenced, const_cast<char *>(m->name));
    else vec_push(object_order, const_cast<char *>(m->name));
}

// The object order; the library records collect their placed modules.
Vector *link_order() {
    Vector *object_order = vec_new();
    if (!g.universe) return object_order;
    add_reference_edges();
    Vector *nodes = vec_copy(g.universe->nodes);
    vec_sort(nodes, by_edges_desc);
    std::unordered_set<const DagNode *> placed;
    for (unsigned i = 0; i < vec_size(nodes); ++i) {
        auto *n = static_cast<DagNode *>(vec_get(nodes, i));
        if (placed.count(n) || module_of(n)->is_library || vec_size(n->edges) == 0) continue;
        // Everything this module needs, shallowest first, then the most
        // dependent first; laid out alternately at the front and the end.
        Vector *reach = dag_sort(n, 0, 0);
        vec_sort(reach, by_edges_desc);
        std::deque<ObjModule *> group;
        bool front = true;
        for (unsigned k = 0; k < vec_size(reach); ++k) {
            auto *r = static_cast<DagNode *>(vec_get(reach, k));
            if (placed.count(r) || module_of(r)->is_library) continue;
            placed.insert(r);
            if (front) group.push_front(module_of(r));
            else group.push_back(module_of(r));
            front = !front;
        }
        vec_free(reach);
        for (ObjModule *m : group) place(m, object_order);
    }
    for (unsigned i = 0; i < vec_size(nodes); ++i) {
        auto *n = static_cast<DagNode *>(vec_get(nodes, i));
        ObjModule *m = module_of(n);
        if (placed.count(n) || m->is_library) continue;
        placed.insert(n);
        if (!m->library) vec_push(object_order, const_cast<char *>(m->name));
    }
    vec_free(nodes);
    return object_order;
}

}  // namespace

unsigned obj_symbol_hash(const void *name) { return hash_string(name); }

int obj_symbol_compare(const void *a, const void *b) {
    return std::strcmp(static_cast<const char *>(a), static_cast<const char *>(b));
}

bool obj_symbol_undefined(const ObjSymbol *symbol) { return symbol->module == nullptr; }

ObjModule *obj_read_object(std::FILE *file, const char *name) {
    ObjModule *m = new_module(name);
    const char *outer = g.file;
    unsigned outer_record = g.record;
    if (!outer) set_position(m->name);
    uint8_t body[kMaxBody];
    for (;;) {
        uint8_t header[kHeaderSize];
        if (std::fread(header, 1, kHeaderSize, file) != kHeaderSize) {
            alert_report(kMsgEndOfFile);
            break;
        }
        ++g.record;
        unsigned length = le16(header);
        unsigned type = header[2];
        // After a broken header the framing is lost: the module ends here.
        if (type == 0 || type >= kTypeCount) {
            alert_report(kMsgType, type);
            break;
        }
        if (length > kMaxBody) {
            alert_report(kMsgLength, 3, length);
            break;
        }
        if (std::fread(body, 1, length, file) != length) {
            alert_report(kMsgShortBody);
            break;
        }
        if (kHandlers[type]) kHandlers[type](m, body, length);
        if (type == kEnd) break;
    }
    if (!outer) set_position(nullptr);
    else g.record = outer_record;
    return m;
}

ObjModule *obj_read_library(std::FILE *file, const char *name) {
    uint8_t head[4];
    set_position(sc_intern(name));
    if (std::fread(head, 1, sizeof head, file) != sizeof head) {
        alert_report(kMsgLibrary);
        set_position(nullptr);
        return nullptr;
    }
    ObjModule *lib = new_module(name);
    lib->is_library = true;
    const uint32_t dir_size = le16(head);
    const uint32_t count = le16(head + 2);
    std::vector<uint8_t> dir(dir_size);
    if (std::fread(dir.data(), 1, dir_size, file) != dir_size) {
        alert_report(kMsgLibrary);
        set_position(nullptr);
        return lib;
    }
    const long size = file_size(file);
    uint32_t at = 0;
    long body_at = 4 + long{dir_size};
    for (uint32_t i = 0; i < count; ++i) {
        // An entry: u16 symbol-list size, u16 symbol count, u32 module length,
        // 4 unused bytes, the module name, the symbol list.
        const uint8_t *nul = nullptr;
        if (dir_size - at >= 12)
            nul = static_cast<const uint8_t *>(std::memchr(dir.data() + at + 12, 0, dir_size - at - 12));
        if (!nul) {
            alert_report(kMsgLibrary);
            break;
        }
        const uint32_t list_size = le16(&dir[at]);
        const uint32_t length = le32(&dir[at + 4]);
        const char *module_name = reinterpret_cast<const char *>(&dir[at + 12]);
        const uint32_t list_at = static_cast<uint32_t>(nul - dir.data()) + 1;
        if (dir_size - list_at < list_size || (size >= 0 && length > size - body_at)) {
            alert_report(kMsgLibrary);
            break;
        }
        at = list_at + list_size;
        if (std::fseek(file, body_at, SEEK_SET) != 0) {
            alert_report(kMsgLibrary);
            break;
        }
        g.record = 0;
        ObjModule *m = obj_read_object(file, module_name);
        m->library = lib;
        body_at += length;
    }
    set_position(nullptr);
    return lib;
}

Vector *obj_symbols() { return hash_values(symbol_table()); }

Vector *obj_fn_sizes() { return lazy(g.sizes); }

Vector *obj_fn_calls() { return lazy(g.calls); }

Vector *obj_codegen_undefined() {
    Vector *all = obj_symbols();
    Vector *names = vec_new();
    for (unsigned i = 0; i < vec_size(all); ++i) {
        auto *s = static_cast<ObjSymbol *>(vec_get(all, i));
        if (obj_symbol_undefined(s) && s->name[0] == '_' && std::strcmp(s->name, "_main") != 0)
            vec_push(names, const_cast<char *>(s->name));
    }
    vec_free(all);
    return names;
}

ObjLibraryOrderFn obj_set_library_order(ObjLibraryOrderFn fn) {
    ObjLibraryOrderFn old = g.library_order;
    g.library_order = fn;
    return old;
}

void obj_reset() {
    if (g.symbols) {
        Vector *all = hash_values(g.symbols);
        for (unsigned i = 0; i < vec_size(all); ++i) std::free(vec_get(all, i));
        vec_free(all);
        hash_free(g.symbols);
    }
    for (Vector *list : {g.calls, g.sizes}) {
        if (!list) continue;
        for (unsigned i = 0; i < vec_size(list); ++i) std::free(vec_get(list, i));
        vec_free(list);
    }
    if (g.modules) {
        for (unsigned i = 0; i < vec_size(g.modules); ++i) {
            auto *m = static_cast<ObjModule *>(vec_get(g.modules, i));
            vec_free(m->defined);
            vec_free(m->referenced);
            std::free(m);
        }
        vec_free(g.modules);
    }
    if (g.universe) dag_free(g.universe);
    ObjLibraryOrderFn order = g.library_order;
    g = ScanState{};
    g.library_order = order;
}

void obj_scan(Vector *objects) {
    obj_reset();
    Vector *libraries = vec_new();
    for (unsigned i = 0; i < vec_size(objects); ++i) {
        auto *name = static_cast<const char *>(vec_get(objects, i));
        std::FILE *f = std::fopen(name, "rb");
        if (!f) {
            alert_report(kMsgOpen, "object", name);
            continue;
        }
        if (ends_in_lib(name)) {
            if (ObjModule *lib = obj_read_library(f, name)) vec_push(libraries, lib);
        } else {
            obj_read_object(f, name);
        }
        std::fclose(f);
    }
    Vector *order = link_order();
    vec_clear(objects);
    vec_append(objects, order);
    vec_free(order);
    for (unsigned i = 0; i < vec_size(libraries); ++i) {
        auto *lib = static_cast<ObjModule *>(vec_get(libraries, i));
        if (vec_size(lib->referenced) != 0 && g.library_order) g.library_order(lib->name, lib->referenced);
        vec_push(objects, const_cast<char *>(lib->name));
    }
    vec_free(libraries);
}
