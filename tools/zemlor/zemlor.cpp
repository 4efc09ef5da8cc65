#include "zemlor.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstdio>
#include <deque>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "alert.h"
#include "library.h"
#include "objfmt.h"
#include "osdep.h"
#include "pcodelib.h"

namespace {

constexpr unsigned kMsgUsage = 3210;
constexpr unsigned kMsgOpen = 3211;
constexpr unsigned kMsgNotObject = 3212;
constexpr unsigned kMsgShortLibrary = 3213;
constexpr unsigned kMsgNoMember = 3214;
constexpr unsigned kMsgLibraryAsMember = 3215;
constexpr unsigned kMsgWrite = 3216;
constexpr unsigned kMsgTooLarge = 3217;
constexpr unsigned kMsgNotPcode = 3218;
constexpr unsigned kMsgExtractOverLibrary = 3219;
constexpr unsigned kMsgFileTooLarge = 3220;

struct ZemlorRun {
    char command = 0;
    std::string library;
    std::vector<std::string> names;   // files (r) or members
    bool pcode = false;               // a p-code library
    std::vector<LibMember> members;   // as stored (p-code texts scrambled)
};

bool ends_in_lpp(std::string_view name) {
    if (name.size() < 4) return false;
    std::string ext(name.substr(name.size() - 4));
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext == ".lpp";
}

std::string base_name(const std::string &path) {
    size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool read_options(ZemlorRun &run, const std::vector<std::string> &args) {
    std::vector<std::string> words;
    for (const std::string &a : args) {
        if (a.starts_with("--edf=")) {
            if (!alert_load_msgfile(a.c_str() + 6)) {
                std::fprintf(stderr, "Could not open error description file %s\n", a.c_str() + 6);
                std::fflush(stderr);
            }
        } else if (a.size() >= 3 && a[0] == '-' && a[1] == 'W' && words.empty()) {
            // The warning level the driver gives every pass: "!" makes
            // warnings errors, digits (with a sign) set the threshold.
            if (a.find('!') != std::string::npos) alert_warnings_are_errors(1);
            if (std::isdigit(static_cast<unsigned char>(a[2])) || a[2] == '-')
                alert_set_level(static_cast<int>(std::strtol(a.c_str() + 2, nullptr, 10)));
        } else {
            words.push_back(a);
        }
    }
    if (words.size() < 2 || words[0].size() != 1 || std::string_view("rdxto").find(words[0][0]) == std::string_view::npos) {
        alert_report(kMsgUsage);
        return false;
    }
    run.command = words[0][0];
    run.library = words[1];
    run.names.assign(words.begin() + 2, words.end());
    run.pcode = ends_in_lpp(run.library);
    return true;
}

// Reads the library's members. A library that does not exist is empty when
// `may_be_new`.
bool load_library(ZemlorRun &run, bool may_be_new) {
    std::vector<uint8_t> bytes;
    if (lib_load(run.library.c_str(), run.pcode ? ObjContent::Text : ObjContent::Object, bytes) != LoadStatus::Ok) {
        if (may_be_new && !os_exists(run.library.c_str())) return true;
        alert_report(kMsgOpen, run.library.c_str());
        return false;
    }
    LibDirectory dir;
    LibStatus status = lib_parse_directory(bytes, dir);
    if (status != LibStatus::Ok) {
        lib_report(status, dir, run.library.c_str(), kMsgShortLibrary);
        return false;
    }
    for (const LibEntry &e : dir.entries) {
        LibMember m;
        m.name = e.name;
        m.symbols = e.symbols;
        m.unused = e.unused;
        m.bytes.assign(bytes.begin() + static_cast<long>(e.offset), bytes.begin() + static_cast<long>(e.offset + e.length));
        run.members.push_back(std::move(m));
    }
    return true;
}

bool write_library(const ZemlorRun &run) {
    std::vector<uint8_t> out;
    if (lib_build(run.members, out) != LibBuildStatus::Ok) {
        alert_report(kMsgTooLarge, run.library.c_str());
        return false;
    }
    if (!objf_replace_file(run.library.c_str(), out)) {
        alert_report(kMsgWrite, run.library.c_str());
        return false;
    }
    return true;
}

// The members by name: the first member of each name, as a library read
// with two members of one name is searched front to back.
std::unordered_map<std::string_view, size_t> member_index(const std::vector<LibMember> &members) {
    std::unordered_map<std::string_view, size_t> index;
    index.reserve(members.size());
    for (size_t i = 0; i < members.size(); ++i) index.emplace(members[i].name, i);
    return index;
}

// Every name must be a member; reported otherwise.
bool all_members(ZemlorRun &run) {
    bool ok = true;
    const auto index = member_index(run.members);
    for (const std::string &n : run.names) {
        if (!index.count(n)) {
            alert_report(kMsgNoMember, run.library.c_str(), n.c_str());
            ok = false;
        }
    }
    return ok;
}

// A member made from a file: checked, its directory names found, stored.
bool member_of_file(const ZemlorRun &run, const std::string &file, LibMember &m) {
    std::vector<uint8_t> bytes;
    switch (objf_load(file.c_str(), run.pcode ? ObjContent::Text : ObjContent::Object, bytes)) {
    case LoadStatus::Ok: break;
    case LoadStatus::TooLarge: alert_report(kMsgFileTooLarge, file.c_str(), OBJF_MAX_MODULE); return false;
    default: alert_report(kMsgOpen, file.c_str()); return false;
    }
    m.name = base_name(file);
    if (run.pcode) {
        if (!pcode_is_module(bytes)) {
            alert_report(kMsgNotPcode, file.c_str());
            return false;
        }
        m.symbols = pcode_module_symbols(bytes);
        m.bytes = pcode_scramble(bytes);
        return true;
    }
    if (!lib_is_object(bytes) || !lib_module_symbols(bytes, m.symbols)) {
        alert_report(kMsgNotObject, file.c_str());
        return false;
    }
    m.bytes = std::move(bytes);
    return true;
}

int replace(ZemlorRun &run) {
    bool ok = true;
    for (const std::string &f : run.names) {
        if (f == run.library || objf_same_file(f.c_str(), run.library.c_str())) {
            alert_report(kMsgLibraryAsMember, f.c_str());
            ok = false;
        }
    }
    if (!ok || !load_library(run, true)) return 1;
    std::vector<LibMember> fresh;
    for (const std::string &f : run.names) {
        LibMember m;
        if (!member_of_file(run, f, m)) {
            ok = false;
            continue;
        }
        fresh.push_back(std::move(m));
    }
    if (!ok) return 1;
    std::unordered_map<std::string, size_t> index;
    index.reserve(run.members.size() + fresh.size());
    for (size_t i = 0; i < run.members.size(); ++i) index.emplace(run.members[i].name, i);
    for (LibMember &m : fresh) {
        auto [at, added] = index.emplace(m.name, run.members.size());
        if (added) run.members.push_back(std::move(m));
        else run.members[at->second] = std::move(m);
    }
    return write_library(run) ? 0 : 1;
}

int remove_members(ZemlorRun &run) {
    if (!load_library(run, false) || !all_members(run)) return 1;
    const std::unordered_set<std::string_view> gone(run.names.begin(), run.names.end());
    std::erase_if(run.members, [&](const LibMember &m) { return gone.count(m.name) != 0; });
    return write_library(run) ? 0 : 1;
}

int order(ZemlorRun &run) {
    if (!load_library(run, false) || !all_members(run)) return 1;
    // Each mention takes the first member of its name not taken yet (a name
    // given twice is placed at its first mention, unless the library holds
    // two members of that name).
    std::unordered_map<std::string_view, std::deque<size_t>> by_name;
    for (size_t i = 0; i < run.members.size(); ++i) by_name[run.members[i].name].push_back(i);
    std::vector<bool> taken(run.members.size(), false);
    std::vector<LibMember> ordered;
    ordered.reserve(run.members.size());
    for (const std::string &n : run.names) {
        auto it = by_name.find(n);
        if (it == by_name.end() || it->second.empty()) continue;
        const size_t i = it->second.front();
        it->second.pop_front();
        taken[i] = true;
        ordered.push_back(std::move(run.members[i]));
    }
    for (size_t i = 0; i < run.members.size(); ++i)
        if (!taken[i]) ordered.push_back(std::move(run.members[i]));
    run.members = std::move(ordered);
    return write_library(run) ? 0 : 1;
}

int extract(ZemlorRun &run) {
    if (!load_library(run, false) || !all_members(run)) return 1;
    bool ok = true;
    const std::unordered_set<std::string_view> wanted(run.names.begin(), run.names.end());
    for (const LibMember &m : run.members) {
        if (!wanted.empty() && !wanted.count(m.name)) continue;
        // A member name is a file name in the current directory, never a path.
        const std::string file = base_name(m.name);
        if (file.empty() || file == "." || file == ".." || file == run.library ||
            objf_same_file(file.c_str(), run.library.c_str())) {
            alert_report(kMsgExtractOverLibrary, m.name.c_str(), run.library.c_str());
            ok = false;
            continue;
        }
        const std::vector<uint8_t> bytes = run.pcode ? pcode_unscramble(m.bytes) : m.bytes;
        if (!objf_replace_file(file.c_str(), bytes)) {
            alert_report(kMsgWrite, file.c_str());
            ok = false;
        }
    }
    return ok ? 0 : 1;
}

int list(ZemlorRun &run) {
    if (!load_library(run, false)) return 1;
    for (const LibMember &m : run.members) {
        std::printf("%s %zu\n", m.name.c_str(), m.bytes.size());
        for (const LibSymbol &s : m.symbols) std::printf("    %c %s\n", s.defined ? 'D' : 'R', s.name.c_str());
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace

int zemlor_main(const std::vector<std::string> &args) {
    ZemlorRun run;
    if (!read_options(run, args)) return 1;
    int status = 1;
    switch (run.command) {
    case 'r': status = replace(run); break;
    case 'd': status = remove_members(run); break;
    case 'x': status = extract(run); break;
    case 't': status = list(run); break;
    case 'o': status = order(run); break;
    }
    return status != 0 || alert_failed() ? 1 : 0;
}
