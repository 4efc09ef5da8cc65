// The symbol database of one run: files, symbols, line entries, segments,
// psect bounds and data blocks. Indexes are 1-based; 0 means none.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct SymbolEntry;
struct LineEntry;

struct ModuleFile {
    std::string name;
    std::vector<SymbolEntry *> symbols;  // built by db_finish
    uint32_t symbol_count = 0;
    std::vector<LineEntry *> lines;      // built by db_finish
    uint32_t line_count = 0;
    uint32_t index = 0;
    uint32_t pe_number = 0;
    bool symbol_file = false;            // a symbol file's own record: its global part
    uint32_t file_entry = 0;             // scratch of the COFF writer: index of its ".file" entry
};

struct PsectEntry {
    uint32_t low = 0, high = 0, base = 0, init = 0;
    std::string name;
};

enum : uint32_t {
    SYM_ABSOLUTE = 1,
    SYM_LOCAL = 2,
    SYM_FUNCTION = 4,
    SYM_COVERED = 8,
};

struct SymbolEntry {
    uint32_t file = 0;
    uint32_t value = 0;
    PsectEntry *psect = nullptr;
    uint32_t segment = 0;
    uint32_t flags = 0;
    std::string name;
};

struct LineEntry {
    uint32_t file = 0;
    uint32_t start = 0;
    uint32_t end = 0;
    uint32_t segment = 0;
    uint32_t flags = 0;
    uint32_t line = 0;
};

struct SegmentEntry {
    uint32_t space = 0;
    uint32_t address = 0;
    uint32_t load = 0;
    uint32_t size = 0;
    std::string name;
};

struct DataBlock {
    uint32_t address = 0;
    std::vector<uint8_t> bytes;
    uint32_t segment = 0;
    uint32_t length() const { return static_cast<uint32_t>(bytes.size()); }
};

struct SymbolDatabase {
    std::vector<std::unique_ptr<ModuleFile>> files;
    std::vector<std::unique_ptr<SymbolEntry>> symbols;
    std::vector<std::unique_ptr<LineEntry>> lines;
    std::vector<std::unique_ptr<SegmentEntry>> segments;
    std::vector<std::unique_ptr<PsectEntry>> psects;
    std::vector<DataBlock> blocks;
    std::unordered_map<std::string, SymbolEntry *> by_name;
    std::unordered_map<uint32_t, SymbolEntry *> by_value;
    std::unordered_map<std::string, ModuleFile *> by_file;  // key in lower case
    uint32_t start_address = 0;
    bool strip_extensions = false;  // -e
    int verbose = 0;
};

// The run's database.
SymbolDatabase &db();
// A fresh, empty database (tests).
void db_reset();

uint32_t db_file_index(std::string_view name);
SymbolEntry *db_add_symbol(std::string_view name, uint32_t value, uint32_t segment, uint32_t file, uint32_t flags);
LineEntry *db_add_line(uint32_t line, uint32_t address, uint32_t segment, uint32_t file, uint32_t flags);
uint32_t db_add_segment(std::string_view name, uint32_t address, uint32_t size, uint32_t load, uint32_t space);
PsectEntry *db_add_psect(std::string_view name, uint32_t low, uint32_t high, uint32_t base, uint32_t init);
void db_add_data(uint32_t address, const uint8_t *bytes, uint32_t length, uint32_t segment);

SymbolEntry *db_symbol(std::string_view name);
SymbolEntry *db_symbol_at(uint32_t value);
bool db_symbol_value(std::string_view name, uint32_t &value, uint32_t &segment);
ModuleFile *db_file(std::string_view name);
ModuleFile *db_file_at(uint32_t index);  // none for 0 or past the end
SymbolEntry *db_file_symbol(std::string_view file, std::string_view name);
PsectEntry *db_psect(std::string_view name);
SegmentEntry *db_segment(std::string_view name);
SegmentEntry *db_segment_at_index(uint32_t index);  // none for 0 or past the end
uint32_t db_segment_at(uint32_t address, uint32_t space, uint32_t unit);
SegmentEntry *db_space_segment(const SegmentEntry *segment);
// True when the segment is, or belongs to, one of the program-memory classes
// named with -n.
bool db_program_segment(uint32_t index);

uint32_t symbol_hash(std::string_view name);
uint32_t file_hash(std::string_view name);

void db_finish();
