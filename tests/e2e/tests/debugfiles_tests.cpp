// Debug files that agree with the image. A few end-to-end programs (structures,
// pointers to functions, interrupts, a function longer than a page, the
// library's float routines, data EEPROM), each built by korrin for one chip of a family,
// are converted by dravin, with the arguments korrin gives it, to every debug
// format korrin asks for (.COD, COFF, Velmora COFF, ELF/DWARF) and to ICOFF.
// Each file is read back (ELF by objcopy, readelf and llvm-dwarfdump; the COFF
// formats by dravin's own readers and printers; .COD by the small reader
// below), and its loadable bytes are compared with the HEX file, its function
// symbols with the symbol file, and its line entries with the addresses of the
// relocated assembler listing. llvm-dwarfdump --verify must pass on every ELF file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "testsupport.h"

namespace debugfiles_tests {

namespace fs = std::filesystem;
using namespace qeltest;

namespace {

// Program memory counts 2-byte words on every family; the images count bytes.
constexpr uint32_t kUnit = 2;

struct ChipCase {
    const char *chip;
    std::vector<std::string> programs;
};
const ChipCase kCases[] = {
    {"QL12C20", {"fptrbyte", "bitfields", "clib12"}},
    {"QL14C80", {"structs", "cmdtable", "isrfptr", "floats", "bigswpage", "eeconfig"}},
    {"QL14EC13", {"structs", "isrfptr", "bigswpage"}},
};

using ByteImage = std::map<uint32_t, uint8_t>;

std::vector<std::string> words_of(const std::string &line) {
    std::istringstream in(line);
    std::vector<std::string> w;
    for (std::string s; in >> s;) w.push_back(s);
    return w;
}

bool is_hex(const std::string &s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isxdigit(c); });
}

std::string base_name(const std::string &path) {
    const size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

// The bytes of an Intel HEX file (data records; extended segment and linear addresses).
ByteImage read_hex(const fs::path &p) {
    ByteImage out;
    uint32_t base = 0;
    std::istringstream in(read_file(p));
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] != ':') continue;
        std::vector<uint8_t> b;
        for (size_t i = 1; i + 1 < line.size() && std::isxdigit(static_cast<unsigned char>(line[i])); i += 2)
            b.push_back(static_cast<uint8_t>(std::stoul(line.substr(i, 2), nullptr, 16)));
        if (b.size() < 5 || b.size() < 5u + b[0]) continue;
        const uint32_t address = uint32_t{b[1]} << 8 | b[2];
        switch (b[3]) {
        case 0:
            for (uint32_t i = 0; i < b[0]; ++i) out[base + address + i] = b[4 + i];
            break;
        case 2: base = (uint32_t{b[4]} << 8 | b[5]) << 4; break;
        case 4: base = (uint32_t{b[4]} << 8 | b[5]) << 16; break;
        default: break;
        }
    }
    return out;
}

// What the symbol file and the listing say.
struct Reference {
    ByteImage image;
    std::map<std::string, uint32_t> functions;  // name -> word address: names with an "__end_of" label
    std::map<std::string, uint32_t> ends;       // name -> its "__end_of" address
    // Word address -> (source file's base name, line; 0 for the assembly file's
    // own lines); no file and line 0 where the code belongs to no line.
    std::map<uint32_t, std::pair<std::string, unsigned>> at;
    struct Start {
        std::string file;
        unsigned line;
        uint32_t address;
    };
    std::vector<Start> starts;  // the first address after each line directive

    bool in_function(uint32_t address) const {
        for (const auto &[name, start] : functions)
            if (address >= start && address < ends.at(name)) return true;
        return false;
    }
};

void read_symbol_file(const fs::path &p, Reference &ref) {
    std::map<std::string, uint32_t> values;
    std::istringstream in(read_file(p));
    bool segments = false;
    for (std::string line; std::getline(in, line);) {
        if (line == "%segments" || line == "%locals") {
            segments = line == "%segments";
            continue;
        }
        const std::vector<std::string> w = words_of(line);
        if (segments || w.size() < 2 || !is_hex(w[1]) || std::isdigit(static_cast<unsigned char>(w[0][0]))) continue;
        values.emplace(w[0], static_cast<uint32_t>(std::stoul(w[1], nullptr, 16)));
    }
    const std::string end = "__end_of";
    for (const auto &[name, value] : values)
        if (name.compare(0, end.size(), end) != 0)
            if (auto e = values.find(end + name); e != values.end()) {
                ref.functions[name] = value;
                ref.ends[name] = e->second;
            }
}

// The relocated listing: "psect", "file" and "line" directives, and the
// address and words of each instruction ("%6d %04X %04X ...\t<source>"). As
// the assembler counts them, a line starts at the first instruction after its
// directive, in whatever psect, and goes on through the instructions of that
// psect up to the next directive; instructions of other psects meanwhile
// belong to no known line. A line directive after an empty file name ("line
// 0") marks code of no line.
void read_listing(const fs::path &p, Reference &ref) {
    std::istringstream in(read_file(p));
    std::string psect, file, line_file, line_psect;
    int line = -1;  // -1: none known
    bool pending = false;
    for (std::string text; std::getline(in, text);) {
        const size_t tab = text.find('\t');
        const std::string head = text.substr(0, tab), source = tab == std::string::npos ? "" : text.substr(tab + 1);
        const std::vector<std::string> src = words_of(source), all = words_of(text.size() > 29 ? text.substr(29) : "");
        if (!all.empty() && all[0] == "psect") {
            // "psect\tname,class=...": the name up to its first comma.
            psect = words_of(text.substr(text.find("psect") + 5))[0];
            psect = psect.substr(0, psect.find(','));
            continue;
        }
        if (src.size() == 2 && src[0] == "file") {
            file = base_name(src[1].substr(1, src[1].size() - 2));
            continue;
        }
        if (src.size() == 2 && src[0] == "line") {
            line = src[1] == "#" ? 0 : std::stoi(src[1]);
            line_file = file;
            pending = true;
            continue;
        }
        const std::vector<std::string> code = words_of(head.size() > 7 ? head.substr(7) : "");
        size_t n = 0;
        while (n < code.size() && is_hex(code[n]) && code[n].size() <= 4) ++n;
        if (n < 2 || line < 0) continue;
        const uint32_t address = static_cast<uint32_t>(std::stoul(code[0], nullptr, 16));
        if (pending) {
            ref.starts.push_back({line_file, static_cast<unsigned>(line), address});
            line_psect = psect;
            pending = false;
        } else if (psect != line_psect) {
            continue;
        }
        for (uint32_t k = 0; k + 1 < n; ++k) ref.at[address + k] = {line_file, static_cast<unsigned>(line)};
    }
}

// What a debug file holds, read back; addresses in words.
struct Found {
    ByteImage bytes;
    bool pages = false;  // whole pages: bytes without data read as zero
    std::multimap<std::string, uint32_t> symbols;
    // Functions whose entry the listing shows without name and value (the
    // generic COFF printer lists no "external definition", the class of a
    // function without a result); line markers name them.
    std::set<std::string> unvalued;
    struct Row {
        std::string file;
        unsigned line;
        uint32_t address;
    };
    std::vector<Row> rows;
};

std::string hex(uint32_t v) {
    std::ostringstream s;
    s << std::hex << std::uppercase << v;
    return s.str();
}

// Every difference between what a debug file holds and the reference, one a
// line, at most a few of each kind.
std::string compare(const Found &f, const Reference &ref, bool strip_underscore) {
    std::ostringstream out;
    int shown = 0;
    auto note = [&](const std::string &s) {
        if (++shown <= 12) out << "  " << s << "\n";
    };
    if (f.pages) {
        for (const auto &[a, v] : ref.image)
            if (a < 0x10000 && (!f.bytes.count(a) || f.bytes.at(a) != v)) note("byte " + hex(a) + " differs from the HEX");
        for (const auto &[a, v] : f.bytes)
            if (v && !ref.image.count(a)) note("byte " + hex(a) + " is not in the HEX");
    } else {
        for (const auto &[a, v] : ref.image)
            if (!f.bytes.count(a)) note("byte " + hex(a) + " is missing");
            else if (f.bytes.at(a) != v) note("byte " + hex(a) + " differs from the HEX");
        for (const auto &[a, v] : f.bytes)
            if (!ref.image.count(a)) note("byte " + hex(a) + " is not in the HEX");
    }
    for (const auto &[name, value] : ref.functions) {
        const std::string want = strip_underscore && name[0] == '_' ? name.substr(1) : name;
        bool found = false, right = false;
        for (auto [it, end] = f.symbols.equal_range(want); it != end; ++it) {
            found = true;
            right = right || it->second == value;
        }
        if (!found && f.unvalued.count(want)) continue;
        if (!found) note("function " + want + " is missing");
        else if (!right) note("function " + want + " is not at " + hex(value));
    }
    std::set<std::pair<unsigned, uint32_t>> rows;
    for (const Found::Row &r : f.rows) {
        rows.insert({r.line, r.address});
        auto it = ref.at.find(r.address);
        if (it == ref.at.end()) continue;
        const auto &[file, line] = it->second;
        if (file.empty() && !line) {
            if (r.line) note("line entry " + base_name(r.file) + ":" + std::to_string(r.line) + " at " + hex(r.address) +
                             ", where the listing has no line");
            continue;
        }
        if (base_name(r.file) != file || (line && r.line != line))
            note("line entry " + base_name(r.file) + ":" + std::to_string(r.line) + " at " + hex(r.address) +
                 ", the listing has " + file + ":" + std::to_string(line));
    }
    for (const Reference::Start &s : ref.starts)
        if (s.line && ref.in_function(s.address) && !rows.count({s.line, s.address}))
            note("no line entry for " + s.file + ":" + std::to_string(s.line) + " at " + hex(s.address));
    if (shown > 12) out << "  (" << shown - 12 << " more)\n";
    return out.str();
}

RunResult run_tool(const fs::path &tool, const std::vector<std::string> &args, const fs::path &dir) {
    RunOptions o;
    o.cwd = dir;
    return run_program(tool, args, o);
}

// ---- ELF: objcopy, readelf, llvm-dwarfdump -----------------------------------------------

std::string read_elf(const fs::path &dir, const std::string &name, Found &f) {
    const fs::path objcopy = host_tool("objcopy"), readelf = host_tool("readelf"),
                   dwarfdump = host_tool("llvm-dwarfdump");
    RunResult r = run_tool(objcopy, {"-O", "ihex", name, name + ".hex"}, dir);
    if (r.status) return "objcopy: " + r.err;
    f.bytes = read_hex(dir / (name + ".hex"));
    r = run_tool(dwarfdump, {"--verify", name}, dir);
    if (r.status || r.out.find("No errors.") == std::string::npos) return "llvm-dwarfdump --verify:\n" + r.out + r.err;

    struct Section {
        uint32_t addr, size;
    };
    std::map<std::string, Section> sections;
    r = run_tool(readelf, {"-SW", name}, dir);
    const std::regex section(R"re(^\s*\[\s*(\d+)\]\s+(\S+)\s+(\S+)\s+([0-9a-f]+)\s+[0-9a-f]+\s+([0-9a-f]+))re");
    std::smatch m;
    std::istringstream sin(r.out);
    for (std::string line; std::getline(sin, line);)
        if (std::regex_search(line, m, section))
            sections[m[1]] = {static_cast<uint32_t>(std::stoul(m[4], nullptr, 16)),
                              static_cast<uint32_t>(std::stoul(m[5], nullptr, 16))};
    r = run_tool(readelf, {"-sW", name}, dir);
    const std::regex symbol(R"re(^\s*\d+:\s+([0-9a-f]+)\s+\d+\s+\S+\s+\S+\s+\S+\s+(\S+)\s+(\S+)$)re");
    std::istringstream yin(r.out);
    std::string outside;
    for (std::string line; std::getline(yin, line);) {
        if (!std::regex_search(line, m, symbol)) continue;
        const uint32_t value = static_cast<uint32_t>(std::stoul(m[1], nullptr, 16));
        // A symbol in a section lies within it.
        if (auto s = sections.find(m[2]); s != sections.end() && (value < s->second.addr || value >= s->second.addr + s->second.size))
            outside += " " + m[3].str();
        f.symbols.emplace(m[3], value / kUnit);
    }
    if (!outside.empty()) return "symbols outside their sections:" + outside;

    r = run_tool(dwarfdump, {"--debug-line", name}, dir);
    std::map<unsigned, std::string> files;
    const std::regex file_entry(R"re(^file_names\[\s*(\d+)\]:)re"), file_name(R"re(^\s+name: "(.*)")re");
    std::istringstream lin(r.out);
    unsigned entry = 0, number = 0, file = 0;
    unsigned long address = 0;
    for (std::string line; std::getline(lin, line);) {
        if (line.rfind("debug_line[", 0) == 0) files.clear();
        if (line.rfind("0x", 0) == 0) {
            if (std::sscanf(line.c_str(), "0x%lx %u %*u %u", &address, &number, &file) == 3 &&
                line.find("end_sequence") == std::string::npos)
                f.rows.push_back({files[file], number, static_cast<uint32_t>(address / kUnit)});
        } else if (std::regex_search(line, m, file_entry)) {
            entry = static_cast<unsigned>(std::stoul(m[1]));
        } else if (std::regex_search(line, m, file_name)) {
            files[entry] = m[1];
        }
    }
    return {};
}

// ---- The COFF formats: dravin's readers (bytes) and printers (symbols, lines) ---------------

std::string read_back_bytes(const fs::path &dir, const std::string &name, Found &f) {
    const RunResult r = run_tool(stage_program("dravin"), {name, "-oihex", name + ".hex"}, dir);
    // Reading a Velmora COFF file back reports its register and definition
    // entries (633); line entries far apart draw 1289.
    std::vector<unsigned> m = message_numbers(r.out + r.err);
    std::erase_if(m, [](unsigned n) { return n == 633 || n == 1289; });
    if (!m.empty()) return "dravin reading " + name + " back:\n" + r.out + r.err;
    f.bytes = read_hex(dir / (name + ".hex"));
    return {};
}

// Both COFF printers list the file entries and symbols alike ("  61: (7)\t
// external symbol 0 2[1]\t_main = 100: ..."; the generic one adds the section
// number). The Velmora COFF lists each line entry with its file's entry
// (srcndx); the generic COFF lists a function's entries after a marker naming
// the function's symbol, whose file is the last file entry before it.
std::string read_coff_listing(const fs::path &dir, const std::string &name, Found &f) {
    const RunResult r = run_tool(stage_program("dravin"), {"-d", "-v", name}, dir);
    if (r.status) return "dravin -d " + name + ":\n" + r.err;
    std::map<uint32_t, std::string> files;  // symbol index of a file entry -> its name
    const std::regex file_entry(R"re(^\s*(\d+):\s+(?:\(-?\d+\)\s+)?file name \d+ \d+\[\d+\]\t(.*?)( \[\d+\])?$)re"),
        symbol(R"re(^\s*\d+:\s+(?:\(-?\d+\)\s+)?(external symbol|static|label) \d+ \d+\[\d+\]\t(\S+) = ([0-9A-F]+):)re"),
        marker(R"re(^Symbol: (\S+) \((\d+)\)$)re"),
        definition(R"re(^\s*(\d+):\s+(?:\(-?\d+\)\s+)?external definition )re");
    std::set<uint32_t> definitions;
    std::smatch m;
    std::istringstream in(r.out);
    std::string current;
    unsigned line = 0, srcndx = 0, address = 0;
    int used = 0;
    for (std::string text; std::getline(in, text);) {
        if (std::regex_search(text, m, file_entry)) {
            files[static_cast<uint32_t>(std::stoul(m[1]))] = m[2];
        } else if (std::regex_search(text, m, definition)) {
            definitions.insert(static_cast<uint32_t>(std::stoul(m[1])));
        } else if (std::regex_search(text, m, symbol)) {
            f.symbols.emplace(m[2], static_cast<uint32_t>(std::stoul(m[3], nullptr, 16)));
        } else if (std::sscanf(text.c_str(), "%u:\tsrcndx: %u, paddr: 0x%X,", &line, &srcndx, &address) == 3) {
            f.rows.push_back({files[srcndx], line, address});
        } else if (std::sscanf(text.c_str(), "%u:\t%X%n", &line, &address, &used) == 2 &&
                   static_cast<size_t>(used) == text.size()) {
            f.rows.push_back({current, line, address});
        } else if (std::regex_search(text, m, marker)) {
            if (definitions.count(static_cast<uint32_t>(std::stoul(m[2])))) f.unvalued.insert(m[1]);
            auto it = files.upper_bound(static_cast<uint32_t>(std::stoul(m[2])));
            current = it == files.begin() ? std::string() : std::prev(it)->second;
        }
    }
    return read_back_bytes(dir, name, f);
}

// ICOFF's printer leaves the line entries out: the file is read back and
// written as a symbol file, whose lines follow their file names.
std::string read_icoff(const fs::path &dir, const std::string &name, Found &f) {
    const RunResult r = run_tool(stage_program("dravin"), {name, "-ozarvo", name + ".sym"}, dir);
    if (r.status) return "dravin reading " + name + " back:\n" + r.err;
    std::istringstream in(read_file(dir / (name + ".sym")));
    std::string file;
    for (std::string line; std::getline(in, line);) {
        const std::vector<std::string> w = words_of(line);
        if (w.size() == 1 && line[0] != '%') file = w[0];
        if (w.size() < 2 || !is_hex(w[1])) continue;
        const uint32_t value = static_cast<uint32_t>(std::stoul(w[1], nullptr, 16));
        if (std::isdigit(static_cast<unsigned char>(w[0][0])))
            f.rows.push_back({file, static_cast<unsigned>(std::stoul(w[0])), value});
        else
            f.symbols.emplace(w[0], value);
    }
    return read_back_bytes(dir, name, f);
}

// ---- .COD: the directory's tables -------------------------------------------------------

std::string read_cod(const fs::path &dir, const std::string &name, Found &f) {
    const std::vector<unsigned char> b = read_bytes(dir / name);
    auto u16 = [&](size_t at) { return at + 1 < b.size() ? uint32_t{b[at]} | uint32_t{b[at + 1]} << 8 : 0u; };
    auto block = [&](uint32_t n) { return size_t{n} * 512; };
    if (b.size() < 512 || b.size() % 512) return name + " is not made of 512-byte blocks";
    f.pages = true;
    for (uint32_t p = 0; p < 128; ++p)
        if (const uint32_t n = u16(2 * p); n && block(n) + 512 <= b.size())
            for (uint32_t i = 0; i < 512; ++i) f.bytes[p * 512 + i] = b[block(n) + i];
    // Each table: its first and last block.
    auto table = [&](size_t at, auto &&each) {
        for (uint32_t n = u16(at); n && n <= u16(at + 2) && block(n) + 512 <= b.size(); ++n) each(block(n));
    };
    std::vector<std::string> names;
    table(430, [&](size_t at) {
        for (size_t e = at; e < at + 512; e += 64)
            if (b[e]) names.emplace_back(reinterpret_cast<const char *>(&b[e + 1]), b[e]);
    });
    table(434, [&](size_t at) {
        for (size_t e = at; e + 6 <= at + 510; e += 6)
            if ((b[e + 1] == 0x80 || b[e + 1] == 0) && u16(e + 2) && b[e] < names.size())
                f.rows.push_back({names[b[e]], u16(e + 2), u16(e + 4)});
    });
    table(462, [&](size_t at) {
        for (size_t e = at; e < at + 512 && b[e];) {
            const size_t n = b[e];
            if (e + n + 7 > at + 512) break;
            const uint32_t value = uint32_t{b[e + n + 3]} << 24 | uint32_t{b[e + n + 4]} << 16 |
                                   uint32_t{b[e + n + 5]} << 8 | b[e + n + 6];
            f.symbols.emplace(std::string(reinterpret_cast<const char *>(&b[e + 1]), n), value);
            e += n + 7;
        }
    });
    return {};
}

// The dravin commands korrin ran (its -V echo), each without its program name.
std::map<std::string, std::vector<std::string>> dravin_commands(const std::string &echo) {
    std::map<std::string, std::vector<std::string>> out;
    std::istringstream in(echo);
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> w = words_of(line);
        if (w.empty() || w[0] != "dravin") continue;
        w.erase(w.begin());
        for (const std::string &a : w)
            if (a.rfind("-o", 0) == 0) out[a.substr(2)] = w;
    }
    return out;
}

TEST(DebugFiles, EveryFormatAgreesWithTheImageTheSymbolFileAndTheListing) {
    for (const char *tool : {"objcopy", "readelf", "llvm-dwarfdump"})
        if (host_tool(tool).empty()) GTEST_SKIP() << tool << " is not installed";
    for (const ChipCase &c : kCases)
        for (const std::string &program : c.programs) {
            SCOPED_TRACE(program + ".c on " + c.chip);
            ScratchDir dir;
            fs::copy_file(fs::path(QEL_E2E_PROGRAMS) / (program + ".c"), dir / (program + ".c"));
            for (const fs::directory_entry &e : fs::directory_iterator(QEL_E2E_PROGRAMS))
                if (e.path().extension() == ".h") fs::copy_file(e.path(), dir / e.path().filename());
            const RunResult build = run_tool(stage_program("korrin"),
                                             {std::string("--chip=") + c.chip, "-V", "--asmlist",
                                              "--output=intel,cod,cof,velcof,elf", program + ".c"},
                                             dir.path());
            ASSERT_EQ(build.status, 0) << build.out << build.err;
            Reference ref;
            ref.image = read_hex(dir / (program + ".hex"));
            read_symbol_file(dir / (program + ".sym"), ref);
            read_listing(dir / (program + ".lst"), ref);
            ASSERT_FALSE(ref.functions.empty() || ref.starts.empty() || ref.image.empty());

            auto commands = dravin_commands(build.out + build.err);
            ASSERT_TRUE(commands.count("cof") && commands.count("velcof") && commands.count("cod") && commands.count("elf"))
                << build.out;
            commands["icoff"] = commands["cof"];
            std::replace(commands["icoff"].begin(), commands["icoff"].end(), std::string("-ocof"), std::string("-oicoff"));
            struct Format {
                const char *key;
                std::string (*read)(const fs::path &, const std::string &, Found &);
                bool strips;  // names lose one leading underscore (-m)
            } formats[] = {
                {"cod", read_cod, true},         {"cof", read_coff_listing, false},
                {"velcof", read_coff_listing, true}, {"icoff", read_icoff, false},
                {"elf", read_elf, false},
            };
            for (const Format &format : formats) {
                SCOPED_TRACE(format.key);
                std::vector<std::string> args = commands[format.key];
                const std::string out = std::string("out.") + format.key;
                args.push_back(out);
                const RunResult conv = run_tool(stage_program("dravin"), args, dir.path());
                ASSERT_EQ(conv.status, 0) << conv.out << conv.err;
                Found found;
                const std::string failed = format.read(dir.path(), out, found);
                ASSERT_EQ(failed, "");
                EXPECT_FALSE(found.rows.empty());
                EXPECT_EQ(compare(found, ref, format.strips), "");
            }
        }
}

}  // namespace

}  // namespace debugfiles_tests
