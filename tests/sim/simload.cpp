// What the simulator reads: the chip file, Intel HEX images, symbol files.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>


#include "chipconfig.h"
#include "sim.h"
#include "symbolfile.h"

namespace qelsim {

namespace {

std::string hex_text(uint32_t v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%X", v);
    return buf;
}

bool has(const ChipRange &r) { return r.low != 0 || r.high != 0; }

// The chip's header: in the include directory beside the chip file's
// directory (an installation), else in the staged tree of this build.
std::string chip_header_path(const std::string &ini_path, const std::string &chip) {
    std::string file;
    for (char ch : chip) file += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    file += ".h";
    std::error_code ec;
    const std::filesystem::path beside = std::filesystem::path(ini_path).parent_path().parent_path() / "include" / file;
    if (std::filesystem::is_regular_file(beside, ec)) return beside.string();
#ifdef QEL_SIM_HEADER_DIR
    const std::filesystem::path staged = std::filesystem::path(QEL_SIM_HEADER_DIR) / file;
    if (std::filesystem::is_regular_file(staged, ec)) return staged.string();
#endif
    return {};
}

}  // namespace

std::vector<NamedRegister> parse_chip_header(std::string_view text) {
    std::vector<NamedRegister> regs;
    constexpr std::string_view kLead = "volatile unsigned char ";
    size_t pos = 0;
    while (pos < text.size()) {
        size_t eol = text.find('\n', pos);
        if (eol == std::string_view::npos) eol = text.size();
        std::string_view line = text.substr(pos, eol - pos);
        pos = eol + 1;
        if (line.substr(0, kLead.size()) != kLead) continue;
        line.remove_prefix(kLead.size());
        const size_t at = line.find(" @ ");
        const size_t end = line.find(';');
        if (at == std::string_view::npos || end == std::string_view::npos || end < at) continue;
        const std::string number(line.substr(at + 3, end - at - 3));
        char *stop = nullptr;
        const unsigned long address = std::strtoul(number.c_str(), &stop, 0);
        if (number.empty() || *stop != '\0' || address > 0xFFFF) continue;
        regs.push_back({std::string(line.substr(0, at)), static_cast<uint32_t>(address)});
    }
    return regs;
}

uint16_t parse_watchdog_off(std::string_view text) {
    auto value = [&](std::string_view name) -> std::optional<unsigned long> {
        const std::string lead = "#define " + std::string(name) + " ";
        const size_t at = text.find(lead);
        if (at == std::string_view::npos || (at != 0 && text[at - 1] != '\n')) return std::nullopt;
        const size_t start = at + lead.size();
        const std::string number(text.substr(start, text.find('\n', start) - start));
        char *stop = nullptr;
        const unsigned long v = std::strtoul(number.c_str(), &stop, 0);
        if (number.empty() || *stop != '\0' || v > 0xFFFF) return std::nullopt;
        return v;
    };
    const auto off = value("WDTDIS"), mask = value("_CONFIG_MASK");
    return off && mask ? static_cast<uint16_t>(~*off & *mask) : 0;
}

bool load_chip(const std::string &ini_path, const std::string &name, ChipModel &out, std::string &error) {
    {
        std::ifstream probe(ini_path);
        if (!probe) {
            error = "cannot read the chip file " + ini_path;
            return false;
        }
    }
    ChipInfo *info = chip_select(ini_path.c_str(), name.c_str());
    if (!info) {
        error = "no chip named " + name + " in " + ini_path;
        return false;
    }
    ChipModel c;
    c.name = info->chip_name ? info->chip_name : name;
    switch (info->arch) {
    case CHIP_ARCH_QEL12: c.family = Family::Qel12; break;
    case CHIP_ARCH_QEL14: c.family = Family::Qel14; break;
    case CHIP_ARCH_QEL14E: c.family = Family::Qel14E; break;
    default:
        error = "chip " + name + " has no known ARCH";
        chip_free(info);
        return false;
    }
    c.rom_words = info->romsize;
    c.banks = info->banks ? info->banks : 1;
    c.stack_depth = info->stackdepth ? info->stackdepth : family_stack_depth(c.family);
    const uint32_t bank_limit = c.family == Family::Qel12 ? 8 : c.family == Family::Qel14 ? 4 : 32;
    if (c.rom_words == 0 || c.banks > bank_limit) {
        error = "chip " + name + " has no program memory or more banks than its family allows";
        chip_free(info);
        return false;
    }
    for (unsigned i = 0; i < info->rambank_count && i < CHIP_MAX_RAMBANKS; ++i)
        c.ram.push_back({info->rambank[i].low, info->rambank[i].high});
    if (has(info->common_range)) c.common = AddrRange{info->common_range.low, info->common_range.high};
    for (uint32_t a = 0; a < CHIP_MIRROR_BANKS; ++a)
        if (info->mirror[a] > a && info->mirror[a] < 32) c.mirror_of[info->mirror[a]] = static_cast<int8_t>(a);
    c.osccal = info->osccal;
    // Words a HEX image may hold beyond program memory.
    c.config_address = has(info->config) ? info->config.low
                       : c.family == Family::Qel12 ? 0xFFF
                       : c.family == Family::Qel14 ? 0x2007
                                                   : 0x8007;
    if (has(info->config))
        c.image_extra.push_back({info->config.low, info->config.high});
    else if (c.family == Family::Qel12)
        c.image_extra.push_back({0xFFF, 0xFFF});
    else if (c.family == Family::Qel14)
        c.image_extra.push_back({0x2007, 0x2007});
    else
        c.image_extra.push_back({0x8007, 0x8008});
    if (has(info->idloc)) {
        c.image_extra.push_back({info->idloc.low, info->idloc.high});
    } else if (c.family == Family::Qel12) {
        const uint32_t r = (c.rom_words + 0x1FF) & ~0x1FFu;
        c.image_extra.push_back({r, r + 3});
    } else {
        const uint32_t r = c.family == Family::Qel14 ? 0x2000 : 0x8000;
        c.image_extra.push_back({r, r + 3});
    }
    if (info->eepromsize) {
        c.image_extra.push_back({info->eepromaddr, info->eepromaddr + info->eepromsize - 1});
        c.eeprom_size = info->eepromsize;
        c.eeprom_image = info->eepromaddr;
        c.eeprom_bank = info->databank;
    }
    chip_free(info);
    if (const std::string header = chip_header_path(ini_path, c.name); !header.empty()) {
        std::ifstream in(header);
        std::ostringstream text;
        text << in.rdbuf();
        c.registers = parse_chip_header(text.str());
        c.watchdog_off = parse_watchdog_off(text.str());
    }
    out = std::move(c);
    return true;
}

bool parse_hex(std::string_view text, const ChipModel &chip, Image &out, std::string &error) {
    Image image;
    image.words.assign(chip.rom_words, -1);
    const uint32_t width_mask = chip.family == Family::Qel12 ? 0x0FFF : 0x3FFF;
    // Bytes first (two per word), words once everything is read.
    std::map<uint32_t, uint8_t> bytes;
    uint32_t base = 0;
    unsigned line_no = 0;
    bool ended = false;
    size_t pos = 0;
    auto fail = [&](const std::string &what) {
        error = "HEX line " + std::to_string(line_no) + ": " + what;
        return false;
    };
    while (pos < text.size()) {
        size_t eol = text.find('\n', pos);
        if (eol == std::string_view::npos) eol = text.size();
        std::string_view line = text.substr(pos, eol - pos);
        pos = eol + 1;
        ++line_no;
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
        if (line.empty()) continue;
        if (ended) return fail("record after the end record");
        if (line[0] != ':') return fail("a record must begin with ':'");
        line.remove_prefix(1);
        if (line.size() < 10 || line.size() % 2 != 0) return fail("record too short or of odd length");
        std::vector<uint8_t> rec;
        for (size_t i = 0; i < line.size(); i += 2) {
            auto digit = [](char ch) -> int {
                if (ch >= '0' && ch <= '9') return ch - '0';
                if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
                if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
                return -1;
            };
            const int hi = digit(line[i]), lo = digit(line[i + 1]);
            if (hi < 0 || lo < 0) return fail("not a hexadecimal digit");
            rec.push_back(static_cast<uint8_t>(hi * 16 + lo));
        }
        const unsigned count = rec[0];
        if (rec.size() != count + 5u) return fail("byte count does not match the record length");
        uint8_t sum = 0;
        for (uint8_t b : rec) sum = static_cast<uint8_t>(sum + b);
        if (sum != 0) return fail("checksum mismatch");
        const uint32_t offset = (static_cast<uint32_t>(rec[1]) << 8) | rec[2];
        const uint8_t type = rec[3];
        const uint8_t *data = rec.data() + 4;
        switch (type) {
        case 0x00:
            for (unsigned i = 0; i < count; ++i) {
                const uint32_t a = base + ((offset + i) & 0xFFFF);
                const uint32_t word = a / 2;
                bool inside = word < chip.rom_words;
                for (const AddrRange &r : chip.image_extra) inside = inside || r.contains(word);
                if (!inside)
                    return fail("data at byte address " + hex_text(a) + " (word " + hex_text(word) +
                                ") lies outside the program memory of " + chip.name);
                bytes[a] = data[i];
            }
            break;
        case 0x01:
            if (count != 0) return fail("end record with data");
            ended = true;
            break;
        case 0x02:
            if (count != 2) return fail("segment address record needs two bytes");
            base = ((static_cast<uint32_t>(data[0]) << 8) | data[1]) << 4;
            break;
        case 0x04:
            if (count != 2) return fail("linear address record needs two bytes");
            base = ((static_cast<uint32_t>(data[0]) << 8) | data[1]) << 16;
            break;
        case 0x03:
        case 0x05:
            if (count != 4) return fail("start address record needs four bytes");
            break;
        default: return fail("unknown record type " + std::to_string(type));
        }
    }
    if (!ended) {
        error = "HEX file has no end record";
        return false;
    }
    for (auto it = bytes.begin(); it != bytes.end(); ++it) {
        const uint32_t word_address = it->first / 2;
        if (it->first % 2 == 1 && bytes.count(it->first - 1)) continue;  // taken with its low byte
        const uint32_t lo = it->first % 2 == 0 ? it->second : 0;
        auto hi_it = bytes.find(word_address * 2 + 1);
        const uint32_t hi = hi_it != bytes.end() ? hi_it->second : 0;
        const uint32_t value = lo | (hi << 8);
        if (word_address < chip.rom_words) {
            if (value & ~width_mask) {
                error = "HEX word " + hex_text(value) + " at word address " + hex_text(word_address) + " is wider than " +
                        (chip.family == Family::Qel12 ? "12" : "14") + " bits";
                return false;
            }
            image.words[word_address] = static_cast<int32_t>(value);
        } else {
            image.extra[word_address] = static_cast<uint16_t>(value);
        }
    }
    out = std::move(image);
    return true;
}

bool load_hex(const std::string &path, const ChipModel &chip, Image &out, std::string &error) {
    std::ifstream in(path, std::ios::binary);
    if (!in || std::filesystem::is_directory(path)) {
        error = "cannot read the HEX file " + path;
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (!parse_hex(text.str(), chip, out, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

bool Symbols::load(const std::string &path, std::string &error) {
    std::error_code ec;
    std::FILE *f = std::filesystem::is_regular_file(path, ec) ? std::fopen(path.c_str(), "r") : nullptr;
    if (!f) {
        error = "cannot read the symbol file " + path;
        return false;
    }
    // The global symbols come first; segment lines and module locals follow.
    values_.clear();
    SymfLineReader reader(f, path.c_str());
    std::string line;
    bool in_segments = false;
    while (reader.next(line)) {
        if (line == kSymfLocals) break;
        if (line == kSymfSegments) in_segments = true;
        if (in_segments || symf_words(line).size() < 2) continue;
        SymfSymbol sym;
        const char *what = nullptr;
        if (symf_parse_symbol(line, sym, what)) values_.emplace(sym.name, sym.value);
    }
    const bool failed = reader.failed();
    std::fclose(f);
    if (failed) {
        error = "error reading the symbol file " + path;
        return false;
    }
    return true;
}

std::optional<uint32_t> Symbols::value(const std::string &name) const {
    auto it = values_.find(name);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

}  // namespace qelsim
