// Output files of every program.
//
// An output named by a regular file (or by a name that does not exist yet)
// is written under a temporary name in the directory of that file and renamed
// over it by commit(). A run that ends before the commit (an error, a fatal
// message, an exit through program_exit, a caught signal) leaves no partial
// file behind: the temporary file is removed by discard(), by the destructor,
// at process exit, or by the signal handler of the host layer.
//
// A symbolic link is followed: the file it leads to is replaced and the link
// stays. A character or block device, a FIFO, a socket and the process's own
// standard output are written through in place (nothing can be renamed over
// them); commit() then only flushes and closes, and discard() cannot take
// back what was written.
#pragma once

#include <cstdio>
#include <string>

struct OutFilePending;

class OutFile {
public:
    OutFile() = default;
    ~OutFile();
    OutFile(const OutFile &) = delete;
    OutFile &operator=(const OutFile &) = delete;

    // Opens the output `name`; false (errno set) when it cannot be made, for
    // a directory (EISDIR) and for a file that may not be written (EACCES).
    // `binary` only matters on hosts with a text mode.
    bool open(const std::string &name, bool binary);
    FILE *stream() const { return stream_; }
    bool is_open() const { return stream_ != nullptr; }
    const std::string &name() const { return name_; }
    // True while open on a destination that is written in place.
    bool writes_through() const { return stream_ != nullptr && temp_.empty(); }

    // Flushes and closes the output and, for a file, renames the temporary
    // file to its final name. False when a write, the close or the rename
    // failed; the temporary file is then removed and the final name left
    // untouched.
    bool commit();
    // Closes the output; a temporary file is removed without touching the
    // final name.
    void discard();

private:
    FILE *stream_ = nullptr;
    std::string name_;    // as given
    std::string target_;  // the file the commit replaces (links followed)
    std::string temp_;    // empty when written through
    OutFilePending *pending_ = nullptr;  // the temporary's entry in the list removed at exit
};

// True when both names are the same text or lead to one existing file (same
// device and inode): an output of that name would be written over the other.
bool same_file(const char *a, const char *b);

// Removes every temporary file of an uncommitted output; async-signal-safe
// (only unlink calls), for the host layer's signal handler.
void outfile_remove_pending_now();
