#include "chipconfig.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

#include "alert.h"
#include "alloc.h"
#include "stringcache.h"

ChipInfo *current_chip = nullptr;
ChipNumberHook chip_number_hook = nullptr;
ChipRangeHook chip_range_hook = nullptr;

namespace {

// Reader state that every message of the reader carries.
const char *g_path = "";
unsigned g_line = 0;
// Ranges stored so far for OSTIK1RAM, OSTIK1ROM, OSTIK2RAM and OSTIK2ROM.
unsigned g_debug_count[4];

constexpr size_t kLineLimit = 255;        // longer lines are read in pieces
constexpr size_t kErrorTextLimit = 2047;  // chip_error's own text
constexpr unsigned kKeyBuckets = 13;
constexpr int kAnyCount = -1;

constexpr const char *kTextKeys[] = {"SFRFILE", "MODULE",   "JARS",       "MANUFACTURER", "COMPILER",
                                     "DEBUGGER", "DEFAULTMEM", "DEFAULTREG", "ARCHCLASS",  "MAKE",
                                     "PROGMEM",  "PROCID",   "FLASHTYPE"};
constexpr const char *kNumberKeys[] = {"ROMSIZE",     "BANKS",      "EEPROMSIZE",  "DATABANK",
                                       "SPAREBIT",    "INTSAVE",    "OSCCAL",      "FLASH_READ",
                                       "FLASH_WRITE", "FLASH_ERASE", "STACKDEPTH", "EEPROMADDR"};
constexpr const char *kRangeKeys[] = {"RAMBANK",   "COMMON", "OSTIK1RAM", "OSTIK1ROM", "OSTIK2RAM",
                                      "OSTIK2ROM", "CONFIG", "IDLOC",     "MIRROR"};
static_assert(std::size(kNumberKeys) == CHIP_NUMBER_KEY_COUNT);
static_assert(std::size(kRangeKeys) == CHIP_RANGE_KEY_COUNT);

// FLASHTYPE words, compared with regard to case; the index is the flash type.
constexpr const char *kFlashTypes[] = {"READ", "READWRITE_1", "READWRITE_A", "READWRITE_B"};

struct ArchDefaults {
    const char *name;
    uint32_t stackdepth, bank_size, page_size, eepromaddr;
};
// Indexed by architecture number.
constexpr ArchDefaults kArch[] = {
    {nullptr, 0, 0, 0, 0},
    {"QEL12", 2, 32, 512, 0x2100},
    {"QEL14", 8, 128, 2048, 0x2100},
    {"QEL14E", 16, 128, 2048, 0xF000},
};

const ArchDefaults *arch_defaults(uint32_t arch) {
    return arch >= 1 && arch < std::size(kArch) ? &kArch[arch] : nullptr;
}

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool same_text(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

template <size_t N>
int key_index(const char *const (&table)[N], const char *key) {
    for (size_t i = 0; i < N; ++i)
        if (same_text(table[i], key)) return static_cast<int>(i);
    return -1;
}

// Key tables: case-free keys; each entry owns its key text and its Vector of
// value texts.
unsigned key_hash(const void *key) {
    uint32_t h = 0;
    for (const char *s = static_cast<const char *>(key); *s; ++s)
        h = 16 * h + static_cast<unsigned char>(lower(*s));
    return h;
}

int key_compare(const void *a, const void *b) {
    return same_text(static_cast<const char *>(a), static_cast<const char *>(b)) ? 0 : 1;
}

HashTable *key_table_new() { return hash_new(kKeyBuckets, key_hash, key_compare); }

void key_table_add(HashTable *table, const char *key, const char *value) {
    auto *values = static_cast<Vector *>(hash_lookup(table, key));
    if (!values) {
        values = vec_new();
        hash_insert(table, alloc_strdup(key), values);
    }
    if (value) vec_push(values, alloc_strdup(value));
}

int key_entry_free(void *, void *key, void *value) {
    auto *values = static_cast<Vector *>(value);
    for (unsigned i = 0; i < vec_size(values); ++i) std::free(vec_get(values, i));
    vec_free(values);
    std::free(key);
    return 0;
}

void key_table_empty(HashTable *table) {
    if (!table) return;
    hash_foreach(table, nullptr, key_entry_free);
    hash_clear(table);
}

int key_entry_apply(void *chip, void *key, void *values) {
    chip_apply_values(static_cast<ChipInfo *>(chip), static_cast<const char *>(key),
                      static_cast<const Vector *>(values));
    return 0;
}

// Clears every chip field; the debugger range counters count what is stored,
// so they start again too.
void clear_chip_fields(ChipInfo *chip) {
    static_cast<ChipFields &>(*chip) = ChipFields{};
    std::memset(g_debug_count, 0, sizeof g_debug_count);
}

void arch_defaults_apply(ChipInfo *chip) {
    if (const ArchDefaults *d = arch_defaults(chip->arch)) {
        chip->stackdepth = d->stackdepth;
        chip->bank_size = d->bank_size;
        chip->page_size = d->page_size;
    }
}

bool is_hex_digit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

unsigned hex_value(char c) {
    if (c <= '9') return static_cast<unsigned>(c - '0');
    return static_cast<unsigned>(lower(c) - 'a' + 10);
}

// The whole of [begin, end) is a hexadecimal number, "0x" allowed.
bool hex_token(const char *begin, const char *end, uint32_t *out) {
    if (end - begin > 2 && begin[0] == '0' && (begin[1] == 'x' || begin[1] == 'X')) begin += 2;
    const char *p = begin;
    uint32_t value;
    if (!chip_scan_hex(&p, &value) || p != end) return false;
    *out = value;
    return true;
}

bool one_of(char c, const char *set) { return c != '\0' && std::strchr(set, c) != nullptr; }

const char *plural(unsigned n) { return n == 1 ? "" : "s"; }

// The values listed under a key, from the chip's section, else from the
// global part; null when the key is in neither.
const Vector *key_values(const ChipInfo *chip, const char *key) {
    if (auto *v = static_cast<const Vector *>(hash_lookup(chip->chip_keys, key))) return v;
    return static_cast<const Vector *>(hash_lookup(chip->global_keys, key));
}

void check_count(const ChipInfo *chip, bool required, int expected, const char *key) {
    const Vector *values = key_values(chip, key);
    if (!values) {
        if (required) alert_report(1015, key, g_path, g_line);
        return;
    }
    if (expected == kAnyCount) return;
    const unsigned count = vec_size(values);
    const auto want = static_cast<unsigned>(expected);
    if (count == want) return;
    if (count == 0)
        alert_report(1016, plural(want), key, g_path, g_line);
    else if (want == 0)
        alert_report(1017, plural(count), key, g_path, g_line);
    else if (want == 1 && count == 2)
        alert_report(1019, key, g_path, g_line);
    alert_report(1018, key, plural(count), count, want, g_path, g_line);
}

int32_t interrupt_strategy(const ChipInfo *chip) {
    const unsigned n = chip->rambank_count;
    const ChipRange &first = chip->rambank[0];
    // Uniform banks: the offset of bank 0's first RAM byte holds RAM in every bank.
    bool uniform = chip->banks <= n;
    if (n > 0) {
        for (unsigned i = 0; i < n; ++i) {
            const ChipRange &r = chip->rambank[i];
            if ((r.low & 0x7F) > first.low || (r.high & 0x7F) < first.low) uniform = false;
        }
        if (chip->banks > chip->rambank[n - 1].low / 128 + 1) uniform = false;
    }
    const ChipRange &common = chip->common_range;
    const bool has_common = (common.low || common.high) && chip->banks != 0;
    int32_t strategy;
    if (has_common && common.low <= first.low && first.low < common.high)
        strategy = 1;
    else if (has_common && common.high == first.high)
        strategy = 2;
    else if (chip->sparebit)
        strategy = 4;
    else if (uniform || chip->intsave)
        strategy = 3;
    else if (chip->romsize <= 0x800)
        strategy = 5;
    else
        strategy = -1;
    if (chip->arch == CHIP_ARCH_QEL12) return 0;
    if (strategy == 3 && chip->banks == 2 && n > 2) strategy = 6;
    if (strategy == -1) chip_error(chip, "Unable to determine interrupt strategy");
    return strategy;
}

void store_single_range(const ChipInfo *chip, ChipRange &slot, uint32_t low, uint32_t high, const char *what) {
    if (slot.low || slot.high) chip_error(chip, "Too many %s ranges defined", what);
    slot = {low, high};
}

bool read_whole_file(const char *path, std::string &text) {
    std::FILE *f = std::fopen(path, "rb");
    if (!f) return false;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    const bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

// CR-LF line ends read as LF.
void normalise_line_ends(std::string &text) {
    size_t out = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        text[out++] = text[i];
    }
    text.resize(out);
}

// One pass over the file: the global part, then the sections.
class ChipFileReader {
public:
    ChipFileReader(std::string text, ChipInfo *chip) : text_(std::move(text)), chip_(chip) {}

    // Reads the file; the selected chip is left in the record. False when
    // no chip was selected (or, with a callback, when the callback stopped).
    bool run(const char *wanted, void *argument, ChipListFn callback);

private:
    struct Head {
        std::string name;
        bool named = false;
    };
    struct Candidate {
        std::string name;
        size_t position;
        unsigned line;
    };
    enum class Part { Global, Section, Skip };

    bool next_line(std::string &line);
    bool read_part(Part part, Head &head);
    void key_line(Part part, const char *p);
    void arch_line(Part part, const char *value);
    bool read_section(const std::string &name, Head &head);

    std::string text_;
    size_t pos_ = 0;
    ChipInfo *chip_;
    bool global_arch_ = false;
    bool section_arch_ = false;
};

// The next line, or the next piece of at most kLineLimit characters of a
// longer one; each counts as a line. A NUL byte ends the line's text.
bool ChipFileReader::next_line(std::string &line) {
    if (pos_ >= text_.size()) return false;
    const size_t limit = std::min(text_.size(), pos_ + kLineLimit);
    size_t end = pos_;
    while (end < limit)
        if (text_[end++] == '\n') break;
    line.assign(text_, pos_, end - pos_);
    if (size_t nul = line.find('\0'); nul != std::string::npos) line.resize(nul);
    pos_ = end;
    ++g_line;
    return true;
}

// Handles (or, for Skip, passes over) key lines up to the next section head
// or the end of the file. True when a head was met.
bool ChipFileReader::read_part(Part part, Head &head) {
    std::string line;
    while (next_line(line)) {
        const char *p = line.c_str();
        while (*p && std::isspace(static_cast<unsigned char>(*p))) ++p;
        if (*p == '\0' || *p == '#') continue;
        if (*p == '[') {
            const char *name = ++p;
            while (*p && !one_of(*p, "][\n")) ++p;
            head.name.assign(name, p);
            head.named = !head.name.empty();
            return true;
        }
        if (part != Part::Skip) key_line(part, p);
    }
    return false;
}

// A key, a separator and a value token. In the global part the key ends at
// '=', ':', blank or tab; in a section at '=', blank, tab or newline.
void ChipFileReader::key_line(Part part, const char *p) {
    const char *key_end = part == Part::Global ? "=: \t" : "= \t\n";
    const char *k = p;
    while (*p && !one_of(*p, key_end)) ++p;
    const std::string key(k, p);
    while (one_of(*p, "=: \t")) ++p;
    const char *v = p;
    while (*p && !one_of(*p, ":= \t\n")) ++p;
    const std::string value(v, p);
    if (key.empty()) return;
    const char *value_text = value.empty() ? nullptr : value.c_str();
    if (same_text(key, "ARCH")) {
        arch_line(part, value_text);
        return;
    }
    chip_apply_key(chip_, key.c_str(), value_text);
    key_table_add(part == Part::Global ? chip_->global_keys : chip_->chip_keys, key.c_str(), value_text);
}

void ChipFileReader::arch_line(Part part, const char *value) {
    if (!value) {
        alert_report(1024, g_path, g_line);
        return;
    }
    bool &given = part == Part::Global ? global_arch_ : section_arch_;
    if (given) alert_report(816, g_path, g_line);
    given = true;
    chip_->arch = CHIP_ARCH_NONE;
    for (uint32_t a = 1; a < std::size(kArch); ++a)
        if (same_text(kArch[a].name, value)) chip_->arch = a;
    if (chip_->arch == CHIP_ARCH_NONE) {
        alert_report(1025, g_path, g_line);
        return;
    }
    arch_defaults_apply(chip_);
}

// Reads the selected section's keys and finishes the record. True when a
// head ended the section.
bool ChipFileReader::read_section(const std::string &name, Head &head) {
    chip_->chip_name = sc_intern(name.c_str());
    const bool more = read_part(Part::Section, head);
    if (!global_arch_ && !section_arch_) alert_report(1026, g_path, g_line);
    chip_finish(chip_);
    return more;
}

bool ChipFileReader::run(const char *wanted, void *argument, ChipListFn callback) {
    const size_t wanted_len = std::strlen(wanted);
    std::optional<Candidate> candidate;
    Head head;
    bool more = read_part(Part::Global, head);
    while (more) {
        clear_chip_fields(chip_);
        section_arch_ = false;
        if (!head.named) {
            alert_report(1024, g_path, g_line);
            more = read_part(Part::Skip, head);
            continue;
        }
        bool selected = callback != nullptr;
        if (!callback && wanted_len != 0) {
            const std::string &name = head.name;
            if (same_text(name, wanted)) {
                selected = true;
            } else if (wanted_len < name.size() && same_text(std::string_view(name).substr(name.size() - wanted_len), wanted)) {
                if (candidate) return false;  // the name is ambiguous
                candidate = Candidate{name, pos_, g_line};
            }
        }
        if (!selected) {
            more = read_part(Part::Skip, head);
            continue;
        }
        const std::string name = head.name;
        more = read_section(name, head);
        if (!callback) return true;
        // Listing: the global values reach the record too.
        clear_chip_fields(chip_);
        hash_foreach(chip_->global_keys, chip_, key_entry_apply);
        hash_foreach(chip_->chip_keys, chip_, key_entry_apply);
        chip_finish(chip_);
        if (callback(argument, chip_) != 0) return false;
        key_table_empty(chip_->chip_keys);
    }
    if (callback) return true;
    if (!candidate) return false;
    pos_ = candidate->position;
    g_line = candidate->line;
    clear_chip_fields(chip_);
    section_arch_ = false;
    read_section(candidate->name, head);
    return true;
}

// The reader; `listed` tells whether a listing ran to the end of the file.
ChipInfo *read_chips(const char *path, const char *wanted, void *argument, ChipListFn callback, bool *listed) {
    *listed = false;
    if (!wanted || !path) return nullptr;
    g_path = sc_intern(path);
    std::memset(g_debug_count, 0, sizeof g_debug_count);
    std::string text;
    if (!read_whole_file(path, text)) {
        alert_report(141, "chip info", g_path);
        return nullptr;
    }
    auto *chip = alloc_new<ChipInfo>();
    chip->global_keys = key_table_new();
    chip->chip_keys = key_table_new();
    g_line = 1;
    if (text.empty()) {
        alert_report(920, g_path);
        chip_free(chip);
        return nullptr;
    }
    normalise_line_ends(text);
    g_line = 0;
    ChipFileReader reader(std::move(text), chip);
    const bool ok = reader.run(wanted, argument, callback);
    if (callback || !ok) {
        *listed = callback && ok;
        chip_free(chip);
        return nullptr;
    }
    return chip;
}

}  // namespace

ChipInfo *chip_read(const char *path, const char *wanted, void *argument, ChipListFn callback) {
    bool listed;
    return read_chips(path, wanted, argument, callback, &listed);
}

ChipInfo *chip_select(const char *path, const char *name) {
    ChipInfo *chip = chip_read(path, name, nullptr, nullptr);
    if (!chip) alert_report(922, name, path);
    return chip;
}

bool chip_list_all(const char *path, void *argument, ChipListFn callback) {
    bool listed;
    read_chips(path, "", argument, callback, &listed);
    return listed;
}

void chip_free(ChipInfo *chip) {
    if (!chip) return;
    key_table_empty(chip->global_keys);
    key_table_empty(chip->chip_keys);
    hash_free(chip->global_keys);
    hash_free(chip->chip_keys);
    std::free(chip);
}

void chip_apply_key(ChipInfo *chip, const char *key, const char *value) {
    const int number = key_index(kNumberKeys, key);
    const int range = key_index(kRangeKeys, key);
    if (number < 0 && range < 0 && key_index(kTextKeys, key) < 0) alert_report(1020, key, g_path, g_line);
    if (!value) return;
    if (number >= 0) {
        uint32_t v;
        if (!chip_read_hex(value, &v)) {
            alert_report(1021, key, g_path, g_line);
            return;
        }
        chip_set_number(chip, static_cast<unsigned>(number), v);
        if (chip_number_hook) chip_number_hook(chip, static_cast<unsigned>(number), v);
        return;
    }
    if (range < 0) return;
    const char *cursor = value;
    for (;;) {
        uint32_t lo, hi;
        if (!chip_next_range(&cursor, &lo, &hi)) {
            alert_report(1022, key, g_path, g_line);
            return;
        }
        if (!cursor) return;
        chip_set_range(chip, static_cast<unsigned>(range), lo, hi);
        if (chip_range_hook) chip_range_hook(chip, static_cast<unsigned>(range), lo, hi);
    }
}

void chip_apply_values(ChipInfo *chip, const char *key, const Vector *values) {
    for (unsigned i = 0; i < vec_size(values); ++i)
        chip_apply_key(chip, key, static_cast<const char *>(vec_get(values, i)));
}

// The largest program memory (words), data address and EEPROM size that any
// family can have: a chip file value beyond them is a mistake, and would make
// the memory layout build pieces without end.
constexpr uint32_t kMaxRomWords = 0x8000, kMaxDataAddress = 0xFFF, kMaxEepromBytes = 0x1000;

void chip_set_number(ChipInfo *chip, unsigned index, uint32_t value) {
    if ((index == CHIP_ROMSIZE && value > kMaxRomWords) || (index == CHIP_EEPROMSIZE && value > kMaxEepromBytes)) {
        chip_error(chip, "%s %lXh is larger than any family's memory (at most %lXh)",
                   index == CHIP_ROMSIZE ? "ROMSIZE" : "EEPROMSIZE", value,
                   index == CHIP_ROMSIZE ? kMaxRomWords : kMaxEepromBytes);
        return;
    }
    switch (index) {
    case CHIP_ROMSIZE: chip->romsize = value; break;
    case CHIP_BANKS: chip->banks = static_cast<uint8_t>(value); break;
    case CHIP_EEPROMSIZE: chip->eepromsize = value; break;
    case CHIP_DATABANK: chip->databank = value; break;
    case CHIP_SPAREBIT: chip->sparebit = static_cast<uint8_t>(value); break;
    case CHIP_INTSAVE: chip->intsave = value; break;
    case CHIP_OSCCAL: chip->osccal = value; break;
    case CHIP_FLASH_READ: chip->flash_read = value; break;
    case CHIP_FLASH_WRITE:
        chip->flash_write = value;
        if (chip->flash_erase == 0) chip->flash_erase = value;
        break;
    case CHIP_FLASH_ERASE: chip->flash_erase = value; break;
    case CHIP_STACKDEPTH: chip->stackdepth = value; break;
    case CHIP_EEPROMADDR: chip->eepromaddr = value; break;
    default: break;
    }
}

void chip_set_range(ChipInfo *chip, unsigned index, uint32_t low, uint32_t high) {
    static constexpr const char *kDebugLimit[] = {
        "Too many RAM ranges specified for ostik1", "Too many rom ranges specified for ostik1",
        "Too many RAM ranges specified for ostik2", "Too many rom ranges specified for ostik2"};
    if ((index == CHIP_RAMBANK || index == CHIP_COMMON) && (high > kMaxDataAddress || low > high)) {
        chip_error(chip, "%s range %lX-%lX is not within any family's data memory (0-%lX)",
                   index == CHIP_RAMBANK ? "RAMBANK" : "COMMON", low, high, kMaxDataAddress);
        return;
    }
    switch (index) {
    case CHIP_RAMBANK:
        if (chip->rambank_count >= CHIP_MAX_RAMBANKS) {
            chip_error(chip, "Too many RAM banks defined");
            return;
        }
        chip->rambank[chip->rambank_count++] = {low, high};
        return;
    case CHIP_COMMON: store_single_range(chip, chip->common_range, low, high, "COMMON RAM"); return;
    case CHIP_CONFIG: store_single_range(chip, chip->config, low, high, "CONFIG"); return;
    case CHIP_IDLOC: store_single_range(chip, chip->idloc, low, high, "IDLOC"); return;
    case CHIP_OSTIK1RAM:
    case CHIP_OSTIK1ROM:
    case CHIP_OSTIK2RAM:
    case CHIP_OSTIK2ROM: {
        const unsigned which = index - CHIP_OSTIK1RAM;
        ChipRange *lists[] = {chip->dbg1_ram, chip->dbg1_rom, chip->dbg2_ram, chip->dbg2_rom};
        if (g_debug_count[which] >= CHIP_MAX_DEBUG_RANGES) {
            chip_error(chip, kDebugLimit[which]);
            return;
        }
        lists[which][g_debug_count[which]++] = {low, high};
        return;
    }
    case CHIP_MIRROR:
        if (low >= high)
            chip_error(chip,
                       "Mirror bank definition must have higher banks mirroring lower banks (Eg: 1->0 not 0->1)");
        if (low < CHIP_MIRROR_BANKS)
            chip->mirror[low] = static_cast<uint8_t>(high);
        else
            chip_error(chip, "Mirror bank %u is beyond the last bank, 31", low);
        return;
    default: return;
    }
}

void chip_finish(ChipInfo *chip) {
    chip->procid = chip_first_value(chip, "PROCID");

    const char *flash = chip_first_value(chip, "FLASHTYPE");
    if (!flash || !*flash) {
        chip->flash_type = CHIP_FLASH_NONE;
    } else {
        chip->flash_type = CHIP_FLASH_UNKNOWN;
        for (uint32_t i = 0; i < std::size(kFlashTypes); ++i)
            if (std::strcmp(kFlashTypes[i], flash) == 0) chip->flash_type = i;
        if (chip->flash_type == CHIP_FLASH_UNKNOWN) chip_error(chip, "Unknown FLASHTYPE");
    }

    chip->int_strategy = interrupt_strategy(chip);

    static constexpr struct {
        const char *key;
        bool required;
        int expected;
    } kCounts[] = {
        {"ROMSIZE", true, 1},     {"BANKS", true, 1},        {"RAMBANK", true, kAnyCount},
        {"COMMON", false, 1},     {"EEPROMSIZE", false, 1},  {"EEPROMADDR", false, 1},
        {"DATABANK", false, 1},   {"SPAREBIT", false, 1},    {"INTSAVE", false, 1},
        {"OSCCAL", false, 1},     {"FLASH_READ", false, 1},  {"FLASH_WRITE", false, 1},
        {"FLASH_ERASE", false, 1},
    };
    for (const auto &c : kCounts) check_count(chip, c.required, c.expected, c.key);

    std::memset(g_debug_count, 0, sizeof g_debug_count);

    // A chip whose ARCH came from the global part has lost the architecture's
    // sizes at its section head: each one missing is restored by itself.
    if (const ArchDefaults *d = arch_defaults(chip->arch)) {
        if (chip->stackdepth == 0) chip->stackdepth = d->stackdepth;
        if (chip->bank_size == 0) chip->bank_size = d->bank_size;
        if (chip->page_size == 0) chip->page_size = d->page_size;
        if (chip->eepromaddr == 0) chip->eepromaddr = d->eepromaddr;
    }
}

const char *chip_first_value(const ChipInfo *chip, const char *key) {
    for (const HashTable *table : {chip->chip_keys, chip->global_keys}) {
        const auto *values = static_cast<const Vector *>(table ? hash_lookup(table, key) : nullptr);
        if (values && vec_size(values) > 0) return static_cast<const char *>(vec_get(values, 0));
    }
    return nullptr;
}

const char *chip_arch_name(uint32_t arch) {
    const ArchDefaults *d = arch_defaults(arch);
    return d ? d->name : nullptr;
}

void chip_verror(const ChipInfo *chip, const char *format, FmtArgs args) {
    std::string text = fmt_format(format, args, kErrorTextLimit);
    if (chip && chip->chip_name) text += fmt(" for chip %s", chip->chip_name);
    alert_report(919, text, g_path, g_line);
}

bool chip_scan_hex(const char **cursor, uint32_t *out) {
    const char *s = *cursor;
    uint32_t value = 0;
    for (; is_hex_digit(*s); ++s) {
        if (value > 0x0FFFFFFFu) return false;
        value = value << 4 | hex_value(*s);
    }
    if (s == *cursor) return false;
    *cursor = s;
    *out = value;
    return true;
}

bool chip_read_hex(const char *text, uint32_t *out) {
    if (!text) return false;
    const char *end = text;
    while (*end && !one_of(*end, "= \t\n")) ++end;
    return hex_token(text, end, out);
}

bool chip_next_range(const char **cursor, uint32_t *lo, uint32_t *hi) {
    constexpr const char *kSeparators = "= \t\n,";
    const char *p = *cursor;
    if (!p) return true;
    while (one_of(*p, kSeparators)) ++p;
    if (*p == '\0') {
        *cursor = nullptr;
        return true;
    }
    auto token = [&](uint32_t *value) {
        const char *begin = p;
        while (*p && !one_of(*p, kSeparators) && *p != '-') ++p;
        return hex_token(begin, p, value);
    };
    uint32_t low, high;
    if (!token(&low) || *p != '-') return false;
    ++p;
    if (!token(&high) || high < low) return false;
    while (one_of(*p, kSeparators)) ++p;
    *cursor = p;
    *lo = low;
    *hi = high;
    return true;
}

bool apply_range_list(const char *text, void *context, RangeFn add, RangeFn remove) {
    if (!text || !*text) return false;
    bool adding = true;
    const char *p = text;
    for (;;) {
        if (*p == '+' || *p == '-') adding = *p++ == '+';
        uint32_t lo, hi;
        if (!chip_scan_hex(&p, &lo) || *p != '-') return false;
        ++p;
        if (!chip_scan_hex(&p, &hi) || hi < lo) return false;
        if (RangeFn fn = adding ? add : remove) fn(context, lo, hi);
        if (*p == '\0') return true;
        if (*p++ != ',') return false;
    }
}
