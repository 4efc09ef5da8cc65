// wexlar: record loop and the SYM rewrite.
#include "wexlar.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "alert.h"
#include "objfmt.h"
#include "registry.h"

namespace {

constexpr unsigned kMsgOpen = 141;
constexpr unsigned kMsgRecordType = 380;
constexpr unsigned kMsgTooLong = 381;
constexpr unsigned kMsgShortBody = 382;
constexpr unsigned kMsgRename = 460;
constexpr unsigned kMsgShortHeader = 3702;
constexpr unsigned kMsgTooManyNames = 3703;

constexpr unsigned kMaxNames = 100;
constexpr unsigned kMaxBody = 512;

// The record types an object module holds: those up to LISTTEXT, and the
// later ones that every module of the assembler and the code generator may
// carry (conditions, reserved ranges, space limits, function groups, psect
// bounds). A list fix-up record (LISTFIX) belongs to a list fix-up file and is
// refused, as is a number that names no type.
bool object_record_type(unsigned type) {
    return type >= 1 && type <= REC_LAST && type != REC_LISTFIX;
}

bool listed(std::string_view name, const std::vector<std::string> &names) {
    for (const std::string &n : names) {
        if (name == n) return true;
        if (name.size() > 1 && name[0] == '_' && name.substr(1) == n) return true;
    }
    return false;
}

// Clears the global flag of the chosen entries of a SYM body in place.
void localise(uint8_t *body, unsigned length, const ByteOrder &order, const std::vector<std::string> &names) {
    unsigned pos = 0;
    while (pos + 6 <= length) {
        unsigned flags_at = pos + 4;
        pos += 6;
        const void *end = std::memchr(body + pos, 0, length - pos);
        if (!end) return;
        pos = static_cast<unsigned>(static_cast<const uint8_t *>(end) - body) + 1;  // psect name
        if (pos >= length) return;
        end = std::memchr(body + pos, 0, length - pos);
        if (!end) return;
        std::string_view name(reinterpret_cast<const char *>(body + pos));
        pos = static_cast<unsigned>(static_cast<const uint8_t *>(end) - body) + 1;
        uint32_t flags = order.get16(body + flags_at);
        if ((flags & SYM_FLAG_GLOBAL) && !(flags & 0x06) && listed(name, names))
            order.put16(body + flags_at, flags & ~uint32_t{SYM_FLAG_GLOBAL});
    }
}

}  // namespace

bool wexlar_rewrite(const std::vector<uint8_t> &in, const std::vector<std::string> &names, std::vector<uint8_t> &out,
                    const char *file) {
    out.clear();
    ByteOrder order = kLittleEndian;
    size_t at = 0;
    while (at < in.size()) {
        if (in.size() - at < 3) {
            alert_report(kMsgShortHeader, file);
            return false;
        }
        unsigned length = le16(&in[at]);
        unsigned type = in[at + 2];
        if (!object_record_type(type)) {
            alert_report(kMsgRecordType, type);
            return false;
        }
        if (length > kMaxBody) {
            alert_report(kMsgTooLong, rec_type_name(type), length);
            return false;
        }
        if (in.size() - at - 3 < length) {
            alert_report(kMsgShortBody, type, length);
            return false;
        }
        size_t body_at = out.size() + 3;
        out.insert(out.end(), in.begin() + static_cast<long>(at), in.begin() + static_cast<long>(at + 3 + length));
        at += 3 + length;
        std::span<const uint8_t> body(in.data() + at - length, length);
        if (type == REC_IDENT) {
            IdentInfo ident;
            if (ident_parse(body, ident)) order = ident.order;
        } else if (type == REC_SYM) {
            localise(out.data() + body_at, length, order, names);
        } else if (type == REC_END) {
            // Whatever follows the end is kept as it is.
            out.insert(out.end(), in.begin() + static_cast<long>(at), in.end());
            break;
        }
    }
    return true;
}

int wexlar_main(const std::vector<std::string> &args) {
    std::vector<std::string> names;
    size_t at = 0;
    bool too_many = false;
    for (; at < args.size() && !args[at].empty() && args[at][0] == '-'; ++at) {
        const std::string &a = args[at];
        if (a.starts_with("--edf=")) {
            if (!alert_load_msgfile(a.c_str() + 6)) {
                std::fprintf(stderr, "Could not open error description file %s\n", a.c_str() + 6);
                std::fflush(stderr);
            }
        } else if (a.starts_with("--disl=")) {
            alert_disable_list(a.c_str() + 7);
        } else if (a.starts_with("--emax=")) {
            alert_set_limit(static_cast<unsigned>(std::strtoul(a.c_str() + 7, nullptr, 10)));
        } else if (a == "--ver") {
            version_banner();
            return 0;
        } else {
            std::string_view rest(a);
            rest.remove_prefix(1);
            for (;;) {
                size_t comma = rest.find(',');
                std::string_view name = rest.substr(0, comma);
                if (!name.empty()) {
                    if (names.size() == kMaxNames) {
                        too_many = true;
                    } else {
                        names.emplace_back(name);
                    }
                }
                if (comma == std::string_view::npos) break;
                rest.remove_prefix(comma + 1);
            }
        }
    }
    if (too_many) {
        alert_report(kMsgTooManyNames, kMaxNames);
        return 1;
    }
    std::vector<std::string> files(args.begin() + static_cast<long>(at), args.end());
    if (files.empty()) files.emplace_back("l.obj");
    for (const std::string &file : files) {
        std::vector<uint8_t> in, out;
        if (objf_load(file.c_str(), ObjContent::Object, in) != LoadStatus::Ok) {
            alert_report(kMsgOpen, "input", file.c_str());
            continue;
        }
        if (!wexlar_rewrite(in, names, out, file.c_str())) continue;
        if (out == in) continue;
        if (!objf_replace_file(file.c_str(), out)) {
            int err = errno;
            alert_report(kMsgRename, err, std::strerror(err));
        }
    }
    return alert_failed() ? 1 : 0;
}
