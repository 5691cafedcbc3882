// The WAV file qlpatch writes, made so that nothing is lost: never one of the patch's own inputs
// (the same file, also through links), and written through util::OutputFile, under a temporary
// name beside its place renamed into place only once the render is complete. A failed or
// interrupted render leaves no half file, and the file that was there before stays as it was.
// A device or a pipe is written directly.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "util/outputfile.h"

namespace qlpatch {

class OutputFile {
public:
    // Raises util::Error naming the file if `path` is one of `inputs` or cannot be created.
    OutputFile(const std::string& path, const std::vector<std::string>& inputs);
    // Removes the temporary file unless it was committed.
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Where the render writes.
    const std::string& temporaryPath() const { return file_->temporaryPath(); }

    // Moves the finished temporary file into place. Raises util::Error if it cannot.
    void commit();

private:
    std::optional<util::OutputFile> file_;
};

}  // namespace qlpatch
