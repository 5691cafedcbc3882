// Runs the real ql01 program as a child process (under the X server of the test run, or under
// a virtual X server of its own for screens larger than that one) and reads back what it wrote:
// captured PNG frames and its error report.
#pragma once

#include <IL/il.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/shell.h"
#include "support/tempdir.h"

namespace support {

struct RunResult {
    int status = -1;
    std::string output;  // standard error and standard output together
};

// Runs `program` with `args` (already quoted where needed); xvfbScreen, e.g. "1920x1200x24",
// starts a virtual X server of that size for this run alone.
inline RunResult runProgram(const std::string& program, const std::string& args, const std::string& xvfbScreen = "") {
    std::string command = "SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy ";
    if (!xvfbScreen.empty()) command += "xvfb-run -a -s " + shellQuote("-screen 0 " + xvfbScreen + " -noreset") + " ";
    command += shellQuote(program) + " " + args + " 2>&1";
    RunResult result;
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return result;
    std::array<char, 4096> buffer{};
    size_t n;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) result.output.append(buffer.data(), n);
    const int status = pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

inline std::string ql01() { return std::string(QL_BINARY_DIR) + "/ql01"; }

// An 8-bit RGB picture, first row at the top.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;
    const unsigned char* at(int x, int y) const { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
};

// How far two frames are apart, as the golden-frame comparisons measure it.
struct Difference {
    double meanMax = 0;      // mean over pixels of the largest channel difference
    double strongShare = 0;  // share of pixels whose largest channel difference is above 40
};

inline Difference compare(const Picture& a, const Picture& b) {
    Difference d;
    if (a.width != b.width || a.height != b.height) {
        d.meanMax = 255;
        d.strongShare = 1;
        return d;
    }
    long long strong = 0;
    double sum = 0;
    for (size_t i = 0; i < a.rgb.size(); i += 3) {
        int m = 0;
        for (int c = 0; c < 3; ++c) m = std::max(m, std::abs(int(a.rgb[i + c]) - int(b.rgb[i + c])));
        sum += m;
        strong += m > 40;
    }
    const double pixels = static_cast<double>(a.rgb.size() / 3);
    d.meanMax = sum / pixels;
    d.strongShare = static_cast<double>(strong) / pixels;
    return d;
}

inline Picture readPicture(const std::filesystem::path& file) {
    static const bool initialised = [] {
        ilInit();
        return true;
    }();
    (void)initialised;
    Picture picture;
    ILuint image = ilGenImage();
    ilBindImage(image);
    if (ilLoadImage(file.c_str())) {
        picture.width = ilGetInteger(IL_IMAGE_WIDTH);
        picture.height = ilGetInteger(IL_IMAGE_HEIGHT);
        picture.rgb.resize(static_cast<size_t>(picture.width) * picture.height * 3);
        ilCopyPixels(0, 0, 0, picture.width, picture.height, 1, IL_RGB, IL_UNSIGNED_BYTE, picture.rgb.data());
    }
    ilDeleteImage(image);
    while (ilGetError() != IL_NO_ERROR) {}
    return picture;
}

inline void writePicture(const Picture& picture, const std::filesystem::path& file) {
    ILuint image = ilGenImage();
    ilBindImage(image);
    ilTexImage(picture.width, picture.height, 1, 3, IL_RGB, IL_UNSIGNED_BYTE,
               const_cast<unsigned char*>(picture.rgb.data()));
    ilRegisterOrigin(IL_ORIGIN_UPPER_LEFT);
    ilEnable(IL_FILE_OVERWRITE);
    ilSave(IL_PNG, file.c_str());
    ilDeleteImage(image);
    while (ilGetError() != IL_NO_ERROR) {}
}

}  // namespace support
