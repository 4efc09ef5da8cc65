// vessik: the assembler of the Qel families. One run assembles one source
// into one object module. The run state lives in one `Assembler` record.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vessik {

enum Family : int { FAM_NONE = 0, FAM_QEL12 = 1, FAM_QEL14 = 2, FAM_QEL14E = 3 };

// ---- Expressions ----------------------------------------------------------

enum class Op : uint8_t {
    Const, Name, Dollar, Base,                 // leaves (Base: a psect by index in value, or an external by name)
    Neg, Not, Low, High, HighWord,             // unary
    Add, Sub, Mul, Div, Mod, Shl, Shr, And, Or, Xor,
    Lt, Gt, Le, Ge, Eq, Ne,
};

struct Expr;
using ExprP = std::shared_ptr<const Expr>;
struct Expr {
    Op op = Op::Const;
    int64_t value = 0;
    std::string name;
    ExprP a, b;
};

// A new node (a constant 0). Nodes come from a pool of the run that takes
// freed nodes back: every operand makes and drops a few of them.
std::shared_ptr<Expr> make_expr();

// A relocatable base: a psect (by index) or an external symbol (by name).
struct Base {
    bool is_psect = false;
    int psect = -1;
    std::string name;
    bool operator==(const Base &o) const {
        return is_psect == o.is_psect && psect == o.psect && name == o.name;
    }
};

// The terms of a value, coefficient x base: nearly always none, one or two,
// which are kept in place (a value is made for every operand and every
// part of it that is folded).
class TermList {
public:
    using Term = std::pair<Base, int64_t>;
    size_t size() const { return spilled_ ? spill_.size() : n_; }
    bool empty() const { return size() == 0; }
    Term *begin() { return spilled_ ? spill_.data() : inline_.data(); }
    Term *end() { return begin() + size(); }
    const Term *begin() const { return spilled_ ? spill_.data() : inline_.data(); }
    const Term *end() const { return begin() + size(); }
    Term &operator[](size_t i) { return begin()[i]; }
    const Term &operator[](size_t i) const { return begin()[i]; }
    void push_back(Term t) {
        if (!spilled_ && n_ < inline_.size()) {
            inline_[n_++] = std::move(t);
            return;
        }
        if (!spilled_) {
            spill_.assign(std::make_move_iterator(inline_.begin()), std::make_move_iterator(inline_.begin() + n_));
            spilled_ = true;
        }
        spill_.push_back(std::move(t));
    }
    bool operator==(const TermList &o) const { return std::equal(begin(), end(), o.begin(), o.end()); }

private:
    std::array<Term, 2> inline_{};
    std::vector<Term> spill_;
    uint8_t n_ = 0;
    bool spilled_ = false;
};

// The folded value of an expression: constant + sum of coefficient x base,
// or, when that form does not hold, `complex` (the whole tree stays).
struct Value {
    bool known = true;       // every name it uses is defined (always true in pass 2 or an error was given)
    int64_t k = 0;
    TermList terms;
    bool complex = false;
    bool absolute() const { return !complex && terms.empty(); }
};

// ---- Symbols and psects --------------------------------------------------

enum class SymKind : uint8_t { None, Label, Equ, Set, Extern };

struct Symbol {
    std::string name;
    SymKind kind = SymKind::None;
    bool global = false;
    bool referenced = false;
    int psect = -1;          // labels: psect index
    int64_t offset = 0;      // labels: offset in the psect's units
    ExprP expr;              // equ/set: the defining expression
    unsigned def_line = 0;   // line of the definition (pass 1)
    int pass_defined = 0;    // pass that last defined it
    bool busy = false;       // guard while an equ is being folded
};

enum PsectFlag : uint16_t {
    PF_GLOBAL = 0x10,
    PF_PURE = 0x20,
    PF_OVRLD = 0x40,
    PF_ABS = 0x80,
    PF_BIT = 0x400,
};

struct PsectAttrs {
    uint16_t flags = 0;
    std::string cls;
    uint32_t delta = 1;
    uint32_t space = 0;
    uint32_t align = 0;
    uint32_t limit = 0;
    std::string with;
    bool operator==(const PsectAttrs &o) const = default;
};

// A relocatable field of the output.
struct Fixup {
    uint32_t byte_offset = 0;   // inside the psect's data
    uint8_t type = 0;           // relocation type byte
    std::vector<uint8_t> code;  // the relocation expression, ended by opcode 0
};

struct Psect {
    std::string name;
    PsectAttrs attrs;
    int64_t loc = 0;            // current offset in units
    int64_t max_loc = 0;        // furthest offset reached (units)
    bool flags_given = false;   // declared with flags (a bare "psect name" first uses defaults)
    std::map<uint32_t, uint8_t> bytes;   // byte offset -> value (pass 2)
    std::vector<Fixup> fixups;           // pass 2
};

// ---- Listing ---------------------------------------------------------------

struct ListLine {
    unsigned line = 0;
    std::string_view text;     // in the assembler's source text
    int psect = -1;
    int64_t loc = 0;           // start (units)
    uint32_t first_byte = 0;   // byte offset of its first data byte
    uint32_t nbytes = 0;
    bool has_addr = false;
    bool skipped = false;      // inside a conditional branch that is not assembled
};

// ---- The assembler ------------------------------------------------------

// A line of the source: a piece of the assembler's one source text (a line
// costs a few words, however many blank lines the source holds).
struct SourceLine {
    size_t start = 0;
    uint32_t size = 0;
    unsigned line = 0;
    bool removed = false;   // the optimiser removes it
    bool paged = false;     // a goto/call whose target's page the optimiser knows to be selected
};

struct Macro {
    std::vector<SourceLine> body;
    unsigned line = 0;
};

struct CondState {
    bool active;      // lines of the current branch are assembled
    bool taken;       // some branch was assembled already
    bool parent;      // the enclosing state was active
    bool else_seen;
};

struct ChipDesc {
    std::string name;
    Family family = FAM_NONE;
    uint32_t rom = 0;       // words
    uint32_t banks = 1;
};

struct Options {
    std::string source;
    std::string object;
    std::string listing;
    std::string chip_file;
    std::string chip;
    uint32_t rom = 0;      // -R
    bool rom_given = false;
    bool assembly_out = false;  // -a: the output is the assembly text, checked, not an object
    bool optimise = false;      // -o: lines whose instruction changes nothing are removed
};

class Assembler {
public:
    explicit Assembler(Options opts);
    // Assembles the source and writes the outputs; the exit status.
    int run();

    // ---- used by the instruction and expression modules ----
    Options opt;
    ChipDesc chip;
    int pass = 0;
    std::string file_name;       // for messages
    unsigned cur_line = 0;

    std::vector<Psect> psects;
    int cur_psect = -1;
    std::unordered_map<std::string, Symbol> symbols;
    std::map<std::string, Macro> macros;
    std::unordered_map<std::string, int> psect_index;   // psect name -> index in `psects`

    // Expressions
    ExprP parse_expr(std::string_view &s);
    Value fold(const ExprP &e, int depth = 0);
    void emit_code(const ExprP &e, std::vector<uint8_t> &out, int depth = 0);
    // Operands and names an expression may nest through (3042 beyond). A
    // chain of binary operators ("a+b+c+...") is walked in a loop and does
    // not count; the parser keeps parentheses and unary operators lower.
    static constexpr int kMaxExprDepth = 1000;
    // The code of a relocation expression is cut after this many bytes: it
    // no longer fits a relocation entry (3035 when the object is written).
    static constexpr size_t kMaxExprCode = 1024;
    bool need_absolute(const ExprP &e, int64_t &out, bool allow_forward = false);

    // Output of the current line
    void emit_word(uint32_t word);
    void emit_byte(uint8_t b);
    bool room(int64_t units);   // false (after a message) when the psect would grow too far
    void add_fixup(uint32_t byte_offset, uint8_t type, const ExprP &e);
    void add_fixup_code(uint32_t byte_offset, uint8_t type, std::vector<uint8_t> code);
    int64_t here() const;   // $ in units, -1 when no psect

    // Instructions
    bool assemble_instruction(const std::string &mnem, std::string_view ops);
    static bool is_mnemonic(const std::string &lower);

    // Messages
    template <typename... Args>
    void error(unsigned number, const Args &...args);

    // Object module parts gathered in pass 2
    struct FnInfo {
        uint8_t code;
        std::vector<std::string> names;
        std::vector<uint32_t> numbers;   // u16 or u32 values, in order
        std::vector<uint8_t> widths;     // 2 or 4 per number
    };
    std::vector<FnInfo> fninfo;
    bool have_fnconf = false;
    std::vector<std::string> fnconf_names;
    uint32_t fnconf_depth = 0;
    bool fnconf_depth_given = false;
    std::vector<std::pair<uint32_t, std::vector<std::string>>> fngroups;
    std::vector<std::pair<std::string, uint32_t>> signats;
    struct Reserve { uint32_t space, addr, size; };
    std::vector<Reserve> reserves;
    struct LineSym { unsigned line; int psect; int64_t loc; };
    std::vector<std::pair<std::string, std::vector<LineSym>>> line_syms;   // by file
    std::string debug_file;
    unsigned debug_line = 0;
    bool debug_line_pending = false;
    ExprP start_expr;
    bool have_start = false;

    // pagesel tracking for the page check
    std::string last_pagesel;     // target text of a pagesel just emitted
    bool pagesel_just_before = false;
    bool line_pagesel = false;    // the current line was a pagesel
    bool line_skip = false;       // the current line was a skip: a pagesel before it still counts
    bool line_paged = false;      // the current line's page is known selected (the optimiser removed its pagesel)

private:
    // The values of the equ and set names met while one expression is
    // folded or its code written: a name that the expression reaches on
    // many paths is folded once (values and names do not change meanwhile).
    friend struct FoldSession;
    std::unordered_map<const Symbol *, Value> fold_memo_;
    // ... and of the nodes folded meanwhile (the code walk folds every node
    // it writes; the trees stay alive while a fold is open).
    std::unordered_map<const Expr *, Value> node_memo_;
    int fold_open_ = 0;
    bool fold_too_deep_ = false;   // 3042 given in this fold
    Value fold_node(const ExprP &e, int depth);
    Value combine(Op op, Value a, Value b);

    std::string source_;                   // the source file as read; the lines are pieces of it
    std::vector<SourceLine> lines_;
    std::vector<CondState> cond_;
    std::vector<std::string> expanding_;   // active macro names
    bool ended_ = false;
    std::vector<ListLine> listing_;
    std::set<unsigned> forward_lines_;     // lines whose value was not known in pass 1
    bool no_chip_reported_ = false;
    ListLine *cur_list_ = nullptr;

    std::string_view text_of(const SourceLine &l) const { return std::string_view(source_).substr(l.start, l.size); }
    bool read_source();
    // The optimiser (optimise.cpp): marks the lines of the source that it
    // removes, from what the first pass found; the number of them.
    struct OptOperand;
    OptOperand opt_operand(std::string_view text);
    size_t optimise_source();
    void reset_for_pass1();
    void run_pass(int p);
    void process_lines(const std::vector<SourceLine> &lines, size_t &i, bool in_macro);
    void process_line(const std::vector<SourceLine> &lines, size_t &i);
    bool directive(const std::string &lower, std::string_view rest, const std::string &label);
    void define_label(const std::string &name);
    void define_value(const std::string &name, std::string_view rest, bool is_set);
    void do_psect(std::string_view rest);
    void do_data(const std::string &which, std::string_view rest);
    void do_callgraph(const std::string &which, std::string_view rest);
    bool conditional(const std::string &lower, std::string_view rest);
    bool setup_chip();
    bool write_object();
    bool write_listing();
    std::string fixup_name() const;
    void finish_pass2_checks();
};

// Message numbers of the assembler.
enum : unsigned {
    M_OPEN_SOURCE = 3000,
    M_UNKNOWN_MNEMONIC = 3001,
    M_SYNTAX = 3002,
    M_UNDEFINED = 3003,
    M_REDEFINED = 3004,
    M_FILE_REG = 3005,
    M_LITERAL = 3006,
    M_BIT_NUMBER = 3007,
    M_PAGE = 3008,
    M_PSECT_FLAGS = 3009,
    M_MACRO_RECURSION = 3010,
    M_PSECT_FLAG_UNKNOWN = 3011,
    M_NOT_ON_FAMILY = 3012,
    M_NOT_ABSOLUTE = 3013,
    M_DIV_ZERO = 3014,
    M_COND_NESTING = 3015,
    M_COND_OPEN = 3016,
    M_MACRO_OPEN = 3017,
    M_NO_PSECT = 3018,
    M_ORG = 3019,
    M_NO_CHIP = 3020,
    M_CHIP_UNKNOWN = 3021,
    M_WRITE = 3022,
    M_OPTION = 3023,
    M_BRANCH = 3024,
    M_COMPLEX = 3025,
    M_DEST = 3026,
    M_FORWARD = 3027,
    M_PHASE = 3028,
    M_PROCESSOR = 3029,
    M_OPERANDS = 3030,
    M_NUMBER = 3031,
    M_EQU_CYCLE = 3032,
    M_SAME_FILE = 3033,
    M_ENDM = 3034,
    M_RANGE = 3035,
    M_INPUT_COUNT = 3036,
    M_OPERAND_RANGE = 3037,
    M_TARGET = 3038,
    M_LINE_LONG = 3039,
    M_CALL_HALF = 3040,
    M_PSECT_FULL = 3041,
    M_EXPR_DEPTH = 3042,
    M_MACRO_DEPTH = 3043,
};

}  // namespace vessik
