#include "streams.h"

#include <algorithm>
#include <memory>

#include "alert.h"
#include "wstr.h"


namespace {

// Class of each unit below 256.
struct ClassTable {
    static constexpr unsigned char u8(char c) { return static_cast<unsigned char>(c); }
    int8_t cls[256] = {};
    constexpr ClassTable() {
        for (int c = '0'; c <= '9'; ++c) cls[c] = kClassDigit;
        for (int c = 'A'; c <= 'Z'; ++c) cls[c] = kClassLetter;
        for (int c = 'a'; c <= 'z'; ++c) cls[c] = kClassLetter;
        cls[u8('_')] = cls[u8('$')] = cls[0x1D] = kClassLetter;
        cls[u8('+')] = 3;
        cls[u8('-')] = 4;
        cls[u8('*')] = 5;
        cls[u8('/')] = 6;
        cls[u8('%')] = 7;
        cls[u8('&')] = 10;
        cls[u8('|')] = 11;
        cls[u8('^')] = 12;
        cls[u8('=')] = 13;
        cls[u8('<')] = 15;
        cls[u8('>')] = 18;
        cls[u8('?')] = 21;
        cls[u8(':')] = 22;
        cls[u8('~')] = 26;
        cls[u8('!')] = 27;
        cls[u8('(')] = 28;
        cls[u8(')')] = 29;
        cls[u8('"')] = cls[u8('\'')] = kClassQuote;
        cls[u8('.')] = kClassPoint;
        cls[u8(' ')] = cls[u8('\t')] = cls[0x1F] = kClassBlank;
        cls[u8('\\')] = kClassBackslash;
        cls[0] = kClassEnd;
    }
};
constexpr ClassTable kClasses;

SourceStream *g_current = nullptr;
uint32_t g_changes = 0;
std::vector<std::unique_ptr<SourceStream>> g_all;  // owns every stream record
std::vector<SourceStream *> g_free;                // recycled records

SourceStream *take_stream(uint32_t size) {
    SourceStream *s = nullptr;
    auto fit = std::find_if(g_free.begin(), g_free.end(),
                            [size](SourceStream *f) { return f->buffer.size() >= size; });
    if (fit == g_free.end() && !g_free.empty()) fit = g_free.end() - 1;
    if (fit != g_free.end()) {
        s = *fit;
        g_free.erase(fit);
    } else {
        g_all.push_back(std::make_unique<SourceStream>());
        s = g_all.back().get();
    }
    if (s->buffer.size() < size) s->buffer.resize(size);
    s->size = size;
    s->pos = s->len = 0;
    s->saved_line = 0;
    s->file = nullptr;
    s->is_file = s->is_main = false;
    s->name.clear();
    s->macro = nullptr;
    s->args.clear();
    s->has_line_name = false;
    s->line_name.clear();
    s->depth_share = 0;
    s->end_flag = false;
    s->reenable = nullptr;
    return s;
}

void push(SourceStream *s) {
    ++g_changes;
    if (g_current) g_current->saved_line = pp.line;
    s->next = g_current;
    g_current = s;
}

}  // namespace

int char_class(Unit u) {
    if (u < 256) return kClasses.cls[u];
    if (u == kNoExpand) return kClassLetter;
    if (u == kPaste) return kClassBlank;
    return kClassOther;
}

bool may_paste_after(int cls) {
    switch (cls) {
    case kClassDigit:
    case kClassLetter:
    case 3: case 4: case 5: case 6: case 7:
    case 10: case 11: case 12: case 15: case 18: case 26: case 27:
        return true;
    default:
        return false;
    }
}

uint32_t stream_changes() { return g_changes; }

SourceStream *current_stream() { return g_current; }
bool current_is_file() { return g_current && g_current->is_file; }

SourceStream *nearest_file_stream() {
    for (SourceStream *s = g_current; s; s = s->next)
        if (s->is_file) return s;
    return nullptr;
}

SourceStream *push_file_stream(uint32_t size, std::u16string_view name) {
    SourceStream *s = take_stream(size);
    s->is_file = true;
    s->watch = GuardWatch{};
    s->name.assign(name);
    push(s);
    return s;
}

SourceStream *push_text(std::u16string_view text) {
    SourceStream *s = take_stream(static_cast<uint32_t>(text.size()) + 1);
    std::copy(text.begin(), text.end(), s->buffer.begin());
    s->buffer[text.size()] = 0;
    s->len = static_cast<uint32_t>(text.size());
    push(s);
    return s;
}

void release_stream(SourceStream *s) {
    if (!s) return;
    if (s->file && s->file != stdin) std::fclose(s->file);
    s->file = nullptr;
    s->next = nullptr;
    s->args.clear();
    g_free.push_back(s);
}

namespace {
UnitString g_last_file_name;
}  // namespace

const UnitString &last_file_name() { return g_last_file_name; }

void pop_stream() {
    SourceStream *s = g_current;
    if (!s) return;
    g_current = s->next;
    if (!g_current && s->is_file) g_last_file_name = s->shown_name();
    ++g_changes;
    if (g_current) pp.line = g_current->saved_line;
    if (!s->is_main) release_stream(s);
}

void unget_unit() {
    SourceStream *s = g_current;
    if (!s) return;
    if (s->is_expansion() && s->end_flag && s->pos == s->len) {
        s->end_flag = false;
        return;
    }
    if (s->pos == 0) {
        alert_report(159);
        return;
    }
    --s->pos;
    // The count stops at the largest line number, and a line end given back
    // there leaves it as it is, as reading it did.
    if (s->is_file && s->buffer[s->pos] == '\n' && pp.line < INT32_MAX) --pp.line;
}

namespace {
UnitString g_work;
bool g_work_overflow = false;
}  // namespace

void work_clear() {
    g_work.clear();
    g_work_overflow = false;
}

void save_unit(Unit u) {
    if (g_work.size() + 1 < kWorkBufferSize) {
        g_work.push_back(u);
        return;
    }
    if (!g_work_overflow) {
        g_work_overflow = true;
        alert_report(156, bytes_from_units(g_work));
    }
}

std::u16string_view work_text() { return g_work; }

void work_drop_last() {
    if (!g_work.empty()) g_work.pop_back();
}
