#include "callgraph.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <set>
#include <string>

#include "alert.h"
#include "format.h"
#include "io.h"
#include "link.h"
#include "options.h"
#include "psect.h"
#include "stringcache.h"
#include "sym.h"

namespace {

// A bound that no end reaches: the node is off every deepest path.
constexpr uint32_t NO_BOUND = 0xFFFFFFFF;

// Lines of one root's tree that the fully expanded and critical-path forms
// may print; a tree that would be longer is printed in the short form.
constexpr uint64_t MAX_EXPANDED_LINES = 100000;

// A line of the graph is indented four columns a level down to this level;
// a deeper line, at this indentation, starts with its level in brackets (so
// that a long chain of calls makes a map that grows with it, not with its
// square).
constexpr int MAX_INDENT_LEVEL = 64;

struct FrameConfig {
    bool given = false;
    const char *psect = "";
    const char *auto_prefix = "";
    const char *arg_prefix = "";
    uint16_t depth_limit = 0;
};

struct GraphState {
    std::deque<CallNode> nodes;               // addresses never move
    std::deque<FuncGraph> funcs;
    std::map<uint32_t, CallNode *> sets;      // set number -> its argument-side node
    CallNode *roots = nullptr;                // the root list
    bool fninfo_seen = false;
    FrameConfig conf;
    std::vector<std::vector<LinkSymbol *>> groups;
    uint32_t walk_id = 0;
    uint64_t raised = 0;                      // offsets raised by the walks so far
    std::set<const void *> reported;          // functions reported as reached from two roots
};

GraphState &gs() {
    static GraphState s;
    return s;
}

uint32_t add_sat(uint32_t a, uint32_t b) { return a > UINT32_MAX - b ? UINT32_MAX : a + b; }

CallNode *new_node(LinkSymbol *func, uint16_t flags) {
    CallNode &n = gs().nodes.emplace_back();
    n.func = func;
    n.flags = flags;
    return &n;
}

FuncGraph *graph_of(const LinkSymbol *s) { return static_cast<FuncGraph *>(s->call_data); }

// A function's two nodes, made on first use.
FuncGraph &function_nodes(LinkSymbol *s) {
    if (FuncGraph *f = graph_of(s)) return *f;
    FuncGraph &f = gs().funcs.emplace_back();
    f.arg = new_node(s, CG_ARG);
    f.autos = new_node(s, 0);
    f.arg->children.push_back(f.autos);
    s->call_node = f.arg;
    s->call_data = &f;
    return f;
}

// A set's argument-side node, whose first child is its auto side.
CallNode *set_node(uint32_t number) {
    CallNode *&n = gs().sets[number];
    if (!n) {
        n = new_node(nullptr, CG_ARG | CG_SET);
        n->set = static_cast<uint16_t>(number);
        CallNode *autos = new_node(nullptr, CG_SET);
        autos->set = n->set;
        n->children.push_back(autos);
    }
    return n;
}

void add_child(CallNode *parent, CallNode *child) {
    if (std::find(parent->children.begin(), parent->children.end(), child) == parent->children.end())
        parent->children.push_back(child);
}

// The function's place in the root list (appended once).
uint16_t add_root(LinkSymbol *s) {
    auto &list = gs().roots->children;
    CallNode *arg = function_nodes(s).arg;
    auto it = std::find(list.begin(), list.end(), arg);
    if (it == list.end()) {
        list.push_back(arg);
        return static_cast<uint16_t>(list.size() - 1);
    }
    return static_cast<uint16_t>(it - list.begin());
}

LinkSymbol *known(const char *name) { return sym_lookup(name, 0); }

bool is_set(const CallNode *n) { return (n->flags & CG_SET) != 0; }
bool is_function_auto(const CallNode *n) { return n->func && !(n->flags & (CG_ARG | CG_SET)); }

// What messages call a node.
std::string node_name(const CallNode *n) {
    if (is_set(n)) return fmt("indirect(%u)", n->set);
    return n->func ? n->func->name : "";
}

std::string root_name(uint16_t index) {
    const auto &list = gs().roots->children;
    return index < list.size() ? node_name(list[index]) : std::string();
}

// ---- Walks -----------------------------------------------------------------------

// A function that belongs to level roots is left out of the others' walks.
bool filtered(const CallNode *n, uint16_t root) {
    const FuncGraph *f = n->func ? graph_of(n->func) : nullptr;
    return f && f->has_roots && std::find(f->roots.begin(), f->roots.end(), root) == f->roots.end();
}

// `again` is met on the current path, as a child of `from`: a recursion.
// Zero-size nodes and cycles already reported are left out from now on;
// otherwise the cycle is reported, node by node from `again` back along the
// parent links.
void recursion(CallNode *again, CallNode *from) {
    if ((again->flags & CG_SHOWN) || again->size == 0) {
        again->flags |= CG_IGNORED;
        return;
    }
    const bool shown = alert_report(471, node_name(again)) != 0;
    std::vector<CallNode *> cycle{again};
    for (CallNode *n = from; n && n != again; n = n->parent) cycle.push_back(n);
    for (CallNode *n : cycle) {
        if (n->flags & CG_SHOWN) {
            if (shown) alert_continue(0, "...");
            break;
        }
        n->flags |= CG_SHOWN;
        if (!shown) continue;
        if (is_set(n)) alert_continue(0, "indirect(%u) -> ", n->set);
        else if (n->flags & CG_ARG) alert_continue(0, "ARG(%s) -> ", node_name(n));
        else alert_continue(0, "%s -> ", node_name(n));
    }
    if (shown) alert_continue(1, "");
}

// Lays out the subtree of `top` from `start` for one root and returns the
// largest end in it. Each node's offset rises to the largest end of the
// nodes above it on any path from `top`: children of one node overlay each
// other just above it. The subtree is searched once (calls met again are
// not walked again), then laid out in topological order, so a graph with
// many shared callees takes time in proportion to its size.
uint32_t walk(CallNode *top, uint32_t start, uint16_t root, bool skip_shown) {
    if (top->flags & CG_IGNORED) return 0;
    if (filtered(top, root)) return start;
    const uint32_t id = ++gs().walk_id;

    struct Frame {
        CallNode *node;
        size_t next;
        bool skip_shown;
    };
    std::vector<Frame> stack;
    std::vector<CallNode *> finished;  // each node after all below it
    auto enter = [&](CallNode *n, CallNode *parent, bool skip) {
        if ((n->flags & CG_REACHED) && n->size && n->root_index != root &&
            gs().reported.insert(n->func ? static_cast<const void *>(n->func) : n).second)
            alert_report(472, node_name(n), root_name(root), root_name(n->root_index));
        n->flags |= CG_REACHED | CG_ON_PATH | CG_WALKING;
        n->root_index = root;
        n->parent = parent;
        n->visit = id;
        n->walk_out.clear();
        stack.push_back({n, 0, skip});
    };

    enter(top, nullptr, skip_shown);
    while (!stack.empty()) {
        Frame &f = stack.back();
        CallNode *n = f.node;
        if (f.next == n->children.size()) {
            n->flags &= static_cast<uint16_t>(~(CG_ON_PATH | CG_WALKING));
            finished.push_back(n);
            stack.pop_back();
            continue;
        }
        CallNode *c = n->children[f.next++];
        if (f.skip_shown && (c->flags & CG_SHOWN)) continue;
        if ((c->flags & CG_IGNORED) || filtered(c, root)) continue;
        if (c->flags & CG_ON_PATH) {
            recursion(c, n);
            continue;
        }
        n->walk_out.push_back(c);
        if (c->visit == id) continue;  // laid out with the rest of this walk
        enter(c, n, (n->flags & CG_ARG) && c->func != n->func);
    }

    auto raise = [](CallNode *n, uint32_t offset) {
        if (offset <= n->offset) return;
        n->offset = offset;
        ++gs().raised;
    };
    raise(top, start);
    for (auto it = finished.rbegin(); it != finished.rend(); ++it) {
        const CallNode *n = *it;
        const uint32_t base = add_sat(n->offset, n->size);
        for (CallNode *c : n->walk_out) raise(c, base);
    }
    for (CallNode *n : finished) {
        const uint32_t own_end = add_sat(n->offset, n->size);
        uint32_t end = own_end;
        if (end >= n->end) n->end = end;
        if (n->children.empty()) n->flags |= CG_DEEPEST;
        for (const CallNode *c : n->walk_out) {
            end = std::max(end, c->walk_end);
            if (end < n->end) continue;
            n->end = end;
            if (c->offset == own_end && (c->flags & CG_DEEPEST)) n->flags |= CG_DEEPEST;
        }
        n->walk_end = end;
    }
    return top->walk_end;
}

// The roots one after another: each root's tree starts above the trees of
// the roots before it.
uint32_t walk_roots() {
    CallNode *list = gs().roots;
    list->flags |= CG_REACHED;
    uint32_t end = add_sat(list->offset, list->size);
    for (size_t k = 0; k < list->children.size(); ++k) {
        end = std::max(end, walk(list->children[k], end, static_cast<uint16_t>(k), false));
        if (end >= list->end) list->end = end;
    }
    return end;
}

// The functions of a group share one argument offset: the largest of them.
// Returns the largest end that the moves made.
uint32_t align_groups() {
    uint32_t total = 0;
    for (const auto &group : gs().groups) {
        if (group.empty()) continue;
        uint32_t offset = 0;
        for (LinkSymbol *s : group) offset = std::max(offset, function_nodes(s).arg->offset);
        for (LinkSymbol *s : group) {
            CallNode *arg = function_nodes(s).arg;
            total = std::max(total, walk(arg, offset, arg->root_index, true));
        }
    }
    return total;
}

// Lays out the roots and the groups; returns the end of the whole graph.
// A group moved up may reach into the trees of the roots stacked above
// its own, so the roots are stacked again until nothing moves (a few
// rounds at most; a group whose functions still differ is reported).
uint32_t layout() {
    GraphState &g = gs();
    uint32_t total = g.roots->children.empty() ? 0 : walk_roots();
    for (size_t round = 0; round <= g.groups.size(); ++round) {
        const uint64_t before = g.raised;
        total = std::max(total, align_groups());
        if (g.raised == before || g.roots->children.empty()) break;
        const uint64_t moved = g.raised;
        total = std::max(total, walk_roots());
        if (g.raised == moved) break;
    }
    for (const auto &group : g.groups) {
        uint32_t offset = 0;
        for (LinkSymbol *s : group) offset = std::max(offset, function_nodes(s).arg->offset);
        for (LinkSymbol *s : group)
            if (function_nodes(s).arg->offset != offset) alert_report(1238, s->name);
    }
    return total;
}

// ---- The call graph in the map ------------------------------------------------------

void out(const std::string &text) { std::fputs(text.c_str(), stdout); }

// The node whose children follow a node's line: an argument node whose only
// child is its own auto node shares its line with it.
CallNode *continuation(CallNode *n) {
    if ((n->flags & CG_ARG) && n->children.size() == 1) {
        CallNode *c = n->children[0];
        if (c->func == n->func && (c->flags & CG_SET) == (n->flags & CG_SET) && !(c->flags & CG_ARG)) return c;
    }
    return n;
}

bool all_children_start_at_end(const CallNode *n) {
    const uint32_t end = add_sat(n->offset, n->size);
    for (const CallNode *c : n->children)
        if (c->offset != end) return false;
    return true;
}

bool deepest(const CallNode *n, uint32_t bound) {
    if (bound == NO_BOUND || !(n->flags & CG_DEEPEST)) return false;
    return add_sat(n->offset, n->size) >= bound || (n->end == bound && all_children_start_at_end(n));
}

// A set that no function's address went into.
bool without_members(const CallNode *n) {
    const CallNode *arg = (n->flags & CG_ARG) ? n : nullptr;
    const CallNode *autos = arg ? (arg->children.empty() ? nullptr : arg->children[0]) : n;
    if (arg && arg->children.size() > 1) return false;
    return !autos || autos->children.empty();
}

class GraphPrinter {
public:
    explicit GraphPrinter(char form) : form_(form) {}

    void root(CallNode *top) {
        const std::string name = node_name(top);
        const int extra = name == "_main" || name.compare(0, 8, "intlevel") == 0 ? 0 : 1;
        max_depth_ = 0;
        indeterminate_ = false;
        char form = form_;
        if (form != 's' && expanded_lines(top, top->end, form) > MAX_EXPANDED_LINES) {
            alert_report(2160, name, MAX_EXPANDED_LINES);
            form = 's';
        }
        tree(top, top->end, extra, form);
        out(fmt("\nEstimated maximum call depth: %d\n%s\n", max_depth_ - 1,
                indeterminate_ ? "\tindeterminate indirect call(s) detected -- this may increase call depth" : ""));
    }

private:
    struct Frame {
        CallNode *line;
        CallNode *cont;
        uint32_t bound;
        int depth;
        int levels;
        size_t next;
    };

    void tree(CallNode *top, uint32_t bound, int extra, char form) {
        std::vector<Frame> stack;
        visit(stack, top, bound, 0, extra, form);
        while (!stack.empty()) {
            Frame &f = stack.back();
            if (f.next == f.cont->children.size()) {
                f.line->flags &= static_cast<uint16_t>(~CG_ON_PATH);
                f.cont->flags &= static_cast<uint16_t>(~CG_ON_PATH);
                stack.pop_back();
                continue;
            }
            CallNode *c = f.cont->children[f.next++];
            const Frame parent = f;
            visit(stack, c, parent.bound, parent.depth + 1, parent.levels, form);
        }
    }

    // One node's line; its children are stacked to follow.
    void visit(std::vector<Frame> &stack, CallNode *n, uint32_t bound, int depth, int levels, char form) {
        if (n->flags & CG_ON_PATH) return;
        CallNode *cont = continuation(n);
        const bool on_deepest = deepest(n, bound) && (cont == n || deepest(cont, bound));
        if (!on_deepest) bound = NO_BOUND;
        if (form == 'c' && !on_deepest) return;
        if (is_function_auto(cont)) ++levels;
        max_depth_ = std::max(max_depth_, levels);

        std::string line = fmt(on_deepest ? "*%*s" : " %*s", 4 * std::min(depth, MAX_INDENT_LEVEL), "");
        if (depth > MAX_INDENT_LEVEL) line += fmt("[%d] ", depth);
        if (n->flags & CG_ROOTS) {
            line += "ROOT";
        } else if (is_set(n)) {
            line += fmt("INDIRECT %d", n->set);
            if (without_members(n)) indeterminate_ = true;
        } else if (cont != n) {
            line += fmt("%s size %ld,%ld offset %ld", node_name(n), n->size, cont->size, n->offset);
        } else {
            line += fmt("%s %ssize %ld offset %ld", node_name(n), (n->flags & CG_ARG) ? "ARG " : "", n->size,
                        n->offset);
        }
        const uint16_t limit = gs().conf.depth_limit;
        if (limit && limit < levels - 1 && n->func) {
            out(line + " *** OVERDEEP ***\n");
            alert_report(521, node_name(n));
        } else {
            out(line + "\n");
        }

        if (form == 's') {
            if ((n->flags | cont->flags) & CG_PRINTED) return;
            n->flags |= CG_PRINTED;
            cont->flags |= CG_PRINTED;
        }
        n->flags |= CG_ON_PATH;
        cont->flags |= CG_ON_PATH;
        stack.push_back({n, cont, bound, depth, levels, 0});
    }

    // The lines that printing a tree in full (or its critical paths) would
    // take: each node's count is worked out once and added up wherever the
    // node is met, and counting stops a little past the largest number
    // allowed.
    uint64_t expanded_lines(CallNode *top, uint32_t bound, char form) {
        std::map<const CallNode *, uint64_t> lines;
        auto included = [&](const CallNode *n) {
            return !(n->flags & CG_ON_PATH) && (form != 'c' || deepest(n, bound));
        };
        struct Frame {
            CallNode *node;
            CallNode *cont;
            size_t next;
            uint64_t sum;
        };
        std::vector<Frame> stack;
        auto push = [&](CallNode *n) {
            n->flags |= CG_ON_PATH;
            stack.push_back({n, continuation(n), 0, 1});
        };
        if (!included(top)) return 0;
        push(top);
        uint64_t result = 0;
        while (!stack.empty()) {
            Frame &f = stack.back();
            if (f.next < f.cont->children.size() && f.sum <= MAX_EXPANDED_LINES) {
                CallNode *c = f.cont->children[f.next++];
                if (!included(c)) continue;
                auto it = lines.find(c);
                if (it != lines.end()) f.sum += it->second;
                else {
                    --f.next;  // added from the table when its count is known
                    push(c);
                }
                continue;
            }
            f.node->flags &= static_cast<uint16_t>(~CG_ON_PATH);
            lines[f.node] = f.sum;
            result = f.sum;
            stack.pop_back();
        }
        return result;
    }

    char form_;
    int max_depth_ = 0;
    bool indeterminate_ = false;
};

void print_graph() {
    const char form = g_opt.call_graph;
    switch (form) {
    case 'n': out("Call graph suppressed\n\n"); return;
    case 'f': out("Call graph: (fully expanded)\n\n"); break;
    case 'c': out("Call graph (critical paths only):\n\n"); break;
    default: out("Call graph: (short form)\n\n"); break;
    }
    GraphPrinter printer(form);
    for (CallNode *top : gs().roots->children) printer.root(top);
    out("\n");
}

// ---- Frame symbols ---------------------------------------------------------------------

class FrameSymbols {
public:
    explicit FrameSymbols(LinkSymbol *frame) : frame_(frame) {}

    // The symbol prefix + function name, when something refers to it and it
    // is still undefined, is defined at the node's offset in the frame psect.
    void make(CallNode *n) {
        if (!n->func || is_set(n)) return;
        n->flags |= CG_FRAME_DONE;
        const FrameConfig &conf = gs().conf;
        const std::string name = std::string((n->flags & CG_ARG) ? conf.arg_prefix : conf.auto_prefix) + n->func->name;
        LinkSymbol *s = reference(name.c_str(), n->func);
        if (!s) return;
        if (made_.count(s)) {
            alert_report(376, name);
            return;
        }
        if (sym_kind(s) != KIND_UNDEFINED) return;
        sym_define_undefined(s, frame_, n->offset);
        made_.insert(s);
    }

    // Every node laid out, once: those below the roots, and those below
    // functions of groups that no root calls (the group's walk laid them out).
    void from_roots() {
        const uint32_t id = ++gs().walk_id;
        std::vector<CallNode *> stack;
        auto start = [&](CallNode *n) {
            if (n->visit == id || !(n->flags & (CG_REACHED | CG_ROOTS))) return;
            n->visit = id;
            stack.push_back(n);
        };
        for (const auto &group : gs().groups)
            for (LinkSymbol *s : group) start(function_nodes(s).arg);
        start(gs().roots);
        while (!stack.empty()) {
            CallNode *n = stack.back();
            stack.pop_back();
            make(n);
            for (auto it = n->children.rbegin(); it != n->children.rend(); ++it) {
                CallNode *c = *it;
                if (c->visit == id || !(c->flags & CG_REACHED)) continue;
                c->visit = id;
                stack.push_back(c);
            }
        }
    }

    // A function no root reaches: its blocks start at 0. Returns the larger
    // of its two sizes.
    uint32_t unreached(LinkSymbol *s) {
        FuncGraph *f = graph_of(s);
        if (!f || ((f->arg->flags | f->autos->flags) & (CG_ROOTS | CG_REACHED))) return 0;
        uint32_t largest = 0;
        for (CallNode *n : {f->arg, f->autos}) {
            if (!n->size) continue;
            make(n);
            largest = std::max(largest, n->size);
        }
        if (largest) alert_report(f->has_roots ? 473 : 520, s->name);
        return largest;
    }

private:
    // The symbol of that name: in the global table, else in the function's
    // own module.
    static LinkSymbol *reference(const char *name, const LinkSymbol *func) {
        if (LinkSymbol *s = sym_lookup(name, 0)) return s;
        if (InputRecord *m = module_record(func->input_index, func->module_index)) {
            for (LinkSymbol *s : m->locals)
                if (std::strcmp(s->name, name) == 0) return s;
        }
        return nullptr;
    }

    LinkSymbol *frame_;
    std::set<const LinkSymbol *> made_;
};

// ---- Writing the graph back (-R) ----------------------------------------------------------

void put_name(std::vector<uint8_t> &b, const char *name) { b.insert(b.end(), name, name + std::strlen(name) + 1); }

void put_entry(std::vector<uint8_t> b) { rec_add(REC_FNINFO, b.data(), static_cast<unsigned>(b.size())); }

void write_edges(const LinkSymbol *s, const CallNode *from, uint8_t call, uint8_t indirect) {
    for (const CallNode *c : from->children) {
        if (c->func == s) continue;
        std::vector<uint8_t> b;
        if (is_set(c)) {
            b.push_back(indirect);
            put_name(b, s->name);
            b.resize(b.size() + 2);
            put16(b.data() + b.size() - 2, c->set);
        } else {
            b.push_back(call);
            put_name(b, s->name);
            put_name(b, c->func ? c->func->name : "");
        }
        put_entry(std::move(b));
    }
}

void write_back() {
    const FrameConfig &conf = gs().conf;
    rec_flush();
    if (conf.given && conf.psect[0]) {
        std::vector<uint8_t> b;
        put_name(b, conf.psect);
        put_name(b, conf.auto_prefix);
        put_name(b, conf.arg_prefix);
        if (b.size() <= REC_MAX_BODY) rec_write(REC_FNCONF, static_cast<unsigned>(b.size()), b.data());
        else alert_report(2102, REC_FNCONF);
    }
    for (LinkSymbol *s : sym_slots()) {
        if (!s || sym_namespace(s->flags) || !graph_of(s)) continue;
        const FuncGraph *f = graph_of(s);
        if (f->autos->size || f->arg->size) {
            std::vector<uint8_t> b{FI_SIZES};
            put_name(b, s->name);
            b.resize(b.size() + 8);
            put32(b.data() + b.size() - 8, f->autos->size);
            put32(b.data() + b.size() - 4, f->arg->size);
            put_entry(std::move(b));
        }
        write_edges(s, f->autos, FI_CALL, FI_INDCALL);
        write_edges(s, f->arg, FI_ARGCALL, FI_INDARG);
    }
    for (const CallNode *r : gs().roots->children) {
        std::vector<uint8_t> b{FI_ROOT};
        put_name(b, r->func ? r->func->name : "");
        put_entry(std::move(b));
    }
    rec_flush();
}

// ---- Records ---------------------------------------------------------------------------

// One FNINFO sub-record; false when the rest of the record cannot be read.
bool fninfo_entry(LinkCursor &cur) {
    const uint32_t code = cur.byte();
    const bool own_roots = g_opt.call_roots;  // -K: every function with sizes is its own root
    switch (code) {
    case FI_CALL:
    case FI_ARGCALL: {
        const char *caller_name = cur.name();
        const char *callee_name = cur.name();
        if (cur.short_read || own_roots) break;
        LinkSymbol *caller = known(caller_name), *callee = known(callee_name);
        if (!caller) alert_report(468, caller_name);
        if (!callee) alert_report(468, callee_name);
        if (!caller || !callee) break;
        FuncGraph &from = function_nodes(caller);
        add_child(code == FI_CALL ? from.autos : from.arg, function_nodes(callee).arg);
        break;
    }
    case FI_INDCALL:
    case FI_INDARG: {
        const char *name = cur.name();
        const uint32_t set = cur.u16();
        if (cur.short_read || own_roots) break;
        LinkSymbol *s = known(name);
        if (!s) {
            alert_report(466, name);
            break;
        }
        FuncGraph &f = function_nodes(s);
        add_child(code == FI_INDCALL ? f.autos : f.arg, set_node(set));
        break;
    }
    case FI_ADDRTAKEN: {
        const char *name = cur.name();
        if (cur.short_read) break;
        LinkSymbol *s = known(name);
        if (!s) {
            alert_report(467, name);
            break;
        }
        add_child(set_node(s->signature)->children[0], function_nodes(s).arg);
        break;
    }
    case FI_SIZES: {
        const char *name = cur.name();
        const uint32_t autos = cur.u32();
        const uint32_t args = cur.u32();
        if (cur.short_read) break;
        LinkSymbol *s = known(name);
        if (!s) {
            alert_report(470, name);
            if (own_roots) alert_report(469, name);
            break;
        }
        FuncGraph &f = function_nodes(s);
        f.autos->size = std::max(f.autos->size, autos);
        f.arg->size = std::max(f.arg->size, args);
        if (own_roots) add_root(s);
        break;
    }
    case FI_ROOT: {
        const char *name = cur.name();
        if (cur.short_read || own_roots) break;
        if (LinkSymbol *s = known(name)) add_root(s);
        else alert_report(469, name);
        break;
    }
    case FI_SETLINK: {
        const uint32_t set = cur.u16();
        const uint32_t included = cur.u16();
        if (cur.short_read) break;
        add_child(set_node(set), set_node(included));
        break;
    }
    case FI_LEVELROOT: {
        const char *first_name = cur.name();
        const char *root_name = cur.name();
        if (cur.short_read) break;
        LinkSymbol *first = known(first_name), *root = known(root_name);
        if (!root) alert_report(469, root_name);
        if (!first) alert_report(465, first_name);
        if (!root || !first) break;
        const uint16_t index = add_root(root);
        FuncGraph &f = function_nodes(first);
        f.has_roots = true;
        if (std::find(f.roots.begin(), f.roots.end(), index) == f.roots.end()) f.roots.push_back(index);
        break;
    }
    default:
        alert_report(375, code);  // its length is unknown: the rest is lost
        return false;
    }
    if (cur.short_read) {
        alert_report(2103, "FNINFO");
        return false;
    }
    return true;
}

}  // namespace

void callgraph_reset() {
    gs() = GraphState();
    gs().roots = new_node(nullptr, CG_ROOTS);
}

const FuncGraph *callgraph_function(const LinkSymbol *func) { return graph_of(func); }

void fninfo_record() {
    RecBody body;
    if (!rec_read_body(body)) return;
    gs().fninfo_seen = true;
    LinkCursor cur(body);
    while (!cur.at_end() && fninfo_entry(cur)) {
    }
}

void fnconf_record() {
    RecBody body;
    if (!rec_read_body(body)) return;
    LinkCursor cur(body);
    const char *names[3];
    for (const char *&n : names) n = cur.name();
    if (cur.short_read) {
        alert_report(2103, "FNCONF");
        return;
    }
    FrameConfig &conf = gs().conf;
    const char **kept[3] = {&conf.psect, &conf.auto_prefix, &conf.arg_prefix};
    for (int k = 0; k < 3; ++k) {
        if (!conf.given) *kept[k] = sc_intern(names[k]);
        else if (std::strcmp(*kept[k], names[k]) != 0) alert_report(475, names[k], *kept[k]);
    }
    conf.given = true;
    if (io_version() >= (3 << 8 | 4) && cur.remaining() >= 2) conf.depth_limit = static_cast<uint16_t>(cur.u16());
}

void fngroup_record() {
    RecBody body;
    if (!rec_read_body(body)) return;
    LinkCursor cur(body);
    const uint32_t number = cur.u16();
    if (cur.short_read) {
        alert_report(2103, "FNGROUP");
        return;
    }
    auto &groups = gs().groups;
    if (groups.size() <= number) groups.resize(number + 1);
    while (!cur.at_end()) {
        const char *name = cur.name();
        if (cur.short_read) {
            alert_report(2103, "FNGROUP");
            return;
        }
        groups[number].push_back(sym_enter(name, SYM_GLOBAL));
    }
}

bool callgraph_end_of_pass1() {
    GraphState &g = gs();
    if (g_opt.relocatable) {
        if (g.fninfo_seen || g.conf.given) write_back();
        return false;
    }
    if (!g.fninfo_seen) return false;
    if (g.conf.given && !g.conf.psect[0]) {
        alert_report(474);
        return false;
    }
    uint32_t total = layout();
    if (g_opt.map) print_graph();
    // Without a frame configuration there is no frame psect to lay out.
    if (!g.conf.given) return false;

    LinkSymbol *frame = sym_enter(g.conf.psect, SYM_PSECT | SYM_GLOBAL);
    PsectRecord *r = frame->rec;
    if (r->alignment > 1 && r->size % r->alignment) r->size = add_sat(r->size, r->alignment - r->size % r->alignment);

    FrameSymbols symbols(frame);
    symbols.from_roots();
    for (LinkSymbol *s : sym_slots())
        if (s && !sym_namespace(s->flags)) total = std::max(total, symbols.unreached(s));
    for (size_t k = 0; k < g_link.records.size(); ++k) {
        for (LinkSymbol *s : g_link.records[k].locals) total = std::max(total, symbols.unreached(s));
        for (InputRecord *m : g_link.lib_modules[k])
            if (m)
                for (LinkSymbol *s : m->locals) total = std::max(total, symbols.unreached(s));
    }

    r->common_size = add_sat(r->common_size, total);
    r->module_size = r->common_size;
    return total != 0;
}
