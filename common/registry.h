// Installation directory, stored settings and the version banner.
//
// The installation directory is the parent of the directory that holds the
// running program when that directory is named "bin" (any letter case), else
// the stored setting `instdir`.
//
// Stored settings live in a small file of our own, "korrin/settings" in the
// user's configuration directory ($XDG_CONFIG_HOME, else ~/.config). Each line
// is "<name> <type> <value>", the type "string" or "number"; "#" starts a
// comment line. The toolchain keeps two values there: the installation
// directory `instdir` (a string) and the message language `language` (a
// number, a language id of the message system).
#pragma once

#include "stringcache.h"

// Installation subdirectories.
enum InstallSubdir : int {
    INSTALL_ROOT = 0,
    INSTALL_BIN = 1,
    INSTALL_LIB = 2,
    INSTALL_HELP = 3,
    INSTALL_INCLUDE = 4,
    INSTALL_DAT = 5,
    INSTALL_SOURCES = 6,
    INSTALL_RESOURCES = 7,
};

// Result codes of the settings operations.
enum : int {
    REGISTRY_OK = 0,
    REGISTRY_NOT_FOUND = 2,     // no settings file, or no value of that name
    REGISTRY_BAD_DATA = 13,     // a value that cannot be read as its type
    REGISTRY_WRONG_TYPE = 160,  // the value is not of the type asked for
};

// The interned installation directory (index 0) or one of its subdirectories
// (1 to 7); null when the installation directory cannot be found. A found
// directory is kept; a search that finds nothing is repeated next time.
InternedString install_dir(int index);
// An absolute name comes back interned and unchanged; any other name is
// joined to the directory of the index. Null when that directory is unknown.
InternedString install_path(int index, const char *name);

// The settings file's path (interned); null when no configuration directory
// is known.
InternedString registry_settings_path();

// Result of reading a string setting: a new heap copy of the text (the
// caller frees it with std::free) or null, and the result code.
struct RegistryString {
    char *text = nullptr;
    int error = REGISTRY_OK;
};
RegistryString registry_get_string(const char *name);

// 0 after storing the number value of `name` in *value; else a result code
// (REGISTRY_WRONG_TYPE for a value stored as text).
int registry_get_product_dword(const char *name, int *value);
// Stores a number value; 0 on success, else the system's error number.
int registry_set_product_dword(const char *name, int value);
// Stores `instdir` as a string value; 0 on success, else the system's error number.
int registry_set_instdir(const char *dir);

// Prints the version banner of the running program on standard output.
void version_banner();
