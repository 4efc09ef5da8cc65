// Writer of the intermediate code: the header line, line markers, one
// function per record kind and the pieces of names, type strings and prefix
// expressions. The functions write exactly the bytes of the format; what to
// write when (dependencies first, which stream) is the caller's business.
//
//   IcWriter w;
//   icw_open_file(w, stdout);          // or icw_open_string(w, &text)
//   icw_header(w);                     // "Version 3.2 Zarvo Software ..."
//   icw_marker(w, 12, "a.c");          // "12 a.c  (only when changed)
//   std::string t = ic_type_text(false, 1, "", "c");   // "`*c"
//   IcVar v; v.name = "_p"; v.type = t; icw_var(w, v);   // "[v _p `*c 1 e ]"
//   IcExpr e; e.op(OP_ASSIGN).name("_x").constant(1, "`i");
//   icw_statement(w, e.text);          // "[e = _x -> 1 `i ]\n"
//   if (!icw_close(w)) ... report the write error
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "icode.h"

struct IcWriter {
    FILE *file = nullptr;       // byte sink, or
    std::string *text = nullptr;  // text sink (tests, temporary buffers)
    bool failed = false;        // a write to the file failed
    bool shroud = false;        // every marker line number is 1
    // Last marker written on this stream.
    bool have_file = false;
    std::string last_file;
    bool have_line = false;
    uint16_t last_line = 0;
};

void icw_open_file(IcWriter &w, FILE *file);
void icw_open_string(IcWriter &w, std::string *text);
// Flushes a file sink; false when any write failed.
bool icw_close(IcWriter &w);

// Raw text, as it stands.
void icw_write(IcWriter &w, std::string_view text);

// "Version 3.2 Zarvo Software Intermediate Code\n".
void icw_header(IcWriter &w);
// The marker of a position: written when the line or the file differs from
// the last marker of this stream; the file name only when it differs. An
// empty file name means "not known": nothing is written.
void icw_marker(IcWriter &w, unsigned line, std::string_view file);
// The head-stream form of a symbol's own position: always '"', the line, a
// blank, the file name and a newline (nothing under shroud).
void icw_full_marker(IcWriter &w, unsigned line, std::string_view file);

// ---- names and type strings ----
std::string ic_name_numbered(unsigned number);   // "F%d"
std::string ic_name_shrouded(unsigned number);   // "_%d"
std::string ic_name_source(std::string_view s);  // "_%s"
std::string ic_tag_struct(unsigned number);      // "S%d"
std::string ic_tag_enum(unsigned number);        // "E%d"

// One level of a type string: "(" for a function, one '*' per bit position
// up to the highest set bit of pointer_bits, then the qualifier letters.
void ic_type_level(std::string &out, bool function, unsigned pointer_bits, std::string_view qualifier_letters);
// A whole type string of one level over a base: "`" + level + base.
std::string ic_type_text(bool function, unsigned pointer_bits, std::string_view qualifier_letters,
                         std::string_view base);

// ---- prefix expressions ----
// Tokens are joined by one blank.
struct IcExpr {
    std::string text;
    IcExpr &token(std::string_view t);
    IcExpr &op(int code) { return token(ic_op_name(code)); }
    IcExpr &name(std::string_view n) { return token(n); }
    IcExpr &number(long value);
    // "-> %ld <type>": an integer constant of a type.
    IcExpr &constant(long value, std::string_view type);
    // ":s %d<letters>": a string constant.
    IcExpr &string_ref(unsigned number, std::string_view qualifier_letters);
    // The enumeration constant ". `E%d %d".
    IcExpr &enum_const(unsigned enum_number, unsigned ordinal);
    IcExpr &sub(const IcExpr &e) { return token(e.text); }
};

// ---- records ----
// "[c E%d %ld ... .. ]\n"
void icw_enum(IcWriter &w, unsigned tag, std::span<const long> values);
// "[n E%d %s " + "%s " per enumerator + " ]\n" (empty names are written ".")
void icw_enum_names(IcWriter &w, unsigned tag, std::string_view tag_name, std::span<const std::string> names);

struct IcMember {
    int width = -1;           // bit-field width, -1 when not a bit-field
    std::string type;         // type string
    std::string count = "1";  // element count expression
};
// "[s S%d" or "[u S%d", then " [:%d] <type> <count>" per member, then " ]\n".
void icw_struct(IcWriter &w, bool is_union, unsigned tag, std::span<const IcMember> members);
// "[n S%d " + "%s " tag name + "%s " per member + "]\n"
void icw_struct_names(IcWriter &w, unsigned tag, std::string_view tag_name, std::span<const std::string> names);

struct IcVar {
    std::string name;          // by the name rule
    std::string type;          // type string
    std::string count = "1";   // count expression ("0", "-> 0 `x", ...)
    char cls = 'e';            // a e s t p r, upper case for register
    int reg_param = -1;        // parameter number of an 'r' parameter
    bool function = false;     // write the function extras
    bool reg_args = false;     // "f"
    unsigned param_count = 0;  // "%d" when not 0
    bool varargs = false;      // "v"
    bool absolute = false;     // "@%lu"
    std::string rel_symbol;    // "@<name>+%lu" when not empty
    unsigned long address = 0; // address or offset
    std::vector<std::string> param_types;
    std::string source_name;   // " <name>" when not empty
};
// "[v <name> <type> <count> <class><extras><param types>[ <source>] ]\n"
void icw_var(IcWriter &w, const IcVar &v);

// "[i <name>\n", element lines "<expr>\n", "]\n".
void icw_init_begin(IcWriter &w, std::string_view name);
void icw_init_element(IcWriter &w, std::string_view expr);
void icw_init_end(IcWriter &w);

void icw_block(IcWriter &w, bool open);            // "{\n" or "}\n"
void icw_func_start(IcWriter &w);                  // "[f ]\n"
void icw_func_label(IcWriter &w, std::string_view name);  // "[e :U <name> ]\n"
void icw_label(IcWriter &w, long label);           // "[e :U %d ]\n"
void icw_end_label(IcWriter &w, long label);       // "[e :UE %d ]\n"
void icw_statement(IcWriter &w, std::string_view expr);  // "[e <expr> ]\n"

struct IcCase {
    std::string value;  // case value expression
    long label = 0;
};
// "[e [\ <expr>" + " , $ <value> %d\n" per case + " %d ]\n"
void icw_switch(IcWriter &w, std::string_view expr, std::span<const IcCase> cases, long default_label);

// "[; %s ;#\n" per piece of text split at carriage returns and newlines
// (empty pieces dropped).
void icw_asm_lines(IcWriter &w, std::string_view text);
// "[; ;%s: %d: %.250s" (a newline added when the text was cut).
void icw_source_line(IcWriter &w, std::string_view base_name, unsigned line, std::string_view text);
// "[; GLOBAL %s%d ;#\n[; %s%d: ;#\n"
void icw_unique_label(IcWriter &w, std::string_view prefix, unsigned number);
// "[p <text> ]\n"
void icw_pragma(IcWriter &w, std::string_view text);
// "[a %d<letters>" + " %u" per byte + " ]\n"
void icw_string_data(IcWriter &w, unsigned number, std::string_view qualifier_letters,
                     std::span<const uint8_t> bytes);
