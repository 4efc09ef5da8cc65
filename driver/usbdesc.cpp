#include "usbdesc.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <strings.h>

#include "alert.h"
#include "format.h"
#include "outfile.h"

namespace {

// ---- Levels and keywords -------------------------------------------------------

enum class Level { Top, Device, Config, Interface, Endpoint, Function };

const char *level_name(Level level) {
    switch (level) {
    case Level::Device: return "DEVICE";
    case Level::Config: return "CONFIG";
    case Level::Interface: return "INTERFACE";
    case Level::Endpoint: return "ENDPOINT";
    case Level::Function: return "DFU_FUNCTION";
    case Level::Top: break;
    }
    return "";
}

// The reader's position in the description: the level, the open records and
// the counters of the device being read.
struct Reader {
    explicit Reader(UsbContext &c) : ctx(c) {}

    UsbContext &ctx;
    Level level = Level::Top;
    UsbDevice *device = nullptr;
    UsbConfig *config = nullptr;
    UsbInterface *interface = nullptr;
    UsbEndpoint *endpoint = nullptr;
    UsbDfuFunction *function = nullptr;
    uint32_t next_config = 1;
    uint32_t next_interface = 0;
    std::vector<unsigned> block_lines;  // the line that opened each open block
};

// One line's keyword and value.
struct Line {
    std::string_view keyword;
    std::string_view value;
    bool has_value;  // anything after the keyword
};

using Handler = void (*)(Reader &r, const Line &l);

// What a keyword's line holds after the keyword.
enum class Value {
    Required,  // a value; its absence is reported as a bad value
    Optional,  // the handler itself reports an absent value, or takes it as none
    None,      // nothing is read
};

struct KeywordRow {
    Level level;
    const char *keyword;
    Value value;
    Handler handler;
};

// ---- Reports -------------------------------------------------------------------------

// A bad value: 1236 with the keyword and what was expected.
void bad_value(std::string_view keyword, const char *detail) { alert_report(1236, std::string(keyword), detail); }

// ---- Values --------------------------------------------------------------------------

bool is_blank(char c) { return c == ' ' || c == '\t'; }

std::string_view trim(std::string_view s) {
    while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
    return s;
}

bool word_is(std::string_view value, const char *word) {
    value = trim(value);
    return value.size() == std::strlen(word) && strncasecmp(value.data(), word, value.size()) == 0;
}

// A C integer (decimal, "0x" hexadecimal, leading "0" octal) that fills the
// whole text but for blanks around it, and fits 32 bits.
bool read_number(std::string_view text, uint32_t &value) {
    text = trim(text);
    if (text.empty()) return false;
    unsigned base = 10;
    if (text.size() > 1 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
        if (text.empty()) return false;
    } else if (text.size() > 1 && text[0] == '0') {
        base = 8;
        text.remove_prefix(1);
    }
    uint64_t v = 0;
    for (char c : text) {
        unsigned digit;
        if (c >= '0' && c <= '9')
            digit = static_cast<unsigned>(c - '0');
        else if (c >= 'a' && c <= 'f')
            digit = static_cast<unsigned>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            digit = static_cast<unsigned>(c - 'A' + 10);
        else
            return false;
        if (digit >= base) return false;
        v = v * base + digit;
        if (v > UINT32_MAX) return false;
    }
    value = static_cast<uint32_t>(v);
    return true;
}

// A number no larger than `limit`; else 1236 with the keyword and a detail.
bool number_value(Reader &r, const Line &l, uint32_t limit, uint32_t &value) {
    uint32_t v;
    if (!read_number(l.value, v)) {
        bad_value(l.keyword, "expected a number");
        return false;
    }
    if (v > limit) {
        bad_value(l.keyword, limit == 0xFF ? "must be <= 255" : "must be <= 65535");
        return false;
    }
    value = v;
    return true;
}

// "major.minor" (or "major") as major * 256 + minor.
bool version_value(Reader &r, const Line &l, uint32_t &value) {
    const std::string_view text = trim(l.value);
    const size_t dot = text.find('.');
    uint32_t major, minor = 0;
    if (!read_number(text.substr(0, dot), major) ||
        (dot != std::string_view::npos && !read_number(text.substr(dot + 1), minor))) {
        bad_value(l.keyword, "expected version number");
        return false;
    }
    if (major > 0xFF || minor > 0xFF) {
        bad_value(l.keyword, "expected version number with parts <= 255");
        return false;
    }
    value = major * 256 + minor;
    return true;
}

// "yes" or "no".
bool yes_no(Reader &r, const Line &l, bool &yes) {
    if (word_is(l.value, "yes") || word_is(l.value, "no")) {
        yes = word_is(l.value, "yes");
        return true;
    }
    bad_value(l.keyword, "expected \"yes\" or \"no\"");
    return false;
}

// "class[,subclass[,protocol]]", each a byte.
void class_triple(Reader &r, const Line &l, uint32_t &cls, uint32_t &subclass, uint32_t &protocol) {
    uint32_t *fields[] = {&cls, &subclass, &protocol};
    uint32_t values[3] = {0, 0, 0};
    std::string_view rest = l.value;
    if (trim(rest).empty()) return bad_value(l.keyword, "expected class[,subclass[,protocol]]");
    for (size_t i = 0; i < 3; ++i) {
        const size_t comma = rest.find(',');
        uint32_t v;
        if (!read_number(rest.substr(0, comma), v)) return bad_value(l.keyword, "expected class[,subclass[,protocol]]");
        if (v > 0xFF) return bad_value(l.keyword, "must be <= 255");
        values[i] = v;
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
        if (i == 2) return bad_value(l.keyword, "expected class[,subclass[,protocol]]");
    }
    for (size_t i = 0; i < 3; ++i) *fields[i] = values[i];
}

// A text: the value as written, or the text between double quotes. False
// after 1428 for an opening quote without its closing one.
bool text_value(Reader &r, const Line &l, std::string &text) {
    std::string_view v = l.value;
    const std::string_view lead = trim(v);
    if (!lead.empty() && lead.front() == '"') {
        const size_t close = lead.find('"', 1);
        if (close == std::string_view::npos) {
            alert_report(1428);
            return false;
        }
        if (!trim(lead.substr(close + 1)).empty()) {
            bad_value(l.keyword, "text after the closing quote");
            return false;
        }
        v = lead.substr(1, close - 1);
    }
    text.assign(v);
    return true;
}

// The UTF-16 code units of a text: UTF-8 sequences decoded, any other byte
// one unit of its own value.
std::vector<uint16_t> utf16_units(std::string_view text) {
    std::vector<uint16_t> units;
    const auto *s = reinterpret_cast<const unsigned char *>(text.data());
    const size_t n = text.size();
    for (size_t i = 0; i < n;) {
        const unsigned c = s[i];
        size_t len = 0;
        uint32_t cp = 0, min = 0;
        if (c >= 0xC2 && c <= 0xDF) len = 2, cp = c & 0x1F, min = 0x80;
        else if (c >= 0xE0 && c <= 0xEF) len = 3, cp = c & 0x0F, min = 0x800;
        else if (c >= 0xF0 && c <= 0xF4) len = 4, cp = c & 0x07, min = 0x10000;
        bool ok = len != 0 && i + len <= n;
        for (size_t k = 1; ok && k < len; ++k) {
            ok = (s[i + k] & 0xC0) == 0x80;
            cp = (cp << 6) | (s[i + k] & 0x3F);
        }
        ok = ok && cp >= min && cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF);
        if (!ok) {
            units.push_back(static_cast<uint16_t>(c));
            ++i;
            continue;
        }
        if (cp >= 0x10000) {
            cp -= 0x10000;
            units.push_back(static_cast<uint16_t>(0xD800 + (cp >> 10)));
            units.push_back(static_cast<uint16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            units.push_back(static_cast<uint16_t>(cp));
        }
        i += len;
    }
    return units;
}

// The longest text a string descriptor holds: its length is one byte.
constexpr size_t kMaxStringUnits = (0xFF - 2) / 2;

// A text's string index, 0 when it was not read.
uint32_t text_index(Reader &r, const Line &l) {
    std::string text;
    if (!text_value(r, l, text)) return 0;
    if (utf16_units(text).size() > kMaxStringUnits) {
        bad_value(l.keyword, "a text holds at most 126 characters");
        return 0;
    }
    return usb_string_index(r.ctx, *r.device, text);
}

bool is_identifier(std::string_view name) {
    if (name.empty() || (name[0] >= '0' && name[0] <= '9')) return false;
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
    return true;
}

// ---- Blocks ------------------------------------------------------------------------

void open_block(Reader &r, Level level) {
    r.level = level;
    r.block_lines.push_back(r.ctx.line);
}

void close_block(Reader &r, Level outer) {
    r.level = outer;
    if (!r.block_lines.empty()) r.block_lines.pop_back();
}

// The end of a device: the global serial for a device without its own, and
// the checks of the whole device.
void end_device(Reader &r) {
    UsbDevice &d = *r.device;
    if (!d.serial && r.ctx.has_global_serial) d.serial = usb_string_index(r.ctx, d, r.ctx.global_serial);
    if (d.configs.empty()) alert_report(1430, d.name);
    if (!d.serial && d.strings.size() + 1 > 0xFF) alert_report(1427, d.name, 255u, "strings and the serial slot");
    for (const UsbConfig &c : d.configs)
        if (c.total_length() > 0xFFFF) alert_report(1432, c.value, d.name, c.total_length());
    r.device = nullptr;
    close_block(r, Level::Top);
}

// ---- Keyword handlers ------------------------------------------------------------------

void k_device(Reader &r, const Line &l) {
    const std::string name(trim(l.value));
    if (!is_identifier(name)) alert_report(1429, name);
    for (const UsbDevice &d : r.ctx.devices)
        if (d.name == name) alert_report(1431, name, d.line);
    r.ctx.devices.emplace_back();
    r.device = &r.ctx.devices.back();
    r.device->name = name;
    r.device->line = r.ctx.line;
    r.next_config = 1;
    r.next_interface = 0;
    open_block(r, Level::Device);
}

void k_global_serial(Reader &r, const Line &l) {
    if (text_value(r, l, r.ctx.global_serial)) r.ctx.has_global_serial = true;
}

void k_usb(Reader &r, const Line &l) { version_value(r, l, r.device->usb_version); }

void k_device_class(Reader &r, const Line &l) {
    class_triple(r, l, r.device->cls, r.device->subclass, r.device->protocol);
}

// Above 1024 the value is reported and still kept.
void packet_size(Reader &r, const Line &l, uint32_t &size) {
    uint32_t v;
    if (!read_number(l.value, v)) return bad_value(l.keyword, "expected a number");
    if (v > 1024) bad_value(l.keyword, "must be <= 1024");
    size = v;
}

void k_device_packet(Reader &r, const Line &l) { packet_size(r, l, r.device->packet_size); }
void k_vid(Reader &r, const Line &l) { number_value(r, l, 0xFFFF, r.device->vendor); }
void k_pid(Reader &r, const Line &l) { number_value(r, l, 0xFFFF, r.device->product_id); }
void k_release(Reader &r, const Line &l) { number_value(r, l, 0xFFFF, r.device->release); }
void k_manufacturer(Reader &r, const Line &l) { r.device->manufacturer = text_index(r, l); }
void k_product(Reader &r, const Line &l) { r.device->product = text_index(r, l); }
void k_serial(Reader &r, const Line &l) { r.device->serial = text_index(r, l); }

void k_config(Reader &r, const Line &l) {
    UsbDevice &d = *r.device;
    if (d.configs.size() == 0xFF) alert_report(1427, d.name, 255u, "configurations");
    d.configs.emplace_back();
    r.config = &d.configs.back();
    r.config->value = r.next_config++;
    r.config->line = r.ctx.line;
    r.config->name = text_index(r, l);
    open_block(r, Level::Config);
}

void k_end_device(Reader &r, const Line &) { end_device(r); }

void k_power(Reader &r, const Line &l) {
    const size_t comma = l.value.find(',');
    const std::string_view source = l.value.substr(0, comma);
    if (!word_is(source, "bus") && !word_is(source, "self"))
        return bad_value(l.keyword, "expected \"bus\" or \"self\"");
    uint32_t ma = 0;
    if (comma == std::string_view::npos || !read_number(l.value.substr(comma + 1), ma) || ma == 0)
        return bad_value(l.keyword, "expected current draw in mA > 0");
    if (ma > 510) return bad_value(l.keyword, "expected current draw in mA <= 510");
    if (word_is(source, "self")) r.config->attributes |= 0x40;
    r.config->power = (ma + 1) / 2;
}

void k_wakeup(Reader &r, const Line &l) {
    bool yes;
    if (yes_no(r, l, yes) && yes) r.config->attributes |= 0x20;
}

void k_interface(Reader &r, const Line &l) {
    if (r.next_interface == 0x100) alert_report(1427, r.device->name, 256u, "interfaces");
    r.config->interfaces.emplace_back();
    r.interface = &r.config->interfaces.back();
    r.interface->number = r.next_interface++;
    r.interface->name = text_index(r, l);
    open_block(r, Level::Interface);
}

void k_end_config(Reader &r, const Line &) {
    r.config = nullptr;
    close_block(r, Level::Device);
}

void k_endpoint(Reader &r, const Line &l) {
    uint32_t number = 0;
    if (!read_number(l.value, number) || number == 0 || number > 15) {
        alert_report(1237, std::string(trim(l.value)));
        number = 1;
    }
    if (r.interface->endpoints.size() == 0xFF) alert_report(1427, r.device->name, 255u, "endpoints in one interface");
    r.interface->endpoints.emplace_back();
    r.endpoint = &r.interface->endpoints.back();
    r.endpoint->number = number;
    open_block(r, Level::Endpoint);
}

void k_dfu_function(Reader &r, const Line &) {
    r.interface->functions.emplace_back();
    r.function = &r.interface->functions.back();
    open_block(r, Level::Function);
}

void k_interface_class(Reader &r, const Line &l) {
    class_triple(r, l, r.interface->cls, r.interface->subclass, r.interface->protocol);
}

void k_end_interface(Reader &r, const Line &) {
    r.interface = nullptr;
    close_block(r, Level::Config);
}

void k_dir(Reader &r, const Line &l) {
    if (word_is(l.value, "in"))
        r.endpoint->direction = 0x80;
    else if (word_is(l.value, "out"))
        r.endpoint->direction = 0;
    else
        bad_value(l.keyword, "expected \"in\" or \"out\"");
}

void k_type(Reader &r, const Line &l) {
    static constexpr struct {
        const char *word;
        uint32_t type;
    } kTypes[] = {{"control", 0}, {"iso", 1}, {"isosynchronous", 1}, {"bulk", 2}, {"interrupt", 3}};
    for (const auto &t : kTypes)
        if (word_is(l.value, t.word)) {
            r.endpoint->type = t.type;
            return;
        }
    bad_value(l.keyword, "expected \"control\", \"iso\", \"bulk\" or \"interrupt\"");
}

void k_endpoint_packet(Reader &r, const Line &l) { packet_size(r, l, r.endpoint->packet_size); }

void k_interval(Reader &r, const Line &l) {
    uint32_t v;
    if (!read_number(l.value, v)) return bad_value(l.keyword, "expected a number");
    if (v > 0xFF) return bad_value(l.keyword, "must be <= 255");
    r.endpoint->interval = v;
}

void k_end_endpoint(Reader &r, const Line &) {
    r.endpoint = nullptr;
    close_block(r, Level::Interface);
}

void dfu_bit(Reader &r, const Line &l, uint32_t bit) {
    bool yes;
    if (yes_no(r, l, yes) && yes) r.function->attributes |= bit;
}

void k_detach(Reader &r, const Line &l) { dfu_bit(r, l, 0x08); }
void k_tolerant(Reader &r, const Line &l) { dfu_bit(r, l, 0x04); }
void k_upload(Reader &r, const Line &l) { dfu_bit(r, l, 0x02); }
void k_download(Reader &r, const Line &l) { dfu_bit(r, l, 0x01); }
void k_timeout(Reader &r, const Line &l) { number_value(r, l, 0xFFFF, r.function->timeout); }

void k_transfer(Reader &r, const Line &l) {
    uint32_t v;
    if (!number_value(r, l, 0xFFFF, v)) return;
    if (v > r.device->packet_size) bad_value(l.keyword, "larger than the device's packet size");
    r.function->transfer = v;
}

void k_version(Reader &r, const Line &l) { version_value(r, l, r.function->version); }

void k_end_function(Reader &r, const Line &) {
    r.function = nullptr;
    close_block(r, Level::Interface);
}

constexpr KeywordRow kKeywords[] = {
    {Level::Top, "DEVICE", Value::Optional, k_device},
    {Level::Top, "SERIAL", Value::Required, k_global_serial},
    {Level::Device, "USB", Value::Required, k_usb},
    {Level::Device, "CLASS", Value::Optional, k_device_class},
    {Level::Device, "PACKETSIZE", Value::Required, k_device_packet},
    {Level::Device, "VID", Value::Required, k_vid},
    {Level::Device, "PID", Value::Required, k_pid},
    {Level::Device, "RELEASE", Value::Required, k_release},
    {Level::Device, "MANUFACTURER", Value::Required, k_manufacturer},
    {Level::Device, "PRODUCT", Value::Required, k_product},
    {Level::Device, "SERIAL", Value::Required, k_serial},
    {Level::Device, "CONFIG", Value::Optional, k_config},
    {Level::Device, "ENDDEVICE", Value::None, k_end_device},
    {Level::Config, "POWER", Value::Optional, k_power},
    {Level::Config, "WAKEUP", Value::Required, k_wakeup},
    {Level::Config, "INTERFACE", Value::Optional, k_interface},
    {Level::Config, "ENDCONFIG", Value::None, k_end_config},
    {Level::Interface, "ENDPOINT", Value::Optional, k_endpoint},
    {Level::Interface, "DFU_FUNCTION", Value::None, k_dfu_function},
    {Level::Interface, "CLASS", Value::Optional, k_interface_class},
    {Level::Interface, "ENDINTERFACE", Value::None, k_end_interface},
    {Level::Endpoint, "DIR", Value::Required, k_dir},
    {Level::Endpoint, "TYPE", Value::Required, k_type},
    {Level::Endpoint, "PACKETSIZE", Value::Required, k_endpoint_packet},
    {Level::Endpoint, "INTERVAL", Value::Required, k_interval},
    {Level::Endpoint, "ENDENDPOINT", Value::None, k_end_endpoint},
    {Level::Function, "DETACH", Value::Required, k_detach},
    {Level::Function, "TOLERANT", Value::Required, k_tolerant},
    {Level::Function, "UPLOAD", Value::Required, k_upload},
    {Level::Function, "DOWNLOAD", Value::Required, k_download},
    {Level::Function, "TIMEOUT", Value::Required, k_timeout},
    {Level::Function, "TRANSFER", Value::Required, k_transfer},
    {Level::Function, "VERSION", Value::Required, k_version},
    {Level::Function, "ENDFUNCTION", Value::None, k_end_function},
};

// The keyword is the text up to the first blank or "="; the value is what
// follows that one character, up to the next "=" outside double quotes.
Line split_line(std::string_view text) {
    Line l{};
    size_t end = 0;
    while (end < text.size() && !is_blank(text[end]) && text[end] != '=') ++end;
    l.keyword = text.substr(0, end);
    std::string_view rest = end < text.size() ? text.substr(end + 1) : std::string_view();
    bool quoted = false;
    size_t stop = 0;
    while (stop < rest.size() && (quoted || rest[stop] != '=')) {
        if (rest[stop] == '"') quoted = !quoted;
        ++stop;
    }
    l.value = rest.substr(0, stop);
    l.has_value = !trim(l.value).empty();
    return l;
}

void read_line(Reader &r, std::string_view text) {
    while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
    if (text.empty() || text.front() == ';' || text.front() == '#') return;
    const Line l = split_line(text);
    for (const KeywordRow &row : kKeywords) {
        if (row.level != r.level || std::strlen(row.keyword) != l.keyword.size() ||
            strncasecmp(row.keyword, l.keyword.data(), l.keyword.size()) != 0)
            continue;
        if (row.value == Value::Required && !l.has_value) return bad_value(l.keyword, "expected a value");
        row.handler(r, l);
        return;
    }
    alert_report(1235, std::string(l.keyword));
}

// ---- Writing ---------------------------------------------------------------------------

// A text for a comment of the C source: only printable ASCII.
std::string comment_text(std::string_view text) {
    std::string s(text);
    for (char &c : s)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E) c = '?';
    return s;
}

std::string text_of(const UsbDevice &d, uint32_t index) {
    return index == 0 || index > d.strings.size() ? std::string() : comment_text(d.strings[index - 1]);
}

unsigned lo(uint32_t v) { return v & 0xFF; }
unsigned hi(uint32_t v) { return (v >> 8) & 0xFF; }

const char kTableType[] =
    "typedef struct\n{\n\tUSB_CONST unsigned char *\t\t\t\tdevice,\n\t\t\t\t\t\t\t* USB_CONST *\tconfigurations,\n"
    "\t\t\t\t\t\t\t* USB_CONST *\tstrings;\n\tUSB_CONST unsigned short*\t\t\t\tconf_sizes;\n"
    "\tunsigned char\t\t\t\t\t\t\tconf_cnt, string_cnt;\n}\tUSB_descriptor_table;\n";

void write_device(std::string &o, UsbDevice &d) {
    const char *n = d.name.c_str();
    uint32_t m = 0;
    o += fmt("// USB Device \"%s\"\n\n", n);
    o += fmt("static USB_CONST unsigned char %s_data[] = {\n", n);

    o += fmt("\t%d, 1,\t\t\t// %d byte device descriptor \n", 18, 18);
    o += fmt("\t0x%2.2X, 0x%2.2X,\t\t// USB version\n", lo(d.usb_version), hi(d.usb_version));
    o += fmt("\t0x%2.2X,0x%2.2X,0x%2.2X,\t\t// class,subclass,protocol\n", d.cls, d.subclass, d.protocol);
    o += fmt("\t%d,\t\t\t// max packet size\n", d.packet_size);
    o += fmt("\t0x%2.2X, 0x%2.2X,\t\t// Vendor ID: 0x%X/%d\n", lo(d.vendor), hi(d.vendor), d.vendor, d.vendor);
    o += fmt("\t0x%2.2X, 0x%2.2X,\t\t// Product ID: 0x%X/%d\n", lo(d.product_id), hi(d.product_id), d.product_id,
             d.product_id);
    o += fmt("\t0x%2.2X, 0x%2.2X,\t\t// Product release: 0x%X/%d\n", lo(d.release), hi(d.release), d.release,
             d.release);
    o += fmt("\t%d,\t\t\t// manufacturer: \"%s\"\n", d.manufacturer, text_of(d, d.manufacturer));
    o += fmt("\t%d,\t\t\t// product: \"%s\"\n", d.product, text_of(d, d.product));
    if (d.serial)
        o += fmt("\t%d,\t\t\t// serial: \"%s\"\n", d.serial, text_of(d, d.serial));
    else
        o += fmt("\t%d,\t\t\t// Custom serial\n", d.strings.size() + 1);
    o += fmt("\t%d,\t\t\t// number of configurations\n\n", d.configs.size());
    m = 18;

    for (UsbConfig &c : d.configs) {
        c.offset = m;
        m += 9;
        const uint32_t total = c.total_length();
        o += fmt("\t// Configuration %d\n\n", c.value);
        o += fmt("\t\t%d, 2,\t\t// %d byte configuration descriptor \n", 9, 9);
        o += fmt("\t\t0x%2.2X, 0x%2.2X,\t// total size of conf/interface/endpoint descriptors = %d\n", lo(total),
                 hi(total), total);
        o += fmt("\t\t%d,\t\t// number of interfaces in this configuration\n", c.interfaces.size());
        o += fmt("\t\t%d,\t\t// configuration identifier\n", c.value);
        o += fmt("\t\t%d,\t\t// configuration name: \"%s\"\n", c.name, text_of(d, c.name));
        o += fmt("\t\t0x%2.2X,\t\t// attributes: ", c.attributes);
        o += c.attributes & 0x20 ? "Wakeup=yes; " : "Wakeup=no; ";
        o += c.attributes & 0x40 ? "self powered\n" : "bus powered\n";
        o += fmt("\t\t0x%2.2X,\t\t// power=%dmA\n\n", c.power, c.power * 2);

        for (const UsbInterface &i : c.interfaces) {
            m += 9;
            o += fmt("\t\t// Interface %d\n", i.number);
            o += fmt("\t\t\t%d, 4,\t\t// %d byte interface descriptor \n", 9, 9);
            o += fmt("\t\t\t%d,\t\t// interface identifier\n", i.number);
            o += "\t\t\t0,\t\t// alternate identifier\n";
            o += fmt("\t\t\t%d,\t\t// number of endpoints\n", i.endpoints.size());
            o += fmt("\t\t\t0x%2.2X,0x%2.2X,0x%2.2X,\t// class,subclass,protocol\n", i.cls, i.subclass, i.protocol);
            o += fmt("\t\t\t%d,\t\t// interface name: \"%s\"\n", i.name, text_of(d, i.name));

            for (const UsbEndpoint &e : i.endpoints) {
                static constexpr const char *kTypeNames[] = {" control", " isosynchronous", " bulk", " interrupt"};
                m += 7;
                o += fmt("\t\t\t// Endpoint %d\n", e.number);
                o += fmt("\t\t\t\t%d, 5,\t\t// %d byte endpoint descriptor \n", 7, 7);
                o += fmt("\t\t\t\t0x%2.2X,\t\t// Endpoint number (%s)\n", e.number | e.direction,
                         e.direction ? "in" : "out");
                o += fmt("\t\t\t\t0x%2.2X,\t\t//", e.type);
                o += kTypeNames[e.type & 3];
                o += "\n";
                o += fmt("\t\t\t\t0x%2.2X, 0x%2.2X,\t// Max packet size %d\n", lo(e.packet_size), hi(e.packet_size),
                         e.packet_size);
                o += fmt("\t\t\t\t%d,\t\t// Latency/polling interval\n", e.interval);
            }
            for (const UsbDfuFunction &f : i.functions) {
                m += 9;
                o += "\n\t\t\t// Function descriptor\n";
                o += fmt("\t\t\t\t%d, 0x%X,\t// length and type\n\t\t\t", 9, 0x21);
                const unsigned bytes[] = {f.attributes & 0xFF, lo(f.timeout),  hi(f.timeout), lo(f.transfer),
                                          hi(f.transfer),      lo(f.version), hi(f.version)};
                for (unsigned b : bytes) o += fmt("0x%2.2X, ", b);
                o += "\n\n";
            }
        }
    }

    std::vector<uint32_t> string_offsets;
    o += "\t// string descriptor 0: language ids\n";
    o += "\t4, 3, 9, 4,\n";
    string_offsets.push_back(m);
    m += 4;
    for (size_t s = 0; s < d.strings.size(); ++s) {
        const std::vector<uint16_t> units = utf16_units(d.strings[s]);
        const size_t length = 2 * units.size() + 2;
        string_offsets.push_back(m);
        m += static_cast<uint32_t>(length);
        o += fmt("\t// string descriptor %d: \"%s\"\n", s + 1, comment_text(d.strings[s]));
        o += fmt("\t%d, 3, ", length);
        for (uint16_t u : units) o += fmt("%d, %d, ", lo(u), hi(u));
        o += "\n";
    }
    const bool custom_serial = d.serial == 0;

    o += "\n};\n";
    o += fmt("// sizeof table above should be %lu\n\n", m);
    o += "// Access tables for this device\n";
    o += fmt("\nstatic USB_CONST unsigned char * USB_CONST\t%s_configurations[] =\n{\n", n);
    for (const UsbConfig &c : d.configs) o += fmt("\t%s_data+%u,\n", n, c.offset);
    o += "};\n";
    o += fmt("\nstatic USB_CONST unsigned short %s_conf_sizes[] =\n{\n", n);
    for (const UsbConfig &c : d.configs) o += fmt("\t%u,\n", c.total_length());
    o += "};\n";
    o += fmt("\nstatic USB_CONST unsigned char * USB_CONST\t%s_strings[] =\n{\n", n);
    for (uint32_t off : string_offsets) o += fmt("\t%s_data+%u,\n", n, off);
    if (custom_serial) o += "\t0,\n";
    o += "};\n";
    o += fmt("USB_CONST USB_descriptor_table\t%s_table =\n{\n", n);
    o += fmt("\t%s_data,\n\t%s_configurations,\n\t%s_strings,\n\t%s_conf_sizes,", n, n, n, n);
    o += fmt("\t%u, %u,\n};\n", d.configs.size(), string_offsets.size() + (custom_serial ? 1 : 0));
}

}  // namespace

uint32_t UsbConfig::total_length() const {
    uint32_t total = 9;
    for (const UsbInterface &i : interfaces)
        total += 9 + 7 * static_cast<uint32_t>(i.endpoints.size()) + 9 * static_cast<uint32_t>(i.functions.size());
    return total;
}

uint32_t usb_string_index(UsbContext &ctx, UsbDevice &device, std::string_view text) {
    if (text.empty()) return 0;
    for (size_t i = 0; i < device.strings.size(); ++i)
        if (device.strings[i] == text) return static_cast<uint32_t>(i + 1);
    if (device.strings.size() == 0xFF) {
        alert_report(1427, device.name, 255u, "strings");
        return 0;
    }
    device.strings.emplace_back(text);
    return static_cast<uint32_t>(device.strings.size());
}

bool usb_read(UsbContext &ctx, std::string_view text) {
    Reader r(ctx);
    const unsigned errors_before = alert_error_count();
    ctx.line = 0;
    alert_set_position(ctx.path, &ctx.line, nullptr, nullptr);
    while (!text.empty()) {
        const size_t nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
        ++ctx.line;
        read_line(r, line);
    }
    if (ctx.devices.empty()) alert_report(1434);
    if (r.level != Level::Top) {
        // What was read is kept: the open blocks end here.
        const unsigned opened = r.block_lines.empty() ? ctx.line : r.block_lines.back();
        alert_report(1433, level_name(r.level), opened);
        end_device(r);
    }
    alert_set_position(nullptr, nullptr, nullptr, nullptr);
    return alert_error_count() == errors_before;
}

std::string usb_write(UsbContext &ctx) {
    std::string o = "#ifndef USB_CONST\n#define\tUSB_CONST\tconst\n#endif\n\n\n";
    o += "#include\t<zvusb.h>\n\n";
    o += "/* This structure is defined in zvusb.h, here for reference only\n\n";
    o += kTableType;
    o += "*/\n\n";
    for (UsbDevice &d : ctx.devices) write_device(o, d);
    return o;
}

bool usb_compile(const char *input, const char *output) {
    std::error_code ec;
    std::ifstream in;
    if (!std::filesystem::is_directory(input, ec)) in.open(input, std::ios::binary);
    if (!in.is_open() || !in) {
        alert_report(140, "USB", input);
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    UsbContext ctx;
    ctx.path = input;
    if (!usb_read(ctx, text.str())) return false;
    const std::string source = usb_write(ctx);
    OutFile out;
    if (!out.open(output, false)) {
        alert_report(140, "USB output", output);
        return false;
    }
    std::fwrite(source.data(), 1, source.size(), out.stream());
    if (!out.commit()) {
        alert_report(1421, "USB output", output);
        return false;
    }
    return true;
}
