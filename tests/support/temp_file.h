// A scratch file for tests that go through a path: an empty file with a
// unique name under /tmp, made when the object is and removed with it.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <unistd.h>

class ScratchFile {
public:
    explicit ScratchFile(const std::string& prefix) : path_("/tmp/" + prefix + "-XXXXXX") {
        int fd = mkstemp(path_.data());
        if (fd < 0) throw std::runtime_error("cannot make a scratch file " + path_);
        close(fd);
    }
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;
    ~ScratchFile() { std::remove(path_.c_str()); }

    const std::string& path() const { return path_; }

private:
    std::string path_;
};
