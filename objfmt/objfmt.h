// The object format as data: the one place that knows how object files,
// object libraries, symbol files and the map's class table are laid out.
//
// Usage guide
// -----------
// Reading an object file record by record (never past a record or the file):
//
//     std::vector<uint8_t> file;                     // or a FILE * (streaming)
//     objf_load_file(path, file);
//     RecordReader in(file);                         // max body 509; 512 for image tools
//     RecBody body;
//     ByteOrder order = kLittleEndian;
//     for (;;) {
//         RecStatus st = in.next_header();           // End at a clean end of data
//         if (st != RecStatus::Ok) { if (st != RecStatus::End) rec_report(st, in); break; }
//         if ((st = in.read_body(body)) != RecStatus::Ok) { rec_report(st, in); break; }
//         IdentInfo ident;                           // the first IDENT sets the order
//         if (in.type() == REC_IDENT && ident_parse(body.span(), ident)) order = ident.order;
//         BodyCursor cur(body, order);               // fields read past the body read as 0
//         uint32_t v = cur.u32(); const char *n = cur.name(); ...
//         if (cur.short_read) ...                    // the body did not hold the field
//     }
//
// Writing:
//
//     std::vector<uint8_t> out;
//     RecordWriter w(out);                           // or RecordWriter w(FILE *)
//     BodyBuilder b(order);
//     b.u32(0).name("text").bytes(data);             // a TEXT body
//     w.write(REC_TEXT, b.data());                   // one whole record
//     w.add_entry(REC_SYM, entry);                   // entries share a record up to 509 bytes
//     w.flush();                                     // writes the packed record
//
// Tables (one list each, names included): record types (rec_type_name),
// symbol kinds and flags (sym_kind_name), psect flags, relocation kinds
// (reloc_kind_name, reloc_field_bytes, reloc_has_expression), expression
// opcodes (expr_op_name, expr_operand), FNINFO codes (fninfo_name,
// fninfo_layout, fninfo_next), FNCONF fields (fnconf_parse).
//
// Libraries (objfmt/library.h): lib_read_directory / lib_parse_directory
// read and check a directory; lib_build writes a whole library.
// Symbol files: objfmt/symbolfile.h; the map's class table: objfmt/mapclass.h.
// Files: objf_load_file, objf_replace_file (atomic), objf_same_file.
// Messages: rec_report (505, 380, 506, 1044), lib_report (3800 for a
// malformed directory), SymfLineReader (3801 for an over-long line).
// P-code libraries (scrambled module texts): objfmt/pcodelib.h.
// Text dump of every record: objfmt/dump.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// ---- Record types -------------------------------------------------------------

// X(number, NAME): every record type, in number order.
#define OBJF_RECORD_TYPES(X) \
    X(1, TEXT)               \
    X(2, PSECT)              \
    X(3, RELOC)              \
    X(4, SYM)                \
    X(5, START)              \
    X(6, END)                \
    X(7, IDENT)              \
    X(8, XPSECT)             \
    X(9, SEGMENT)            \
    X(10, XSYM)              \
    X(11, SIGNAT)            \
    X(12, FNINFO)            \
    X(13, FNCONF)            \
    X(14, SEGSTART)          \
    X(15, PSECTLIM)          \
    X(16, LISTRELOC)         \
    X(17, LISTTEXT)          \
    X(18, LISTFIX)           \
    X(19, CONDSKIP)          \
    X(20, RESERVE)           \
    X(21, SPACELIM)          \
    X(22, FNGROUP)           \
    X(23, PSECTBOUND)

enum RecType : unsigned {
#define OBJF_ENUM(n, name) REC_##name = n,
    OBJF_RECORD_TYPES(OBJF_ENUM)
#undef OBJF_ENUM
    REC_LAST = REC_PSECTBOUND,
};

constexpr unsigned REC_HEADER_SIZE = 3;
constexpr unsigned REC_MAX_BODY = 509;      // longest body the linker and the driver read or write
constexpr unsigned REC_MAX_BODY_WIDE = 512; // longest body the image tools accept
constexpr unsigned REC_BUF_SIZE = 512;      // a body buffer holds at least this much

// "TEXT", ...; "?" for a number that is no record type.
const char *rec_type_name(unsigned type);
// The type of a name ("TEXT" -> 1); 0 when none.
unsigned rec_type_of(std::string_view name);
// True when the body is a run of entries to its end.
bool rec_has_entries(unsigned type);

// ---- Symbol flags and kinds ---------------------------------------------------

constexpr uint16_t SYM_KIND_MASK = 0x0F;
constexpr uint16_t SYM_FLAG_GLOBAL = 0x10;
constexpr uint16_t SYM_FLAG_ABSOLUTE = 0x80;

// X(number, NAME, "text")
#define OBJF_SYMBOL_KINDS(X)       \
    X(0, LABEL, "label")           \
    X(1, STACK, "stack")           \
    X(2, COMMON, "common")         \
    X(3, REGISTER, "register")     \
    X(4, LINE, "line")             \
    X(5, FILE, "file")             \
    X(6, EXTERN, "extern")         \
    X(7, DEFINITION, "definition") \
    X(8, RELATIVE, "relative")

enum ObjSymKind : unsigned {
#define OBJF_ENUM(n, name, text) SYMKIND_##name = n,
    OBJF_SYMBOL_KINDS(OBJF_ENUM)
#undef OBJF_ENUM
    SYMKIND_LAST = SYMKIND_RELATIVE,
};
const char *sym_kind_name(unsigned kind);  // "label", ...; null above 8
// Global kinds 0, 2 and 7 define a name in a module; kind 6 references it.
bool sym_defines(uint16_t flags);
bool sym_references(uint16_t flags);

// ---- Psect flags -----------------------------------------------------------------

#define OBJF_PSECT_FLAGS(X)        \
    X(0x10, GLOBAL, "global")      \
    X(0x40, OVERLAID, "ovrld")     \
    X(0x80, ABSOLUTE, "abs")       \
    X(0x100, ALIGN64K, "align64k") \
    X(0x400, BIT, "bit")

enum PsectFlag : uint16_t {
#define OBJF_ENUM(v, name, text) PSECT_##name = v,
    OBJF_PSECT_FLAGS(OBJF_ENUM)
#undef OBJF_ENUM
};
// The names of the set flags joined by ",", unknown bits as hex ("global,0x8").
std::string psect_flags_text(uint16_t flags);

// ---- Relocation types and expressions -----------------------------------------------

// X(high nibble, NAME, "text"): relocation kinds of the type byte.
#define OBJF_RELOC_KINDS(X)          \
    X(0x00, ABS, "abs")              \
    X(0x10, PSECT, "psect")          \
    X(0x20, SYM, "sym")              \
    X(0x30, EXPR, "expr")            \
    X(0x40, PCPSECT, "pcpsect")      \
    X(0x50, PCPSECT2, "pcpsect2")    \
    X(0x60, PCSYM, "pcsym")          \
    X(0x70, PCEXPR, "pcexpr")        \
    X(0x80, ABS2, "abs2")            \
    X(0x90, PSECTSEL, "psectsel")    \
    X(0xA0, SYMSEL, "symsel")        \
    X(0xD0, BITPSECT, "bitpsect")    \
    X(0xE0, BITSYM, "bitsym")        \
    X(0xF0, BITEXPR, "bitexpr")

enum RelocKind : uint8_t {
#define OBJF_ENUM(v, name, text) RELOC_##name = v,
    OBJF_RELOC_KINDS(OBJF_ENUM)
#undef OBJF_ENUM
};
constexpr uint8_t RELOC_KIND_MASK = 0xF0;
constexpr uint8_t RELOC_SIZE_MASK = 0x0F;
const char *reloc_kind_name(uint8_t type);  // of the type byte's kind; null for 0xB0 and 0xC0
bool reloc_kind_valid(uint8_t type);
// True when an expression (ended by opcode 0) follows the type byte, else a name.
bool reloc_has_expression(uint8_t type);
// True when the size nibble counts bits (both top bits set).
bool reloc_size_in_bits(uint8_t type);
// Bytes the field covers: the size, or (bits + 7) / 8.
unsigned reloc_field_bytes(uint8_t type);

enum class ExprOperand { None, U32, Name, Invalid };
// X(opcode, NAME, "text", operand)
#define OBJF_EXPR_OPS(X)                          \
    X(0, END, "end", None)                        \
    X(1, LOW, "low", None)                        \
    X(2, HIGH, "high", None)                      \
    X(3, PUSH, "push", U32)                       \
    X(4, ADD, "add", None)                        \
    X(5, SUB, "sub", None)                        \
    X(6, MUL, "mul", None)                        \
    X(7, DIV, "div", None)                        \
    X(8, SHL, "shl", None)                        \
    X(9, SHR, "shr", None)                        \
    X(10, AND, "and", None)                       \
    X(11, OR, "or", None)                         \
    X(12, XOR, "xor", None)                       \
    X(13, NOT, "not", None)                       \
    X(14, NEG, "neg", None)                       \
    X(15, BITFIELD, "bitfield", None)             \
    X(16, PSECT, "psect", Name)                   \
    X(17, MOD, "mod", None)                       \
    X(18, RANGE, "range", None)                   \
    X(19, TEXT, "text", Name)                     \
    X(20, DEFINED, "defined", Name)               \
    X(21, MEXP, "mexp", None)                     \
    X(22, SAR, "sar", None)                       \
    X(23, ABS, "abs", None)                       \
    X(32, SYM, "sym", Name)                       \
    X(80, PCPSECT, "pcpsect", Name)               \
    X(96, PCSYM, "pcsym", Name)                   \
    X(144, PSECTSEL, "psectsel", Name)            \
    X(160, SYMSEL, "symsel", Name)

enum ExprOp : uint8_t {
#define OBJF_ENUM(v, name, text, operand) EXPR_##name = v,
    OBJF_EXPR_OPS(OBJF_ENUM)
#undef OBJF_ENUM
};
const char *expr_op_name(uint8_t op);   // null for an unknown opcode
ExprOperand expr_operand(uint8_t op);   // Invalid for an unknown opcode

// ---- Function information ------------------------------------------------------------

// X(code, NAME, "text", layout): layout letters: n a name, 2 a u16, 4 a u32.
#define OBJF_FNINFO_CODES(X)              \
    X(1, CALL, "call", "nn")              \
    X(2, ARGCALL, "argcall", "nn")        \
    X(3, INDCALL, "indcall", "n2")        \
    X(4, ADDRTAKEN, "addrtaken", "n")     \
    X(5, SIZES, "sizes", "n44")           \
    X(6, ROOT, "root", "n")               \
    X(7, INDARG, "indarg", "n2")          \
    X(8, SETLINK, "setlink", "22")        \
    X(9, LEVELROOT, "levelroot", "nn")

enum FnInfoCode : uint8_t {
#define OBJF_ENUM(v, name, text, layout) FI_##name = v,
    OBJF_FNINFO_CODES(OBJF_ENUM)
#undef OBJF_ENUM
    FI_LAST = FI_LEVELROOT,
};
const char *fninfo_name(unsigned code);    // null for an unknown code
const char *fninfo_layout(unsigned code);  // null for an unknown code

// ---- Byte order --------------------------------------------------------------------------

// Entry k of a map is the position, inside the field, of the byte of
// significance k.
struct ByteOrder {
    uint8_t map4[4];
    uint8_t map2[2];

    uint32_t get16(const uint8_t *p) const;
    uint32_t get24(const uint8_t *p) const;
    uint32_t get32(const uint8_t *p) const;
    void put16(uint8_t *p, uint32_t v) const;
    void put24(uint8_t *p, uint32_t v) const;
    void put32(uint8_t *p, uint32_t v) const;
    // True when both maps hold each position of their field once.
    bool valid() const;
    bool operator==(const ByteOrder &o) const;
};
extern const ByteOrder kLittleEndian;
extern const ByteOrder kBigEndian;

// Little-endian fields of library directories and record headers.
inline uint32_t le16(const uint8_t *p) { return p[0] | uint32_t{p[1]} << 8; }
inline uint32_t le32(const uint8_t *p) { return le16(p) | le16(p + 2) << 16; }

// ---- Record bodies -------------------------------------------------------------------------

// A body read by RecordReader. One byte past the body is always NUL, so a
// name that runs to the end of the body is still ended.
struct RecBody {
    unsigned length = 0;
    uint8_t bytes[REC_BUF_SIZE + 1] = {};
    std::span<const uint8_t> span() const { return {bytes, length}; }
};

// Walks a record body field by field without ever reading past it. A field
// that the body does not hold reads as 0 (a name as "") and marks the
// cursor short.
struct BodyCursor {
    const uint8_t *data;
    unsigned length;
    const ByteOrder *order;
    unsigned pos = 0;
    bool short_read = false;

    BodyCursor(const RecBody &body, const ByteOrder &o) : data(body.bytes), length(body.length), order(&o) {}
    BodyCursor(const uint8_t *d, unsigned len, const ByteOrder &o) : data(d), length(len), order(&o) {}

    unsigned remaining() const { return pos < length ? length - pos : 0; }
    bool at_end() const { return pos >= length; }
    uint32_t byte();
    uint32_t u16();
    uint32_t u24();
    uint32_t u32();
    // A NUL-ended name. One without its NUL inside the body marks the
    // cursor short, and the text returned then ends at the body's end only
    // when a NUL follows the body (as in RecBody): over other data, use
    // name_string or test short_read before using the text.
    const char *name();
    // The same as a string (never reads past the body).
    std::string name_string();
    void skip(unsigned n);
    void seek(unsigned at) { pos = at > length ? length : at; }
};

// An IDENT body: maps, machine name, optional version.
struct IdentInfo {
    ByteOrder order = kLittleEndian;
    std::string machine;
    bool has_version = false;
    uint8_t major = 0, minor = 0;
    uint16_t version() const { return static_cast<uint16_t>(major << 8 | minor); }
};
// False when the body cannot hold the maps or the maps are not valid.
bool ident_parse(std::span<const uint8_t> body, IdentInfo &info);
std::vector<uint8_t> ident_body(const IdentInfo &info);

// An FNCONF body: frame psect, two prefixes, optional depth.
struct FnConfInfo {
    std::string frame, prefix1, prefix2;
    bool has_depth = false;
    uint16_t depth = 0;
};
bool fnconf_parse(std::span<const uint8_t> body, const ByteOrder &order, FnConfInfo &info);

// A LISTRELOC body: the list fix-up file and the listing to make from it.
// False when either name lacks its NUL inside the body.
bool listreloc_parse(std::span<const uint8_t> body, std::string &fixup, std::string &listing);

// A LISTFIX body of a list fix-up file: the field's 4-byte value area (in
// the target order), its position in the area, its relocation type, the
// hex digits to print (1 to 8) and the relocation expression from offset 7.
struct ListFixInfo {
    uint8_t area[4] = {};
    uint8_t position = 0, type = 0, digits = 0;
    static constexpr unsigned kExprAt = 7;
};
// False when the body is shorter than its fixed fields.
bool listfix_parse(std::span<const uint8_t> body, ListFixInfo &info);
// The body of a field whose area holds `area` (written in `order`); the
// expression ends with its opcode 0.
std::vector<uint8_t> listfix_body(uint32_t area, const ByteOrder &order, uint8_t position, uint8_t type,
                                  uint8_t digits, std::span<const uint8_t> expr);

// One FNINFO sub-record.
struct FnInfoEntry {
    unsigned code = 0;
    std::string name1, name2;   // the names of its layout, in order
    uint32_t num1 = 0, num2 = 0; // the numbers of its layout, in order
};
enum class FnInfoStatus { Ok, End, BadCode, Short };
// The next sub-record at the cursor. BadCode: the rest of the body cannot
// be walked (the code is in entry.code); Short: an operand runs past the body.
FnInfoStatus fninfo_next(BodyCursor &cur, FnInfoEntry &entry);

// Walks one relocation expression up to and including its opcode 0. The
// callback, when given, sees each opcode with its name operand (or null).
// False when the body ends first; an unknown opcode is passed to the callback
// and treated as having no operand.
template <typename F>
bool expr_walk(BodyCursor &cur, F &&on_op);

// ---- Reading ------------------------------------------------------------------------------

enum class RecStatus {
    Ok,
    End,          // no byte left where a header would start
    ShortHeader,  // the data ended inside a header
    BadType,      // type 0 or above 23
    TooLong,      // body longer than the reader's limit
    ShortBody,    // the data ended inside the body
    Failed,       // the stream could not be read or positioned
};

// Reads records from a byte buffer or from a stream. A stream reader never
// reads beyond `limit` bytes from where it started (a module of a library);
// a buffer reader never beyond the buffer.
class RecordReader {
public:
    explicit RecordReader(std::span<const uint8_t> data, unsigned max_body = REC_MAX_BODY);
    explicit RecordReader(std::FILE *stream, uint64_t limit = UINT64_MAX, unsigned max_body = REC_MAX_BODY);

    // The next 3-byte header. After BadType and TooLong the type and length
    // are set; the body is neither read nor skipped.
    RecStatus next_header();
    // The current body (the part up to the reader's limit; the rest stays
    // unread when the body is too long). ShortBody: body holds what was read.
    RecStatus read_body(RecBody &body);
    // Reads and drops the current body, whatever its length.
    RecStatus skip_body();

    unsigned type() const { return type_; }
    unsigned length() const { return length_; }
    unsigned count() const { return count_; }   // headers read
    uint64_t offset() const { return header_at_; } // of the current header, from the start
    uint64_t position() const { return pos_; }
    unsigned max_body() const { return max_body_; }

private:
    size_t take(uint8_t *to, size_t n);   // at most n bytes, never past the limit
    std::span<const uint8_t> data_;
    std::FILE *stream_ = nullptr;
    uint64_t limit_;
    uint64_t pos_ = 0;
    uint64_t header_at_ = 0;
    unsigned max_body_;
    unsigned type_ = 0, length_ = 0, count_ = 0;
    bool body_pending_ = false;
};

// Reports the message of a failed read: 505 (End, ShortHeader), 380 with the
// type, 506 with 3 and the length, 1044 (ShortBody, Failed).
void rec_report(RecStatus status, const RecordReader &reader);

// One record of a parsed buffer.
struct ObjRecord {
    unsigned type = 0;
    uint64_t offset = 0;              // of its header
    std::span<const uint8_t> body;    // inside the buffer
};
// Every record of a buffer up to its end (or up to the first END when
// `stop_at_end`). Returns the status that stopped the walk: End at a clean
// end, Ok after END when stopping there.
RecStatus rec_parse_all(std::span<const uint8_t> data, std::vector<ObjRecord> &records, bool stop_at_end = false,
                        unsigned max_body = REC_MAX_BODY);

// ---- Writing ------------------------------------------------------------------------------

// Builds a record body in a target byte order.
class BodyBuilder {
public:
    explicit BodyBuilder(const ByteOrder &order = kLittleEndian) : order_(order) {}
    BodyBuilder &u8(uint32_t v);
    BodyBuilder &u16(uint32_t v);
    BodyBuilder &u24(uint32_t v);
    BodyBuilder &u32(uint32_t v);
    BodyBuilder &name(std::string_view s);   // with its NUL
    BodyBuilder &bytes(std::span<const uint8_t> b);
    BodyBuilder &text(std::string_view s);   // without a NUL
    const std::vector<uint8_t> &data() const { return body_; }
    size_t size() const { return body_.size(); }
    void clear() { body_.clear(); }

private:
    ByteOrder order_;
    std::vector<uint8_t> body_;
};

// Writes records to a byte vector or a stream.
class RecordWriter {
public:
    explicit RecordWriter(std::vector<uint8_t> &out, unsigned max_body = REC_MAX_BODY)
        : vec_(&out), max_body_(max_body) {}
    explicit RecordWriter(std::FILE *out, unsigned max_body = REC_MAX_BODY) : file_(out), max_body_(max_body) {}
    ~RecordWriter() = default;

    // One whole record (the packed entries first). False when the body is
    // longer than the limit (nothing written) or the write failed.
    bool write(unsigned type, std::span<const uint8_t> body);
    // An entry of a repeated-entry record: entries of one type share a record
    // until the next would pass the limit. False when the entry alone is too long.
    bool add_entry(unsigned type, std::span<const uint8_t> entry);
    // Writes the packed record, if any.
    bool flush();
    bool failed() const { return failed_; }

private:
    bool emit(unsigned type, std::span<const uint8_t> body);
    std::vector<uint8_t> *vec_ = nullptr;
    std::FILE *file_ = nullptr;
    unsigned max_body_;
    unsigned pack_type_ = 0;
    std::vector<uint8_t> pack_;
    bool failed_ = false;
};

// ---- Files --------------------------------------------------------------------------------

// The whole file; false when it cannot be opened or read.
bool objf_load_file(const char *path, std::vector<uint8_t> &bytes);

// The largest module a library directory can describe (its length is a
// 32-bit number): no object file or module text read whole is larger.
constexpr uint64_t OBJF_MAX_MODULE = 0xFFFFFFFFu;

// What a file read whole by objf_load holds.
enum class ObjContent {
    Object,  // object records, up to END
    Text,    // intermediate code (a p-code module), which holds no zero byte
};
enum class LoadStatus { Ok, CannotOpen, ReadError, TooLarge };

// A file read whole, never past what its format can hold, so that a device
// or a pipe that never ends is no endless input. A plain file is read as it
// is, up to OBJF_MAX_MODULE bytes (TooLarge past that, nothing read). Any
// other file is read as far as its content goes: object records up to and
// including END, or up to a record header of no record type (kept, for the
// reader to report); text up to its first zero byte (kept); either way at
// most OBJF_MAX_MODULE bytes (TooLarge when more would follow).
LoadStatus objf_load(const char *path, ObjContent content, std::vector<uint8_t> &bytes);
// The content rule above on an open stream, from where it stands: appends at
// most `limit` bytes (TooLarge when the content has not ended by then).
LoadStatus objf_load_content(std::FILE *f, ObjContent content, uint64_t limit, std::vector<uint8_t> &bytes);
// The size of an open stream (its position kept); -1 when unknown.
int64_t objf_stream_size(std::FILE *f);
// True when both names lead to one existing file.
bool objf_same_file(const char *a, const char *b);
// Writes the bytes to `path` through an OutFile (outfile.h): a new file beside
// a regular file renamed over it, so that an interrupted or failed write never
// leaves part of a file under the name; a device is written in place.
bool objf_replace_file(const char *path, std::span<const uint8_t> bytes);

// ---- Templates -----------------------------------------------------------------------------

template <typename F>
bool expr_walk(BodyCursor &cur, F &&on_op) {
    for (;;) {
        if (cur.at_end()) return false;
        uint8_t op = static_cast<uint8_t>(cur.byte());
        const char *name = nullptr;
        switch (expr_operand(op)) {
        case ExprOperand::U32: cur.skip(4); break;
        case ExprOperand::Name: name = cur.name(); break;
        default: break;
        }
        if (cur.short_read) return false;
        on_op(op, name);
        if (op == EXPR_END) return true;
    }
}
