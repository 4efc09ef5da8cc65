#include "registry.h"

#include <pwd.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "alert.h"
#include "alloc.h"
#include "osdep.h"
#include "outfile.h"

#include "qel_version.h"

namespace {
InternedString g_install_dir = nullptr;

constexpr const char *kSubdirs[] = {"", "bin", "lib", "help", "include", "dat", "sources", "resources"};

// One line of the settings file, split; `name` empty for comments and blank lines.
struct SettingLine {
    std::string raw, name, type, value;
};

SettingLine split_line(const std::string &raw) {
    SettingLine l;
    l.raw = raw;
    if (raw.empty() || raw[0] == '#') return l;
    size_t a = raw.find(' ');
    if (a == std::string::npos) return l;
    size_t b = raw.find(' ', a + 1);
    l.name = raw.substr(0, a);
    l.type = raw.substr(a + 1, b == std::string::npos ? std::string::npos : b - a - 1);
    l.value = b == std::string::npos ? std::string() : raw.substr(b + 1);
    return l;
}

bool read_lines(const char *path, std::vector<SettingLine> &lines) {
    std::ifstream in(path);
    if (!in) return false;
    std::string raw;
    while (std::getline(in, raw)) {
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        lines.push_back(split_line(raw));
    }
    return true;
}

// Finds a setting; REGISTRY_OK with its line, or REGISTRY_NOT_FOUND.
int find_setting(const char *name, SettingLine &found) {
    const char *path = registry_settings_path();
    std::vector<SettingLine> lines;
    if (!path || !name || !read_lines(path, lines)) return REGISTRY_NOT_FOUND;
    for (const SettingLine &l : lines) {
        if (!l.name.empty() && ::strcasecmp(l.name.c_str(), name) == 0) {
            found = l;
            return REGISTRY_OK;
        }
    }
    return REGISTRY_NOT_FOUND;
}

// Stores one setting: the file is rewritten whole through a new file beside
// it, so a reader never sees half a file.
int store_setting(const char *name, const char *type, const std::string &value) {
    const char *path = registry_settings_path();
    if (!path) return ENOENT;
    if (!name || !*name || std::strpbrk(name, " \t\r\n") || value.find_first_of("\r\n") != std::string::npos)
        return EINVAL;
    std::vector<SettingLine> lines;
    if (os_exists(path) && !read_lines(path, lines)) return EACCES;
    std::string text;
    bool stored = false;
    for (const SettingLine &l : lines) {
        if (!l.name.empty() && ::strcasecmp(l.name.c_str(), name) == 0) {
            if (stored) continue;
            text += l.name + " " + type + " " + value + "\n";
            stored = true;
        } else {
            text += l.raw + "\n";
        }
    }
    if (!stored) {
        if (lines.empty()) text += "# Stored settings of the toolchain: <name> <string|number> <value>\n";
        text += std::string(name) + " " + type + " " + value + "\n";
    }
    const char *dir = sc_dirname(path);
    if (os_mkdirs(dir) != 0) return errno ? errno : EIO;
    OutFile out;
    if (!out.open(path, false)) return errno ? errno : EIO;
    std::fwrite(text.data(), 1, text.size(), out.stream());
    if (!out.commit()) return errno ? errno : EIO;
    return 0;
}
}  // namespace

InternedString install_dir(int index) {
    if (!g_install_dir) {
        char *prog = os_program_path();
        InternedString dir = sc_dirname(prog);
        std::free(prog);
        size_t n = dir ? std::strlen(dir) : 0;
        if (n > 4 && sc_is_sep(dir[n - 4]) && ::strcasecmp(dir + n - 3, "bin") == 0) {
            g_install_dir = sc_dirname(dir);
        } else {
            RegistryString r = registry_get_string("instdir");
            if (r.error == REGISTRY_OK && r.text && *r.text) g_install_dir = sc_intern(r.text);
            std::free(r.text);
        }
        if (!g_install_dir) return nullptr;
    }
    if (index >= 1 && index <= 7) return sc_path_join(g_install_dir, kSubdirs[index]);
    return g_install_dir;
}

InternedString install_path(int index, const char *name) {
    if (os_is_absolute(name)) return sc_intern(name);
    InternedString dir = install_dir(index);
    if (!dir) return nullptr;
    return sc_intern(sc_path_join(dir, name));
}

InternedString registry_settings_path() {
    std::string base;
    const char *xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && xdg[0] == '/') {
        base = xdg;
    } else {
        const char *home = std::getenv("HOME");
        if (!home || !*home) {
            const struct passwd *pw = ::getpwuid(::getuid());
            home = pw ? pw->pw_dir : nullptr;
        }
        if (!home || !*home) return nullptr;
        base = std::string(home) + "/.config";
    }
    return sc_printf("%s/korrin/settings", base);
}

RegistryString registry_get_string(const char *name) {
    RegistryString r;
    SettingLine l;
    r.error = find_setting(name, l);
    if (r.error != REGISTRY_OK) return r;
    if (l.type != "string") {
        r.error = REGISTRY_WRONG_TYPE;
        return r;
    }
    r.text = alloc_strdup(l.value.c_str());
    return r;
}

int registry_get_product_dword(const char *name, int *value) {
    SettingLine l;
    int rc = find_setting(name, l);
    if (rc != REGISTRY_OK) return rc;
    if (l.type != "number") return REGISTRY_WRONG_TYPE;
    const char *s = l.value.c_str();
    char *end = nullptr;
    errno = 0;
    long long v = std::strtoll(s, &end, 10);
    while (end && (*end == ' ' || *end == '\t')) ++end;
    if (end == s || !end || *end || errno || v < INT32_MIN || v > UINT32_MAX) return REGISTRY_BAD_DATA;
    *value = static_cast<int>(static_cast<uint32_t>(v));
    return REGISTRY_OK;
}

int registry_set_product_dword(const char *name, int value) {
    return store_setting(name, "number", std::to_string(value));
}

int registry_set_instdir(const char *dir) {
    if (!dir) return EINVAL;
    return store_setting("instdir", "string", dir);
}

void version_banner() {
    std::printf("\nProduct:\tKORRIN\n");
    std::printf("Component:\t%s\n", alert_component());
    std::printf("Version:\t%s%.1s\n", QEL_VERSION_NUMBER, QEL_VERSION_SUFFIX);
    std::printf("Build date:\t%s\n", __DATE__);
    std::printf("Release:\t%s\n", QEL_RELEASE_TEXT);
    std::printf("Build number:\t%s\n", QEL_BUILD_NUMBER);
    std::fflush(stdout);
}
