#include "library.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>

#include "alert.h"
#include "objfmt.h"

namespace {

constexpr unsigned kMsgMalformed = 3800;

// A NUL-ended name inside [p, end): its length, or -1 when it does not end there.
long name_length(const uint8_t *p, const uint8_t *end) {
    if (p >= end) return -1;
    const void *nul = std::memchr(p, 0, static_cast<size_t>(end - p));
    return nul ? static_cast<const uint8_t *>(nul) - p : -1;
}

void put_le16(std::vector<uint8_t> &out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void put_le32(std::vector<uint8_t> &out, uint32_t v) {
    put_le16(out, v & 0xFFFF);
    put_le16(out, v >> 16);
}

void put_name(std::vector<uint8_t> &out, const std::string &s) {
    out.insert(out.end(), s.begin(), s.end());
    out.push_back(0);
}

}  // namespace

LibStatus lib_parse_directory(std::span<const uint8_t> data, uint64_t file_size, LibDirectory &dir) {
    dir = LibDirectory();
    dir.file_size = file_size;
    if (data.size() < LIB_HEAD_SIZE) return LibStatus::ShortHead;
    dir.directory_size = le16(data.data());
    dir.count = le16(data.data() + 2);
    if (data.size() - LIB_HEAD_SIZE < dir.directory_size) return LibStatus::ShortDirectory;
    const uint8_t *p = data.data() + LIB_HEAD_SIZE;
    const uint8_t *const end = p + dir.directory_size;
    uint64_t offset = dir.modules_start();
    for (uint32_t i = 0; i < dir.count; ++i) {
        dir.bad_index = i;
        if (static_cast<size_t>(end - p) < LIB_ENTRY_FIXED) return LibStatus::BadEntry;
        const uint32_t list_size = le16(p), symbols = le16(p + 2);
        LibEntry e;
        e.length = le32(p + 4);
        std::memcpy(e.unused.data(), p + 8, 4);
        long n = name_length(p + LIB_ENTRY_FIXED, end);
        if (n < 0) return LibStatus::BadEntry;
        e.name.assign(reinterpret_cast<const char *>(p + LIB_ENTRY_FIXED), static_cast<size_t>(n));
        const uint8_t *list = p + LIB_ENTRY_FIXED + n + 1;
        if (static_cast<size_t>(end - list) < list_size) return LibStatus::BadEntry;
        const uint8_t *const list_end = list + list_size;
        for (uint32_t k = 0; k < symbols; ++k) {
            long m = list < list_end ? name_length(list + 1, list_end) : -1;
            if (m < 0) return LibStatus::BadEntry;
            e.symbols.push_back({std::string(reinterpret_cast<const char *>(list + 1), static_cast<size_t>(m)), *list == 0});
            list += m + 2;
        }
        e.offset = offset;
        offset += e.length;
        if (offset > file_size) return LibStatus::PastEnd;
        dir.entries.push_back(std::move(e));
        p = list_end;
    }
    dir.bad_index = 0;
    return LibStatus::Ok;
}

LibStatus lib_parse_directory(std::span<const uint8_t> file, LibDirectory &dir) {
    return lib_parse_directory(file, file.size(), dir);
}

LibStatus lib_read_directory(std::FILE *f, LibDirectory &dir) {
    dir = LibDirectory();
    const int64_t size = objf_stream_size(f);
    if (size < 0 || std::fseek(f, 0, SEEK_SET) != 0) return LibStatus::Failed;
    std::vector<uint8_t> bytes(LIB_HEAD_SIZE);
    size_t got = std::fread(bytes.data(), 1, LIB_HEAD_SIZE, f);
    if (got == LIB_HEAD_SIZE) {
        uint32_t dir_size = le16(bytes.data());
        bytes.resize(LIB_HEAD_SIZE + dir_size);
        got += dir_size ? std::fread(bytes.data() + LIB_HEAD_SIZE, 1, dir_size, f) : 0;
    }
    bytes.resize(got);
    return lib_parse_directory(bytes, static_cast<uint64_t>(size), dir);
}

LoadStatus lib_load(const char *path, ObjContent modules, std::vector<uint8_t> &bytes) {
    bytes.clear();
    std::unique_ptr<std::FILE, decltype(&std::fclose)> file(path ? std::fopen(path, "rb") : nullptr, &std::fclose);
    std::FILE *f = file.get();
    struct stat st {};
    if (!f || ::fstat(::fileno(f), &st) != 0 || S_ISDIR(st.st_mode)) return LoadStatus::CannotOpen;
    const bool plain = S_ISREG(st.st_mode);
    auto append = [&](uint64_t n) {
        const size_t at = bytes.size();
        bytes.resize(at + static_cast<size_t>(n));
        const size_t got = n ? std::fread(bytes.data() + at, 1, static_cast<size_t>(n), f) : 0;
        bytes.resize(at + got);
        return got;
    };
    // The head gives the directory's size, the directory the modules' lengths.
    if (append(LIB_HEAD_SIZE) == LIB_HEAD_SIZE && append(le16(bytes.data())) == le16(bytes.data())) {
        LibDirectory dir;
        lib_parse_directory(bytes, UINT64_MAX, dir);
        if (plain) {
            // A directory entry that is not well formed ends the modules read.
            uint64_t end = dir.modules_start();
            for (const LibEntry &e : dir.entries) end = std::max(end, e.offset + e.length);
            const uint64_t size = static_cast<uint64_t>(st.st_size);
            if (size > bytes.size()) append(std::min(end, size) - bytes.size());
        } else {
            for (const LibEntry &e : dir.entries) {
                const size_t at = bytes.size();
                if (objf_load_content(f, modules, e.length, bytes) == LoadStatus::ReadError ||
                    bytes.size() - at != e.length)
                    break;
            }
        }
    }
    return std::ferror(f) ? LoadStatus::ReadError : LoadStatus::Ok;
}

void lib_report(LibStatus status, const LibDirectory &dir, const char *library, unsigned short_message) {
    switch (status) {
    case LibStatus::Ok: break;
    case LibStatus::ShortHead:
    case LibStatus::ShortDirectory:
    case LibStatus::Failed: alert_report(short_message, library); break;
    case LibStatus::BadEntry:
    case LibStatus::PastEnd: alert_report(kMsgMalformed, library, dir.bad_index + 1); break;
    }
}

LibBuildStatus lib_build(const std::vector<LibMember> &members, std::vector<uint8_t> &out) {
    out.clear();
    if (members.size() > 0xFFFF) return LibBuildStatus::TooManyMembers;
    std::vector<uint8_t> dir;
    for (const LibMember &m : members) {
        std::vector<uint8_t> list;
        for (const LibSymbol &s : m.symbols) {
            list.push_back(s.defined ? 0 : 1);
            put_name(list, s.name);
        }
        if (list.size() > 0xFFFF || m.symbols.size() > 0xFFFF) return LibBuildStatus::DirectoryTooLarge;
        if (m.bytes.size() > 0xFFFFFFFFu) return LibBuildStatus::MemberTooLarge;
        put_le16(dir, static_cast<uint32_t>(list.size()));
        put_le16(dir, static_cast<uint32_t>(m.symbols.size()));
        put_le32(dir, static_cast<uint32_t>(m.bytes.size()));
        dir.insert(dir.end(), m.unused.begin(), m.unused.end());
        put_name(dir, m.name);
        dir.insert(dir.end(), list.begin(), list.end());
        if (dir.size() > 0xFFFF) return LibBuildStatus::DirectoryTooLarge;
    }
    put_le16(out, static_cast<uint32_t>(dir.size()));
    put_le16(out, static_cast<uint32_t>(members.size()));
    out.insert(out.end(), dir.begin(), dir.end());
    for (const LibMember &m : members) out.insert(out.end(), m.bytes.begin(), m.bytes.end());
    return LibBuildStatus::Ok;
}

bool lib_module_symbols(std::span<const uint8_t> module, std::vector<LibSymbol> &symbols) {
    symbols.clear();
    std::vector<ObjRecord> records;
    RecStatus st = rec_parse_all(module, records, true);
    ByteOrder order = kLittleEndian;
    bool ident_seen = false;
    std::unordered_map<std::string, size_t> index;   // name -> place in `symbols`
    auto note = [&symbols, &index](std::string name, bool defined) {
        auto [at, added] = index.emplace(name, symbols.size());
        if (added) symbols.push_back({std::move(name), defined});
        else if (defined) symbols[at->second].defined = true;
    };
    for (const ObjRecord &r : records) {
        if (r.type == REC_IDENT && !ident_seen) {
            IdentInfo info;
            if (ident_parse(r.body, info)) order = info.order;
            ident_seen = true;
        }
        if (r.type != REC_SYM) continue;
        BodyCursor cur(r.body.data(), static_cast<unsigned>(r.body.size()), order);
        while (!cur.at_end()) {
            cur.u32();
            uint16_t flags = static_cast<uint16_t>(cur.u16());
            cur.name_string();
            std::string name = cur.name_string();
            if (cur.short_read) return false;
            if (sym_defines(flags)) note(std::move(name), true);
            else if (sym_references(flags)) note(std::move(name), false);
        }
    }
    return st == RecStatus::Ok;
}

bool lib_is_object(std::span<const uint8_t> module) {
    std::vector<ObjRecord> records;
    return rec_parse_all(module, records, true) == RecStatus::Ok && !records.empty() &&
           records.back().offset + REC_HEADER_SIZE + records.back().body.size() == module.size();
}
