#include "obj.h"

#include <cstdlib>
#include <cstring>
#include <deque>
#include <unordered_set>
#include <vector>

#include "alert.h"
#include "alloc.h"
#include "dag.h"
#include "library.h"
#include "objfmt.h"
#include "passes.h"

namespace {

constexpr unsigned kSymbolBuckets = 100;

constexpr unsigned kMsgOpen = 141;
constexpr unsigned kMsgLibrary = 300;
constexpr unsigned kMsgFnInfoCode = 375;
constexpr unsigned kMsgByteOrder = 503;
constexpr unsigned kMsgOpcode = 512;
constexpr unsigned kMsgBadMaps = 2101;
constexpr unsigned kMsgShortEntry = 2103;

struct ScanState {
    ByteOrder order = kLittleEndian;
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

// A name with its terminating zero inside the body, interned; null (and
// the cursor short) when the body does not hold it.
InternedString name_of(BodyCursor &cur) {
    const char *s = cur.name();
    return cur.short_read ? nullptr : sc_intern(s);
}

// Reports a record whose last entry runs past its body.
void entry_broken(unsigned type) { alert_report(kMsgShortEntry, rec_type_name(type)); }

void ident_record(ObjModule *, const RecBody &body) {
    ByteOrder o{};
    if (body.length < 6) {
        alert_report(kMsgBadMaps);
        return;
    }
    std::memcpy(o.map4, body.bytes, 4);
    std::memcpy(o.map2, body.bytes + 4, 2);
    if (!o.valid()) {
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

void sym_record(ObjModule *m, const RecBody &data) {
    BodyCursor body(data, g.order);
    while (!body.at_end()) {
        uint32_t value = body.u32();
        unsigned flags = body.u16();
        InternedString psect = name_of(body);
        InternedString name = name_of(body);
        if (body.short_read) {
            entry_broken(REC_SYM);
            return;
        }
        if (!(flags & SYM_FLAG_GLOBAL) || !(sym_defines(static_cast<uint16_t>(flags)) || sym_references(static_cast<uint16_t>(flags))))
            continue;
        ObjSymbol *s = symbol_of(name);
        if (sym_defines(static_cast<uint16_t>(flags)) && obj_symbol_undefined(s)) {
            vec_push(m->defined, s);
            s->module = m;
            s->psect = psect;
            s->value = value;
            s->flags = static_cast<uint8_t>(flags & 0x1F);
        }
    }
}

// Walks one relocation expression up to its opcode 0. False when the body
// ends first. After a text (a name for messages), each symbol value names a
// symbol that the module references.
bool walk_expression(ObjModule *m, BodyCursor &body) {
    bool named_for_messages = false;
    return expr_walk(body, [&](uint8_t op, const char *name) {
        if (op == EXPR_TEXT) named_for_messages = true;
        else if (op == EXPR_SYM && named_for_messages) vec_push_unique(m->referenced, symbol_of(sc_intern(name)));
        else if (expr_operand(op) == ExprOperand::Invalid) alert_report(kMsgOpcode, unsigned{op});
    });
}

void reloc_record(ObjModule *m, const RecBody &data) {
    BodyCursor body(data, g.order);
    while (!body.at_end()) {
        body.u16();
        uint8_t type = static_cast<uint8_t>(body.byte());
        bool ok = reloc_has_expression(type) ? walk_expression(m, body) : name_of(body) != nullptr;
        if (!ok || body.short_read) {
            entry_broken(REC_RELOC);
            return;
        }
    }
}

void fninfo_record(ObjModule *, const RecBody &data) {
    BodyCursor body(data, g.order);
    FnInfoEntry e;
    for (;;) {
        switch (fninfo_next(body, e)) {
        case FnInfoStatus::End:
            return;
        case FnInfoStatus::BadCode:
            // The rest of the record cannot be walked.
            alert_report(kMsgFnInfoCode, e.code);
            return;
        case FnInfoStatus::Short:
            entry_broken(REC_FNINFO);
            return;
        case FnInfoStatus::Ok:
            break;
        }
        if (e.code == FI_CALL) {
            auto *edge = alloc_new<ObjCallEdge>();
            edge->caller = sc_intern(e.name1.c_str());
            edge->callee = sc_intern(e.name2.c_str());
            vec_push(lazy(g.calls), edge);
        } else if (e.code == FI_SIZES) {
            auto *size = alloc_new<ObjFnSize>();
            size->name = sc_intern(e.name1.c_str());
            size->auto_size = e.num1;
            size->arg_size = e.num2;
            vec_push(lazy(g.sizes), size);
        }
    }
}

using RecordHandler = void (*)(ObjModule *m, const RecBody &body);
constexpr RecordHandler kHandlers[REC_LAST + 1] = {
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
    RecordReader in(file);
    RecBody body;
    for (;;) {
        RecStatus st = in.next_header();
        if (st != RecStatus::End && st != RecStatus::ShortHeader) ++g.record;
        // After a broken header the framing is lost: the module ends here.
        if (st == RecStatus::Ok) st = in.read_body(body);
        if (st != RecStatus::Ok) {
            rec_report(st, in);
            break;
        }
        if (kHandlers[in.type()]) kHandlers[in.type()](m, body);
        if (in.type() == REC_END) break;
    }
    if (!outer) set_position(nullptr);
    else g.record = outer_record;
    return m;
}

ObjModule *obj_read_library(std::FILE *file, const char *name) {
    set_position(sc_intern(name));
    LibDirectory dir;
    const LibStatus status = lib_read_directory(file, dir);
    if (status == LibStatus::ShortHead || status == LibStatus::Failed) {
        alert_report(kMsgLibrary);
        set_position(nullptr);
        return nullptr;
    }
    ObjModule *lib = new_module(name);
    lib->is_library = true;
    if (status == LibStatus::ShortDirectory) {
        alert_report(kMsgLibrary);
        set_position(nullptr);
        return lib;
    }
    // The modules before a fault in the directory are read.
    for (const LibEntry &e : dir.entries) {
        if (std::fseek(file, static_cast<long>(e.offset), SEEK_SET) != 0) {
            alert_report(kMsgLibrary);
            break;
        }
        g.record = 0;
        ObjModule *m = obj_read_object(file, e.name.c_str());
        m->library = lib;
    }
    if (status != LibStatus::Ok) lib_report(status, dir, name, kMsgLibrary);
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
