// The 8051 object module records shared by the plain and the extended
// object-module units: framing, the record tables, reading into the database,
// the listing and the output record builder.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dravin.h"

struct SymbolEntry;

enum : uint8_t {
    OMF_MODULE_HEADER = 0x02,
    OMF_MODULE_END = 0x04,
    OMF_CONTENT = 0x06,
    OMF_SCOPE_DEF = 0x10,
    OMF_DEBUG_ITEM = 0x12,
    OMF_KEIL_TYPEDEF = 0x20,
    OMF_KEIL_DEBUG_ITEM = 0x22,
    OMF_SOURCE_NAME = 0x24,
    OMF_KEIL_INFO = 0x70,
};

// What reading takes from a record.
enum OmfReadRole : uint8_t { OMF_PASS, OMF_READ_CONTENT, OMF_READ_SCOPE, OMF_READ_DEBUG };

struct OmfRecordRow {
    const char *name;
    uint8_t type;
    OmfReadRole read;
    bool list;
};

// The thirteen rows of the plain format; the extended format adds four.
const std::vector<OmfRecordRow> &omf_rows(bool extended);

// One record of an input: its type, its length field, the file offset of its
// type byte and its body (without the checksum).
struct OmfRecord {
    uint8_t type = 0;
    uint32_t length = 0;
    size_t offset = 0;
    const uint8_t *body = nullptr;
    size_t size = 0;
};

// Records of an input, one after another, never past its end.
class OmfReader {
public:
    explicit OmfReader(const InputFile &in) : in_(in) {}
    // The next record. At the end of the input false without a message; a
    // record cut short (1041) or with a bad checksum (1040) false, reported
    // with `report`. With `report` and -v -v the body is listed first.
    bool next(OmfRecord &rec, bool report);

private:
    const InputFile &in_;
    size_t pos_ = 0;
};

// The readers of both units: the five memory segments, then Content, Scope
// Def and debug item records into the database. `format` names the unit in
// message 1042.
int omf_read(const InputFile &in, bool extended, const char *format);
// The listers of both units, on standard output.
bool omf_list(const InputFile &in, bool extended);

// A name field: a length byte and at most 255 characters (`limit` may cut more).
void omf_put_name(std::vector<uint8_t> &body, std::string_view name, size_t limit = 255);
void omf_put16(std::vector<uint8_t> &body, uint32_t value);
// A whole record: type, length (body + 1), body and checksum.
void omf_put_record(std::string &out, uint8_t type, const std::vector<uint8_t> &body);
std::string omf_upper(std::string_view text, size_t limit);
// The usage type of a database symbol from the first letter of its segment's name.
uint8_t omf_usage_of_segment(uint32_t segment);
// Content records of at most 256 bytes for the bytes of [from, to) that the
// data blocks hold.
void omf_put_content(std::string &out, uint32_t from, uint64_t to);
// A public or local symbol entry of a debug item for a database symbol:
// segment id 0, the info byte of its segment's usage type, its value, 0, the name.
std::vector<uint8_t> omf_symbol_entry(const SymbolEntry &s, std::string_view name);
// The module from the flat database: the plain form, or the extended one's
// names (255 characters; symbols without one leading '_', in their own case).
void omf_write_flat(std::string &out, bool extended);
