// The two passes: lines, labels, directives, psects, macros and
// conditional assembly. Pass 1 places every label (instruction sizes never
// depend on values); pass 2 encodes, reports and gathers the object module.
#include <cctype>
#include <cmath>
#include <cstring>
#include <fstream>
#include <set>

#include "asmsyntax.h"
#include "report.h"

namespace vessik {

namespace {

constexpr size_t kMaxLine = 4096;
constexpr size_t kMaxMacroDepth = 64;
constexpr int64_t kMaxUnits = 0x1000000;   // largest offset inside a psect, in its units

std::string_view next_word(std::string_view s, size_t &len) {
    s = trim(s);
    len = 0;
    while (len < s.size() && is_ident_char(s[len])) ++len;
    return s.substr(0, len);
}

bool is_directive(const std::string &w) { return asmIsDirective(w); }

// 24-bit floating constant: the upper three bytes of the 32-bit form, rounded.
uint32_t float24(double d) {
    float f = static_cast<float>(d);
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    uint32_t r = u >> 8;
    if ((u & 0x80) && ((r & 0x7FFFFF) != 0x7FFFFF)) ++r;
    return r & 0xFFFFFF;
}

}  // namespace

Assembler::Assembler(Options opts) : opt(std::move(opts)) {}

bool Assembler::read_source() {
    std::ifstream in(opt.source, std::ios::binary);
    if (!in) {
        alert_report(M_OPEN_SOURCE, opt.source);
        return false;
    }
    // The file is read whole and its lines are pieces of it; a line is
    // cut at a NUL and at kMaxLine characters.
    char buf[1 << 16];
    while (in.read(buf, sizeof buf) || in.gcount() > 0) source_.append(buf, static_cast<size_t>(in.gcount()));
    const std::string_view all(source_);
    unsigned n = 0;
    for (size_t at = 0; at < all.size();) {
        size_t end = all.find('\n', at);
        const size_t next = end == std::string_view::npos ? all.size() : end + 1;
        if (end == std::string_view::npos) end = all.size();
        std::string_view text = all.substr(at, end - at);
        ++n;
        if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
        if (text.size() > kMaxLine) {
            cur_line = n;
            alert_set_position(file_name.c_str(), &cur_line, nullptr, nullptr);
            alert_report(M_LINE_LONG, static_cast<unsigned>(kMaxLine));
            alert_set_position(nullptr, nullptr, nullptr, nullptr);
            text = text.substr(0, kMaxLine);
        }
        if (const size_t nul = text.find('\0'); nul != std::string_view::npos) text = text.substr(0, nul);
        lines_.push_back({at, static_cast<uint32_t>(text.size()), n});
        at = next;
    }
    return true;
}

bool Assembler::room(int64_t units) {
    Psect &p = psects[cur_psect];
    if (p.loc + units <= kMaxUnits) return true;
    error(M_PSECT_FULL, p.name, static_cast<uint32_t>(kMaxUnits));
    return false;
}

void Assembler::emit_word(uint32_t word) {
    if (cur_psect < 0 || !room(1)) return;
    Psect &p = psects[cur_psect];
    if (debug_line_pending) {
        debug_line_pending = false;
        if (pass == 2 && !line_syms.empty()) line_syms.back().second.push_back({debug_line, cur_psect, p.loc});
    }
    uint32_t at = static_cast<uint32_t>(p.loc * p.attrs.delta);
    if (pass == 2) {
        p.bytes[at] = static_cast<uint8_t>(word & 0xFF);
        p.bytes[at + 1] = static_cast<uint8_t>((word >> 8) & 0xFF);
        if (cur_list_) {
            if (cur_list_->nbytes == 0) cur_list_->first_byte = at;
            cur_list_->nbytes += 2;
        }
    }
    p.loc += p.attrs.delta >= 2 ? 1 : 2;
    if (p.loc > p.max_loc) p.max_loc = p.loc;
}

void Assembler::emit_byte(uint8_t b) {
    if (cur_psect < 0 || !room(1)) return;
    Psect &p = psects[cur_psect];
    if (p.attrs.delta >= 2) {
        emit_word(b);
        return;
    }
    if (debug_line_pending) {
        debug_line_pending = false;
        if (pass == 2 && !line_syms.empty()) line_syms.back().second.push_back({debug_line, cur_psect, p.loc});
    }
    uint32_t at = static_cast<uint32_t>(p.loc);
    if (pass == 2) {
        p.bytes[at] = b;
        if (cur_list_) {
            if (cur_list_->nbytes == 0) cur_list_->first_byte = at;
            cur_list_->nbytes += 1;
        }
    }
    p.loc += 1;
    if (p.loc > p.max_loc) p.max_loc = p.loc;
}

void Assembler::add_fixup(uint32_t byte_offset, uint8_t type, const ExprP &e) {
    if (pass != 2 || cur_psect < 0) return;
    Fixup f;
    f.byte_offset = byte_offset;
    f.type = type;
    emit_code(e, f.code);
    f.code.push_back(0);
    psects[cur_psect].fixups.push_back(std::move(f));
}

void Assembler::add_fixup_code(uint32_t byte_offset, uint8_t type, std::vector<uint8_t> code) {
    if (pass != 2 || cur_psect < 0) return;
    psects[cur_psect].fixups.push_back({byte_offset, type, std::move(code)});
}

void Assembler::define_label(const std::string &name) {
    if (cur_psect < 0) {
        error(M_NO_PSECT);
        return;
    }
    Symbol &s = symbols[name];
    s.name = name;
    int64_t loc = psects[cur_psect].loc;
    if (s.kind != SymKind::None && s.kind != SymKind::Extern && s.pass_defined == pass) {
        error(M_REDEFINED, name);
        return;
    }
    if (pass == 2 && s.kind == SymKind::Label && (s.offset != loc || s.psect != cur_psect)) error(M_PHASE, name);
    s.kind = SymKind::Label;
    s.psect = cur_psect;
    s.offset = loc;
    s.pass_defined = pass;
    s.def_line = cur_line;
}

void Assembler::define_value(const std::string &name, std::string_view rest, bool is_set) {
    std::string_view s = rest;
    ExprP e = parse_expr(s);
    if (e && !trim(s).empty()) {
        error(M_SYNTAX, std::string("unexpected text: ") + std::string(trim(s)));
        e = nullptr;
    }
    if (!e) return;
    // A value that folds to a constant now is kept as that constant (so "x set x+1" counts).
    Value v = fold(e);
    Symbol &sym = symbols[name];
    sym.name = name;
    bool clash = sym.kind == SymKind::Label || (sym.kind == SymKind::Equ && sym.pass_defined == pass) ||
                 (sym.kind == SymKind::Set && !is_set);
    if (clash && sym.kind != SymKind::Label && v.known && v.absolute()) {
        // the same constant given again (an equ and a set of one register) is no clash
        Value old = fold(sym.expr);
        if (old.known && old.absolute() && old.k == v.k) clash = false;
    }
    if (clash) {
        error(M_REDEFINED, name);
        return;
    }
    if (v.known && !v.complex) {
        // constant plus linear terms: kept as such, so "$" means the place of the definition
        auto c = make_expr();
        c->op = Op::Const;
        c->value = v.k;
        ExprP sum = c;
        for (auto &[base, coeff] : v.terms) {
            auto leaf = make_expr();
            leaf->op = Op::Base;
            leaf->value = base.is_psect ? base.psect : -1;
            leaf->name = base.name;
            auto scaled = make_expr();
            scaled->op = Op::Mul;
            scaled->a = leaf;
            auto k = make_expr();
            k->op = Op::Const;
            k->value = coeff;
            scaled->b = k;
            auto add = make_expr();
            add->op = Op::Add;
            add->a = sum;
            add->b = coeff == 1 ? ExprP(leaf) : ExprP(scaled);
            sum = add;
        }
        e = sum;
    }
    Symbol &again = symbols[name];
    again.kind = is_set ? SymKind::Set : SymKind::Equ;
    again.expr = e;
    again.pass_defined = pass;
    again.def_line = cur_line;
}

void Assembler::do_psect(std::string_view rest) {
    std::vector<std::string_view> ops = split_operands(rest);
    if (ops.empty() || ops[0].empty()) {
        error(M_SYNTAX, std::string("psect name expected"));
        return;
    }
    std::string name(ops[0]);
    for (char c : name)
        if (!is_ident_char(c)) {
            error(M_SYNTAX, std::string("bad psect name: ") + name);
            return;
        }
    PsectAttrs a;
    a.flags = PF_GLOBAL;
    bool ok = true;
    for (size_t i = 1; i < ops.size(); ++i) {
        std::string_view f = ops[i];
        size_t eq = f.find('=');
        std::string key = to_lower(trim(f.substr(0, eq)));
        std::string_view val = eq == std::string_view::npos ? std::string_view{} : trim(f.substr(eq + 1));
        auto number = [&](uint32_t &out) {
            std::string_view vs = val;
            ExprP e = parse_expr(vs);
            int64_t n = 0;
            if (!e || !trim(vs).empty() || !need_absolute(e, n) || n < 0 || n > 0xFFFFFFFFll) {
                if (e) error(M_SYNTAX, std::string("bad psect flag value: ") + std::string(f));
                ok = false;
                return;
            }
            out = static_cast<uint32_t>(n);
        };
        if (eq == std::string_view::npos) {
            if (key == "global") a.flags |= PF_GLOBAL;
            else if (key == "local") a.flags &= ~PF_GLOBAL;
            else if (key == "abs") a.flags |= PF_ABS;
            else if (key == "ovrld") a.flags |= PF_OVRLD;
            else if (key == "pure") a.flags |= PF_PURE;
            else if (key == "bit") a.flags |= PF_BIT;
            else if (key == "noexec" || key == "inline") {
            } else {
                error(M_PSECT_FLAG_UNKNOWN, std::string(f));
                ok = false;
            }
        } else if (key == "class") {
            a.cls = std::string(val);
        } else if (key == "with") {
            a.with = std::string(val);
        } else if (key == "delta") {
            number(a.delta);
            if (ok && (a.delta < 1 || a.delta > 2)) {
                error(M_OPERAND_RANGE, static_cast<int32_t>(a.delta), 1, 2);
                a.delta = 1;
            }
        } else if (key == "space") {
            number(a.space);
            if (ok && a.space > 255) {
                error(M_OPERAND_RANGE, static_cast<int32_t>(a.space), 0, 255);
                a.space = 0;
            }
        } else if (key == "reloc") {
            number(a.align);
            if (ok && a.align > 0xFFFF) {
                error(M_OPERAND_RANGE, static_cast<int32_t>(a.align), 0, 0xFFFF);
                a.align = 0;
            }
        } else if (key == "size" || key == "limit") {
            number(a.limit);
        } else {
            error(M_PSECT_FLAG_UNKNOWN, std::string(f));
            ok = false;
        }
    }
    if (auto known = psect_index.find(name); known != psect_index.end()) {
        const int i = known->second;
        cur_psect = i;
        if (ops.size() > 1 && ok) {
            if (!psects[i].flags_given) {
                psects[i].attrs = a;
                psects[i].flags_given = true;
            } else if (!(psects[i].attrs == a)) {
                error(M_PSECT_FLAGS, name);
            }
        }
        return;
    }
    psect_index.emplace(name, static_cast<int>(psects.size()));
    Psect p;
    p.name = name;
    p.attrs = a;
    p.flags_given = ops.size() > 1;
    psects.push_back(std::move(p));
    cur_psect = static_cast<int>(psects.size() - 1);
}

void Assembler::do_data(const std::string &which, std::string_view rest) {
    if (cur_psect < 0) {
        error(M_NO_PSECT);
        return;
    }
    std::vector<std::string_view> ops = split_operands(rest);
    if (ops.empty()) {
        error(M_OPERANDS, 1u, 1000u);
        return;
    }
    Psect &p = psects[cur_psect];
    if (which == "ds") {
        std::string_view s = ops[0];
        ExprP e = parse_expr(s);
        int64_t n = 0;
        if (!e) return;
        Value v = fold(e);
        if (!v.known) {
            forward_lines_.insert(cur_line);
            return;
        }
        if (forward_lines_.count(cur_line)) error(M_FORWARD);
        if (!v.absolute()) {
            error(M_NOT_ABSOLUTE);
            return;
        }
        n = v.k;
        if (n < 0 || n > 0x1000000) {
            error(M_OPERAND_RANGE, static_cast<int32_t>(n), 0, 0x1000000);
            return;
        }
        if (debug_line_pending) debug_line_pending = false;
        if (!room(n)) return;
        p.loc += n;
        if (p.loc > p.max_loc) p.max_loc = p.loc;
        return;
    }
    if (which == "fcf") {
        for (auto op : ops) {
            std::string t(op);
            char *end = nullptr;
            double d = std::strtod(t.c_str(), &end);
            if (t.empty() || !end || *end != '\0' || !std::isfinite(d)) {
                error(M_NUMBER, t);
                d = 0;
            }
            uint32_t v = float24(d);
            for (int i = 0; i < 3; ++i) {
                uint8_t b = static_cast<uint8_t>(v >> (8 * i));
                if (p.attrs.delta >= 2) emit_word((chip.family == FAM_QEL12 ? 0x800u : 0x3400u) | b);
                else emit_byte(b);
            }
        }
        return;
    }
    bool words = which == "dw";
    for (auto op : ops) {
        if (!words && op.size() >= 2 && op.front() == '"' && op.back() == '"') {
            for (size_t i = 1; i + 1 < op.size(); ++i) emit_byte(static_cast<uint8_t>(op[i]));
            continue;
        }
        std::string_view s = op;
        ExprP e = parse_expr(s);
        if (e && !trim(s).empty()) {
            error(M_SYNTAX, std::string("unexpected text: ") + std::string(trim(s)));
            e = nullptr;
        }
        uint32_t at = static_cast<uint32_t>(psects[cur_psect].loc * psects[cur_psect].attrs.delta);
        int64_t val = 0;
        if (e) {
            Value v = fold(e);
            if (v.known && v.absolute()) {
                val = v.k;
                int64_t lo = words ? -32768 : -128, hi = words ? 0xFFFF : 0xFF;
                if (val < lo || val > hi) {
                    if (words) error(M_OPERAND_RANGE, static_cast<int32_t>(val), static_cast<int32_t>(lo), static_cast<int32_t>(hi));
                    else error(M_LITERAL, static_cast<int32_t>(val));
                    val = 0;
                }
            } else if (v.known) {
                add_fixup(at, words ? 0x32 : 0x31, e);
            }
        }
        if (words) {
            if (psects[cur_psect].attrs.delta >= 2) emit_word(static_cast<uint32_t>(val) & 0xFFFF);
            else {
                emit_byte(static_cast<uint8_t>(val & 0xFF));
                emit_byte(static_cast<uint8_t>((val >> 8) & 0xFF));
            }
        } else {
            emit_byte(static_cast<uint8_t>(val & 0xFF));
        }
    }
}

void Assembler::do_callgraph(const std::string &which, std::string_view rest) {
    std::vector<std::string_view> ops = split_operands(rest);
    auto name_ok = [&](std::string_view n) {
        if (n.empty()) return false;
        for (char c : n)
            if (!is_ident_char(c)) return false;
        return true;
    };
    auto number = [&](std::string_view t, uint32_t max, uint32_t &out) {
        std::string_view s = t;
        ExprP e = parse_expr(s);
        int64_t v = 0;
        if (!e || !trim(s).empty() || !need_absolute(e, v)) return false;
        if (v < 0 || v > static_cast<int64_t>(max)) {
            error(M_OPERAND_RANGE, static_cast<int32_t>(v), 0, static_cast<int32_t>(max));
            return false;
        }
        out = static_cast<uint32_t>(v);
        return true;
    };
    struct Shape { const char *name; uint8_t code; const char *args; };   // n name, s u16, l u32
    static const Shape kShapes[] = {
        {"fncall", 1, "nn"}, {"fnarg", 2, "nn"}, {"fnindir", 3, "ns"}, {"fnaddr", 4, "n"},
        {"fnsize", 5, "nll"}, {"fnroot", 6, "n"}, {"fnindarg", 7, "ns"}, {"fnsetlink", 8, "ss"},
        {"fnlevelroot", 9, "nn"},
    };
    if (which == "fnconf") {
        if (ops.size() < 3 || ops.size() > 4 || !name_ok(ops[0])) {
            error(M_OPERANDS, 3u, 4u);
            return;
        }
        uint32_t depth = 0;
        if (ops.size() == 4 && !number(ops[3], 0xFFFF, depth)) return;
        if (pass != 2) return;
        have_fnconf = true;
        fnconf_names = {std::string(ops[0]), std::string(ops[1]), std::string(ops[2])};
        fnconf_depth = depth;
        fnconf_depth_given = ops.size() == 4;
        return;
    }
    if (which == "fngroup") {
        uint32_t group = 0;
        if (ops.size() < 2) {
            error(M_OPERANDS, 2u, 1000u);
            return;
        }
        if (!number(ops[0], 0xFFFF, group)) return;
        std::vector<std::string> names;
        for (size_t i = 1; i < ops.size(); ++i) {
            if (!name_ok(ops[i])) {
                error(M_SYNTAX, std::string("function name expected: ") + std::string(ops[i]));
                return;
            }
            names.emplace_back(ops[i]);
        }
        if (pass == 2) fngroups.push_back({group, std::move(names)});
        return;
    }
    for (const Shape &sh : kShapes) {
        if (which != sh.name) continue;
        size_t n = std::strlen(sh.args);
        if (ops.size() != n) {
            error(M_OPERANDS, static_cast<unsigned>(n), static_cast<unsigned>(n));
            return;
        }
        FnInfo fi;
        fi.code = sh.code;
        for (size_t i = 0; i < n; ++i) {
            if (sh.args[i] == 'n') {
                if (!name_ok(ops[i])) {
                    error(M_SYNTAX, std::string("function name expected: ") + std::string(ops[i]));
                    return;
                }
                fi.names.emplace_back(ops[i]);
            } else {
                uint32_t v = 0;
                if (!number(ops[i], sh.args[i] == 's' ? 0xFFFF : 0xFFFFFFFF, v)) return;
                fi.numbers.push_back(v);
                fi.widths.push_back(sh.args[i] == 's' ? 2 : 4);
            }
        }
        if (pass == 2) fninfo.push_back(std::move(fi));
        return;
    }
}

bool Assembler::conditional(const std::string &w, std::string_view rest) {
    bool outer = cond_.empty() || cond_.back().active;
    auto eval = [&](bool &out) {
        std::string_view s = rest;
        ExprP e = parse_expr(s);
        out = false;
        if (!e) return;
        if (!trim(s).empty()) {
            error(M_SYNTAX, std::string("unexpected text: ") + std::string(trim(s)));
            return;
        }
        Value v = fold(e);
        if (!v.known) {
            forward_lines_.insert(cur_line);
            return;
        }
        if (forward_lines_.count(cur_line)) error(M_FORWARD);
        if (!v.absolute()) {
            error(M_NOT_ABSOLUTE);
            return;
        }
        out = v.k != 0;
    };
    if (w == "if") {
        bool val = false;
        if (outer) eval(val);
        cond_.push_back({outer && val, !outer || val, outer, false});
        return true;
    }
    if (cond_.empty()) {
        error(M_COND_NESTING, w);
        return true;
    }
    CondState &c = cond_.back();
    if (w == "elsif") {
        if (c.else_seen) error(M_COND_NESTING, w);
        bool val = false;
        if (c.parent && !c.taken) eval(val);
        c.active = c.parent && !c.taken && val;
        if (c.active) c.taken = true;
        return true;
    }
    if (w == "else") {
        if (c.else_seen) error(M_COND_NESTING, w);
        c.active = c.parent && !c.taken;
        c.taken = true;
        c.else_seen = true;
        return true;
    }
    cond_.pop_back();   // endif
    return true;
}

bool Assembler::directive(const std::string &w, std::string_view rest, const std::string &label) {
    if (w == "psect") {
        do_psect(rest);
    } else if (w == "global" || w == "extern") {
        for (auto n : split_operands(rest)) {
            if (n.empty() || !is_ident_start(n[0])) {
                error(M_SYNTAX, std::string("name expected: ") + std::string(n));
                continue;
            }
            Symbol &s = symbols[std::string(n)];
            s.name = std::string(n);
            s.global = true;
        }
    } else if (w == "db" || w == "dw" || w == "ds" || w == "fcf") {
        do_data(w, rest);
    } else if (w == "org") {
        if (cur_psect < 0 || !(psects[cur_psect].attrs.flags & PF_ABS)) {
            error(M_ORG);
            return true;
        }
        std::string_view s = rest;
        ExprP e = parse_expr(s);
        if (!e) return true;
        Value v = fold(e);
        if (!v.known) {
            forward_lines_.insert(cur_line);
            return true;
        }
        if (forward_lines_.count(cur_line)) error(M_FORWARD);
        if (!v.absolute() || v.k < 0 || v.k > kMaxUnits) {
            error(M_NOT_ABSOLUTE);
            return true;
        }
        psects[cur_psect].loc = v.k;
        if (v.k > psects[cur_psect].max_loc) psects[cur_psect].max_loc = v.k;
    } else if (w == "end") {
        std::string_view s = trim(rest);
        if (!s.empty()) {
            ExprP e = parse_expr(s);
            if (e) {
                start_expr = e;
                have_start = true;
            }
        }
        ended_ = true;
    } else if (w == "processor") {
        std::string name(trim(rest));
        if (chip.family == FAM_NONE) {
            opt.chip = name;
            setup_chip();
        } else if (!name.empty() && to_lower(name) != to_lower(chip.name)) {
            error(M_PROCESSOR, name, chip.name);
        }
    } else if (w == "opt" || w == "title" || w == "subtitle" || w == "list" || w == "nolist" || w == "page") {
        // listing controls only
    } else if (w == "file") {
        std::string_view s = trim(rest);
        if (s.size() >= 2 && s.front() == '"' && s.back() == '"') s = s.substr(1, s.size() - 2);
        debug_file = std::string(s);
        if (pass == 2) line_syms.push_back({debug_file, {}});
    } else if (w == "line") {
        std::string_view s = rest;
        if (trim(s) == "#") {
            // The lines that follow are the assembly file's own: no source
            // line of the file named last belongs to them.
            debug_line_pending = false;
            return true;
        }
        ExprP e = parse_expr(s);
        int64_t n = 0;
        if (e && need_absolute(e, n) && n >= 0) {
            debug_line = static_cast<unsigned>(n);
            debug_line_pending = true;
        }
    } else if (w == "signat") {
        std::vector<std::string_view> ops = split_operands(rest);
        if (ops.size() != 2 || ops[0].empty() || !is_ident_start(ops[0][0])) {
            error(M_OPERANDS, 2u, 2u);
            return true;
        }
        std::string_view s = ops[1];
        ExprP e = parse_expr(s);
        int64_t v = 0;
        if (e && need_absolute(e, v)) {
            if (v < 0 || v > 0xFFFF) error(M_OPERAND_RANGE, static_cast<int32_t>(v), 0, 0xFFFF);
            else if (pass == 2) signats.push_back({std::string(ops[0]), static_cast<uint32_t>(v)});
        }
    } else if (w == "dabs") {
        std::vector<std::string_view> ops = split_operands(rest);
        if (ops.size() != 3) {
            error(M_OPERANDS, 3u, 3u);
            return true;
        }
        int64_t v[3] = {0, 0, 0};
        for (int i = 0; i < 3; ++i) {
            std::string_view s = ops[i];
            ExprP e = parse_expr(s);
            if (!e || !need_absolute(e, v[i])) return true;
            if (v[i] < 0 || v[i] > (i == 0 ? 255 : 0xFFFFFFFFll)) {
                error(M_OPERAND_RANGE, static_cast<int32_t>(v[i]), 0, i == 0 ? 255 : 0x7FFFFFFF);
                return true;
            }
        }
        if (pass == 2)
            reserves.push_back({static_cast<uint32_t>(v[0]), static_cast<uint32_t>(v[1]), static_cast<uint32_t>(v[2])});
    } else if (w.rfind("fn", 0) == 0) {
        do_callgraph(w, rest);
    } else if (w == "endm") {
        error(M_ENDM);
    } else if (w == "equ" || w == "set" || w == "macro") {
        if (label.empty()) error(M_SYNTAX, std::string("name expected before ") + w);
    } else {
        return false;
    }
    return true;
}

void Assembler::process_line(const std::vector<SourceLine> &lines, size_t &i) {
    const SourceLine &sl = lines[i];
    cur_line = sl.line;
    std::string_view s = strip_comment(text_of(sl));
    bool col0 = !s.empty() && !std::isspace(static_cast<unsigned char>(s[0]));
    bool active = cond_.empty() || cond_.back().active;

    // Conditionals are looked at even while lines are skipped.
    {
        size_t len;
        std::string_view w = next_word(s, len);
        std::string lw = to_lower(w);
        if (lw == "if" || lw == "elsif" || lw == "else" || lw == "endif") {
            std::string_view rest = trim(s).substr(len);
            if (!active && lw == "if") {
                cond_.push_back({false, true, false, false});
                return;
            }
            conditional(lw, rest);
            return;
        }
    }
    if (!active) return;

    std::string label;
    // Labels with colons, any number of them.
    for (;;) {
        std::string_view t = trim(s);
        size_t len;
        std::string_view w = next_word(t, len);
        if (len == 0 || !is_ident_start(w[0])) break;
        std::string_view after = t.substr(len);
        if (!after.empty() && after[0] == ':') {
            define_label(std::string(w));
            s = after.substr(1);
            col0 = false;
            continue;
        }
        break;
    }
    std::string_view t = trim(s);
    if (t.empty()) return;
    size_t len;
    std::string_view w = next_word(t, len);
    if (len == 0 || !is_ident_start(w[0])) {
        error(M_SYNTAX, std::string("mnemonic expected: ") + std::string(t));
        return;
    }
    std::string word(w);
    std::string rest_text(t.substr(len));
    std::string_view rest = rest_text;
    // "name equ/set/macro ..."
    size_t len2;
    std::string second = to_lower(next_word(rest, len2));
    if (second == "equ" || second == "set") {
        define_value(word, trim(rest).substr(len2), second == "set");
        return;
    }
    if (second == "macro") {
        // Collect the body up to endm.
        Macro m;
        m.line = sl.line;
        size_t j = i + 1;
        for (; j < lines.size(); ++j) {
            size_t l3;
            std::string first = to_lower(next_word(strip_comment(text_of(lines[j])), l3));
            if (first == "endm") break;
            m.body.push_back(lines[j]);
        }
        if (j >= lines.size()) {
            error(M_MACRO_OPEN, word);
            i = lines.size() - 1;
        } else {
            i = j;
        }
        macros[word] = std::move(m);
        return;
    }
    std::string lower = to_lower(word);
    bool known = macros.count(word) || is_directive(lower) || is_mnemonic(lower);
    if (!known && col0) {
        // a label without its colon at the start of the line
        define_label(word);
        t = trim(rest);
        if (t.empty()) return;
        w = next_word(t, len);
        if (len == 0 || !is_ident_start(w[0])) {
            error(M_SYNTAX, std::string("mnemonic expected: ") + std::string(t));
            return;
        }
        word = std::string(w);
        rest_text = std::string(t.substr(len));
        rest = rest_text;
        lower = to_lower(word);
    }
    auto mac = macros.find(word);
    if (mac != macros.end()) {
        for (auto &active_name : expanding_) {
            if (active_name == word) {
                error(M_MACRO_RECURSION, word);
                return;
            }
        }
        if (expanding_.size() >= kMaxMacroDepth) {
            error(M_MACRO_DEPTH, static_cast<unsigned>(kMaxMacroDepth));
            return;
        }
        expanding_.push_back(word);
        std::vector<SourceLine> body = mac->second.body;   // the table may change while it runs
        size_t k = 0;
        unsigned saved = cur_line;
        process_lines(body, k, true);
        cur_line = saved;
        expanding_.pop_back();
        return;
    }
    if (directive(lower, rest, label)) return;
    if (chip.family == FAM_NONE && is_mnemonic(lower)) {
        if (!no_chip_reported_) error(M_NO_CHIP);
        no_chip_reported_ = true;
        return;
    }
    if (!assemble_instruction(lower, rest)) error(M_UNKNOWN_MNEMONIC, word);
}

void Assembler::process_lines(const std::vector<SourceLine> &lines, size_t &i, bool in_macro) {
    for (; i < lines.size() && !ended_; ++i) {
        line_pagesel = false;
        line_skip = false;
        line_paged = !in_macro && lines[i].paged;
        // the listing's lines are kept only when a listing is written
        bool top = !in_macro && pass == 2 && !opt.listing.empty();
        const bool active_before = cond_.empty() || cond_.back().active;
        if (top) {
            listing_.push_back({});
            ListLine &l = listing_.back();
            l.line = lines[i].line;
            l.text = text_of(lines[i]);
            l.psect = cur_psect;
            l.loc = cur_psect >= 0 ? psects[cur_psect].loc : 0;
            cur_list_ = &l;
        }
        process_line(lines, i);
        if (top) {
            ListLine &l = listing_.back();
            if (l.nbytes) {
                // the line's code may have started in a psect the line itself selected
                l.psect = cur_psect;
                l.loc = static_cast<int64_t>(l.first_byte) / (cur_psect >= 0 ? psects[cur_psect].attrs.delta : 1);
                l.has_addr = true;
            }
            // A line of a branch not assembled; the lines that open and
            // close the branch are not part of it.
            l.skipped = !active_before && !(cond_.empty() || cond_.back().active);
            cur_list_ = nullptr;
        }
        // "pagesel x; btfsc ...; goto x": the skip leaves the page bits alone.
        pagesel_just_before = line_pagesel || (line_skip && pagesel_just_before);
    }
}

void Assembler::run_pass(int p) {
    pass = p;
    for (Psect &ps : psects) ps.loc = 0;
    cur_psect = -1;
    cond_.clear();
    expanding_.clear();
    ended_ = false;
    pagesel_just_before = false;
    debug_line_pending = false;
    no_chip_reported_ = false;
    for (auto &[name, s] : symbols)
        if (s.kind == SymKind::Set) s.pass_defined = 0;
    size_t i = 0;
    process_lines(lines_, i, false);
    if (!cond_.empty()) {
        cur_line = lines_.empty() ? 0 : lines_.back().line;
        error(M_COND_OPEN);
    }
}

}  // namespace vessik
