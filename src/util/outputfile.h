// The files the programs write, made so that a failed write loses nothing: an output is written
// under a temporary name beside its place and renamed into place only once it is complete, so
// the file that was there before stays as it was until then. An output that is one of the
// program's own inputs is refused, and every failure names the real file with the reason.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "util/error.h"

namespace util {

// "Cannot write <file>: <reason>".
class FileWriteError : public Error {
public:
    FileWriteError(const std::string& fileName, const std::string& reason);
};

class OutputFile {
public:
    // `inputs`: the files the program reads; a target that is one of them (the same file, also
    // through a link) is refused. A device or a pipe (/dev/null, /dev/stdout) is written as it
    // is: it holds no file to lose, and renaming over it would replace it. A link to a file is
    // written through: the file it names is replaced. Throws FileWriteError naming `path`.
    explicit OutputFile(const std::string& path, const std::vector<std::string>& inputs = {});
    // Removes the temporary file unless it was committed.
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // The name given, for messages.
    const std::string& path() const { return path_; }
    // Where the writer writes (the target itself for a device).
    const std::string& temporaryPath() const { return temporary_; }
    // The temporary file opened for writing, for writers that take a stdio stream; it stays
    // owned here and is closed, with its buffered writes checked, by commit().
    std::FILE* stream();
    // Writes the bytes at the end of stream(); throws FileWriteError at once when they do not fit.
    void write(const void* data, std::size_t size);
    void write(const std::string& bytes) { write(bytes.data(), bytes.size()); }

    // Closes the stream, gives the file the permissions a new file (or the one it replaces)
    // would have and moves it into place. Throws FileWriteError naming path() if any write of
    // the stream failed or the file cannot be moved.
    void commit();

private:
    [[noreturn]] void fail(int error);

    std::string path_;
    std::string target_;  // path_, or the file its link names
    std::string temporary_;
    std::FILE* stream_ = nullptr;
    bool device_ = false;
    bool committed_ = false;
};

// Writes `bytes` to `path` through an OutputFile.
void writeOutputFile(const std::string& path, const std::string& bytes, const std::vector<std::string>& inputs = {});

// Flushes standard output and checks that everything written to it arrived (a full disk, a
// closed pipe): throws FileWriteError naming it. Every program that prints its results calls it
// before it reports success.
void finishStandardOutput();

}  // namespace util
