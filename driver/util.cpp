#include "util.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "alert.h"
#include "chipopts.h"
#include "layout.h"
#include "memsummary.h"
#include "options.h"
#include "osdep.h"

namespace {

// A name for a pass's argument vector: one that starts with '-' gets "./" in
// front, so that no pass takes a file of the build for one of its options.
InternedString not_an_option(const std::string &name) {
    return sc_intern((name.starts_with('-') ? "./" + name : name).c_str());
}

// The base name (after the last '\', '/' or ':') up to its last '.', with
// '.' and the extension, in `dir` when one is given.
InternedString name_in_dir(const char *dir, const char *file, const char *extension) {
    std::string_view base(file ? file : "");
    size_t cut = base.find_last_of("\\/:");
    if (cut != std::string_view::npos) base.remove_prefix(cut + 1);
    size_t dot = base.rfind('.');
    if (dot != std::string_view::npos) base = base.substr(0, dot);
    std::string name(base);
    name += '.';
    name += extension ? extension : "";
    if (!dir || !*dir) return not_an_option(name);
    std::unique_ptr<char, decltype(&std::free)> joined(os_path_join(dir, name.c_str()), std::free);
    std::unique_ptr<char, decltype(&std::free)> rel(os_rel_path(joined.get()), std::free);
    return not_an_option(rel.get());
}

}  // namespace

InternedString replace_extension(const char *path, const char *extension) {
    std::string_view p(path ? path : "");
    size_t dot = p.rfind('.');
    std::string out(dot == std::string_view::npos ? p : p.substr(0, dot));
    out += '.';
    out += extension ? extension : "";
    return sc_intern(out.c_str());
}

InternedString object_name(const char *file, const char *extension) {
    return name_in_dir(driver_options.object_dir, file, extension);
}

InternedString output_name(const char *extension) {
    return name_in_dir(driver_options.output_dir, driver_options.output_name, extension);
}

bool is_assembly_source(const char *name) {
    return name && (sc_iends_with(name, ".as") || sc_iends_with(name, ".asm"));
}

int remove_file(const char *path) {
    if (driver_options.nodel || !path) return 0;
    if (driver_options.verbose) alert_print("del %s", path);
    return std::remove(path);
}

// ---- Build lock ------------------------------------------------------------------

void lock_build_directories(void (*between_tries)()) {
    static bool locked = false;
    if (locked) return;
    locked = true;
    std::vector<std::string> dirs;
    for (const char *dir : {".", driver_options.object_dir}) {
        if (!dir) continue;
        std::unique_ptr<char, decltype(&std::free)> path(os_abs_path(dir), std::free);
        if (path && std::find(dirs.begin(), dirs.end(), path.get()) == dirs.end()) dirs.emplace_back(path.get());
    }
    std::sort(dirs.begin(), dirs.end());
    bool told = false;
    for (const std::string &dir : dirs) {
        // Held until the process ends; not passed on to the passes.
        const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) continue;
        while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            if (errno != EWOULDBLOCK && errno != EINTR) break;
            if (!told) {
                alert_report(3710, dir.c_str());
                told = true;
            }
            if (between_tries) between_tries();
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
}

// ---- Linker option merge --------------------------------------------------------

namespace {

bool name_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' || c == '?'; }

// The run of name characters starting at p.
std::string_view name_at(std::string_view text, size_t p) {
    size_t e = p;
    while (e < text.size() && name_char(text[e])) ++e;
    return text.substr(p, e - p);
}

// The starts of the names of an option: right after its letter, and after
// every ',' when `after_commas` is set. The second of each pair is where a cut
// at that name goes (the letter, or the ',').
std::vector<std::pair<size_t, size_t>> name_positions(std::string_view text, bool after_commas) {
    std::vector<std::pair<size_t, size_t>> positions{{2, 1}};
    if (after_commas)
        for (size_t p = text.find(','); p != std::string_view::npos; p = text.find(',', p + 1))
            positions.push_back({p + 1, p});
    return positions;
}

bool same_name(std::string_view a, std::string_view b) {
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace

const char *merge_linker_cut(const char *text) {
    if (!text) return nullptr;
    std::string_view t(text);
    if (t.size() < 2 || t.find('=') == std::string_view::npos || driver_options.linker_options.empty()) return text;
    const int letter = std::tolower(static_cast<unsigned char>(t[1]));
    for (auto [start, cut] : name_positions(t, letter == 'p')) {
        std::string_view name = name_at(t, start);
        if (name.empty()) continue;
        for (const char *user : driver_options.linker_options) {
            std::string_view u(user ? user : "");
            if (u.size() < 2 || std::tolower(static_cast<unsigned char>(u[1])) != letter) continue;
            for (auto [ustart, ucut] : name_positions(u, true)) {
                (void)ucut;
                if (!same_name(name_at(u, ustart), name)) continue;
                if (cut <= 1) return nullptr;  // only "-" would be left
                return sc_intern(std::string(t.substr(0, cut)).c_str());
            }
        }
    }
    return text;
}

void merge_linker_option(ArgList *list, const char *text) {
    const char *merged = merge_linker_cut(text);
    if (merged) arglist_add(list, ARG_CONFIGURABLE, merged);
}

void merge_linker_option_text(ArgList *list, const char *text) { merge_linker_option(list, sc_intern(text)); }

void merge_linker_voptionf(ArgList *list, const char *format, FmtArgs args) {
    merge_linker_option(list, sc_intern(fmt_format(format ? format : "", args).c_str()));
}

void class_range_options(const MemSpace *space, ArgList *list) {
    if (!space) return;
    for (const MemClass *mc = space->classes; mc; mc = mc->next) {
        InternedString text = mc_ranges_text(mc, "-A", mc->name);
        if (text && *text) merge_linker_option(list, text);
    }
}

// ---- Summaries ----------------------------------------------------------------------

namespace {

using FilePtr = std::unique_ptr<std::FILE, decltype(&std::fclose)>;

FilePtr open_file(const char *path, const char *mode) {
    return FilePtr(path ? std::fopen(path, mode) : nullptr, &std::fclose);
}

// Copies the HEX usage log into `out` (null: standard output) when it can be
// opened.
void hex_report(std::FILE *out) {
    FilePtr log = open_file(output_name("hxl"), "r");
    if (log) hex_usage_map(out, log.get());
}

}  // namespace

void write_summaries(MemSpace *spaces, bool files) {
    const uint32_t keywords = uint32_t(driver_options.summary);
    const bool torvik = driver_options.ide == IDE_TORVIK;
    const bool failed = pass_failure_count != 0;

    if (!torvik) {
        std::FILE *screen = driver_options.ide == IDE_DRAXON ? stdout : nullptr;
        if (keywords & SUMMARY_PSECT) psect_usage_map(screen, spaces);
        if (!failed && (keywords & SUMMARY_CLASS)) class_usage(screen, spaces);
        if (!failed && (keywords & SUMMARY_MEM)) memory_summary(screen, spaces, false);
        if (keywords & SUMMARY_HEX) hex_report(screen);
        if (screen) std::fflush(screen);
    }
    if (!files || failed) return;

    struct SummaryFile {
        uint32_t keyword;
        const char *extension;
        unsigned message;
        void (*report)(std::FILE *out, MemSpace *spaces, bool torvik);
    } const kFiles[] = {
        {SUMMARY_PSECT, "pum", 891, [](std::FILE *out, MemSpace *sp, bool) { psect_usage_map(out, sp); }},
        {SUMMARY_CLASS, "mcu", 891, [](std::FILE *out, MemSpace *sp, bool) { class_usage(out, sp); }},
        {SUMMARY_MEM, "mum", 892, memory_summary},
        {SUMMARY_HEX, "hum", 893, [](std::FILE *out, MemSpace *, bool) { hex_report(out); }},
    };
    for (const SummaryFile &f : kFiles) {
        if (!(keywords & f.keyword)) continue;
        InternedString path = output_name(f.extension);
        FilePtr file = open_file(path, "w+");
        if (!file)
            alert_report(f.message, path);
        else
            f.report(file.get(), spaces, torvik);
    }
}

void memory_map_summaries(std::FILE *map, const char *) {
    map_read(map, &memory_spaces);
    psect_descriptions();
    write_summaries(memory_spaces, false);
}
