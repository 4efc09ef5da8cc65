// Helpers shared by the linker's tests.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "link.h"
#include "place.h"
#include "objbuilder.h"
#include "psect.h"
#include "sym.h"
#include "testsupport.h"

// The message numbers reported in a text, as "(NNN)", in order.
inline std::vector<unsigned> message_numbers(const std::string &text) {
    std::vector<unsigned> n;
    static const std::regex re("\\((\\d+)\\)");
    for (std::sregex_iterator it(text.begin(), text.end(), re), end; it != end; ++it)
        n.push_back(static_cast<unsigned>(std::stoul((*it)[1])));
    return n;
}

// brolk run as a user runs it, in the scratch directory.
inline qeltest::RunResult run_brolk(const qeltest::ScratchDir &dir, const std::vector<std::string> &args,
                                    std::optional<std::string> input = std::nullopt) {
    qeltest::RunOptions o;
    o.cwd = dir.path();
    o.stdin_text = input;
    o.timeout_seconds = 30;
    return qeltest::run_program(qeltest::stage_program("brolk"), args, o);
}

// Links run in this process, so that the symbol table, the psects and the
// placement can be inspected after the passes.
class LinkFixture : public ::testing::Test {
protected:
    // The end of pass 1 starts with the frame hook: the psect sizes that
    // pass 1 made up are noted there, before placement clears them.
    void SetUp() override {
        place_set_hooks({.frames = [] {
            sizes().clear();
            for (const PsectRecord *r : psect_all()) sizes()[r->owner] = r->size;
            return false;
        }});
    }
    void TearDown() override { place_set_hooks({}); }
    static std::map<const LinkSymbol *, uint32_t> &sizes() {
        static std::map<const LinkSymbol *, uint32_t> s;
        return s;
    }
    static uint32_t pass1_size(const LinkSymbol *p) {
        auto it = sizes().find(p);
        return it == sizes().end() ? 0xDEADu : it->second;
    }
    static uint32_t pass1_size(const char *psect) { return pass1_size(sym_lookup(psect, SYM_PSECT)); }

    // Links the modules (written as <name>) with the options; the messages
    // are kept in `messages`.
    void link(const std::vector<std::pair<std::string, objb::ObjModule>> &modules,
              const std::vector<std::string> &options = {}) {
        std::vector<std::string> inputs;
        for (const auto &[name, m] : modules) {
            m.write(dir_ / name);
            inputs.push_back(name);
        }
        link_files(inputs, options);
    }
    // Links files already in the scratch directory, in the order given.
    // Message 526 (a psect placed by default) is left out of `messages`
    // unless asked for.
    void link_files(const std::vector<std::string> &inputs, const std::vector<std::string> &options = {}) {
        // The end-of-link reports (undefined symbols, no start address) are
        // left to the tests of the end of the link.
        std::vector<std::string> argv{"brolk", "--emax=100000", "--msgdisable=499:off,500:off,528",
                                      "-o" + (dir_ / "l.obj").string()};
        argv.insert(argv.end(), options.begin(), options.end());
        for (const std::string &name : inputs) argv.push_back((dir_ / name).string());
        testing::internal::CaptureStderr();
        link_main(argv);
        err_ = testing::internal::GetCapturedStderr();
        messages = message_numbers(err_);
        if (!default_placement_noted) std::erase(messages, 526u);
    }
    size_t count(unsigned n) const { return std::count(messages.begin(), messages.end(), n); }
    static LinkSymbol *global(const char *name) { return sym_lookup(name, 0); }
    static PsectRecord *psect(const char *name) {
        LinkSymbol *p = sym_lookup(name, SYM_PSECT);
        return p ? p->rec : nullptr;
    }
    static PsectRecord *cls(const char *name) {
        LinkSymbol *c = sym_lookup(name, SYM_CLASS);
        return c ? c->rec : nullptr;
    }
    static objb::ObjModule v3() {
        objb::ObjModule m;
        m.ident("QEL14", objb::Version{3, 5});
        return m;
    }

    bool default_placement_noted = false;
    qeltest::ScratchDir dir_;
    std::string err_;
    std::vector<unsigned> messages;
};
