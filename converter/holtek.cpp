// The Holtek DBG debug file: checksummed records of file names, symbols, line
// numbers and C scopes, written from the database and the scope tree, walked
// by the reader (which keeps nothing) and listed record by record.
#include "holtek.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "alert.h"
#include "byteorder.h"
#include "debuginfo.h"
#include "format.h"
#include "formats.h"
#include "symdb.h"

namespace htk {

namespace {

struct TypeRow {
    uint8_t type;
    const char *name;
};
constexpr TypeRow kTypes[] = {
    {R_HEADER, "Debug header"}, {R_FILES, "File names"}, {R_SYMBOLS, "Symbol info"},
    {R_LINES, "Line number info"}, {R_SCOPE, "C scope info"}, {R_END, "File end"},
};

}  // namespace

const char *record_name(uint8_t type) {
    for (const TypeRow &r : kTypes)
        if (r.type == type) return r.name;
    return nullptr;
}

ReadStatus read_record(const std::vector<uint8_t> &bytes, size_t &pos, Record &record, bool report) {
    const size_t size = bytes.size();
    if (pos >= size) return ReadStatus::end;
    record.offset = pos;
    auto cut = [&]() {
        if (report) alert_report(1041);
        pos = size;
        return ReadStatus::cut;
    };
    uint8_t type = bytes[pos++];
    while (type == R_PREFIX) {
        // The three bytes after the prefix are passed over; the next one is the type.
        if (size - pos < 4) return cut();
        type = bytes[pos + 3];
        pos += 4;
    }
    if (size - pos < 2) return cut();
    const uint32_t length = bytes[pos] | uint32_t{bytes[pos + 1]} << 8;
    // The length counts the checksum byte, so it is never 0.
    if (length == 0 || size - pos - 2 < length) return cut();
    uint32_t sum = type + bytes[pos] + bytes[pos + 1];
    pos += 2;
    record.type = type;
    record.body.assign(bytes.begin() + static_cast<std::ptrdiff_t>(pos),
                       bytes.begin() + static_cast<std::ptrdiff_t>(pos + length - 1));
    for (size_t k = 0; k < length; ++k) sum += bytes[pos + k];
    pos += length;
    if (sum & 0xFF) {
        if (report) alert_report(1040, static_cast<unsigned>(type), static_cast<unsigned>(sum & 0xFF));
        return ReadStatus::checksum;
    }
    return ReadStatus::ok;
}

void put_compact(std::string &out, uint32_t value) {
    if (value <= 0x7F) {
        out.push_back(static_cast<char>(value));
    } else {
        out.push_back(static_cast<char>(((value >> 8) | 0x80) & 0xFF));
        out.push_back(static_cast<char>(value & 0xFF));
    }
}

bool get_compact(const std::vector<uint8_t> &body, size_t &pos, uint32_t &value) {
    if (pos >= body.size()) return false;
    const uint8_t first = body[pos++];
    if (!(first & 0x80)) {
        value = first;
        return true;
    }
    if (pos >= body.size()) return false;
    value = uint32_t{first & 0x7Fu} << 8 | body[pos++];
    return true;
}

}  // namespace htk

using namespace htk;

namespace {

constexpr size_t kBodyBuffer = 1024;
// A record of the same type is continued only while this much room is left.
constexpr size_t kContinueRoom = 257;
constexpr size_t kNameMax = 255;
constexpr uint8_t kCode = 1, kData = 0;

// Builds records in a body buffer of fixed size and writes each out whole.
class RecordWriter {
public:
    explicit RecordWriter(std::string &out) : out_(out) {}
    // Opens a record of `type` for `need` more bytes: true when a new record
    // began, false when the open one of that type goes on.
    bool open(uint8_t type, size_t need) {
        if (open_ && type_ == type && room() >= kContinueRoom && room() >= need) return false;
        close();
        open_ = true;
        type_ = type;
        return true;
    }
    void close() {
        if (!open_) return;
        const uint32_t length = static_cast<uint32_t>(body_.size() + 1);
        uint32_t sum = type_ + (length & 0xFF) + (length >> 8);
        out_.push_back(static_cast<char>(type_));
        out_.push_back(static_cast<char>(length & 0xFF));
        out_.push_back(static_cast<char>(length >> 8));
        for (char c : body_) sum += static_cast<uint8_t>(c);
        out_ += body_;
        out_.push_back(static_cast<char>((0x100 - (sum & 0xFF)) & 0xFF));
        body_.clear();
        open_ = false;
    }
    size_t room() const { return kBodyBuffer - body_.size(); }
    void byte(uint32_t v) { body_.push_back(static_cast<char>(v & 0xFF)); }
    void word(uint32_t v) {
        byte(v);
        byte(v >> 8);
    }
    void compact(uint32_t v) { put_compact(body_, v); }
    void text(std::string_view s) { body_.append(s.data(), s.size()); }
    // Bytes written outside any record.
    void raw(std::string_view s) {
        close();
        out_.append(s.data(), s.size());
    }

private:
    std::string &out_;
    std::string body_;
    bool open_ = false;
    uint8_t type_ = 0;
};

bool has_nocase(std::string_view text, std::string_view pattern) { return find_nocase(text, pattern) != std::string_view::npos; }

std::string_view cut_name(std::string_view name) { return name.substr(0, std::min(name.size(), kNameMax)); }

class DbgWriter {
public:
    explicit DbgWriter(std::string &out) : w_(out) {}
    void write();

private:
    void name_file(ModuleFile *f);
    void file_entries(DebugSymbol *scope);
    void scope_symbols(DebugSymbol *scope);
    void symbol(DebugSymbol *scope, DebugSymbol *e);
    void open_symbols(uint32_t file, uint8_t section, size_t need);
    void database_symbols();
    void line_numbers();
    void scope_records(DebugSymbol *scope, uint32_t parent);
    bool open_scope(DebugSymbol *scope, uint32_t parent, bool whole);
    uint32_t reference(uint32_t line, bool end) const;
    uint32_t file_number(const ModuleFile *f) const {
        auto it = file_numbers_.find(f);
        return it == file_numbers_.end() ? 0 : it->second;
    }
    static bool is_nested(const DebugSymbol *e) { return e->kind == SK_BLOCK || e->kind == SK_FUNC; }
    static bool is_variable(const DebugSymbol *e) {
        return e->kind == SK_EXTERN || e->kind == SK_STATIC || e->kind == SK_AUTO || e->kind == SK_PARAM ||
               e->kind == SK_REG;
    }

    RecordWriter w_;
    std::unordered_map<const ModuleFile *, uint32_t> file_numbers_;
    uint32_t next_file_ = 1;
    std::unordered_map<const DebugSymbol *, uint32_t> symbol_numbers_;
    uint32_t next_symbol_ = 1;
    std::unordered_map<const LineEntry *, uint32_t> line_numbers_;
    uint32_t next_line_ = 1;
    std::unordered_map<const DebugSymbol *, uint32_t> block_numbers_;
    uint32_t next_block_ = 1;
    std::unordered_set<const SymbolEntry *> written_;
    ModuleFile *current_ = nullptr;
    bool symbols_open_ = false;
    uint32_t symbols_file_ = 0;
    uint8_t symbols_section_ = 0;
    uint32_t ram_space_ = 0;
    bool have_ram_ = false;
};

void DbgWriter::name_file(ModuleFile *f) {
    const std::string_view name = cut_name(f->name);
    w_.open(R_FILES, 1 + name.size());
    w_.byte(static_cast<uint32_t>(name.size()));
    w_.text(name);
    file_numbers_[f] = next_file_++;
}

void DbgWriter::file_entries(DebugSymbol *scope) {
    for (DebugSymbol *e : scope->entries) {
        if (e->kind == SK_FILENAME) {
            ModuleFile *f = db_file_at(db_file_index(e->name));
            if (f && !file_numbers_.count(f)) name_file(f);
        } else if (is_nested(e)) {
            file_entries(e);
        }
    }
}

void DbgWriter::open_symbols(uint32_t file, uint8_t section, size_t need) {
    if (symbols_open_ && (file != symbols_file_ || section != symbols_section_)) w_.close();
    if (w_.open(R_SYMBOLS, need)) {
        w_.compact(file);
        w_.byte(section);
    }
    symbols_open_ = true;
    symbols_file_ = file;
    symbols_section_ = section;
}

void DbgWriter::symbol(DebugSymbol *scope, DebugSymbol *e) {
    const TypeChain &chain = e->type;
    const bool function = is_function_type(chain);
    std::string name = e->name;
    if (!function && !name.empty() && name[0] == '_') name.erase(0, 1);
    uint32_t address = 0, segment = 0;
    if (!machine_resolve(e, scope, address, segment)) return;
    if (name.size() > 1 && name[0] == 'F') {
        size_t i = 1;
        while (i < name.size() && std::isdigit(static_cast<unsigned char>(name[i]))) ++i;
        if (i + 1 < name.size() && name[i] == '_' && std::isalpha(static_cast<unsigned char>(name[i + 1])))
            name.erase(0, i + 1);
    }
    const uint8_t section = function ? kCode : have_ram_ && segment == ram_space_ ? kData : kCode;
    uint8_t kind = 4;
    if (is_bit_type(chain)) {
        kind = 2;
    } else if (function) {
        kind = 1;
    } else if (!chain.empty()) {
        int at = static_cast<int>(chain.size()) - 1;
        while (at > 0 && chain[at].kind == TY_ARRAY) --at;
        if (chain[at].kind == TY_ARRAY) at = 0;
        const bool floating = chain[at].kind == TY_BASIC && chain[at].v1 == 3;
        switch (machine_type_size(chain, at)) {
        case 2: kind = 5; break;
        case 3: kind = floating ? 28 : 5; break;
        case 4: kind = floating ? 29 : 6; break;
        default: kind = 4; break;
        }
    }
    const std::string_view shown = cut_name(name);
    open_symbols(file_number(current_), section, shown.size() + 4);
    if (!shown.empty()) {
        w_.byte(static_cast<uint32_t>(shown.size()));
        w_.text(shown);
        w_.word(address);
        w_.byte(kind);
    }
    symbol_numbers_[e] = next_symbol_++;
    if (const SymbolEntry *s = db_symbol(e->name)) written_.insert(s);
}

void DbgWriter::scope_symbols(DebugSymbol *scope) {
    if (scope->has_second && !scope->second.empty())
        if (ModuleFile *f = db_file(scope->second)) current_ = f;
    for (DebugSymbol *e : scope->entries) {
        if (e->kind == SK_FILENAME) {
            if (ModuleFile *f = db_file(e->name)) current_ = f;
        } else if (is_variable(e)) {
            symbol(scope, e);
        } else if (is_nested(e)) {
            scope_symbols(e);
        }
    }
}

void DbgWriter::database_symbols() {
    for (auto &f : db().files)
        for (const SymbolEntry *s : f->symbols) {
            if ((s->flags & SYM_LOCAL) || written_.count(s) || s->name.empty()) continue;
            const std::string_view name = cut_name(s->name);
            open_symbols(file_number(f.get()), kCode, name.size() + 4);
            w_.byte(static_cast<uint32_t>(name.size()));
            w_.text(name);
            w_.word(s->value);
            w_.byte(1);
        }
    w_.close();
    symbols_open_ = false;
}

void DbgWriter::line_numbers() {
    for (auto &f : db().files) {
        if (f->lines.empty()) continue;
        w_.close();
        auto open = [&]() {
            if (w_.open(R_LINES, 4)) {
                w_.compact(file_number(f.get()));
                w_.byte(kCode);
            }
        };
        open();
        for (const LineEntry *l : f->lines) {
            if (w_.room() < 4) {
                w_.close();
                open();
            }
            w_.word(l->line);
            w_.word(l->start);
            line_numbers_[l] = next_line_++;
        }
    }
    w_.close();
}

// The line-entry number of the current file's entry for `line`: the entry of
// that line, else the first one after it, else the last one.
uint32_t DbgWriter::reference(uint32_t line, bool end) const {
    if (!current_ || current_->lines.empty()) return 1;
    const auto &lines = current_->lines;
    auto it = std::lower_bound(lines.begin(), lines.end(), line,
                               [](const LineEntry *l, uint32_t n) { return l->line < n; });
    if (it == lines.end()) --it;
    auto number = line_numbers_.find(*it);
    if (number == line_numbers_.end()) return 1;
    if (!end) return number->second;
    return number->second > 1 ? number->second - 1 : 1;
}

// Opens a scope record; a new one starts with the block header. `whole` marks
// the opening for the scope itself rather than for a pair.
bool DbgWriter::open_scope(DebugSymbol *scope, uint32_t parent, bool whole) {
    if (!w_.open(R_SCOPE, 12)) return false;
    uint32_t &block = block_numbers_[scope];
    if (!block) block = next_block_++;
    w_.word(block);
    w_.word(parent);
    if (whole && block == 1) {
        w_.compact(1);
        w_.compact(1);
    } else {
        w_.compact(reference(scope->first_line, false));
        w_.compact(reference(scope->last_line, true));
    }
    return true;
}

void DbgWriter::scope_records(DebugSymbol *scope, uint32_t parent) {
    if (scope->has_second && !scope->second.empty())
        if (ModuleFile *f = db_file(scope->second)) current_ = f;
    bool needs_block = next_block_ == 1;
    for (const DebugSymbol *e : scope->entries)
        if (is_nested(e)) needs_block = true;
    bool started = false;
    auto block_of = [&]() {
        auto it = block_numbers_.find(scope);
        return it == block_numbers_.end() ? 0u : it->second;
    };
    for (DebugSymbol *e : scope->entries) {
        if (e->kind == SK_FILENAME) {
            if (block_of() > 1) {
                ModuleFile *f = db_file(e->name);
                if (f && f != current_) {
                    w_.close();
                    current_ = f;
                }
            }
            continue;
        }
        const bool paired = ((e->kind == SK_EXTERN || e->kind == SK_STATIC) && !is_function_type(e->type)) ||
                            e->kind == SK_AUTO || e->kind == SK_PARAM || e->kind == SK_REG;
        if (!paired) continue;
        auto number = symbol_numbers_.find(e);
        if (number == symbol_numbers_.end()) continue;
        open_scope(scope, parent, false);
        started = true;
        w_.compact(number->second);
        w_.compact(number->second);
    }
    if (needs_block && !started) open_scope(scope, parent, true);
    w_.close();
    const uint32_t block = block_of();
    for (DebugSymbol *e : scope->entries)
        if (is_nested(e)) scope_records(e, block);
}

void DbgWriter::write() {
    // 1. The header and the marker bytes before the next record.
    w_.open(R_HEADER, 2);
    w_.byte(1);
    w_.byte(0);
    w_.raw(std::string_view("\xCB\x55\x55\x00", 4));

    // 2, 3. File names: the database's source files, then those the scopes name.
    for (auto &f : db().files) {
        if (!f->symbol_count && !f->line_count) continue;
        if (has_nocase(f->name, ".sym") || has_nocase(f->name, ".obj")) continue;
        name_file(f.get());
    }
    DebugSymbol *root = scope_root();
    std::vector<DebugSymbol *> modules;
    if (root)
        for (DebugSymbol *m : root->entries)
            if (m->kind == SK_MODULE || m->kind == SK_NODEBUG) modules.push_back(m);
    for (DebugSymbol *m : modules) file_entries(m);

    // 4, 5. Symbols of the scope tree, then the database's symbols not yet written.
    if (const SegmentEntry *ram = db_segment("RAM")) {
        have_ram_ = true;
        ram_space_ = ram->space;
    }
    w_.close();
    current_ = nullptr;
    for (DebugSymbol *m : modules) scope_symbols(m);
    w_.close();
    symbols_open_ = false;
    database_symbols();

    // 6. Line numbers.
    line_numbers();

    // 7. C scopes.
    current_ = nullptr;
    for (DebugSymbol *m : modules) scope_records(m, 1);

    // 8. The end.
    w_.close();
    w_.open(R_END, 0);
    w_.close();
}

// ---- Listing -----------------------------------------------------------------

const char *const kKinds[7] = {"near label", "far label", "bit", "nibble", "byte", "word", "dword"};

struct ListState {
    std::vector<std::string> files;
    std::vector<std::string> symbols;
    std::vector<std::pair<uint32_t, uint32_t>> lines;  // (file number, line)
};

const char *section_name(uint8_t b) { return b == kCode ? "CODE" : b == kData ? "DATA" : "CODE"; }

void list_record(FILE *out, const Record &r, ListState &st) {
    const auto &b = r.body;
    size_t pos = 0;
    auto counted = [&](std::string &name) {
        if (pos >= b.size()) return false;
        const size_t n = b[pos];
        if (b.size() - pos - 1 < n) return false;
        name.assign(reinterpret_cast<const char *>(b.data()) + pos + 1, n);
        pos += 1 + n;
        return true;
    };
    // The file number and section byte that begin symbol and line records.
    auto file_and_section = [&](uint32_t &file) {
        if (get_compact(b, pos, file) && pos < b.size()) return true;
        std::fputs("Record length error\n", out);
        return false;
    };
    switch (r.type) {
    case R_HEADER: {
        std::fputs("Header: ", out);
        const size_t n = b.empty() ? 0 : std::min<size_t>(b[0], b.size() - 1);
        for (size_t k = 1; k <= n; ++k)
            if (b[k]) std::fputc(b[k], out);
        std::fputc('\n', out);
        break;
    }
    case R_FILES:
        while (pos < b.size()) {
            std::string name;
            if (!counted(name)) {
                std::fputs("\nError in record length", out);
                break;
            }
            st.files.push_back(name);
            std::fprintf(out, "\nFile: '%s'", name.c_str());
        }
        std::fputc('\n', out);
        break;
    case R_SYMBOLS: {
        uint32_t file = 0;
        if (!file_and_section(file)) break;
        std::fprintf(out, "File index = %u, ", file);
        std::fprintf(out, "Section = %s\n", section_name(b[pos++]));
        while (pos < b.size()) {
            std::string name;
            if (!counted(name) || b.size() - pos < 3) {
                std::fputs("Record length error\n", out);
                break;
            }
            st.symbols.push_back(name);
            const uint32_t value = b[pos] | uint32_t{b[pos + 1]} << 8;
            const uint8_t kind = b[pos + 2];
            pos += 3;
            std::fprintf(out, "\t\t%16.16s = %4.4X, type = %s\n", name.c_str(), value,
                         kind < 7 ? kKinds[kind] : "illegal");
        }
        break;
    }
    case R_LINES: {
        uint32_t file = 0;
        if (!file_and_section(file)) break;
        if (file >= 1 && file <= st.files.size())
            std::fprintf(out, "File = %s, ", st.files[file - 1].c_str());
        else
            std::fprintf(out, "File = %u, ", file);
        std::fprintf(out, "Section = %s\n", section_name(b[pos++]));
        while (pos < b.size()) {
            if (b.size() - pos < 4) {
                std::fputs("Record length error\n", out);
                break;
            }
            const uint32_t line = b[pos] | uint32_t{b[pos + 1]} << 8;
            const uint32_t address = b[pos + 2] | uint32_t{b[pos + 3]} << 8;
            pos += 4;
            st.lines.emplace_back(file, line);
            std::fprintf(out, "\tLine %4d =  = %4.4X\n", static_cast<int>(line), address);
        }
        break;
    }
    case R_SCOPE: {
        uint32_t start = 0, end = 0;
        if (b.size() < 4 || (pos = 4, !get_compact(b, pos, start)) || !get_compact(b, pos, end)) {
            std::fputs("Record length error\n", out);
            break;
        }
        std::fprintf(out, "Block ID = %d, ", static_cast<int>(b[0] | b[1] << 8));
        std::fprintf(out, "Parent ID = %d, ", static_cast<int>(b[2] | b[3] << 8));
        std::fputs("Line range = ", out);
        auto kept = [&](uint32_t n) { return n >= 1 && n <= st.lines.size() ? &st.lines[n - 1] : nullptr; };
        if (const auto *l = kept(start)) {
            const uint32_t f = l->first;
            const std::string name = f >= 1 && f <= st.files.size() ? st.files[f - 1] : std::to_string(f);
            std::fprintf(out, "%s:%u-", name.c_str(), l->second);
        } else {
            std::fprintf(out, "%u-", start);
        }
        std::fprintf(out, "%u\n", kept(end) ? kept(end)->second : end);
        auto symbol = [&](uint32_t n) { return n >= 1 && n <= st.symbols.size() ? st.symbols[n - 1] : "BADSYM"; };
        while (pos < b.size()) {
            uint32_t first = 0, second = 0;
            if (!get_compact(b, pos, first) || !get_compact(b, pos, second)) {
                std::fputs("Record length error\n", out);
                break;
            }
            std::fprintf(out, "%16.16s (%d)", symbol(first).c_str(), static_cast<int>(first));
            std::fprintf(out, "%16.16s(%d)\n", symbol(second).c_str(), static_cast<int>(second));
        }
        break;
    }
    case R_END: break;
    default: std::fputc('\n', out); break;
    }
}

}  // namespace

bool htk_probe(const InputFile &in) {
    size_t pos = 0;
    Record r;
    return read_record(in.bytes, pos, r, false) == ReadStatus::ok && r.type == R_HEADER;
}

int htk_read(const InputFile &in) {
    size_t pos = 0;
    Record r;
    while (read_record(in.bytes, pos, r, true) == ReadStatus::ok) {
        if (!record_name(r.type)) {
            alert_report(1042, "DBG", static_cast<unsigned>(r.type));
            return 0;
        }
    }
    return 1;
}

int htk_write(std::string &out, const std::string &) {
    DbgWriter w(out);
    w.write();
    return 1;
}

bool htk_list(const InputFile &in) {
    FILE *out = stdout;
    std::fputs("Holtek DBG file dump:\n\n", out);
    ListState st;
    size_t pos = 0;
    Record r;
    while (read_record(in.bytes, pos, r, true) == ReadStatus::ok) {
        if (run().verbose > 1) hexlist(out, 0, 16, r.body.data(), r.body.size(), "%04lX:", true);
        const char *name = record_name(r.type);
        const std::string shown = name ? name : fmt("Unknown(0x%X)", static_cast<unsigned>(r.type));
        std::fprintf(out, "@%4.4lX %16.16s, len %3d: ", static_cast<unsigned long>(r.offset), shown.c_str(),
                     static_cast<int>(r.body.size()));
        list_record(out, r, st);
    }
    return true;
}
