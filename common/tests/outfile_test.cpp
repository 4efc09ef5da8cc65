// OutFile: a regular file replaced only when the output is complete, links
// followed, standard output written in place, refused destinations, and no
// temporary file left by an exit or a caught signal. (Devices and FIFOs are
// covered for every program in tests/e2e/tests/output_destinations_test.cpp.)
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "osdep.h"
#include "outfile.h"
#include "testsupport.h"

namespace fs = std::filesystem;
using qeltest::read_file;
using qeltest::ScratchDir;
using qeltest::write_file;

namespace {

std::vector<std::string> names_in(const fs::path &dir) {
    std::vector<std::string> names;
    for (const fs::directory_entry &e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

bool write_text(OutFile &out, const char *text) { return std::fputs(text, out.stream()) >= 0; }

// Runs `body` in a child process and returns its exit status (128 + the
// signal number when a signal ended it).
template <typename Body>
int in_child(Body body) {
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        body();
        ::_exit(99);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

TEST(OutFile, ARegularFileIsReplacedOnlyByACommit) {
    ScratchDir d;
    const std::string name = (d / "out.txt").string();
    write_file(name, "old");
    {
        OutFile out;
        ASSERT_TRUE(out.open(name, false));
        EXPECT_FALSE(out.writes_through());
        write_text(out, "new");
        std::fflush(out.stream());
        EXPECT_EQ(read_file(name), "old");  // the text waits under a temporary name
        EXPECT_EQ(names_in(d.path()).size(), 2u);
        out.discard();
    }
    EXPECT_EQ(read_file(name), "old");
    {
        OutFile out;  // the destructor discards too
        ASSERT_TRUE(out.open(name, false));
        write_text(out, "new");
    }
    EXPECT_EQ(read_file(name), "old");
    OutFile out;
    ASSERT_TRUE(out.open(name, false));
    write_text(out, "new");
    EXPECT_TRUE(out.commit());
    EXPECT_EQ(read_file(name), "new");
    EXPECT_EQ(names_in(d.path()), std::vector<std::string>{"out.txt"});
}

TEST(OutFile, LinksLeadToTheFileThatIsReplaced) {
    ScratchDir d;
    fs::create_directory(d / "sub");
    write_file(d / "sub" / "real.txt", "old");
    fs::create_symlink("sub/real.txt", d / "hop");
    fs::create_symlink("hop", d / "link");              // a chain of two links
    fs::create_symlink("sub/new.txt", d / "dangling");  // a link to a file not there yet
    for (const char *name : {"link", "dangling"}) {
        SCOPED_TRACE(name);
        OutFile out;
        ASSERT_TRUE(out.open((d / name).string(), false));
        write_text(out, "new");
        EXPECT_TRUE(out.commit());
        EXPECT_TRUE(fs::is_symlink(d / name));
    }
    EXPECT_EQ(read_file(d / "sub" / "real.txt"), "new");
    EXPECT_EQ(read_file(d / "sub" / "new.txt"), "new");
    EXPECT_EQ(names_in(d / "sub"), (std::vector<std::string>{"new.txt", "real.txt"}));

    fs::create_symlink("loop2", d / "loop1");
    fs::create_symlink("loop1", d / "loop2");
    OutFile out;
    EXPECT_FALSE(out.open((d / "loop1").string(), false));
    EXPECT_EQ(errno, ELOOP);
}

TEST(OutFile, RefusedDestinations) {
    ScratchDir d;
    OutFile out;
    EXPECT_FALSE(out.open(d.path().string(), false));
    EXPECT_EQ(errno, EISDIR);
    EXPECT_FALSE(out.open((d / "none" / "x.txt").string(), false));
    // A file that may not be written is not replaced (root may write anything).
    if (::geteuid() != 0) {
        write_file(d / "ro.txt", "kept");
        fs::permissions(d / "ro.txt", fs::perms::owner_read);
        EXPECT_FALSE(out.open((d / "ro.txt").string(), false));
        EXPECT_EQ(read_file(d / "ro.txt"), "kept");
        fs::permissions(d / "ro.txt", fs::perms::owner_all);
    }
    EXPECT_EQ(names_in(d.path()).size(), ::geteuid() != 0 ? 1u : 0u);
}

TEST(OutFile, StandardOutputIsWrittenThroughItsOwnDescriptor) {
    ScratchDir d;
    const fs::path file = d / "stdout.txt";
    // Standard output appending to a file: the output goes there in place,
    // after what is there, and the file stays the same file.
    const int status = in_child([&] {
        write_file(file, "head\n");
        std::FILE *f = std::fopen(file.c_str(), "a");
        if (!f || ::dup2(::fileno(f), STDOUT_FILENO) < 0) ::_exit(2);
        OutFile out;
        if (!out.open("/dev/stdout", false) || !out.writes_through()) ::_exit(3);
        std::fputs("body\n", out.stream());
        ::_exit(out.commit() ? 0 : 4);
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(read_file(file), "head\nbody\n");
    EXPECT_EQ(names_in(d.path()), std::vector<std::string>{"stdout.txt"});
}

TEST(OutFile, NoTemporaryFileOutlivesTheProcess) {
    ScratchDir d;
    const std::string name = (d / "out.txt").string();
    // An exit with the output pending (the exit handler runs after the
    // process's static objects may be gone), and a caught signal.
    EXPECT_EQ(in_child([&] {
                  static OutFile out;
                  if (!out.open(name, false)) ::_exit(2);
                  std::fputs("partial", out.stream());
                  std::exit(5);
              }),
              5);
    EXPECT_EQ(in_child([&] {
                  os_catch_signal(SIGTERM, 6);
                  OutFile out;
                  if (!out.open(name, false)) ::_exit(2);
                  std::raise(SIGTERM);
              }),
              6);
    // A signal the program left at its default action: it still ends the
    // process, and the temporary file goes first. An ignored one stays so.
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(sig);
        EXPECT_EQ(in_child([&] {
                      std::signal(sig, SIG_DFL);
                      OutFile out;
                      if (!out.open(name, false)) ::_exit(2);
                      std::raise(sig);
                      ::_exit(3);
                  }),
                  128 + sig);
        EXPECT_EQ(names_in(d.path()), std::vector<std::string>{});
    }
    EXPECT_EQ(in_child([&] {
                  std::signal(SIGINT, SIG_IGN);
                  OutFile out;
                  if (!out.open(name, false)) ::_exit(2);
                  std::raise(SIGINT);
                  ::_exit(out.commit() ? 7 : 4);
              }),
              7);
    EXPECT_EQ(names_in(d.path()), std::vector<std::string>{"out.txt"});
}
