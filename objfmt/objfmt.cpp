#include "objfmt.h"

#include "outfile.h"

#include <algorithm>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

#include "alert.h"

const ByteOrder kLittleEndian = {{0, 1, 2, 3}, {0, 1}};
const ByteOrder kBigEndian = {{3, 2, 1, 0}, {1, 0}};

namespace {

constexpr unsigned kMsgType = 380;
constexpr unsigned kMsgEndOfFile = 505;
constexpr unsigned kMsgLength = 506;
constexpr unsigned kMsgShortBody = 1044;

struct NamedType {
    unsigned number;
    const char *name;
};
constexpr NamedType kRecordNames[] = {
#define OBJF_ROW(n, name) {n, #name},
    OBJF_RECORD_TYPES(OBJF_ROW)
#undef OBJF_ROW
};

constexpr const char *kSymKindNames[] = {
#define OBJF_ROW(n, name, text) text,
    OBJF_SYMBOL_KINDS(OBJF_ROW)
#undef OBJF_ROW
};

struct PsectFlagRow {
    uint16_t bit;
    const char *text;
};
constexpr PsectFlagRow kPsectFlags[] = {
#define OBJF_ROW(v, name, text) {v, text},
    OBJF_PSECT_FLAGS(OBJF_ROW)
#undef OBJF_ROW
};

struct RelocRow {
    uint8_t kind;
    const char *text;
};
constexpr RelocRow kRelocKinds[] = {
#define OBJF_ROW(v, name, text) {v, text},
    OBJF_RELOC_KINDS(OBJF_ROW)
#undef OBJF_ROW
};

struct ExprRow {
    uint8_t op;
    const char *text;
    ExprOperand operand;
};
constexpr ExprRow kExprOps[] = {
#define OBJF_ROW(v, name, text, operand) {v, text, ExprOperand::operand},
    OBJF_EXPR_OPS(OBJF_ROW)
#undef OBJF_ROW
};

struct FnInfoRow {
    uint8_t code;
    const char *text;
    const char *layout;
};
constexpr FnInfoRow kFnInfo[] = {
#define OBJF_ROW(v, name, text, layout) {v, text, layout},
    OBJF_FNINFO_CODES(OBJF_ROW)
#undef OBJF_ROW
};

const ExprRow *expr_row(uint8_t op) {
    for (const ExprRow &r : kExprOps)
        if (r.op == op) return &r;
    return nullptr;
}

const FnInfoRow *fninfo_row(unsigned code) {
    for (const FnInfoRow &r : kFnInfo)
        if (r.code == code) return &r;
    return nullptr;
}

}  // namespace

// ---- Tables --------------------------------------------------------------------------------

const char *rec_type_name(unsigned type) {
    for (const NamedType &t : kRecordNames)
        if (t.number == type) return t.name;
    return "?";
}

unsigned rec_type_of(std::string_view name) {
    for (const NamedType &t : kRecordNames)
        if (name == t.name) return t.number;
    return 0;
}

bool rec_has_entries(unsigned type) {
    switch (type) {
    case REC_RELOC: case REC_SYM: case REC_SEGMENT: case REC_XSYM: case REC_SIGNAT: case REC_FNINFO:
    case REC_RESERVE: case REC_FNGROUP:
        return true;
    default:
        return false;
    }
}

const char *sym_kind_name(unsigned kind) { return kind <= SYMKIND_LAST ? kSymKindNames[kind] : nullptr; }

bool sym_defines(uint16_t flags) {
    unsigned kind = flags & SYM_KIND_MASK;
    return (flags & SYM_FLAG_GLOBAL) && (kind == SYMKIND_LABEL || kind == SYMKIND_COMMON || kind == SYMKIND_DEFINITION);
}

bool sym_references(uint16_t flags) {
    return (flags & SYM_KIND_MASK) == SYMKIND_EXTERN;
}

std::string psect_flags_text(uint16_t flags) {
    std::string out;
    uint16_t rest = flags;
    for (const PsectFlagRow &f : kPsectFlags) {
        if (!(flags & f.bit)) continue;
        if (!out.empty()) out += ',';
        out += f.text;
        rest = static_cast<uint16_t>(rest & ~f.bit);
    }
    if (rest) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "0x%X", rest);
        if (!out.empty()) out += ',';
        out += buf;
    }
    return out;
}

const char *reloc_kind_name(uint8_t type) {
    for (const RelocRow &r : kRelocKinds)
        if (r.kind == (type & RELOC_KIND_MASK)) return r.text;
    return nullptr;
}

bool reloc_kind_valid(uint8_t type) { return reloc_kind_name(type) != nullptr; }

bool reloc_has_expression(uint8_t type) {
    unsigned kind = type & RELOC_KIND_MASK;
    return kind == RELOC_EXPR || kind == RELOC_PCEXPR || kind == RELOC_BITEXPR;
}

bool reloc_size_in_bits(uint8_t type) { return (type & 0xC0) == 0xC0; }

unsigned reloc_field_bytes(uint8_t type) {
    unsigned n = type & RELOC_SIZE_MASK;
    return reloc_size_in_bits(type) ? (n + 7) / 8 : n;
}

const char *expr_op_name(uint8_t op) {
    const ExprRow *r = expr_row(op);
    return r ? r->text : nullptr;
}

ExprOperand expr_operand(uint8_t op) {
    const ExprRow *r = expr_row(op);
    return r ? r->operand : ExprOperand::Invalid;
}

const char *fninfo_name(unsigned code) {
    const FnInfoRow *r = fninfo_row(code);
    return r ? r->text : nullptr;
}

const char *fninfo_layout(unsigned code) {
    const FnInfoRow *r = fninfo_row(code);
    return r ? r->layout : nullptr;
}

// ---- Byte order ------------------------------------------------------------------------------

uint32_t ByteOrder::get16(const uint8_t *p) const {
    return static_cast<uint32_t>(p[map2[0] & 1]) | static_cast<uint32_t>(p[map2[1] & 1]) << 8;
}

uint32_t ByteOrder::get32(const uint8_t *p) const {
    uint32_t v = 0;
    for (int k = 0; k < 4; ++k) v |= static_cast<uint32_t>(p[map4[k] & 3]) << (8 * k);
    return v;
}

void ByteOrder::put16(uint8_t *p, uint32_t v) const {
    p[map2[0] & 1] = static_cast<uint8_t>(v);
    p[map2[1] & 1] = static_cast<uint8_t>(v >> 8);
}

void ByteOrder::put32(uint8_t *p, uint32_t v) const {
    for (int k = 0; k < 4; ++k) p[map4[k] & 3] = static_cast<uint8_t>(v >> (8 * k));
}

// A 3-byte field uses entries 1 to 3 of the 4-byte map when entry 0 is not
// 0, else entries 0 to 2. Mixed orders can name position 3, which a 3-byte
// field lacks; the field is therefore read and written through four bytes
// of which the fourth stays outside the field.
uint32_t ByteOrder::get24(const uint8_t *p) const {
    const uint8_t *e = map4[0] != 0 ? map4 + 1 : map4;
    uint8_t f[4] = {p[0], p[1], p[2], 0};
    uint32_t v = 0;
    for (int k = 0; k < 3; ++k) v |= static_cast<uint32_t>(f[e[k] & 3]) << (8 * k);
    return v;
}

void ByteOrder::put24(uint8_t *p, uint32_t v) const {
    const uint8_t *e = map4[0] != 0 ? map4 + 1 : map4;
    uint8_t f[4] = {p[0], p[1], p[2], 0};
    for (int k = 0; k < 3; ++k) f[e[k] & 3] = static_cast<uint8_t>(v >> (8 * k));
    std::memcpy(p, f, 3);
}

bool ByteOrder::valid() const {
    unsigned seen4 = 0, seen2 = 0;
    for (uint8_t m : map4)
        if (m < 4) seen4 |= 1u << m;
    for (uint8_t m : map2)
        if (m < 2) seen2 |= 1u << m;
    return seen4 == 0xF && seen2 == 0x3;
}

bool ByteOrder::operator==(const ByteOrder &o) const {
    return std::memcmp(map4, o.map4, 4) == 0 && std::memcmp(map2, o.map2, 2) == 0;
}

// ---- Body cursor ------------------------------------------------------------------------------

uint32_t BodyCursor::byte() {
    if (remaining() < 1) {
        short_read = true;
        pos = length;
        return 0;
    }
    return data[pos++];
}

uint32_t BodyCursor::u16() {
    if (remaining() < 2) {
        short_read = true;
        pos = length;
        return 0;
    }
    uint32_t v = order->get16(data + pos);
    pos += 2;
    return v;
}

uint32_t BodyCursor::u24() {
    if (remaining() < 3) {
        short_read = true;
        pos = length;
        return 0;
    }
    uint32_t v = order->get24(data + pos);
    pos += 3;
    return v;
}

uint32_t BodyCursor::u32() {
    if (remaining() < 4) {
        short_read = true;
        pos = length;
        return 0;
    }
    uint32_t v = order->get32(data + pos);
    pos += 4;
    return v;
}

const char *BodyCursor::name() {
    if (pos >= length) {
        short_read = true;
        return "";
    }
    const char *s = reinterpret_cast<const char *>(data + pos);
    size_t n = strnlen(s, length - pos);
    if (n == length - pos) short_read = true;  // no NUL inside the body
    pos += static_cast<unsigned>(n) + 1;
    if (pos > length) pos = length;
    return s;
}

std::string BodyCursor::name_string() {
    if (pos >= length) {
        short_read = true;
        return std::string();
    }
    const char *s = reinterpret_cast<const char *>(data + pos);
    size_t n = strnlen(s, length - pos);
    std::string out(s, n);
    if (n == length - pos) short_read = true;
    pos += static_cast<unsigned>(n) + 1;
    if (pos > length) pos = length;
    return out;
}

void BodyCursor::skip(unsigned n) {
    if (remaining() < n) {
        short_read = true;
        pos = length;
        return;
    }
    pos += n;
}

// ---- IDENT, FNCONF, FNINFO -------------------------------------------------------------------------

bool ident_parse(std::span<const uint8_t> body, IdentInfo &info) {
    info = IdentInfo();
    if (body.size() < 6) return false;
    std::memcpy(info.order.map4, body.data(), 4);
    std::memcpy(info.order.map2, body.data() + 4, 2);
    BodyCursor cur(body.data(), static_cast<unsigned>(body.size()), kLittleEndian);
    cur.skip(6);
    info.machine = cur.name_string();
    if (!cur.short_read && cur.remaining() >= 2) {
        info.has_version = true;
        info.major = static_cast<uint8_t>(cur.byte());
        info.minor = static_cast<uint8_t>(cur.byte());
    }
    return info.order.valid();
}

std::vector<uint8_t> ident_body(const IdentInfo &info) {
    BodyBuilder b;
    b.bytes({info.order.map4, 4}).bytes({info.order.map2, 2}).name(info.machine);
    if (info.has_version) b.u8(info.major).u8(info.minor);
    return b.data();
}

bool fnconf_parse(std::span<const uint8_t> body, const ByteOrder &order, FnConfInfo &info) {
    info = FnConfInfo();
    BodyCursor cur(body.data(), static_cast<unsigned>(body.size()), order);
    info.frame = cur.name_string();
    info.prefix1 = cur.name_string();
    info.prefix2 = cur.name_string();
    if (cur.short_read) return false;
    if (cur.remaining() >= 2) {
        info.has_depth = true;
        info.depth = static_cast<uint16_t>(cur.u16());
    }
    return true;
}

bool listreloc_parse(std::span<const uint8_t> body, std::string &fixup, std::string &listing) {
    BodyCursor cur(body.data(), static_cast<unsigned>(body.size()), kLittleEndian);
    fixup = cur.name_string();
    listing = cur.name_string();
    return !cur.short_read;
}

bool listfix_parse(std::span<const uint8_t> body, ListFixInfo &info) {
    info = ListFixInfo();
    if (body.size() < ListFixInfo::kExprAt) return false;
    std::memcpy(info.area, body.data(), 4);
    info.position = body[4];
    info.type = body[5];
    info.digits = body[6];
    return true;
}

std::vector<uint8_t> listfix_body(uint32_t area, const ByteOrder &order, uint8_t position, uint8_t type,
                                  uint8_t digits, std::span<const uint8_t> expr) {
    BodyBuilder b(order);
    b.u32(area).u8(position).u8(type).u8(digits).bytes(expr);
    return b.data();
}

FnInfoStatus fninfo_next(BodyCursor &cur, FnInfoEntry &entry) {
    entry = FnInfoEntry();
    if (cur.at_end()) return FnInfoStatus::End;
    entry.code = cur.byte();
    const char *layout = fninfo_layout(entry.code);
    if (!layout) return FnInfoStatus::BadCode;
    unsigned names = 0, numbers = 0;
    for (const char *l = layout; *l; ++l) {
        if (*l == 'n') {
            (names++ == 0 ? entry.name1 : entry.name2) = cur.name_string();
        } else {
            uint32_t v = *l == '2' ? cur.u16() : cur.u32();
            (numbers++ == 0 ? entry.num1 : entry.num2) = v;
        }
    }
    return cur.short_read ? FnInfoStatus::Short : FnInfoStatus::Ok;
}

// ---- Reading ---------------------------------------------------------------------------------------

RecordReader::RecordReader(std::span<const uint8_t> data, unsigned max_body)
    : data_(data), limit_(data.size()), max_body_(max_body > REC_BUF_SIZE ? REC_BUF_SIZE : max_body) {}

RecordReader::RecordReader(std::FILE *stream, uint64_t limit, unsigned max_body)
    : stream_(stream), limit_(stream ? limit : 0), max_body_(max_body > REC_BUF_SIZE ? REC_BUF_SIZE : max_body) {}

size_t RecordReader::take(uint8_t *to, size_t n) {
    uint64_t left = pos_ < limit_ ? limit_ - pos_ : 0;
    if (n > left) n = static_cast<size_t>(left);
    size_t got = 0;
    if (stream_) {
        got = n ? std::fread(to, 1, n, stream_) : 0;
    } else {
        got = n;
        if (got && to) std::memcpy(to, data_.data() + pos_, got);
    }
    pos_ += got;
    return got;
}

RecStatus RecordReader::next_header() {
    if (body_pending_) {
        RecStatus st = skip_body();
        if (st != RecStatus::Ok) return st;
    }
    type_ = 0;
    length_ = 0;
    header_at_ = pos_;
    uint8_t h[REC_HEADER_SIZE];
    size_t got = take(h, REC_HEADER_SIZE);
    if (got != REC_HEADER_SIZE) return got == 0 ? RecStatus::End : RecStatus::ShortHeader;
    ++count_;
    length_ = le16(h);
    type_ = h[2];
    body_pending_ = true;
    if (type_ == 0 || type_ > REC_LAST) return RecStatus::BadType;
    if (length_ > max_body_) return RecStatus::TooLong;
    return RecStatus::Ok;
}

RecStatus RecordReader::read_body(RecBody &body) {
    if (!body_pending_) {  // read already, or no header
        body.length = 0;
        std::memset(body.bytes, 0, sizeof body.bytes);
        return RecStatus::Failed;
    }
    unsigned want = length_ > max_body_ ? max_body_ : length_;
    size_t got = take(body.bytes, want);
    body.length = static_cast<unsigned>(got);
    std::memset(body.bytes + got, 0, sizeof body.bytes - got);
    body_pending_ = false;
    if (got != length_) return RecStatus::ShortBody;
    return RecStatus::Ok;
}

RecStatus RecordReader::skip_body() {
    if (!body_pending_) return RecStatus::Ok;
    body_pending_ = false;
    uint8_t scratch[REC_BUF_SIZE];
    unsigned left = length_;
    while (left > 0) {
        unsigned want = left > sizeof scratch ? static_cast<unsigned>(sizeof scratch) : left;
        size_t got = take(scratch, want);
        if (got != want) return RecStatus::ShortBody;
        left -= want;
    }
    return RecStatus::Ok;
}

void rec_report(RecStatus status, const RecordReader &reader) {
    switch (status) {
    case RecStatus::Ok: break;
    case RecStatus::End:
    case RecStatus::ShortHeader: alert_report(kMsgEndOfFile); break;
    case RecStatus::BadType: alert_report(kMsgType, reader.type()); break;
    case RecStatus::TooLong: alert_report(kMsgLength, 3, reader.length()); break;
    case RecStatus::ShortBody:
    case RecStatus::Failed: alert_report(kMsgShortBody); break;
    }
}

RecStatus rec_parse_all(std::span<const uint8_t> data, std::vector<ObjRecord> &records, bool stop_at_end,
                        unsigned max_body) {
    RecordReader in(data, max_body);
    for (;;) {
        RecStatus st = in.next_header();
        if (st != RecStatus::Ok) return st;
        uint64_t at = in.offset() + REC_HEADER_SIZE;
        if (data.size() - at < in.length()) return RecStatus::ShortBody;
        records.push_back({in.type(), in.offset(), data.subspan(static_cast<size_t>(at), in.length())});
        st = in.skip_body();
        if (st != RecStatus::Ok) return st;
        if (stop_at_end && in.type() == REC_END) return RecStatus::Ok;
    }
}

// ---- Writing ------------------------------------------------------------------------------------------

BodyBuilder &BodyBuilder::u8(uint32_t v) {
    body_.push_back(static_cast<uint8_t>(v));
    return *this;
}

BodyBuilder &BodyBuilder::u16(uint32_t v) {
    uint8_t b[2];
    order_.put16(b, v);
    body_.insert(body_.end(), b, b + 2);
    return *this;
}

BodyBuilder &BodyBuilder::u24(uint32_t v) {
    uint8_t b[3] = {};
    order_.put24(b, v);
    body_.insert(body_.end(), b, b + 3);
    return *this;
}

BodyBuilder &BodyBuilder::u32(uint32_t v) {
    uint8_t b[4];
    order_.put32(b, v);
    body_.insert(body_.end(), b, b + 4);
    return *this;
}

BodyBuilder &BodyBuilder::name(std::string_view s) {
    body_.insert(body_.end(), s.begin(), s.end());
    body_.push_back(0);
    return *this;
}

BodyBuilder &BodyBuilder::bytes(std::span<const uint8_t> b) {
    body_.insert(body_.end(), b.begin(), b.end());
    return *this;
}

BodyBuilder &BodyBuilder::text(std::string_view s) {
    body_.insert(body_.end(), s.begin(), s.end());
    return *this;
}

bool RecordWriter::emit(unsigned type, std::span<const uint8_t> body) {
    uint8_t header[REC_HEADER_SIZE] = {static_cast<uint8_t>(body.size() & 0xFF),
                                       static_cast<uint8_t>((body.size() >> 8) & 0xFF), static_cast<uint8_t>(type)};
    if (vec_) {
        vec_->insert(vec_->end(), header, header + REC_HEADER_SIZE);
        vec_->insert(vec_->end(), body.begin(), body.end());
        return true;
    }
    if (!file_ || std::fwrite(header, 1, REC_HEADER_SIZE, file_) != REC_HEADER_SIZE ||
        (!body.empty() && std::fwrite(body.data(), 1, body.size(), file_) != body.size())) {
        failed_ = true;
        return false;
    }
    return true;
}

bool RecordWriter::write(unsigned type, std::span<const uint8_t> body) {
    if (!flush()) return false;
    if (body.size() > max_body_) return false;
    return emit(type, body);
}

bool RecordWriter::add_entry(unsigned type, std::span<const uint8_t> entry) {
    if (entry.size() > max_body_) return false;
    if (pack_type_ != type || pack_.size() + entry.size() > max_body_) {
        if (!flush()) return false;
        pack_type_ = type;
    }
    pack_.insert(pack_.end(), entry.begin(), entry.end());
    return true;
}

bool RecordWriter::flush() {
    bool ok = true;
    if (pack_type_ != 0 && !pack_.empty()) ok = emit(pack_type_, pack_);
    pack_.clear();
    pack_type_ = 0;
    return ok && !failed_;
}

// ---- Files --------------------------------------------------------------------------------------------

bool objf_load_file(const char *path, std::vector<uint8_t> &bytes) {
    bytes.clear();
    std::FILE *f = std::fopen(path, "rb");
    if (!f) return false;
    uint8_t buf[65536];
    size_t got;
    while ((got = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.insert(bytes.end(), buf, buf + got);
    bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

namespace {

// Appends up to `n` bytes of the stream; the count appended.
size_t append_bytes(std::FILE *f, std::vector<uint8_t> &bytes, size_t n) {
    const size_t at = bytes.size();
    bytes.resize(at + n);
    const size_t got = n ? std::fread(bytes.data() + at, 1, n, f) : 0;
    bytes.resize(at + got);
    return got;
}

// Object records: up to and including END, or a header of no record type.
LoadStatus load_records(std::FILE *f, uint64_t limit, std::vector<uint8_t> &bytes) {
    for (uint64_t taken = 0;;) {
        if (taken + REC_HEADER_SIZE > limit) return LoadStatus::TooLarge;
        if (append_bytes(f, bytes, REC_HEADER_SIZE) != REC_HEADER_SIZE) break;
        taken += REC_HEADER_SIZE;
        const uint8_t *h = bytes.data() + bytes.size() - REC_HEADER_SIZE;
        const uint32_t length = le16(h), type = h[2];
        if (type == 0 || type > REC_LAST) break;
        if (taken + length > limit) return LoadStatus::TooLarge;
        const size_t got = append_bytes(f, bytes, length);
        taken += got;
        if (got != length || type == REC_END) break;
    }
    return std::ferror(f) ? LoadStatus::ReadError : LoadStatus::Ok;
}

// Text up to its first zero byte.
LoadStatus load_text(std::FILE *f, uint64_t limit, std::vector<uint8_t> &bytes) {
    for (uint64_t taken = 0;;) {
        const size_t want = static_cast<size_t>(std::min<uint64_t>(4096, limit - taken));
        if (want == 0) return LoadStatus::TooLarge;
        const size_t at = bytes.size();
        const size_t got = append_bytes(f, bytes, want);
        taken += got;
        if (got < want || std::memchr(bytes.data() + at, 0, got)) break;
    }
    return std::ferror(f) ? LoadStatus::ReadError : LoadStatus::Ok;
}

}  // namespace

LoadStatus objf_load_content(std::FILE *f, ObjContent content, uint64_t limit, std::vector<uint8_t> &bytes) {
    return content == ObjContent::Object ? load_records(f, limit, bytes) : load_text(f, limit, bytes);
}

LoadStatus objf_load(const char *path, ObjContent content, std::vector<uint8_t> &bytes) {
    bytes.clear();
    std::FILE *f = path ? std::fopen(path, "rb") : nullptr;
    if (!f) return LoadStatus::CannotOpen;
    struct stat st {};
    LoadStatus status = LoadStatus::CannotOpen;
    if (::fstat(::fileno(f), &st) != 0 || S_ISDIR(st.st_mode)) {
        status = LoadStatus::CannotOpen;
    } else if (S_ISREG(st.st_mode)) {
        // A file that grows while it is read is cut at the size it had.
        const uint64_t size = static_cast<uint64_t>(st.st_size);
        status = size > OBJF_MAX_MODULE ? LoadStatus::TooLarge
                 : append_bytes(f, bytes, static_cast<size_t>(size)) != size && std::ferror(f) ? LoadStatus::ReadError
                                                                                             : LoadStatus::Ok;
    } else {
        status = objf_load_content(f, content, OBJF_MAX_MODULE, bytes);
    }
    std::fclose(f);
    if (status != LoadStatus::Ok) bytes.clear();
    return status;
}

int64_t objf_stream_size(std::FILE *f) {
    long here = std::ftell(f);
    if (here < 0 || std::fseek(f, 0, SEEK_END) != 0) return -1;
    long size = std::ftell(f);
    if (std::fseek(f, here, SEEK_SET) != 0) return -1;
    return size;
}

bool objf_same_file(const char *a, const char *b) { return same_file(a, b); }

bool objf_replace_file(const char *path, std::span<const uint8_t> bytes) {
    OutFile out;
    if (!out.open(path, true)) return false;
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), out.stream()) != bytes.size()) {
        out.discard();
        return false;
    }
    return out.commit();
}
