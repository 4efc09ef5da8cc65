// Code-rule coverage: generated C programs that use every operator at every
// type (signed and unsigned char, int, short long and long, float, double in
// both sizes, pointers to RAM and to program memory, bit variables and
// bit-fields) through every way of reaching a value (named objects,
// parameters and autos, structure members directly and through a pointer,
// arrays and pointers indexed by variables, tables in program memory), with
// conversions between every pair of types and calls with arguments and
// results of each type. Each program is built by the staged korrin on one
// chip of each family, optimised and not; the build must report no error
// (712: no code rule matches), and the program runs in the simulator, where
// every computed value is checked against the same expression folded by the
// compiler from constants.
//
// A program records the number of its first failed check in cov_fail (two
// bytes) and sets cov_done to 0xA5 at its end. The Qel12 chips are small: a
// unit (one type's operators, conversions, ...) is a program of its own
// there, and its statements are spread over the ways of reaching a value in
// rotation; on the Qel14 families every destination form gets every
// operator, in programs split the same way.
//
// A program runs in every test run on the families listed as ready for it;
// elsewhere only with the end-to-end suite (QEL_E2E=ON), until the code
// rules cover it there (it still reports 712 or fails a check).
//
// Set QEL_COVERAGE_KEEP to a directory to keep the generated programs there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <iterator>
#include <vector>

#include "e2e_matrix.h"
#include "sim.h"
#include "testsupport.h"

namespace coverage_tests {

namespace fs = std::filesystem;
using namespace qeltest;

namespace {

struct CType {
    const char *tag;   // prefix of the unit's names
    const char *name;  // the C type
    bool is_signed;
    bool is_float;
    unsigned size;  // bytes
    const char *a;  // the first value (X operands)
    const char *b;  // the second value (Y operands): small and positive, a valid shift count
};

// Values chosen so that sums carry and differences borrow across every byte.
const CType kTypes[] = {
    {"sc", "signed char", true, false, 1, "-100", "3"},
    {"uc", "unsigned char", false, false, 1, "0xFE", "3"},
    {"si", "int", true, false, 2, "-1234", "3"},
    {"ui", "unsigned int", false, false, 2, "0xBEFE", "3"},
    {"sm", "short long", true, false, 3, "-70000", "3"},
    {"um", "unsigned short long", false, false, 3, "0xA1FFFE", "3"},
    {"sl", "long", true, false, 4, "-123456", "3"},
    {"ul", "unsigned long", false, false, 4, "0xC3FFFFFE", "3"},
    {"ft", "float", true, true, 4, "6.5", "0.25"},
    {"db", "double", true, true, 3, "12.75", "0.25"},
};

// The text of one program under construction.
struct Writer {
    std::ostringstream decl;  // file-scope declarations
    std::ostringstream body;  // statements of the current function
    std::ostringstream funcs; // finished functions
    std::ostringstream main_body;  // statements of main itself, before the calls
    std::vector<std::string> calls;  // functions main calls, in order
    unsigned checks = 0;

    // A check: `cond` must hold after the statements before it.
    void check(const std::string &cond) { body << "    CK(" << ++checks << ", " << cond << ");\n"; }
    void stmt(const std::string &s) { body << "    " << s << ";\n"; }
    // The current statements become main's own.
    void finish_main() {
        main_body << body.str();
        body.str("");
    }
    void finish_function(const std::string &head, const std::string &name) {
        funcs << head << "\n{\n" << body.str() << "}\n\n";
        body.str("");
        if (!name.empty()) calls.push_back(name);
    }
    std::string text() const {
        std::ostringstream t;
        t << "volatile unsigned int cov_fail;\nvolatile unsigned char cov_done;\n"
             "#define CK(n, c) do { if (!(c) && cov_fail == 0) cov_fail = (n); } while (0)\n\n"
          << decl.str() << "\n" << funcs.str() << "void main(void)\n{\n" << main_body.str();
        for (const std::string &c : calls) t << "    " << c << ";\n";
        t << "    cov_done = 0xA5;\n    for (;;)\n        ;\n}\n";
        return t.str();
    }
};

// The ways of reaching a value of a unit's type. X forms hold the first
// value, Y forms the second; destinations are written and read back.
struct Forms {
    std::vector<std::string> x, y, dest;
};

Forms forms_of(const CType &t) {
    const std::string p = t.tag;
    return {
        {p + "_ga", "a", p + "_s.a", p + "_p->a", p + "_arr[" + p + "_i0]", "*" + p + "_q", p + "_tab[" + p + "_i0]",
         p + "_cp[" + p + "_i0]"},
        {p + "_gb", "b", p + "_s.b", p + "_p->b", p + "_arr[" + p + "_i1]", p + "_q[" + p + "_i1]",
         p + "_tab[" + p + "_i1]", "*" + p + "_cpb", std::string("(") + t.name + ")" + t.b},
        {p + "_gr", "r", p + "_s.r", p + "_p->r", p + "_arr[" + p + "_i2]", p + "_q[" + p + "_i2]"},
    };
}

// The value of an expression in the type: the whole expression converted.
std::string cast(const CType &t, const std::string &v) { return std::string("((") + t.name + ")(" + v + "))"; }

// Which of a unit's forms a Qel12 program reaches its values through, when
// the whole unit would not fit the data memory beside a float routine: the
// first four (named objects, parameters, a member directly and through a
// pointer) or the other four (arrays and pointers indexed by variables,
// tables in program memory). A program declares and sets only their objects.
// Where even the first four outgrow the data memory (four-byte floats), the
// named objects and parameters ("Named") and the members ("Member") are
// programs of their own (the binary operators only).
enum class Reach { All, Direct, Indirect, Named, Member };

// The declarations of a unit's objects.
void declare_unit(Writer &w, const CType &t, Reach reach = Reach::All) {
    const std::string p = t.tag, n = t.name;
    if (reach != Reach::Indirect && reach != Reach::Member)
        w.decl << n << " " << p << "_ga = " << t.a << ", " << p << "_gb = " << t.b << ", " << p << "_gr;\n";
    if (reach != Reach::Indirect && reach != Reach::Named)
        w.decl << "struct " << p << "_str { unsigned char pad; " << n << " a, b, r; } " << p << "_s;\n"
               << "struct " << p << "_str *" << p << "_p;\n";
    if (reach != Reach::All && reach != Reach::Indirect) return;
    w.decl << n << " " << p << "_arr[3];\n"
           << n << " *" << p << "_q;\n"
           << "const " << n << " " << p << "_tab[2] = {" << t.a << ", " << t.b << "};\n"
           << "const " << n << " *" << p << "_cp;\n"
           << "const " << n << " *" << p << "_cpb;\n"
           << "unsigned char " << p << "_i0, " << p << "_i1 = 1, " << p << "_i2 = 2;\n";
}

// Sets the unit's objects to their values (run at the start of each function
// of the unit, as the checks write over them).
std::string setup(const CType &t, Reach reach = Reach::All) {
    const std::string p = t.tag;
    if (reach == Reach::Named) return "";
    if (reach == Reach::Direct || reach == Reach::Member) return p + "_p = &" + p + "_s; " + p + "_s.a = " + t.a + "; " + p + "_s.b = " + t.b;
    if (reach == Reach::Indirect)
        return p + "_q = " + p + "_arr; " + p + "_cp = " + p + "_tab; " + p + "_cpb = &" + p + "_tab[1]; " + p +
               "_arr[0] = " + t.a + "; " + p + "_arr[1] = " + t.b;
    return p + "_p = &" + p + "_s; " + p + "_q = " + p + "_arr; " + p + "_cp = " + p + "_tab; " + p + "_cpb = &" + p +
           "_tab[1]; " + p + "_s.a = " + p + "_arr[0] = " + t.a + "; " + p + "_s.b = " + p + "_arr[1] = " + t.b;
}

struct Op {
    const char *op;
    bool integer_only;
};
const Op kBinary[] = {{"+", false}, {"-", false}, {"*", false}, {"/", false}, {"%", true},
                      {"&", true},  {"|", true},  {"^", true},  {"<<", true}, {">>", true}};
const char *const kCompare[] = {"==", "!=", "<", "<=", ">", ">="};

// Operators, compound assignments, comparisons, increments and unary
// operators at the unit's type. `full`: every destination gets every
// operator; otherwise the forms take turns. `part` 0 writes only the
// binary operators and their compound forms, 1 only the rest, -1 both,
// 2 only the comparisons, 3 the rest after the comparisons, 4 of the rest
// only the comparisons and conditions, 5 only the unary operators and the
// increments.
// `reach`: the forms used (Qel12, the unit declared with the same; the
// caller declares `_i2` for Reach::Direct and `_gr` for Reach::Indirect).
// `only`, when not empty, names the operators written (and `suffix` the
// function's name suffix): binary ones, comparisons, "&&" for the
// conditions, unary ones, "++" for the increments ("++1", "++2": only the
// first or the second destination's). The binary operators written are
// those of kBinary from `from` to before `to` (the others keep their turns).
void arithmetic_unit(Writer &w, const CType &t, bool full, int part = -1, Reach reach = Reach::All,
                     const std::vector<std::string> &only = {}, const std::string &suffix = "_ops",
                     unsigned from = 0, unsigned to = std::size(kBinary)) {
    Forms f = forms_of(t);
    if (reach == Reach::Direct) {
        f.x.resize(4);
        f.y.erase(f.y.begin() + 4, f.y.end() - 1);
        f.dest.resize(4);
    } else if (reach == Reach::Indirect) {
        f.x.erase(f.x.begin(), f.x.begin() + 4);
        f.y.erase(f.y.begin(), f.y.begin() + 4);
        // Two forms apart are two objects (arr[i2] and q[i2] are one).
        f.dest = {f.dest[4], f.dest[5], f.dest[0], f.dest[1]};
    } else if (reach == Reach::Named || reach == Reach::Member) {
        const unsigned k = reach == Reach::Named ? 0 : 2;
        f.x = {f.x[k], f.x[k + 1]};
        f.y = {f.y[k], f.y[k + 1], f.y.back()};
        f.dest = {f.dest[k], f.dest[k + 1]};
    }
    const std::string A = cast(t, t.a), B = cast(t, t.b);
    unsigned turn = 0;
    auto pick = [&](const std::vector<std::string> &v, unsigned k) { return v[k % v.size()]; };
    w.body << "    " << t.name << " r;\n";
    w.stmt(setup(t, reach));
    for (unsigned k = 0; k < std::size(kBinary); ++k) {
        const Op &op = kBinary[k];
        if (op.integer_only && t.is_float) continue;
        if (!only.empty() && std::find(only.begin(), only.end(), op.op) == only.end()) continue;
        const std::string expect = cast(t, A + " " + op.op + " " + B);
        const unsigned ndest = full ? f.dest.size() : 1;
        if (k < from || k >= to) {
            turn += ndest;
            continue;
        }
        for (unsigned d = 0; d < ndest; ++d, ++turn) {
            const std::string D = pick(f.dest, turn), X = pick(f.x, turn), Y = pick(f.y, turn + 1);
            w.stmt(D + " = " + X + " " + op.op + " " + Y);
            w.check(D + " == " + expect);
            // The compound form, and the destination as an operand.
            const std::string D2 = pick(f.dest, turn + 1);
            w.stmt(D2 + " = " + pick(f.x, turn + 2));
            w.stmt(D2 + " " + op.op + "= " + pick(f.y, turn + 3));
            w.check(D2 + " == " + expect);
        }
    }
    const std::string p = t.tag;
    // The parameters are forms of the named objects only: elsewhere the
    // functions take none (their room is the data memory a float routine
    // needs on Qel12).
    const bool with_params = reach == Reach::All || reach == Reach::Direct || reach == Reach::Named;
    const std::string params = with_params ? std::string("(") + t.name + " a, " + t.name + " b)" : "(void)";
    const std::string args = with_params ? "(" + A + ", " + B + ")" : "()";
    // A part of the unit: the operators above, or the rest below (the
    // forms keep their turns either way).
    if (part >= 0) {
        if (part == 0) w.finish_function("void " + p + suffix + params, p + suffix + args);
        w.body.str("");
        w.body << "    " << t.name << " r;\n";
        w.stmt(setup(t, reach));
    }
    // Comparisons as conditions (both ways round) and as values.
    const bool compares = part != 5, changes = part != 4;
    auto named = [&only](const std::string &op) {
        return only.empty() || std::find(only.begin(), only.end(), op) != only.end();
    };
    std::vector<std::string> compare_ops;
    for (const char *cmp : kCompare)
        if (compares && named(cmp)) compare_ops.push_back(cmp);
    for (const std::string &cmp : compare_ops) {
        for (unsigned d = 0; d < (full ? 3u : 1u); ++d, ++turn) {
            const std::string X = pick(f.x, turn), Y = pick(f.y, turn + 1);
            const std::string want = std::string("(") + A + " " + cmp + " " + B + ")";
            const std::string want2 = std::string("(") + B + " " + cmp + " " + A + ")";
            w.stmt(std::string("if (") + X + " " + cmp + " " + Y + ") " + t.tag + "_i2 = 2; else " + t.tag + "_i2 = 3");
            w.check(std::string(t.tag) + "_i2 == (" + want + " ? 2 : 3)");
            w.stmt(std::string("if (") + Y + " " + cmp + " " + X + ") " + t.tag + "_i2 = 2; else " + t.tag + "_i2 = 3");
            w.check(std::string(t.tag) + "_i2 == (" + want2 + " ? 2 : 3)");
            w.stmt(std::string("uc_cmp = ") + X + " " + cmp + " " + Y);
            w.check("uc_cmp == " + want);
        }
    }
    if (part == 2) {
        w.finish_function("void " + p + "_ops2" + params, p + "_ops2" + args);
        return;
    }
    if (part == 3) {
        w.body.str("");
        w.body << "    " << t.name << " r;\n";
        w.stmt(setup(t, reach));
    }
    // Conditions joined by && and ||, and ! of a value.
    if (compares && named("&&")) {
        w.stmt(std::string(t.tag) + "_i2 = 2");
        const std::string X = pick(f.x, turn), Y = pick(f.y, turn + 1), D = pick(f.dest, turn);
        w.stmt(std::string("uc_cmp = ") + X + " < " + Y + " && " + Y + " != 0");
        w.check("uc_cmp == (" + A + " < " + B + " && " + B + " != 0)");
        w.stmt(std::string("uc_cmp = ") + X + " > " + Y + " || !" + X);
        w.check("uc_cmp == (" + A + " > " + B + " || !" + A + ")");
        w.stmt(D + " = " + X);
        w.stmt(std::string("if (!") + D + ") uc_cmp = 4; else uc_cmp = 5");
        w.check("uc_cmp == (!" + A + " ? 4 : 5)");
    }
    // Unary operators.
    std::vector<std::string> unary = {"-", "+"};
    if (!t.is_float) unary.push_back("~");
    if (!changes) unary.clear();
    for (const std::string &u : unary) {
        if (!named(u)) continue;
        for (unsigned d = 0; d < (full ? 2u : 1u); ++d, ++turn) {
            const std::string D = pick(f.dest, turn), X = pick(f.x, turn + 1);
            w.stmt(D + " = " + u + X);
            w.check(D + " == " + cast(t, u + A));
        }
    }
    // Increments and decrements, as statements and as values.
    for (unsigned d = 0; changes && d < (full ? f.dest.size() : 2u); ++d, ++turn) {
        if (!named("++") && !named("++" + std::to_string(d + 1))) continue;
        // E two forms on: the neighbouring forms s.r and p->r (and arr[i2]
        // and q[i2]) are one object, and E = D++ must not change it twice.
        const std::string D = pick(f.dest, turn), E = pick(f.dest, turn + 2);
        w.stmt(D + " = " + A);
        w.stmt("++" + D);
        w.check(D + " == " + cast(t, A + " + 1"));
        w.stmt(D + "--");
        w.stmt(D + "--");
        w.check(D + " == " + cast(t, A + " - 1"));
        w.stmt(E + " = " + D + "++");
        w.check(E + " == " + cast(t, A + " - 1") + " && " + D + " == " + A);
        w.stmt(E + " = --" + D);
        w.check(E + " == " + cast(t, A + " - 1"));
    }
    if (part == 0) {
        w.body.str("");
        return;
    }
    const std::string last = part < 0 ? "_ops" : "_ops2";
    w.finish_function("void " + p + last + params, p + last + args);
}

// Conversions from the unit's type into every type of `all`, from its forms
// in turn, and (with `into_bit`) into a bit.
// `reach`: the forms read (the unit declared with the same).
void conversion_unit(Writer &w, const CType &t, const std::vector<CType> &all, bool into_bit = true,
                     const std::string &suffix = "_conv", Reach reach = Reach::All) {
    Forms f = forms_of(t);
    if (reach == Reach::Direct) f.x.resize(4);
    if (reach == Reach::Indirect) f.x.erase(f.x.begin(), f.x.begin() + 4);
    w.body << "    " << t.name << " r;\n";
    w.stmt(setup(t, reach));
    w.stmt("r = 0");
    unsigned turn = 0;
    for (const CType &u : all) {
        for (unsigned k = 0; k < 2; ++k, ++turn) {
            const std::string &X = f.x[turn % f.x.size()];
            w.stmt(std::string("cv.") + u.tag + " = " + X);
            w.check(std::string("cv.") + u.tag + " == " + cast(u, cast(t, t.a)));
        }
    }
    // Into a bit and from a constant of every size.
    if (into_bit) {
        w.stmt(std::string("cv_bit = ") + f.x[1]);
        w.check("cv_bit == 1");
    }
    w.finish_function(std::string("void ") + t.tag + suffix + "(" + t.name + " a, " + t.name + " b)",
                      std::string(t.tag) + suffix + "(" + cast(t, t.a) + ", " + cast(t, t.b) + ")");
}

// Calls with arguments and results of the unit's type.
void call_unit(Writer &w, const CType &t) {
    const std::string p = t.tag, n = t.name, A = cast(t, t.a), B = cast(t, t.b);
    w.funcs << n << " " << p << "_sub(" << n << " x, " << n << " y)\n{\n    return x - y;\n}\n\n"
            << n << " " << p << "_mix(unsigned char c, " << n << " x, long l, " << n << " *px)\n{\n"
            << "    *px = x;\n    return x + c + (" << n << ")l;\n}\n\n";
    w.stmt(setup(t));
    w.stmt(p + "_gr = " + p + "_sub(" + p + "_p->a, " + p + "_arr[" + p + "_i1])");
    w.check(p + "_gr == " + cast(t, A + " - " + B));
    w.stmt(p + "_s.r = " + p + "_sub(" + p + "_tab[" + p + "_i0], " + B + ") + " + p + "_sub(" + B + ", " + A + ")");
    w.check(p + "_s.r == " + cast(t, cast(t, A + " - " + B) + " + " + cast(t, B + " - " + A)));
    w.stmt(p + "_arr[2] = " + p + "_mix(2, " + p + "_cp[" + p + "_i0], -1L, &" + p + "_gr)");
    w.check(p + "_arr[2] == " + cast(t, A + " + 2 + " + cast(t, "-1L")) + " && " + p + "_gr == " + A);
    w.stmt("if (" + p + "_sub(" + p + "_ga, " + p + "_gb) < " + p + "_gb) uc_cmp = 6; else uc_cmp = 7");
    w.check("uc_cmp == (" + cast(t, A + " - " + B) + " < " + B + " ? 6 : 7)");
    w.finish_function("void " + p + "_calls(void)", p + "_calls()");
}

// Calls with arguments and results of a float type on Qel12, made by main
// itself: main, a function of the unit and the float routine it calls fill
// the return stack. The parts fit the data memory apart (`which`):
// 1 results assigned (on four bytes, through the named objects only) and
// two results added, 2 arguments of several types (stored by `mix`: the
// conversions and operators of the other units beside the call would
// outgrow the data memory), 3 a result compared, 4 (four bytes) a result
// assigned to a member.
void q12_float_call_unit(Writer &w, const CType &t, int which, bool wide) {
    const std::string p = t.tag, n = t.name, A = cast(t, t.a), B = cast(t, t.b);
    const Reach reach = which == 2   ? Reach::Indirect
                        : which == 4 ? Reach::Member
                        : which == 3 || wide ? Reach::Named
                                             : Reach::Direct;
    declare_unit(w, t, reach);
    if (which == 2) {
        w.decl << n << " " << p << "_gr;\nunsigned char " << p << "_mc;\nlong " << p << "_ml;\n";
        w.funcs << n << " " << p << "_mix(unsigned char c, " << n << " x, long l, " << n << " *px)\n{\n"
                << "    *px = x;\n    " << p << "_mc = c;\n    " << p << "_ml = l;\n    return x;\n}\n\n";
    } else {
        w.funcs << n << " " << p << "_sub(" << n << " x, " << n << " y)\n{\n    return x - y;\n}\n\n";
    }
    if (reach != Reach::Named) w.stmt(setup(t, reach));
    if (which == 4 || (which == 1 && !wide)) {
        w.stmt(p + "_s.r = " + p + "_sub(" + p + "_p->a, " + p + "_s.b)");
        w.check(p + "_s.r == " + cast(t, A + " - " + B));
    }
    if (which == 1) {
        w.stmt(p + "_gr = " + p + "_sub(" + p + "_ga, " + B + ") + " + p + "_sub(" + B + ", " + A + ")");
        w.check(p + "_gr == " + cast(t, cast(t, A + " - " + B) + " + " + cast(t, B + " - " + A)));
    }
    if (which == 2) {
        w.stmt(p + "_arr[2] = " + p + "_mix(2, " + p + "_cp[" + p + "_i0], -1L, &" + p + "_gr)");
        w.check(p + "_arr[2] == " + A + " && " + p + "_gr == " + A + " && " + p + "_mc == 2 && " + p +
                "_ml == -1");
    }
    if (which == 3) {
        w.stmt("if (" + p + "_sub(" + p + "_ga, " + p + "_gb) < " + p + "_gb) uc_cmp = 6; else uc_cmp = 7");
        w.check("uc_cmp == (" + cast(t, A + " - " + B) + " < " + B + " ? 6 : 7)");
    }
    w.finish_main();
}

// Pointers to RAM and to program memory: arithmetic, comparisons,
// increments, differences, arrays of pointers in program memory read
// through a pointer, and two-byte values read through a program-memory
// pointer.
void pointer_unit(Writer &w) {
    w.decl << "unsigned char pt_buf[6] = {1, 2, 3, 4, 5, 6};\n"
              "unsigned int pt_wbuf[3] = {0x1234, 0xABCD, 7};\n"

              "unsigned char *pt_a, *pt_b;\n"
              "unsigned int *pt_w;\n"
              "unsigned char *pt_arr[2];\n"
              "unsigned char pt_i = 1;\n"
              "int pt_d;\n"
              "unsigned int pt_v;\n"
              "const unsigned char pt_rom[4] = {10, 20, 30, 40};\n"
              "struct pt_node { unsigned char v; struct pt_node *next; const unsigned char *rp; } pt_n1, pt_n2, *pt_np1;\n";
    w.stmt("pt_a = pt_buf; pt_b = &pt_buf[4]");
    w.check("*pt_a == 1 && pt_a[pt_i] == 2 && *(pt_b - 1) == 4");
    w.stmt("pt_d = pt_b - pt_a");
    w.check("pt_d == 4");
    w.check("pt_a < pt_b && pt_b > pt_a && pt_a != pt_b && !(pt_a == pt_b) && pt_a <= pt_a && pt_b >= pt_a");
    w.stmt("pt_a++; ++pt_a; pt_b--; pt_a += pt_i; pt_b -= 1");
    w.check("*pt_a == 4 && *pt_b == 3 && pt_a - pt_b == 1");
    w.stmt("*pt_a++ = 9; *--pt_b = 8");
    w.check("pt_buf[3] == 9 && pt_buf[1] == 8 && *pt_a == 5");
    w.stmt("pt_w = pt_wbuf; pt_v = pt_w[pt_i]; pt_w++");
    w.check("pt_v == 0xABCD && *pt_w == 0xABCD && pt_w - pt_wbuf == 1");
    w.stmt("*pt_w += 0x0101");
    w.check("pt_wbuf[1] == 0xACCE");
    w.stmt("pt_arr[pt_i] = &pt_buf[5]; pt_arr[0] = 0");
    w.check("*pt_arr[pt_i] == 6 && pt_arr[0] == 0 && !pt_arr[0] && pt_arr[1]");
    w.stmt("pt_n1.v = 1; pt_n2.v = 2; pt_n1.next = &pt_n2; pt_n2.next = 0; pt_np1 = &pt_n1; pt_n2.rp = &pt_rom[3]");
    w.stmt("pt_np1 = pt_np1->next");
    w.check("pt_np1->v == 2 && pt_np1->next == 0 && *pt_np1->rp == 40");
    w.stmt("pt_np1->v += pt_n1.v + 3");
    w.check("pt_n2.v == 6");
    w.finish_function("void pt_ops(void)", "pt_ops()");
}

// Values in program memory read through pointers: bytes and two-byte values
// indexed by a variable, arrays of pointers in program memory, and a byte
// member changed through a structure pointer by a value read through it too.
void rom_unit(Writer &w) {
    w.decl << "const unsigned char pr_rom[4] = {10, 20, 30, 40};\n"
              "const unsigned int pr_wrom[3] = {0x1111, 0xBEEF, 0x8001};\n"
              "const unsigned long pr_lrom[2] = {0x12345678, 0xCAFEF00D};\n"
              "const char *const pr_names[3] = {\"ab\", \"cd\", \"ef\"};\n"
              "const unsigned char *pt_r;\n"
              "const unsigned int *pt_wr;\n"
              "const unsigned long *pr_lr;\n"
              "const char *const *pt_np;\n"
              "const char *pt_s;\n"
              "unsigned char pr_i = 1;\n"
              "unsigned int pt_v;\n"
              "unsigned long pr_l;\n"
              "struct pr_pair { unsigned char lo, hi; } pr_pair, *pr_pp;\n";
    w.stmt("pt_r = pr_rom; pt_r += pr_i");
    w.check("*pt_r == 20 && pt_r[pr_i] == 30 && pt_r[-1] == 10");
    w.stmt("pt_wr = pr_wrom; pt_v = pt_wr[pr_i]");
    w.check("pt_v == 0xBEEF");
    w.stmt("pt_wr++; pt_v = *pt_wr + pt_wr[1]");
    w.check("pt_v == (unsigned int)(0xBEEF + 0x8001)");
    w.stmt("pt_np = pr_names; pt_s = pt_np[pr_i]");
    w.check("pt_s[0] == 'c' && pt_s[1] == 'd' && pt_s[2] == 0");
    w.stmt("pt_s = *(pt_np + 2)");
    w.check("*pt_s == 'e'");
    w.stmt("pt_s = pr_names[pr_i + 1]");
    w.check("pt_s[1] == 'f'");
    w.stmt("pr_lr = pr_lrom; pr_l = pr_lr[pr_i]");
    w.check("pr_l == 0xCAFEF00D");
    w.stmt("pr_l = pr_lrom[pr_i - 1] + pr_lr[pr_i]");
    w.check("pr_l == 0x12345678 + 0xCAFEF00D");
    w.stmt("pr_pair.lo = 5; pr_pair.hi = 200; pr_pp = &pr_pair; pr_pp->hi += pr_pp->lo + 3");
    w.check("pr_pair.hi == 208 && pr_pair.lo == 5");
    w.stmt("pr_pp->lo ^= pr_pp->hi & 0x1F");
    w.check("pr_pair.lo == 21");
    w.finish_function("void pr_ops(void)", "pr_ops()");
}

// Bit variables and bit-fields, directly and through a pointer.
void bit_unit(Writer &w) {
    w.decl << "bit bt_x, bt_y;\n"
              "struct bt_fields { unsigned lo : 3; unsigned mid : 4; unsigned top : 1; signed char c; } bt_f, *bt_p;\n"
              "unsigned char bt_v = 5, bt_u;\n";
    w.stmt("bt_x = 1; bt_y = 0");
    w.check("bt_x && !bt_y");
    w.stmt("bt_y = bt_x; bt_x = !bt_x");
    w.check("!bt_x && bt_y && bt_x != bt_y");
    w.stmt("bt_x = bt_v; bt_u = bt_x + bt_y");
    w.check("bt_x == 1 && bt_u == 2");
    w.stmt("bt_x = bt_v & 2");
    w.check("!bt_x");
    w.stmt("if (bt_x || bt_y) bt_u = 3; else bt_u = 4");
    w.check("bt_u == 3");
    w.stmt("bt_p = &bt_f; bt_f.lo = 5; bt_f.mid = 9; bt_f.top = 1; bt_f.c = -3");
    w.check("bt_f.lo == 5 && bt_f.mid == 9 && bt_f.top == 1 && bt_f.c == -3");
    w.stmt("bt_p->lo += 2; bt_p->mid = bt_p->mid + bt_v; bt_p->top ^= 1");
    w.check("bt_p->lo == 7 && bt_f.mid == 14 && bt_f.top == 0");
    w.stmt("bt_f.lo++; bt_p->mid |= 1; bt_f.mid &= 7; bt_u = bt_p->lo + bt_f.mid");
    w.check("bt_f.lo == 0 && bt_f.mid == 7 && bt_u == 7");
    w.stmt("bt_f.mid = bt_v * 3; bt_p->lo = bt_v - 6");
    w.check("bt_f.mid == 15 && bt_f.lo == 7 && bt_f.top == 0");
    w.stmt("bt_x = bt_f.top; bt_f.top = bt_y");
    w.check("!bt_x && bt_f.top && bt_f.lo < bt_f.mid && bt_p->mid > bt_v");
    w.finish_function("void bt_ops(void)", "bt_ops()");
}

struct Program {
    std::string name;
    std::vector<std::string> families;  // empty: all
    std::vector<std::string> options;   // further korrin options
    std::function<void(Writer &)> write;
    std::vector<std::string> ready = {};  // families where it runs always
};

void common_decls(Writer &w) { w.decl << "unsigned char uc_cmp;\n"; }

// Families where a Qel12 program of the type `tag` runs always: the types
// listed in `ready`.
std::vector<std::string> ready_on_qel12(const std::string &tag, const std::vector<std::string> &ready) {
    if (std::find(ready.begin(), ready.end(), tag) == ready.end()) return {};
    return {"qel12"};
}

// A float type's operators and calls on Qel12: beside the float routines
// the unit fits the program and data memory only in parts. The additive
// operators ("_add"), the multiplicative ones ("_mul"), the comparisons and
// conditions ("_cmp"), the unary operators and increments ("_inc"), each
// through the first four forms and, in a second program ("2"), through the
// others; the calls programs of their own ("_calls" to "_calls4"). Parts
// that still outgrow the chip are split further: the comparisons and the
// increments in two halves ("b"), the unary operators ("_neg") apart from
// the increments, and on four bytes the binary operators through the named
// objects and parameters and ("3") through the members, and the division
// apart ("_div").
struct FloatPart {
    const char *suffix;
    int part;
    std::vector<std::string> ops;
    Reach reach;
};

// `wide`: the type has four bytes (double with --double=32).
void q12_float_units(std::vector<Program> &out, const std::string &name, const CType &t,
                     const std::vector<std::string> &options, bool wide = false) {
    const std::vector<std::string> cmp_a = {"==", "!=", "<"}, cmp_b = {"<=", ">", ">=", "&&"};
    const std::vector<FloatPart> parts =
        wide ? std::vector<FloatPart>{{"_add", 0, {"+", "-"}, Reach::Named},
                                             {"_add3", 0, {"+", "-"}, Reach::Member},
                                             {"_add2", 0, {"+", "-"}, Reach::Indirect},
                                             {"_mul", 0, {"*", "/"}, Reach::Named},
                                             {"_mul3", 0, {"*"}, Reach::Member},
                                             {"_div3", 0, {"/"}, Reach::Member},
                                             {"_mul2", 0, {"*"}, Reach::Indirect},
                                             {"_div2", 0, {"/"}, Reach::Indirect},
                                             {"_cmp", 4, {}, Reach::Direct},
                                             {"_cmp2", 4, cmp_a, Reach::Indirect},
                                             {"_cmpb2", 4, cmp_b, Reach::Indirect},
                                             {"_neg", 5, {"-", "+"}, Reach::Direct},
                                             {"_inc", 5, {"++1"}, Reach::Direct},
                                             {"_incb", 5, {"++2"}, Reach::Direct},
                                             {"_neg2", 5, {"-", "+"}, Reach::Indirect},
                                             {"_inc2", 5, {"++1"}, Reach::Indirect},
                                             {"_incb2", 5, {"++2"}, Reach::Indirect}}
                    : std::vector<FloatPart>{{"_add", 0, {"+", "-"}, Reach::Direct},
                                             {"_add2", 0, {"+", "-"}, Reach::Indirect},
                                             {"_mul", 0, {"*", "/"}, Reach::Direct},
                                             {"_mul2", 0, {"*", "/"}, Reach::Indirect},
                                             {"_cmp", 4, {}, Reach::Direct},
                                             {"_cmp2", 4, cmp_a, Reach::Indirect},
                                             {"_cmpb2", 4, cmp_b, Reach::Indirect},
                                             {"_inc", 5, {}, Reach::Direct},
                                             {"_neg2", 5, {"-", "+"}, Reach::Indirect},
                                             {"_inc2", 5, {"++1"}, Reach::Indirect},
                                             {"_incb2", 5, {"++2"}, Reach::Indirect}};
    for (const FloatPart &part : parts) {
        out.push_back({name + part.suffix, {"qel12"}, options, [&t, part](Writer &w) {
                           common_decls(w);
                           declare_unit(w, t, part.reach);
                           if (part.reach == Reach::Direct)
                               w.decl << "unsigned char " << t.tag << "_i2 = 2;\n";
                           else if (part.reach == Reach::Indirect)
                               w.decl << t.name << " " << t.tag << "_gr;\n";
                           arithmetic_unit(w, t, false, part.part, part.reach, part.ops);
                       },
                       {"qel12"}});
    }
    for (int which = 1; which <= (wide ? 4 : 3); ++which) {
        const std::string n = name + "_calls" + (which > 1 ? std::to_string(which) : "");
        out.push_back({n, {"qel12"}, options, [&t, which, wide](Writer &w) {
                           common_decls(w);
                           q12_float_call_unit(w, t, which, wide);
                       },
                       {"qel12"}});
    }
}

std::vector<Program> programs() {
    std::vector<Program> out;
    // Qel12: one program per type and per further unit; the conversions
    // into the integer types and into the floating types are programs of
    // their own (the float routines need the data memory).
    const std::vector<CType> integers(std::begin(kTypes), std::begin(kTypes) + 8);
    const std::vector<CType> floats(std::begin(kTypes) + 8, std::end(kTypes));
    for (const CType &t : kTypes) {
        std::vector<std::string> fam = {"qel12"};
        if (t.is_float) {
            q12_float_units(out, std::string("q12_") + t.tag, t, {});
        } else {
            // The integer units outgrow the program memory in one piece:
            // the operators, then the comparisons and the rest with calls.
            // Words and wider split further: the operators in groups, the
            // comparisons, the rest, the calls.
            const bool bytes = std::string(t.tag) == "sc" || std::string(t.tag) == "uc";
            const bool word = std::string(t.tag) == "ui";
            if (bytes || word) {
                out.push_back({std::string("q12_") + t.tag, fam, {}, [&t](Writer &w) {
                                   common_decls(w);
                                   declare_unit(w, t);
                                   arithmetic_unit(w, t, false, 0);
                               },
                               ready_on_qel12(t.tag, {"sc", "uc", "ui"})});
            } else {
                // The operators of the wider types in four programs: the
                // run-time routines of each group need data memory besides
                // the unit's objects.
                const struct {
                    const char *suffix;
                    std::vector<std::string> ops;
                    std::vector<std::string> ready;
                } groups[] = {
                    {"", {"+", "-", "*"}, {"si", "sm", "um", "sl", "ul"}},
                    {"_div", {"/", "%"}, {"si", "sm", "um", "ul"}},
                    {"_logic", {"&", "|", "^"}, {"si", "sm", "um", "sl", "ul"}},
                    {"_shift", {"<<", ">>"}, {"si", "sm", "um", "sl", "ul"}},
                };
                for (const auto &g : groups) {
                    const std::string suffix = g.suffix, fn = suffix.empty() ? "_ops" : suffix;
                    const std::vector<std::string> ops = g.ops;
                    // The division routines of long need the room of all
                    // the forms' objects: the first four forms, then ("2")
                    // the others.
                    std::vector<Reach> reaches = {Reach::All};
                    if (suffix == "_div" && std::string(t.tag) == "sl") reaches = {Reach::Direct, Reach::Indirect};
                    for (Reach reach : reaches) {
                        const std::string n =
                            std::string("q12_") + t.tag + suffix + (reach == Reach::Indirect ? "2" : "");
                        out.push_back({n, fam, {}, [&t, ops, fn, reach](Writer &w) {
                                           common_decls(w);
                                           declare_unit(w, t, reach);
                                           if (reach == Reach::Direct)
                                               w.decl << "unsigned char " << t.tag << "_i2 = 2;\n";
                                           else if (reach == Reach::Indirect)
                                               w.decl << t.name << " " << t.tag << "_gr;\n";
                                           arithmetic_unit(w, t, false, 0, reach, ops, fn);
                                       },
                                       reach == Reach::All ? ready_on_qel12(t.tag, g.ready) : fam});
                    }
                }
            }
            // The comparisons of the wider types, and the rest, apart.
            const bool wide = !bytes && !word;
            out.push_back({std::string("q12_") + t.tag + "_cmp", fam, {}, [&t, bytes, wide](Writer &w) {
                               common_decls(w);
                               declare_unit(w, t);
                               arithmetic_unit(w, t, false, wide ? 2 : 1);
                               if (bytes) call_unit(w, t);
                           },
                           ready_on_qel12(t.tag, {"sc", "uc", "si", "ui", "sm", "um", "sl", "ul"})});
            if (wide)
                out.push_back({std::string("q12_") + t.tag + "_unary", fam, {}, [&t](Writer &w) {
                                   common_decls(w);
                                   declare_unit(w, t);
                                   arithmetic_unit(w, t, false, 3);
                               },
                               ready_on_qel12(t.tag, {"si", "sm", "um", "sl", "ul"})});
            if (!bytes)
                out.push_back({std::string("q12_") + t.tag + "_calls", fam, {}, [&t](Writer &w) {
                                   common_decls(w);
                                   declare_unit(w, t);
                                   call_unit(w, t);
                               },
                               ready_on_qel12(t.tag, {"si", "ui", "sm", "um", "sl", "ul"})});
        }
        for (bool to_float : {false, true}) {
            const std::vector<CType> &into = to_float ? floats : integers;
            const std::string suffix = to_float ? "_convf" : "_conv";
            // Into the floats: two conversions into each, from the first
            // four forms, so the unit declares only their objects (the
            // float routine's frame needs the room). From a float into the
            // integers: a routine for each integer type fills the program
            // memory, and the forms the data memory, so four programs of
            // four types and four forms each ("_conv" to "_conv4").
            struct Part {
                Reach reach;
                std::vector<CType> into;
            };
            std::vector<Part> parts = {{to_float ? Reach::Direct : Reach::All, into}};
            if (t.is_float && !to_float) {
                const std::vector<CType> narrow(into.begin(), into.begin() + 4), wide(into.begin() + 4, into.end());
                parts = {{Reach::Direct, narrow}, {Reach::Indirect, narrow}, {Reach::Direct, wide}, {Reach::Indirect, wide}};
            }
            for (unsigned k = 0; k < parts.size(); ++k) {
                const std::string name = std::string("q12_") + t.tag + suffix + (k ? std::to_string(k + 1) : "");
                const Part part = parts[k];
                const bool into_bit = !to_float && k == 0;
                out.push_back({name, fam, {}, [&t, part, into_bit, suffix](Writer &w) {
                                   common_decls(w);
                                   declare_unit(w, t, part.reach);
                                   w.decl << "union { ";
                                   for (const CType &u : kTypes) w.decl << u.name << " " << u.tag << "; ";
                                   w.decl << "} cv;\nbit cv_bit;\n";
                                   conversion_unit(w, t, part.into, into_bit, suffix, part.reach);
                               },
                               {"qel12"}});
            }
        }
    }
    q12_float_units(out, "q12_db32", kTypes[9], {"--double=32"}, true);
    out.push_back({"q12_ptr", {"qel12"}, {}, [](Writer &w) { pointer_unit(w); }, {"qel12"}});
    out.push_back({"rom", {}, {}, [](Writer &w) { rom_unit(w); }, {"qel12", "qel14", "qel14e"}});
    // Qel14 and Qel14E: every destination form gets every operator. As on
    // Qel12, a type's units are programs of their own: the operators, then
    // the comparisons and the rest with calls (floating types in one
    // program), and the conversions into the integer types and into the
    // floating types.
    const std::vector<std::string> q14 = {"qel14", "qel14e"};
    for (const CType &t : kTypes) {
        // The operators, then the comparisons and the rest with calls: the
        // floating ones, each a run-time call, outgrow the program memory
        // in one piece.
        if (t.is_float || t.size <= 2) {
            out.push_back({std::string("q14_") + t.tag, q14, {}, [&t](Writer &w) {
                               common_decls(w);
                               declare_unit(w, t);
                               arithmetic_unit(w, t, true, 0);
                           },
                           q14});
        } else {
            // The operators on three and four bytes outgrow the program
            // memory in one piece: + - * / %, then & | ^ << >>.
            out.push_back({std::string("q14_") + t.tag, q14, {}, [&t](Writer &w) {
                               common_decls(w);
                               declare_unit(w, t);
                               arithmetic_unit(w, t, true, 0, Reach::All, {}, "_ops", 0, 5);
                           },
                           q14});
            out.push_back({std::string("q14_") + t.tag + "_bits", q14, {}, [&t](Writer &w) {
                               common_decls(w);
                               declare_unit(w, t);
                               arithmetic_unit(w, t, true, 0, Reach::All, {}, "_ops", 5);
                           },
                           q14});
        }
        out.push_back({std::string("q14_") + t.tag + "_cmp", q14, {}, [&t](Writer &w) {
                           common_decls(w);
                           declare_unit(w, t);
                           arithmetic_unit(w, t, true, 1);
                           call_unit(w, t);
                       },
                       q14});
        for (bool to_float : {false, true}) {
            const std::vector<CType> &into = to_float ? floats : integers;
            const std::string suffix = to_float ? "_convf" : "_conv";
            out.push_back({std::string("q14_") + t.tag + suffix, q14, {}, [&t, into, to_float, suffix](Writer &w) {
                               common_decls(w);
                               declare_unit(w, t);
                               w.decl << "union { ";
                               for (const CType &u : kTypes) w.decl << u.name << " " << u.tag << "; ";
                               w.decl << "} cv;\nbit cv_bit;\n";
                               conversion_unit(w, t, into, !to_float, suffix);
                           },
                           // Every conversion runs always.
                           q14});
        }
    }
    out.push_back({"q14_db32", q14, {"--double=32"}, [](Writer &w) {
                       common_decls(w);
                       declare_unit(w, kTypes[9]);
                       arithmetic_unit(w, kTypes[9], true, 0);
                   },
                   q14});
    out.push_back({"q14_db32_cmp", q14, {"--double=32"}, [](Writer &w) {
                       common_decls(w);
                       declare_unit(w, kTypes[9]);
                       arithmetic_unit(w, kTypes[9], true, 4);
                       call_unit(w, kTypes[9]);
                   },
                   q14});
    // The rest of four-byte double outgrows the program memory beside the
    // comparisons: the unary operators and the increments apart.
    out.push_back({"q14_db32_inc", q14, {"--double=32"}, [](Writer &w) {
                       common_decls(w);
                       declare_unit(w, kTypes[9]);
                       arithmetic_unit(w, kTypes[9], true, 5);
                   },
                   q14});
    out.push_back({"q14_ptr_bits", q14, {}, [](Writer &w) {
                       pointer_unit(w);
                       bit_unit(w);
                   }, q14});
    out.push_back({"q12_bits", {"qel12"}, {}, [](Writer &w) { bit_unit(w); }, {"qel12"}});
    return out;
}

struct Case {
    const Program *program;
    const char *chip;
    const char *family;
    bool optimise;
};

const std::vector<Program> &all_programs() {
    static const std::vector<Program> p = programs();
    return p;
}

std::vector<Case> all_cases() {
    static const struct {
        const char *chip, *family;
    } chips[] = {{"QL12C20", "qel12"}, {"QL14C80", "qel14"}, {"QL14EC13", "qel14e"}};
    std::vector<Case> cases;
    const std::vector<Program> &programs = all_programs();
    for (size_t i = 0; i < programs.size(); ++i)
        for (size_t k = 0; k < std::size(chips); ++k) {
            const Program &p = programs[i];
            const auto &c = chips[k];
            if (!p.families.empty() && std::find(p.families.begin(), p.families.end(), c.family) == p.families.end())
                continue;
            for (bool opt : e2e_optimisations(i, k)) cases.push_back({&p, c.chip, c.family, opt});
        }
    return cases;
}

std::string case_name(const testing::TestParamInfo<Case> &info) {
    return info.param.program->name + "_" + info.param.chip + (info.param.optimise ? "_opt" : "_noopt");
}

class RuleCoverage : public testing::TestWithParam<Case> {};

TEST_P(RuleCoverage, BuildsAndComputesTheFoldedValues) {
    const Case &c = GetParam();
    Writer w;
    c.program->write(w);
    const std::string text = w.text();
    const std::string file = c.program->name + ".c";
    // Kept also where the program does not run yet, to be built by hand.
    if (const char *keep = std::getenv("QEL_COVERAGE_KEEP")) {
        fs::create_directories(keep);
        write_file(fs::path(keep) / file, text);
    }
    const std::vector<std::string> &ready = c.program->ready;
    if (!QEL_E2E_RUN && std::find(ready.begin(), ready.end(), c.family) == ready.end())
        GTEST_SKIP() << "the coverage programs run with the end-to-end suite (configure with -DQEL_E2E=ON)";
    ScratchDir dir;
    write_file(dir / file, text);
    std::vector<std::string> args = {std::string("--chip=") + c.chip, "--output=intel"};
    if (!c.optimise) args.push_back("--opt=none");
    args.insert(args.end(), c.program->options.begin(), c.program->options.end());
    args.push_back(file);
    RunOptions options;
    options.cwd = dir.path();
    const RunResult build = run_program(stage_program("korrin"), args, options);
    ASSERT_EQ(build.status, 0) << build.out << build.err;
    if (kE2eBuildOnly) return;

    std::string error;
    qelsim::ChipModel chip;
    ASSERT_TRUE(qelsim::load_chip((stage_bin().parent_path() / "dat" / "korrin.ini").string(), c.chip, chip, error))
        << error;
    qelsim::Image image;
    ASSERT_TRUE(qelsim::load_hex((dir / (c.program->name + ".hex")).string(), chip, image, error)) << error;
    qelsim::Symbols symbols;
    ASSERT_TRUE(symbols.load((dir / (c.program->name + ".sym")).string(), error)) << error;
    const auto fail_at = symbols.value("_cov_fail");
    const auto done_at = symbols.value("_cov_done");
    ASSERT_TRUE(fail_at && done_at);
    qelsim::Machine m(chip);
    ASSERT_TRUE(m.load(image, error)) << error;
    qelsim::RunLimits limits;
    limits.max_cycles = 3'000'000;
    const qelsim::Stop stop = m.run(limits);
    EXPECT_EQ(stop, qelsim::Stop::SelfLoop) << m.describe_stop();
    EXPECT_EQ(m.peek(*done_at).value_or(0), 0xA5) << "main did not run to its end: " << m.describe_stop();
    EXPECT_EQ(m.peek_value(*fail_at, 2).value_or(0xFFFF), 0u) << "a check of " << file << " failed";
}

INSTANTIATE_TEST_SUITE_P(Programs, RuleCoverage, testing::ValuesIn(all_cases()), case_name);

}  // namespace

}  // namespace coverage_tests
