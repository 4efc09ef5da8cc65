// The p-code library reader.
#include "pclib.h"

#include <cstdio>
#include <filesystem>
#include <memory>

#include "alert.h"
#include "genmar.h"
#include "library.h"
#include "pcodelib.h"
#include "pcreader.h"
#include "regions.h"

namespace {

struct LibraryModule {
    std::vector<std::string> defined;
    const std::string *library = nullptr;
    std::string name;
    uint64_t offset = 0;
    uint32_t length = 0;
    bool loaded = false;
};

struct FileCloser {
    void operator()(FILE *f) const {
        if (f != nullptr) {
            std::fclose(f);
        }
    }
};
using File = std::unique_ptr<FILE, FileCloser>;

void readDirectory(const std::string &path, std::vector<LibraryModule> &modules) {
    File f(std::fopen(path.c_str(), "rb"));
    if (!f) {
        if (!gen.fnListMode) {
            alert_report(140, "library", path.c_str());
        }
        return;
    }
    LibDirectory dir;
    LibStatus status = lib_read_directory(f.get(), dir);
    if (status != LibStatus::Ok) {
        // A directory at fault: the library contributes nothing.
        lib_report(status, dir, path.c_str(), 300);
        return;
    }
    for (const LibEntry &e : dir.entries) {
        LibraryModule m;
        m.library = &path;
        m.name = e.name;
        m.offset = e.offset;
        m.length = e.length;
        for (const LibSymbol &s : e.symbols) {
            if (s.defined) {
                m.defined.push_back(s.name);
            }
        }
        modules.push_back(std::move(m));
    }
}

}  // namespace

void loadLibraries(const std::vector<std::string> &libraryFiles) {
    std::vector<LibraryModule> modules;
    for (const std::string &path : libraryFiles) {
        readDirectory(path, modules);
    }
    File open;
    const std::string *openPath = nullptr;
    bool loadedAny = true;
    while (loadedAny) {
        loadedAny = false;
        // The run-time routines that what has been read so far may call.
        if (!gen.fnListMode) {
            requestRuntimeNames();
        }
        for (LibraryModule &m : modules) {
            if (m.loaded) {
                continue;
            }
            bool wanted = false;
            for (const std::string &name : m.defined) {
                if (wantName(name.c_str())) {
                    wanted = true;
                    break;
                }
            }
            if (!wanted) {
                continue;
            }
            // A module is read at most once, whatever happens below.
            m.loaded = true;
            if (openPath != m.library) {
                open.reset(std::fopen(m.library->c_str(), "rb"));
                openPath = m.library;
            }
            if (!open) {
                if (!gen.fnListMode) {
                    alert_report(140, "library", m.library->c_str());
                }
                continue;
            }
            if (m.length > 0x7fffffffu || std::fseek(open.get(), static_cast<long>(m.offset), SEEK_SET) != 0) {
                alert_report(300);
                continue;
            }
            PcodeReader r;
            // The module names its sources relative to its library's directory.
            r.sourceDir = std::filesystem::path(*m.library).parent_path().generic_string();
            ic_source_module(r.src, open.get(), static_cast<int32_t>(m.length), kPcodeScrambleTable.data());
            r.inputName = *m.library + "(" + m.name + ")";
            loadedAny = true;
            readLibraryModule(r);
        }
    }
    // A rewrite that calls a routine of a module left unread is a fault of
    // the choice above, reported where the rewrite is made.
    for (const LibraryModule &m : modules) {
        if (!m.loaded) {
            gen.unreadLibraryNames.insert(m.defined.begin(), m.defined.end());
        }
    }
}
