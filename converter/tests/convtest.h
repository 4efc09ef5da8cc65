// Helpers shared by the converter's tests: a fresh run state, the messages
// reported, files in a scratch directory.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "alert.h"
#include "byteorder.h"
#include "debuginfo.h"
#include "dravin.h"
#include "formats.h"
#include "symdb.h"
#include "testsupport.h"

// Standard output goes to a file while the object lives.
class StdoutToFile {
public:
    explicit StdoutToFile(const std::string &path) {
        std::fflush(stdout);
        saved_ = dup(1);
        int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(fd, 1);
        close(fd);
    }
    ~StdoutToFile() {
        std::fflush(stdout);
        dup2(saved_, 1);
        close(saved_);
    }

private:
    int saved_;
};

inline std::string &captured_messages() {
    static std::string text;
    return text;
}

inline void capture_line(const char *line) { captured_messages() += line; }

// A fresh database, scope tree, machine and settings for every test; the
// messages reported go to `messages()`.
class ConverterTest : public ::testing::Test {
protected:
    void SetUp() override {
        db_reset();
        debuginfo_reset();
        run_reset();
        bo_set(0);
        machine_parts_file(std::string(QEL_SOURCE_DIR) + "/dat/dravin_parts.txt");
        captured_messages().clear();
        alert_set_output_hook(capture_line);
        alert_set_limit(1000000);  // the error count runs on across the tests of the process
    }
    void TearDown() override { alert_set_output_hook(nullptr); }

    static std::vector<unsigned> messages() { return qeltest::message_numbers(captured_messages()); }

    static InputFile input(const std::string &text, const std::string &path = "in") {
        InputFile in;
        in.path = path;
        in.bytes.assign(text.begin(), text.end());
        return in;
    }
    static InputFile input(const std::vector<uint8_t> &bytes, const std::string &path = "in") {
        InputFile in;
        in.path = path;
        in.bytes = bytes;
        return in;
    }

    // What a list operation prints on the standard output at a verbose level
    // (and, given `result`, what it answers).
    std::string printed(bool (*print)(const InputFile &), const InputFile &in, int verbose, bool *result = nullptr) {
        run().verbose = verbose;
        {
            StdoutToFile to((dir_ / "listing").string());
            const bool answer = print(in);
            if (result) *result = answer;
        }
        run().verbose = 0;
        return qeltest::read_file(dir_ / "listing");
    }

    qeltest::ScratchDir dir_;
};
