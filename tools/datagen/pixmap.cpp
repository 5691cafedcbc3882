// PNG through libpng and JPEG through libjpeg, both with fixed settings (no text chunks, no
// timestamps, baseline JPEG with 4:4:4 sampling so thin fibres keep their colour), encoded in
// memory and written through util::OutputFile, so a failed write keeps the earlier file.
#include "pixmap.h"

#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include <jpeglib.h>
#include <png.h>

#include "util/outputfile.h"

namespace datagen {

namespace {

// libpng calls this with each piece of the encoded stream; the io pointer is the string that
// pngBytes registered through png_set_write_fn, so the pieces join up there in file order.
void appendToString(png_structp png, png_bytep data, png_size_t size) {
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), size);
}

// A memory string has nothing to flush.
void noFlush(png_structp) {}

}  // namespace

// The negated test also catches NaN, which would fail both a plain v <= 0 and the upper check and
// reach lround. In between, 0.5 gives 127.5, which lround takes away from zero to 128.
unsigned char toByte(float v) {
    if (!(v > 0.0f)) return 0;
    if (v >= 1.0f) return 255;
    return static_cast<unsigned char>(std::lround(v * 255.0f));
}

Pixmap::Pixmap(int width, int height, Rgba fill)
    : width_(width), height_(height), pixels_(static_cast<size_t>(width) * height, fill) {}

void Pixmap::writePng(const std::string& path, const std::vector<std::string>& inputs) const {
    util::writeOutputFile(path, pngBytes(), inputs);
}

void Pixmap::writeJpeg(const std::string& path, int quality) const { util::writeOutputFile(path, jpegBytes(quality)); }

std::string Pixmap::pngBytes() const {
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // With no error callbacks given, libpng reports a failure by jumping back here, where setjmp
    // then returns non-zero; the structs are released and the failure becomes a C++ exception.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("cannot encode a PNG picture");
    }
    png_set_write_fn(png, &out, appendToString, noFlush);
    png_set_compression_level(png, 9);
    png_set_IHDR(png, info, width_, height_, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<unsigned char> row(static_cast<size_t>(width_) * 4);
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            const Rgba& p = at(x, y);
            row[4 * x + 0] = toByte(p.r);
            row[4 * x + 1] = toByte(p.g);
            row[4 * x + 2] = toByte(p.b);
            row[4 * x + 3] = toByte(p.a);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

std::string Pixmap::jpegBytes(int quality) const {
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    // With a null buffer the library allocates the output itself and enlarges it as needed,
    // leaving it to the caller to free.
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = width_;
    cinfo.image_height = height_;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // The defaults depend on in_color_space, so that must be set first, and they reset quality and
    // sampling, so both are chosen afterwards. Factors of 1 for all three components undo the
    // default halving of the colour channels.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    for (int c = 0; c < 3; ++c) {
        cinfo.comp_info[c].h_samp_factor = 1;
        cinfo.comp_info[c].v_samp_factor = 1;
    }
    cinfo.optimize_coding = TRUE;
    cinfo.write_JFIF_header = TRUE;
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<unsigned char> row(static_cast<size_t>(width_) * 3);
    // jpeg_write_scanlines advances next_scanline, which is what ends the loop. Alpha is dropped
    // here, not blended.
    while (cinfo.next_scanline < cinfo.image_height) {
        const int y = static_cast<int>(cinfo.next_scanline);
        for (int x = 0; x < width_; ++x) {
            const Rgba& p = at(x, y);
            row[3 * x + 0] = toByte(p.r);
            row[3 * x + 1] = toByte(p.g);
            row[3 * x + 2] = toByte(p.b);
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // The buffer pointer and size are final only after jpeg_finish_compress, so the copy must
    // follow it and precede the free.
    std::string out(reinterpret_cast<const char*>(buffer), size);
    std::free(buffer);
    return out;
}

}  // namespace datagen
