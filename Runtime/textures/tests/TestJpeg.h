// Test helper: a baseline JPEG of the given size (top half red, bottom half blue, with
// some detail in green so that the scan data outweighs the header).
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

inline std::vector<uint8_t> WriteTestJpeg(int width, int height)
{
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = width;
    info.image_height = height;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<uint8_t> row(static_cast<size_t>(width) * 3);
    while (info.next_scanline < info.image_height) {
        // Top half red, bottom half blue.
        const bool top = info.next_scanline < static_cast<unsigned>(height / 2);
        for (int x = 0; x < width; ++x) {
            row[3 * x] = top ? 250 : 0;
            row[3 * x + 1] = static_cast<uint8_t>((x * 53 + info.next_scanline * 97) & 127); // detail to encode
            row[3 * x + 2] = top ? 0 : 250;
        }
        JSAMPROW p = row.data();
        jpeg_write_scanlines(&info, &p, 1);
    }
    jpeg_finish_compress(&info);
    std::vector<uint8_t> out(buffer, buffer + size);
    jpeg_destroy_compress(&info);
    free(buffer);
    return out;
}
