// tov, the C parser: shared declarations of its units (lexer, types and
// symbols, expressions, declarations, statements, the intermediate-code
// writer and the main program).
#pragma once

#include <cstdint>
#include <cstdio>
#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

#include "alert.h"

struct ParseSymbol;
struct ParseNode;
struct ParamList;

// ---- Token codes ------------------------------------------------------------
enum Tok : int {
    T_EOF = 1, T_SEMI = 2, T_RBRACE = 3, T_LBRACE = 4, T_STORAGE = 5, T_ELLIPSIS = 13, T_QUAL = 16,
    T_ASM = 20, T_BREAK = 22, T_CASE = 23, T_CONTINUE = 25, T_DEFAULT = 26, T_DO = 27, T_ELSE = 29,
    T_FOR = 33, T_GOTO = 34, T_IF = 35, T_RETURN = 39, T_SWITCH = 45, T_WHILE = 50,
    T_SBIT = 52, T_SFR = 53, T_SFR16 = 54, T_CONFIG = 55, T_ASMBLOCK = 56, T_ENDASM = 57,
    T_START = 60, T_CALL = 61, T_LPAREN = 62, T_RPAREN = 63, T_SUBSCRIPT = 64, T_LBRACK = 65, T_RBRACK = 66,
    T_DOT = 67, T_ARROW = 68, T_DEREF = 69, T_ADDR = 70, T_NEG = 71, T_PLUSU = 72, T_NOT = 73, T_COMPL = 74,
    T_INC = 75, T_POSTINC = 76, T_DEC = 77, T_POSTDEC = 78, T_SIZEOF = 79, T_CAST = 80,
    T_MUL = 81, T_AND = 82, T_SUB = 83, T_ADD = 84, T_DIV = 85, T_MOD = 86, T_SHR = 87, T_SHL = 88,
    T_LT = 89, T_GT = 90, T_LE = 91, T_GE = 92, T_EQ = 93, T_NE = 94, T_XOR = 95, T_OR = 96,
    T_LAND = 97, T_LOR = 98, T_QUEST = 99, T_COLON = 100, T_ASSIGN = 101, T_ADDA = 102, T_POSTADD = 103,
    T_SUBA = 104, T_POSTSUB = 105, T_MULA = 106, T_DIVA = 107, T_MODA = 108, T_SHRA = 109, T_SHLA = 110,
    T_ANDA = 111, T_XORA = 112, T_ORA = 113, T_COMMA = 114, T_SEQ = 115, T_IDENT = 116, T_INTCONST = 117,
    T_STRING = 119, T_TYPE = 120, T_EMPTY = 121, T_RETVAL = 122, T_JUMP = 123, T_CJUMP = 124,
    T_CONV = 125, T_AT = 126, T_MEMBER = 127, T_FLOAT = 128, T_VARGS = 129, T_CALL1 = 130,
    T_ENDJUMP = 134, T_ARRAYCOPY = 135, T_ITTYPE = 136, T_UNIQUEID = 137, T_ENUMLABEL = 138, T_ATTR = 139,
};

// Keyword codes (token values of storage-class and type keywords).
enum KwCode : int {
    K_AUTO = 21, K_CHAR = 24, K_DOUBLE = 28, K_ENUM = 30, K_EXTERN = 31, K_FLOAT = 32, K_INT = 36,
    K_LONG = 37, K_REGISTER = 38, K_SHORT = 40, K_SIGNED = 41, K_STATIC = 43, K_STRUCT = 44,
    K_TYPEDEF = 46, K_UNION = 47, K_UNSIGNED = 48, K_VOID = 49, K_BIT = 51,
};

// ---- Types ------------------------------------------------------------------
enum Base : int {
    B_NONE = 0, B_BIT = 2, B_CHAR = 4, B_SHORT = 6, B_INT = 8, B_SHORTLONG = 10, B_LONG = 12,
    B_LONGLONG = 14, B_INDEX = 16, B_FLOAT = 18, B_DOUBLE = 20, B_ENUM = 22, B_VOID = 24,
    B_TYPEDEF = 26, B_ELLIPSIS = 28, B_STRUCT = 30, B_UNION = 32, B_POINTER = 33,
};
enum Ctor : int { C_PLAIN = 0, C_ARRAY = 1, C_FUNC = 2 };

struct TypeDesc {
    ParseSymbol *tag = nullptr;
    ParseSymbol *tdef = nullptr;
    ParseNode *size_expr = nullptr;
    int32_t count = 0;
    ParamList *params = nullptr;
    uint16_t ptr = 0;
    uint32_t qual = 0;
    int base = 0;
    int ctor = 0;
    uint16_t fflags = 0;
};

struct ParamList {
    std::vector<TypeDesc> e;
};

// ---- Symbols ----------------------------------------------------------------
enum SymKind : int {
    SK_NONE = 0, SK_PARAM = 6, SK_LABEL = 7, SK_STRUCT = 8, SK_UNION = 9, SK_MEMBER = 10, SK_ENUM = 11,
    SK_ENUMCONST = 12, SK_AUTO = 21, SK_EXTERN = 31, SK_STATIC = 43, SK_TYPEDEF = 46,
};
enum SymFlag : uint32_t {
    SF_DEFINED = 0x1, SF_USED = 0x2, SF_REGISTER = 0x4, SF_OLDPARAM = 0x8, SF_OWNTYPE = 0x10,
    SF_PARAMSTATE = 0x20, SF_REGARGS = 0x40, SF_COMPILER = 0x80, SF_WRITTEN = 0x100, SF_VARARGS = 0x200,
    SF_BITFIELD = 0x400, SF_INIT = 0x800, SF_ADDRESS = 0x1000, SF_PRINTF = 0x2000, SF_INLINE = 0x4000,
    SF_NUMBERED = 0x8000, SF_UNNAMED = 0x10000,
};

struct ParseSymbol {
    std::string name;
    ParseSymbol *next = nullptr;
    ParseSymbol *link = nullptr;
    ParseSymbol *overlay = nullptr;   // a bit placed in a variable: that variable
    ParseSymbol *bit_view = nullptr;  // ... and the structure whose one-bit field is it
    uint32_t address = 0;
    TypeDesc type;
    uint16_t number = 0;
    ParseSymbol *enum_tag = nullptr;
    uint16_t bit_width = 0;
    int32_t value = 0;
    uint16_t sequence = 0;
    int16_t index = 0;
    uint32_t flags = 0;
    unsigned line = 0;
    const char *file = nullptr;
    uint32_t pragma_qual = 0;
    int kind = 0;
    int level = 0;
    uint32_t printf_mask = 0;
    std::vector<ParseSymbol *> members;  // member table (named members, in order)
    std::unordered_map<std::string, ParseSymbol *> member_index;  // the same by name
    int32_t offset = 0;
    int nest = 0;          // a typedef or a tag: the levels of type below it
    long size = -1;        // a structure or union once complete: its size
    bool is_tag_defined = false;
    ParseSymbol *first_member = nullptr;  // member ring start (tags)
};

// ---- Expression nodes -------------------------------------------------------
struct ParseNode {
    int op = 0;
    ParseSymbol *symbol = nullptr;
    ParseNode *left = nullptr;
    ParseNode *right = nullptr;
    int32_t value = 0;
    int16_t string_number = 0;
    int16_t string_length = 0;
    int16_t member_ordinal = 0;
    std::string float_text;
    TypeDesc type;
};

// ---- Options and run state --------------------------------------------------
struct TovOptions {
    uint32_t auto_quals = 0;
    bool bit_types = false;
    bool xref = false;
    std::string xref_name;
    int format_number = 0;
    bool printf_records = false;
    bool persistent_far = false;
    uint32_t init_quals = 0;
    bool init_block_copy = false;
    bool short_long = false;
    bool list_lines = false;
    bool main_exit = false;
    int name_limit = 31;
    bool long_long = false;
    std::string proto_name;
    bool proto_empty = false;
    bool builtins = false;
    bool const_static = false;
    bool source_lines = false;
    bool strict = false;
    bool unsigned_char = false;
    bool whole_strings = false;
    int warn_level = 0;
    int bitfield_mode = 0;
    bool shroud = false;
    std::string fipath;
};

struct TovState {
    TovOptions opt;
    std::string input_name = "(stdin)";
    FILE *code = nullptr;      // code temporary
    FILE *strings = nullptr;   // string temporary
    std::string code_name, strings_name;
    FILE *xref = nullptr;
    FILE *proto = nullptr;
    std::vector<unsigned char> used_strings;
    unsigned string_count = 0;
    unsigned string_max = 0;
    int16_t next_string = 0;
    ParseSymbol *function = nullptr;  // function being defined
};
extern TovState tv;

// ---- Lexer (lexer.cpp) ------------------------------------------------------
extern int token_pushback, last_token;
extern int32_t token_value;
extern int token_type;
extern ParseSymbol *token_symbol;
extern std::string token_text;  // string bytes or floating text
extern int string_byte_count;
extern unsigned src_line;
extern const char *src_file;
extern std::string name_buf;
extern bool lex_member_names;  // a member name may follow
extern bool lex_pragma_jis;
extern uint32_t pending_attr_address;

void lex_init();
int next_token();
int lex_token();
void push_back(int tok);
struct SavedToken {
    int tok;
    int32_t value;
    int type;
    ParseSymbol *symbol;
    std::string text;
    std::string name;
    int count;
};
SavedToken save_token(int tok);
void push_back_saved(const SavedToken &s);
// Prototype text of a type: the part before the name, the part after it, both.
std::string proto_print_base(const TypeDesc &t);
std::string proto_print_suffix(const TypeDesc &t);
std::string proto_print_type(const TypeDesc &t);
void expect_token(int code, const char *text);
void skip_to_statement_end(int tok);
void skip_past_semicolon();
void read_asm_block();
void flush_source_lines();
void set_type_sizes(const char *text);
int type_size(int code);
int int_type_for_value(int32_t v);
int32_t type_max(int row);
const char *lex_line_start();
const char *const *lex_line_start_ref();
const char *const *lex_cursor_ref();
bool tov_echo_hook(unsigned number, int kind, const char *text);
void lex_set_input(FILE *f);
bool lex_const_text(const std::string &text, int32_t &value, std::string &left_over);

// ---- Qualifiers (quals.cpp) -------------------------------------------------
struct QualRow {
    std::string name;
    char letter = 0;
    unsigned attrs = 0;  // i 1, u 2, m 4
    unsigned number = 0;
    uint32_t mask = 0;
};
extern std::vector<QualRow> qual_table;
extern uint32_t role_far, role_near, role_interrupt, role_persistent, role_reentrant, role_sfr, role_inline,
    role_compact, role_large, role_small, role_using, role_bank1, role_bank2, role_bank3;
void qual_init();
uint32_t qual_lookup(const char *name);
void qual_define(const char *name, const char *spec);
void typemod_define(const char *text);
int typemod_apply(const char *name, uint32_t &mask);
const char *qual_name_of_bit(int bit);
char qual_letter_of_bit(int bit);
void write_qualifier_letters(uint32_t mask, std::string &out);
int printf_check_format(const char *fmt);
extern uint32_t printf_mask;
void printf_records();

// ---- Types and symbols (types.cpp, symbols.cpp) -----------------------------
TypeDesc type_of(int base);
void type_flatten(TypeDesc &t);
const TypeDesc *type_underlying(const TypeDesc &t);
ParamList *type_params(const TypeDesc &t);
ParamList *params_copy(ParamList *p);
bool type_is_function(const TypeDesc &t);
bool type_is_array(const TypeDesc &t);
void type_copy(const TypeDesc &src, TypeDesc &dst);
bool type_same(const TypeDesc &a, const TypeDesc &b, bool loose);
bool type_target_compatible(const TypeDesc &a, const TypeDesc &b);
bool type_is_void_pointer(const TypeDesc &t);
bool type_is_base(const TypeDesc &t, int base);
bool type_is_pointer(const TypeDesc &t);
bool type_is_scalar(const TypeDesc &t);
bool type_is_arithmetic(const TypeDesc &t);
bool type_is_integral(const TypeDesc &t);
bool type_is_floating(const TypeDesc &t);
void type_deref(TypeDesc &t);
void type_add_pointer(TypeDesc &t);
long type_sizeof(const TypeDesc &t);
const TypeDesc &type_resolved(const TypeDesc &t);  // follows plain references
// The levels of typedef and tag a type reaches through (its own parameters'
// types included), and the most a type may have: the walks over types recurse
// by level.
int type_depth(const TypeDesc &t);
constexpr int kMaxTypeDepth = 200;
std::string type_describe(const TypeDesc &t);
int size_type_code();

extern int sym_level;
// Set around the declaration of a file-level declarator written without a
// storage class (an object so declared after a static one is another one).
extern bool sym_declare_without_storage;
extern bool ns_tag, ns_member, ns_label;
void sym_reset();
ParseSymbol *sym_new(const char *name);
ParseSymbol *sym_enter(const char *name);
ParseSymbol *sym_find(const char *name);
ParseSymbol *sym_declare(ParseSymbol *s, int kind, const TypeDesc *t, ParseSymbol *parent);
int sym_define(ParseSymbol *s);
void sym_open_scope();
void sym_check_scope();
void sym_close_scope();
ParseSymbol *sym_anonymous();
ParseSymbol *sym_member(ParseSymbol *tag, const std::string &name);
unsigned sym_next_number();
void sym_report_previous(ParseSymbol *s);
bool sym_is_main(ParseSymbol *s);
void sym_relevel(ParseSymbol *s, int level);
void sym_unlink(ParseSymbol *s);
void sym_for_each(void (*fn)(ParseSymbol *));
ParseSymbol *anon_typedef(const TypeDesc &t);

// ---- Expressions (expr.cpp) -------------------------------------------------
extern int expr_mode;
ParseNode *node_new(int op);
// Nodes live until the external declaration being read ends, when
// node_release_scratch hands them back for the next one. A tree that must
// outlive it (an array bound that a type points to) is made while a
// KeepNodes is in scope.
struct KeepNodes {
    KeepNodes();
    ~KeepNodes();
    KeepNodes(const KeepNodes &) = delete;
    KeepNodes &operator=(const KeepNodes &) = delete;
};
void node_release_scratch();
ParseNode *node_type_leaf(const TypeDesc &t);
ParseNode *node_int(int32_t v, int base);
ParseNode *tree_copy(const ParseNode *n);
ParseNode *expr_parse();
ParseNode *expr_parse_mode(int mode);
ParseNode *expr_parse_const(int mode, const TypeDesc *t);
ParseNode *expr_build(int op, ParseNode *l, ParseNode *r);
ParseNode *expr_convert(ParseNode *n, const TypeDesc &t);
ParseNode *expr_assign_convert(ParseNode *n, const TypeDesc &t, int flag);
bool expr_const_value(const ParseNode *n, int32_t &out);
bool expr_is_const(const ParseNode *n);
ParseNode *expr_ident(ParseSymbol *s);
const char *op_name(int op);

// ---- Declarations (decl.cpp) ------------------------------------------------
extern int cur_default_storage;
extern bool in_param_list;
struct DeclSpec {
    int storage = 0;
    bool storage_given = false;
    bool extern_kw = false;
    bool register_kw = false;
    TypeDesc type;
    unsigned flags = 0;
};
bool starts_declaration(int tok);
bool decl_specifiers(DeclSpec &ds, bool storage_allowed, int context, int32_t offset);
ParseSymbol *decl_declarator(int context, const TypeDesc &base, unsigned flags, ParseSymbol *parent, int32_t offset);
bool decl_type_name(TypeDesc &out);
void decl_local_list(int context);
void type_write_string(const TypeDesc &t, std::string &out);

// ---- Statements and top level (stmt.cpp, top.cpp) ---------------------------
void top_level();
void function_body();
void write_init_record(ParseSymbol *s, bool is_auto);
void asm_statement();
void config_statement();
void write_fi_record(const char *name);

// ---- Pragmas (pragma.cpp) ---------------------------------------------------
void pragma_line(const char *text);
extern bool pragma_regarg;
extern uint32_t pragma_strings_qual;
extern uint32_t pragma_abs_address;
void apply_function_pragma(ParseSymbol *s);

// ---- Writer (emit.cpp) ------------------------------------------------------
enum Stream { S_NONE = 0, S_HEAD = 1, S_CODE = 2 };
void emit_open_streams();
void emit_source_line(const std::string &base, unsigned line, const std::string &text);
void emit_header(FILE *f);
void emit_line_marker();
void emit_enum(ParseSymbol *tag, Stream st);
void emit_struct(ParseSymbol *tag, Stream st);
void emit_var(ParseSymbol *s, Stream st);
void emit_type_deps(const TypeDesc &t, Stream st);
void emit_expr_deps(const ParseNode *n, Stream st);
void emit_expr(const ParseNode *n, std::string &out);
void emit_block(bool open);
void emit_label(unsigned n);
void emit_end_label(unsigned n);
void emit_func_label(ParseSymbol *f);
void emit_func_start();
void emit_pragma(Stream st, const std::string &text);
void emit_switch(ParseNode *e, const std::vector<std::pair<ParseNode *, unsigned>> &cases, unsigned dflt);
void emit_asm_line(const std::string &text);
void emit_statement(ParseNode *e);
void emit_init_begin(ParseSymbol *s);
void emit_init_line(const std::string &text);
void emit_init_element(ParseNode *e);
void emit_init_end();
void emit_unique_label(const std::string &prefix, long n);
void emit_string_data(int16_t id, const std::string &bytes, uint32_t mask);
void mark_string_used(int id);
std::string sym_write_name(const ParseSymbol *s);
FILE *stream_file(Stream st);
void xref_use(ParseSymbol *s);
void xref_def(ParseSymbol *s);
void proto_write(ParseSymbol *f);

int tov_main(int argc, char **argv);

// A text followed by a number in decimal.
inline std::string num(const char *prefix, long value) {
    std::string s(prefix);
    s += std::to_string(value);
    return s;
}
