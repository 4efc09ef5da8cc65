#include "kasvel.h"

#include <cstdio>
#include <string_view>

#include "alert.h"
#include "dump.h"
#include "library.h"
#include "objfmt.h"

namespace {

constexpr unsigned kMsgOpen = 3200;
constexpr unsigned kMsgMalformed = 3201;
constexpr unsigned kMsgWrite = 3202;
constexpr unsigned kMsgOutputIsInput = 3203;
constexpr unsigned kMsgOption = 3204;
constexpr unsigned kMsgNoInput = 3205;
constexpr unsigned kMsgFileTooLarge = 3220;

struct KasvelRun {
    std::vector<std::string> inputs;
    std::string output;   // empty: standard output
    bool as_library = false;
    std::string text;
    bool failed = false;
};

bool ends_in_lib(std::string_view name) { return name.ends_with(".lib") || name.ends_with(".LIB"); }

bool read_options(KasvelRun &run, const std::vector<std::string> &args) {
    for (const std::string &a : args) {
        if (a.starts_with("--edf=")) {
            if (!alert_load_msgfile(a.c_str() + 6)) {
                std::fprintf(stderr, "Could not open error description file %s\n", a.c_str() + 6);
                std::fflush(stderr);
            }
        } else if (a == "-l") {
            run.as_library = true;
        } else if (a.starts_with("-O") && a.size() > 2) {
            run.output = a.substr(2);
        } else if (a.size() > 1 && a[0] == '-') {
            alert_report(kMsgOption, a.c_str());
            return false;
        } else {
            run.inputs.push_back(a);
        }
    }
    if (run.inputs.empty()) {
        alert_report(kMsgNoInput);
        return false;
    }
    return true;
}

void dump_one(KasvelRun &run, const std::string &name) {
    std::vector<uint8_t> bytes;
    const bool library = run.as_library || ends_in_lib(name);
    const LoadStatus status = library ? lib_load(name.c_str(), ObjContent::Object, bytes)
                                      : objf_load(name.c_str(), ObjContent::Object, bytes);
    if (status != LoadStatus::Ok) {
        if (status == LoadStatus::TooLarge)
            alert_report(kMsgFileTooLarge, name.c_str(), OBJF_MAX_MODULE);
        else
            alert_report(kMsgOpen, name.c_str());
        run.failed = true;
        return;
    }
    std::string text;
    bool ok = library ? objf_dump_library(bytes, text) : objf_dump_object(bytes, text);
    if (run.inputs.size() > 1) run.text += name + ":\n";
    run.text += text;
    if (!ok) {
        alert_report(kMsgMalformed, name.c_str());
        run.failed = true;
    }
}

}  // namespace

int kasvel_main(const std::vector<std::string> &args) {
    KasvelRun run;
    if (!read_options(run, args)) return 1;
    if (!run.output.empty()) {
        for (const std::string &in : run.inputs) {
            if (in == run.output || objf_same_file(in.c_str(), run.output.c_str())) {
                alert_report(kMsgOutputIsInput, run.output.c_str());
                return 1;
            }
        }
    }
    for (const std::string &in : run.inputs) dump_one(run, in);
    if (run.output.empty()) {
        std::fwrite(run.text.data(), 1, run.text.size(), stdout);
        if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
            alert_report(kMsgWrite, "standard output");
            return 1;
        }
    } else if (!objf_replace_file(run.output.c_str(),
                                  {reinterpret_cast<const uint8_t *>(run.text.data()), run.text.size()})) {
        alert_report(kMsgWrite, run.output.c_str());
        return 1;
    }
    return run.failed || alert_failed() ? 1 : 0;
}
