// Reader of the intermediate code.
#include "icreader.h"

#include <array>

#include "alert.h"
#include "icwriter.h"

namespace {

bool is_space(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool is_digit(int c) { return c >= '0' && c <= '9'; }
bool is_letter(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// A raw byte: no descrambling, no dropped characters.
int raw_getc(IcSource &s) {
    if (s.file == nullptr) {
        if (s.pos >= s.text.size() || s.text[s.pos] == '\0') {
            return -1;
        }
        return static_cast<unsigned char>(s.text[s.pos++]);
    }
    if (s.remaining == 0) {
        return -1;
    }
    int c = fgetc(s.file);
    if (c == EOF) {
        return -1;
    }
    if (s.remaining > 0) {
        --s.remaining;
    }
    return c;
}

}  // namespace

void ic_source_file(IcSource &s, FILE *file, int32_t remaining) {
    s = IcSource{};
    s.file = file;
    s.remaining = remaining;
}

void ic_source_text(IcSource &s, std::string_view text) {
    s = IcSource{};
    s.text = text;
}

void ic_source_module(IcSource &s, FILE *file, int32_t length, const uint8_t *table32) {
    s = IcSource{};
    s.file = file;
    s.remaining = length;
    s.descramble = table32 != nullptr;
    s.scramble = table32;
}

int ic_getc(IcSource &s) {
    for (;;) {
        int c = raw_getc(s);
        if (c < 0) {
            return -1;
        }
        if (s.file != nullptr && s.descramble) {
            ++s.counter;
            c = (c ^ s.counter ^ s.scramble[s.counter % 32]) & 0xff;
        }
        if (c == '\r' && s.file != nullptr) {
            continue;
        }
        return c;
    }
}

bool ic_read_version(IcSource &s, int &major, int &minor) {
    major = -1;
    minor = -1;
    std::array<char, 80> line{};
    size_t n = 0;
    while (n < 79) {
        int c = raw_getc(s);
        if (c < 0) {
            break;
        }
        line[n++] = static_cast<char>(c);
        if (c == '\n') {
            break;
        }
    }
    std::string_view text(line.data(), n);
    constexpr std::string_view word = "Version";
    if (text.substr(0, word.size()) != word) {
        return false;
    }
    size_t i = word.size();
    auto scan_int = [&](int &out) {
        while (i < text.size() && is_space(text[i])) {
            ++i;
        }
        bool negative = false;
        if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
            negative = text[i] == '-';
            ++i;
        }
        if (i >= text.size() || !is_digit(text[i])) {
            return false;
        }
        long value = 0;
        while (i < text.size() && is_digit(text[i])) {
            if (value < 100000000) {
                value = value * 10 + (text[i] - '0');
            }
            ++i;
        }
        out = static_cast<int>(negative ? -value : value);
        return true;
    };
    if (!scan_int(major)) {
        return false;
    }
    if (i >= text.size() || text[i] != '.') {
        return false;
    }
    ++i;
    if (!scan_int(minor)) {
        return false;
    }
    return major == IC_VERSION_MAJOR && minor >= IC_VERSION_MINOR;
}

namespace {

// One run of characters up to white space (spaces included unless
// keep_spaces); the first character is given.
void read_run(IcSource &s, IcToken &t, int first, bool keep_spaces) {
    t.length = 0;
    t.text[t.length++] = static_cast<char>(first);
    t.stop = -1;
    int further = 0;
    while (further < IC_MAX_TOKEN) {
        int c = ic_getc(s);
        if (c < 0) {
            t.stop = -1;
            break;
        }
        if (is_space(c) && !(keep_spaces && c == ' ')) {
            t.stop = c;
            break;
        }
        t.text[t.length++] = static_cast<char>(c);
        ++further;
    }
    if (further == IC_MAX_TOKEN) {
        --t.length;  // the character past the limit is lost
        t.stop = 0;
    }
    t.text[t.length] = '\0';
}

int skip_space(IcSource &s) {
    int c;
    do {
        c = ic_getc(s);
    } while (c >= 0 && is_space(c));
    return c;
}

}  // namespace

int ic_read_token(IcSource &s, IcToken &t) {
    for (;;) {
        int c = skip_space(s);
        if (c < 0) {
            t.length = 0;
            t.text[0] = '\0';
            t.stop = -1;
            return -1;
        }
        read_run(s, t, c, false);
        if (t.text[0] != '"') {
            return t.length;
        }
        // A line marker: the number after the quote, then maybe a file name.
        long line = 0;
        for (int i = 1; i < t.length && is_digit(t.text[i]); ++i) {
            if (line < 0x7fffffffL / 10) {
                line = line * 10 + (t.text[i] - '0');
            } else {
                line = 0x7fffffff;
            }
        }
        s.line = static_cast<int>(line);
        ++s.markers;
        s.marker_had_file = false;
        if (t.stop == '\n') {
            continue;
        }
        c = skip_space(s);
        if (c < 0) {
            continue;
        }
        read_run(s, t, c, true);
        s.file_name.assign(t.text, static_cast<size_t>(t.length));
        s.marker_had_file = true;
        if (s.on_file != nullptr) {
            s.on_file(s.ctx, s.file_name.c_str());
        }
    }
}

int ic_read_raw_line(IcSource &s, char *buf, int size) {
    if (size <= 0) {
        return 0;
    }
    int n = 0;
    while (n < size - 1) {
        int c = ic_getc(s);
        if (c < 0) {
            buf[n] = '\0';
            return -1;
        }
        buf[n++] = static_cast<char>(c);
        if (c == '\n') {
            buf[n] = '\0';
            return n;
        }
    }
    buf[n] = '\0';
    return -1;
}

IcTokenClass ic_token_class(std::string_view token) {
    if (token.empty()) {
        return IC_TOK_OPERATOR;
    }
    char c = token[0];
    if (is_digit(c) || (c == '-' && token.size() > 1 && is_digit(token[1]))) {
        return IC_TOK_NUMBER;
    }
    if (is_letter(c) || c == '_') {
        return IC_TOK_NAME;
    }
    if (c == '`' || c == '\'') {
        return IC_TOK_TYPE;
    }
    if (c == '.' && token.size() > 1 && token[1] != '.') {
        return IC_TOK_FLOAT;
    }
    return IC_TOK_OPERATOR;
}

bool ic_parse_number(std::string_view token, int64_t &value, std::string_view *letters) {
    size_t i = 0;
    bool negative = false;
    if (i < token.size() && token[i] == '-') {
        negative = true;
        ++i;
    }
    if (i >= token.size() || !is_digit(token[i])) {
        return false;
    }
    uint64_t v = 0;
    while (i < token.size() && is_digit(token[i])) {
        if (v > 0xffffffffffULL) {
            return false;  // far outside any field of the format
        }
        v = v * 10 + static_cast<uint64_t>(token[i] - '0');
        ++i;
    }
    size_t letters_at = i;
    while (i < token.size() && token[i] >= 'A' && token[i] <= 'Z') {
        ++i;
    }
    if (i != token.size()) {
        return false;
    }
    if (letters != nullptr) {
        *letters = token.substr(letters_at);
    }
    value = negative ? -static_cast<int64_t>(v) : static_cast<int64_t>(v);
    return true;
}

// ---------------------------------------------------------------------------
// Whole records.

namespace {

constexpr int64_t kMin32 = -2147483648LL;
constexpr int64_t kMax32u = 4294967295LL;

// Reads the next token of a record; message 714 at the end of input.
bool next_token(IcReader &r) {
    if (ic_read_token(r.src, r.tok) < 0) {
        alert_report(714, ']');
        r.failed = true;
        return false;
    }
    return true;
}

bool fail(IcReader &r) {
    r.failed = true;
    return false;
}

bool check_number(IcReader &r, std::string_view token, int64_t low, int64_t high, int64_t &value,
                  bool letters_allowed) {
    std::string_view letters;
    std::string text(token);
    if (!ic_parse_number(token, value, &letters) || (!letters_allowed && !letters.empty())) {
        if (ic_token_class(token) == IC_TOK_NUMBER) {
            alert_report(3500, text.c_str());
        } else {
            alert_report(3501, text.c_str());
        }
        return fail(r);
    }
    if (value < low || value > high) {
        alert_report(3500, text.c_str());
        return fail(r);
    }
    return true;
}

bool check_type(IcReader &r, std::string_view token) {
    IcTypeString t;
    if (token.empty() || (token[0] != '`' && token[0] != '\'') || !ic_type_parse(token.substr(1), t)) {
        std::string text(token.empty() ? token : token.substr(1));
        alert_report(1097, text.c_str());
        return fail(r);
    }
    return true;
}

bool expect_close(IcReader &r) {
    if (!next_token(r)) {
        return false;
    }
    if (r.tok.view() != "]") {
        alert_report(714, ']');
        return fail(r);
    }
    return true;
}

// Reads an expression whose first token is the next one.
bool read_next_expr(IcReader &r, IcTokens &out) {
    if (!next_token(r)) {
        return false;
    }
    std::string first(r.tok.view());
    return ic_read_expr(r, first, out);
}

bool read_asm_text(IcReader &r, std::string &text) {
    text.clear();
    if (r.tok.stop == '\n') {
        text.assign(1, '\n');
        return true;
    }
    std::array<char, 4096> buf{};
    int n = ic_read_raw_line(r.src, buf.data(), static_cast<int>(buf.size()));
    if (n < 0) {
        size_t got = std::char_traits<char>::length(buf.data());
        if (got == buf.size() - 1) {
            alert_report(3502);
            return fail(r);
        }
        text.assign(buf.data(), got);
        return true;
    }
    text.assign(buf.data(), static_cast<size_t>(n));
    return true;
}

}  // namespace

bool ic_read_expr(IcReader &r, std::string_view first, IcTokens &out) {
    out.clear();
    std::string token(first);
    long need = 1;
    for (;;) {
        --need;
        int64_t value = 0;
        switch (ic_token_class(token)) {
        case IC_TOK_NUMBER:
            if (!check_number(r, token, kMin32, kMax32u, value, true)) {
                return false;
            }
            out.push_back(token);
            break;
        case IC_TOK_NAME:
        case IC_TOK_FLOAT:
            out.push_back(token);
            break;
        case IC_TOK_TYPE:
            if (!check_type(r, token)) {
                return false;
            }
            out.push_back(token);
            break;
        case IC_TOK_OPERATOR: {
            int code = ic_op_lookup(token);
            if (code < 0) {
                alert_report(730, token.c_str());
                return fail(r);
            }
            uint32_t arity = ic_op_arity(code);
            if (arity == OPP_STRUCTURAL) {
                alert_report(1121);
                return fail(r);
            }
            if (code == OP_ASM) {
                std::string text;
                if (!read_asm_text(r, text)) {
                    return false;
                }
                token += ' ';
                token += text;
            }
            out.push_back(token);
            need += static_cast<long>(arity / OPP_UNARY);
            break;
        }
        }
        if (need == 0) {
            return true;
        }
        if (!next_token(r)) {
            return false;
        }
        token.assign(r.tok.view());
    }
}

namespace {

bool parse_record(IcReader &r, IcRecord &rec) {
    std::string first(r.tok.view());
    int code = ic_op_lookup(first);
    if (code < 0 || !ic_is_record(code)) {
        alert_report(714, '[');
        return fail(r);
    }
    rec.kind = code;
    int64_t value = 0;
    switch (code) {
    case OP_ASM:
        return read_asm_text(r, rec.text);
    case OP_BLOCK_OPEN:
    case OP_BLOCK_CLOSE:
        return true;
    case OP_REC_FUNC:
        return expect_close(r);
    case OP_REC_STMT:
        rec.elements.emplace_back();
        if (!read_next_expr(r, rec.elements.back().expr)) {
            return false;
        }
        return expect_close(r);
    case OP_REC_STRING:
        if (!next_token(r) || !check_number(r, r.tok.view(), 0, kMax32u, value, true)) {
            return false;
        }
        rec.name.assign(r.tok.view());
        for (;;) {
            if (!next_token(r)) {
                return false;
            }
            if (r.tok.view() == "]") {
                return true;
            }
            if (!check_number(r, r.tok.view(), 0, 255, value, false)) {
                return false;
            }
            rec.bytes.push_back(static_cast<uint8_t>(value));
        }
    case OP_REC_ENUM:
        if (!next_token(r)) {
            return false;
        }
        rec.name.assign(r.tok.view());
        for (;;) {
            if (!next_token(r)) {
                return false;
            }
            if (r.tok.view() == "..") {
                return expect_close(r);
            }
            if (!check_number(r, r.tok.view(), kMin32, kMax32u, value, false)) {
                return false;
            }
            rec.values.push_back(static_cast<long>(value));
        }
    case OP_REC_NAMES:
    case OP_REC_PRAGMA:
        if (code == OP_REC_NAMES) {
            if (!next_token(r)) {
                return false;
            }
            rec.name.assign(r.tok.view());
        }
        for (;;) {
            if (!next_token(r)) {
                return false;
            }
            if (r.tok.view() == "]") {
                return true;
            }
            rec.words.emplace_back(r.tok.view());
        }
    case OP_REC_STRUCT:
    case OP_REC_UNION:
        if (!next_token(r)) {
            return false;
        }
        rec.name.assign(r.tok.view());
        for (;;) {
            if (!next_token(r)) {
                return false;
            }
            if (r.tok.view() == "]") {
                return true;
            }
            IcRecord::Member m;
            if (r.tok.length > 1 && r.tok.text[0] == ':' && is_digit(r.tok.text[1])) {
                if (!check_number(r, r.tok.view().substr(1), 0, 255, value, false)) {
                    return false;
                }
                m.width = static_cast<int>(value);
                if (!next_token(r)) {
                    return false;
                }
            }
            if (!check_type(r, r.tok.view())) {
                return false;
            }
            m.type.assign(r.tok.view());
            if (!read_next_expr(r, m.count)) {
                return false;
            }
            rec.members.push_back(std::move(m));
        }
    case OP_REC_VAR:
        if (!next_token(r)) {
            return false;
        }
        rec.name.assign(r.tok.view());
        if (!next_token(r) || !check_type(r, r.tok.view())) {
            return false;
        }
        rec.type.assign(r.tok.view());
        if (!read_next_expr(r, rec.count) || !next_token(r)) {
            return false;
        }
        if (std::string_view("aestprAESTPR").find(r.tok.text[0]) == std::string_view::npos) {
            alert_report(714, '[');
            return fail(r);
        }
        rec.cls.assign(r.tok.view());
        if (!next_token(r)) {
            return false;
        }
        if (r.tok.view() != "]") {
            rec.source_name.assign(r.tok.view());
            return expect_close(r);
        }
        return true;
    case OP_REC_INIT:
        if (!next_token(r)) {
            return false;
        }
        rec.name.assign(r.tok.view());
        for (;;) {
            unsigned before = r.src.markers;
            if (!next_token(r)) {
                return false;
            }
            if (r.tok.view() == "]") {
                return true;
            }
            IcElement e;
            if (r.src.markers != before) {
                e.marker.present = true;
                e.marker.line = r.src.line;
                if (r.src.marker_had_file) {
                    e.marker.file = r.src.file_name;
                }
            }
            std::string head(r.tok.view());
            if (!ic_read_expr(r, head, e.expr)) {
                return false;
            }
            rec.elements.push_back(std::move(e));
        }
    default:
        break;
    }
    alert_report(714, '[');
    return fail(r);
}

}  // namespace

bool ic_read_record(IcReader &r, IcRecord &rec) {
    if (r.failed) {
        return false;
    }
    if (!r.header_read) {
        r.header_read = true;
        int major = 0;
        int minor = 0;
        if (!ic_read_version(r.src, major, minor)) {
            alert_report(718, IC_VERSION_MAJOR, IC_VERSION_MINOR);
        }
        r.seen_markers = r.src.markers;
    }
    rec = IcRecord{};
    if (r.held) {
        r.held = false;
    } else {
        if (ic_read_token(r.src, r.tok) < 0) {
            return false;
        }
        if (r.src.markers != r.seen_markers) {
            // Hand the marker out first; the token waits for the next call.
            r.seen_markers = r.src.markers;
            rec.kind = IC_REC_MARKER;
            rec.marker.present = true;
            rec.marker.line = r.src.line;
            if (r.src.marker_had_file) {
                rec.marker.file = r.src.file_name;
            }
            r.held = true;
            return true;
        }
    }
    bool ok = parse_record(r, rec);
    r.seen_markers = r.src.markers;
    return ok;
}

std::string ic_join(const IcTokens &tokens) {
    std::string out;
    for (const std::string &t : tokens) {
        if (!out.empty()) {
            out += ' ';
        }
        out += t;
    }
    return out;
}

namespace {

// The index just past the subtree that starts at tokens[i].
size_t subtree_end(const IcTokens &tokens, size_t i) {
    long need = 1;
    while (i < tokens.size() && need > 0) {
        --need;
        const std::string &t = tokens[i];
        if (ic_token_class(t) == IC_TOK_OPERATOR && t.compare(0, 2, "[;") != 0) {
            int code = ic_op_lookup(t);
            if (code >= 0 && ic_op_arity(code) != OPP_STRUCTURAL) {
                need += static_cast<long>(ic_op_arity(code) / OPP_UNARY);
            }
        }
        ++i;
    }
    return i;
}

std::string join_range(const IcTokens &tokens, size_t from, size_t to) {
    std::string out;
    for (size_t i = from; i < to && i < tokens.size(); ++i) {
        if (i > from) {
            out += ' ';
        }
        out += tokens[i];
    }
    return out;
}

void write_marker(IcWriter &w, const IcMarker &m) {
    std::string out = "\"";
    out += std::to_string(m.line);
    if (!m.file.empty()) {
        out += ' ';
        out += m.file;
    }
    out += '\n';
    icw_write(w, out);
}

// A switch statement in its own layout, when its cases have the usual form.
bool write_switch(IcWriter &w, const IcTokens &e) {
    if (e.size() < 3 || e[0] != ic_op_name(OP_SWITCH)) {
        return false;
    }
    size_t j = subtree_end(e, 1);
    std::vector<IcCase> cases;
    while (j < e.size() && e[j] == ",") {
        if (j + 1 >= e.size() || e[j + 1] != "$") {
            return false;
        }
        size_t value_end = subtree_end(e, j + 2);
        if (value_end >= e.size() || ic_token_class(e[value_end]) != IC_TOK_NUMBER) {
            return false;
        }
        IcCase c;
        c.value = join_range(e, j + 2, value_end);
        int64_t label = 0;
        if (!ic_parse_number(e[value_end], label)) {
            return false;
        }
        c.label = static_cast<long>(label);
        cases.push_back(std::move(c));
        j = value_end + 1;
    }
    int64_t default_label = 0;
    if (j + 1 != e.size() || !ic_parse_number(e[j], default_label)) {
        return false;
    }
    icw_switch(w, join_range(e, 1, subtree_end(e, 1)), cases, static_cast<long>(default_label));
    return true;
}

}  // namespace

void ic_write_record(IcWriter &w, const IcRecord &rec) {
    std::string out;
    switch (rec.kind) {
    case IC_REC_MARKER:
        write_marker(w, rec.marker);
        return;
    case OP_ASM:
        out = "[; ";
        out += rec.text;
        break;
    case OP_BLOCK_OPEN:
    case OP_BLOCK_CLOSE:
        icw_block(w, rec.kind == OP_BLOCK_OPEN);
        return;
    case OP_REC_FUNC:
        icw_func_start(w);
        return;
    case OP_REC_STMT:
        if (!rec.elements.empty() && write_switch(w, rec.elements[0].expr)) {
            return;
        }
        icw_statement(w, rec.elements.empty() ? std::string() : ic_join(rec.elements[0].expr));
        return;
    case OP_REC_STRING:
        out = "[a ";
        out += rec.name;
        for (uint8_t b : rec.bytes) {
            out += ' ';
            out += std::to_string(static_cast<unsigned>(b));
        }
        out += " ]\n";
        break;
    case OP_REC_ENUM:
        out = "[c ";
        out += rec.name;
        for (long v : rec.values) {
            out += ' ';
            out += std::to_string(v);
        }
        out += " .. ]\n";
        break;
    case OP_REC_NAMES:
        out = "[n ";
        out += rec.name;
        out += ' ';
        for (const std::string &word : rec.words) {
            out += word;
            out += ' ';
        }
        out += !rec.name.empty() && rec.name[0] == 'E' ? " ]\n" : "]\n";
        break;
    case OP_REC_PRAGMA:
        icw_pragma(w, ic_join(rec.words));
        return;
    case OP_REC_STRUCT:
    case OP_REC_UNION:
        out = rec.kind == OP_REC_UNION ? "[u " : "[s ";
        out += rec.name;
        for (const IcRecord::Member &m : rec.members) {
            if (m.width >= 0) {
                out += " :";
                out += std::to_string(m.width);
            }
            out += ' ';
            out += m.type;
            out += ' ';
            out += ic_join(m.count);
        }
        out += " ]\n";
        break;
    case OP_REC_VAR:
        out = "[v ";
        out += rec.name;
        out += ' ';
        out += rec.type;
        out += ' ';
        out += ic_join(rec.count);
        out += ' ';
        out += rec.cls;
        if (!rec.source_name.empty()) {
            out += ' ';
            out += rec.source_name;
        }
        out += " ]\n";
        break;
    case OP_REC_INIT:
        icw_init_begin(w, rec.name);
        for (const IcElement &e : rec.elements) {
            if (e.marker.present) {
                write_marker(w, e.marker);
            }
            icw_init_element(w, ic_join(e.expr));
        }
        icw_init_end(w);
        return;
    default:
        return;
    }
    icw_write(w, out);
}
