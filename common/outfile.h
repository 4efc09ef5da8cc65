// Output files that appear under their name only when complete.
//
// An OutFile is written under a temporary name in the directory of its final
// name and renamed over that name by commit(). A run that ends before the
// commit (an error, a fatal message, an exit through program_exit) leaves no
// partial file behind: the temporary file is removed by discard(), by the
// destructor, or at process exit.
#pragma once

#include <cstdio>
#include <string>

class OutFile {
public:
    OutFile() = default;
    ~OutFile();
    OutFile(const OutFile &) = delete;
    OutFile &operator=(const OutFile &) = delete;

    // Creates the temporary file beside `name`; false (errno set) when it
    // cannot be made. `binary` only matters on hosts with a text mode.
    bool open(const std::string &name, bool binary);
    FILE *stream() const { return stream_; }
    bool is_open() const { return stream_ != nullptr; }
    const std::string &name() const { return name_; }

    // Flushes and closes the temporary file and renames it to the final
    // name. False when a write, the close or the rename failed; the
    // temporary file is then removed and the final name left untouched.
    bool commit();
    // Closes and removes the temporary file without touching the final name.
    void discard();

private:
    FILE *stream_ = nullptr;
    std::string name_;
    std::string temp_;
};

// True when both names are the same text or lead to one existing file (same
// device and inode): an output of that name would be written over the other.
bool same_file(const char *a, const char *b);
