#include "util.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "alert.h"
#include "osdep.h"

UtilSettings util_settings;

namespace {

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
    if (!dir || !*dir) return sc_intern(name.c_str());
    std::unique_ptr<char, decltype(&std::free)> joined(os_path_join(dir, name.c_str()), std::free);
    std::unique_ptr<char, decltype(&std::free)> rel(os_rel_path(joined.get()), std::free);
    return sc_intern(rel.get());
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
    return name_in_dir(util_settings.object_dir, file, extension);
}

InternedString output_name(const char *extension) {
    return name_in_dir(util_settings.output_dir, util_settings.output_name, extension);
}

bool is_assembly_source(const char *name) {
    return name && (sc_iends_with(name, ".as") || sc_iends_with(name, ".asm"));
}

int remove_file(const char *path) {
    if (util_settings.nodel || !path) return 0;
    if (util_settings.verbose) alert_print("del %s", path);
    return std::remove(path);
}
