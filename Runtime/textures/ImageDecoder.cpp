// Both libraries report errors by long jumps. Every function that sets a jump point
// below holds no object with a destructor, and state that must survive a jump lives
// in the decoder's members, so a jump skips no clean-up.
#include "Runtime/textures/ImageDecoder.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>
// jerror.h after jpeglib.h
#include <jerror.h>
#include <png.h>

#include "Runtime/foundation/log/ConsoleOutput.h"
#include "Runtime/foundation/memory/MemoryManager.h"

void ImageDecoder::Fail()
{
    m_Failed = true;
    m_Width = 0;
    m_Height = 0;
}

void ImageDecoder::SetSource(void* stream, ReadFunction read)
{
    m_Stream = stream;
    m_Read = read;
    ReadHeader();
}

size_t ImageDecoder::ReadMemory(void* stream, void* destination, size_t count)
{
    MemorySource& source = *static_cast<MemorySource*>(stream);
    const size_t n = count < source.remaining ? count : source.remaining;
    if (n != 0)
        std::memcpy(destination, source.data, n);
    source.data += n;
    source.remaining -= n;
    return n;
}

void ImageDecoder::SetMemorySource(const void* data, size_t length)
{
    if (data == nullptr) {
        Fail();
        return;
    }
    m_Memory = {static_cast<const uint8_t*>(data), length};
    SetSource(&m_Memory, ReadMemory);
}

// ---- PNG ----

struct PngDecoder::State
{
    png_structp png = nullptr;
    png_infop info = nullptr;
    png_bytep* rows = nullptr; // row pointers while decoding
};

namespace {
void PngError(png_structp png, png_const_charp message)
{
    PrintfConsole("libpng error: %s\n", message);
    png_longjmp(png, 1);
}

void PngWarning(png_structp, png_const_charp message)
{
    PrintfConsole("libpng warning: %s\n", message);
}

struct PngReadContext
{
    ImageDecoder::ReadFunction read;
    void* stream;
};

void PngRead(png_structp png, png_bytep destination, size_t count)
{
    const PngReadContext* context = static_cast<const PngReadContext*>(png_get_io_ptr(png));
    if (context->read(context->stream, destination, count) < count)
        png_error(png, "Read Error");
}

PngReadContext* NewReadContext(ImageDecoder::ReadFunction read, void* stream)
{
    return VorlaNew<PngReadContext>(kMemLabelNewDelete, PngReadContext{read, stream});
}
} // namespace

PngDecoder::~PngDecoder()
{
    DestroyState();
}

void PngDecoder::DestroyState()
{
    if (m_State == nullptr)
        return;
    PngReadContext* context =
        m_State->png != nullptr ? static_cast<PngReadContext*>(png_get_io_ptr(m_State->png)) : nullptr;
    if (m_State->rows != nullptr)
        VORLA_FREE(kMemLabelNewDelete, m_State->rows);
    if (m_State->png != nullptr)
        png_destroy_read_struct(&m_State->png, m_State->info != nullptr ? &m_State->info : nullptr, nullptr);
    VorlaDelete(context, kMemLabelNewDelete);
    VorlaDelete(m_State, kMemLabelNewDelete);
    m_State = nullptr;
}

void PngDecoder::ReadHeader()
{
    DestroyState();
    m_State = VorlaNew<State>(kMemLabelNewDelete);
    m_State->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
    if (m_State->png != nullptr)
        m_State->info = png_create_info_struct(m_State->png);
    if (m_State->png == nullptr || m_State->info == nullptr) {
        DestroyState();
        Fail();
        return;
    }
    png_set_read_fn(m_State->png, NewReadContext(m_Read, m_Stream), PngRead);
    if (setjmp(png_jmpbuf(m_State->png))) {
        DestroyState();
        Fail();
        return;
    }
    png_read_info(m_State->png, m_State->info);
    m_Width = static_cast<int>(png_get_image_width(m_State->png, m_State->info));
    m_Height = static_cast<int>(png_get_image_height(m_State->png, m_State->info));
}

void PngDecoder::Decode(uint8_t* destination, int rowBytes, bool flipVertically, TextureFormat format)
{
    if (m_Failed || m_State == nullptr)
        return;
    if (format != kTexFormatBGRA32 && format != kTexFormatARGB32 && format != kTexFormatRGBA32) {
        DestroyState();
        Fail();
        return;
    }
    png_structp png = m_State->png;
    png_infop info = m_State->info;
    if (setjmp(png_jmpbuf(png))) {
        DestroyState();
        Fail();
        return;
    }
    const int colorType = png_get_color_type(png, info);
    const bool hasAlpha = (colorType & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    if (format == kTexFormatBGRA32) {
        png_set_bgr(png);
        if (!hasAlpha)
            png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    } else if (format == kTexFormatARGB32) {
        if (!hasAlpha)
            png_set_filler(png, 0xFF, PNG_FILLER_BEFORE);
        else
            png_set_swap_alpha(png);
    } else if (!hasAlpha) {
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    }
    png_set_strip_16(png);
    png_set_packing(png);
    // Damaged checksums are accepted quietly.
    png_set_crc_action(png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
    if (colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && png_get_bit_depth(png, info) < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_tRNS_to_alpha(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    double fileGamma = 0.0;
    if (png_get_gAMA(png, info, &fileGamma))
        png_set_gamma(png, 2.0, fileGamma);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != static_cast<size_t>(m_Width) * 4)
        png_error(png, "Unexpected row size");
    m_State->rows = static_cast<png_bytep*>(
        VORLA_MALLOC_NULL(kMemLabelNewDelete, sizeof(png_bytep) * static_cast<size_t>(m_Height)));
    if (m_State->rows == nullptr)
        png_error(png, "Out of memory");
    for (int y = 0; y < m_Height; ++y) {
        const int row = flipVertically ? m_Height - 1 - y : y;
        m_State->rows[y] = destination + static_cast<ptrdiff_t>(row) * rowBytes;
    }
    png_read_image(png, m_State->rows);
    png_read_end(png, nullptr);
    VORLA_FREE(kMemLabelNewDelete, m_State->rows);
    m_State->rows = nullptr;
}

// ---- JPEG ----

// Outside the anonymous namespace: the decoder's state (a class member) holds one.
struct JpegErrorManager
{
    jpeg_error_mgr standard;
    jmp_buf jump;
};

namespace {
constexpr size_t kJpegBufferSize = 65536;

struct JpegSource
{
    jpeg_source_mgr manager;
    ImageDecoder::ReadFunction read;
    void* stream;
    JOCTET buffer[kJpegBufferSize];
};

void JpegOutputMessage(j_common_ptr info)
{
    char message[JMSG_LENGTH_MAX];
    info->err->format_message(info, message);
    PrintfConsole("%s\n", message);
}

void JpegErrorExit(j_common_ptr info)
{
    info->err->output_message(info);
    longjmp(reinterpret_cast<JpegErrorManager*>(info->err)->jump, 1);
}

void JpegInitSource(j_decompress_ptr) {}

void JpegTermSource(j_decompress_ptr) {}

boolean JpegFillInput(j_decompress_ptr info)
{
    JpegSource* source = reinterpret_cast<JpegSource*>(info->src);
    size_t n = source->read(source->stream, source->buffer, kJpegBufferSize);
    if (n < kJpegBufferSize - 2 || n == 0) {
        // A truncated file ends with an end-of-image marker.
        source->buffer[n] = 0xFF;
        source->buffer[n + 1] = JPEG_EOI;
        n += 2;
    }
    source->manager.next_input_byte = source->buffer;
    source->manager.bytes_in_buffer = n;
    return TRUE;
}

void JpegSkipInput(j_decompress_ptr info, long count)
{
    JpegSource* source = reinterpret_cast<JpegSource*>(info->src);
    while (count > 0) {
        if (source->manager.bytes_in_buffer == 0)
            JpegFillInput(info);
        const size_t step = static_cast<size_t>(count) < source->manager.bytes_in_buffer
                                ? static_cast<size_t>(count)
                                : source->manager.bytes_in_buffer;
        source->manager.next_input_byte += step;
        source->manager.bytes_in_buffer -= step;
        count -= static_cast<long>(step);
    }
}
} // namespace

struct JpegDecoder::State
{
    jpeg_decompress_struct decompress;
    JpegErrorManager error;
    bool created;
};

JpegDecoder::~JpegDecoder()
{
    DestroyState();
}

void JpegDecoder::DestroyState()
{
    if (m_State == nullptr)
        return;
    if (m_State->created)
        jpeg_destroy_decompress(&m_State->decompress);
    VORLA_FREE(kMemLabelNewDelete, m_State);
    m_State = nullptr;
}

void JpegDecoder::ReadHeader()
{
    DestroyState();
    m_State = static_cast<State*>(VORLA_CALLOC(kMemLabelNewDelete, 1, sizeof(State)));
    jpeg_decompress_struct* info = &m_State->decompress;
    info->err = jpeg_std_error(&m_State->error.standard);
    m_State->error.standard.error_exit = JpegErrorExit;
    m_State->error.standard.output_message = JpegOutputMessage;
    if (setjmp(m_State->error.jump)) {
        DestroyState();
        Fail();
        return;
    }
    jpeg_create_decompress(info);
    m_State->created = true;
    JpegSource* source = static_cast<JpegSource*>(
        info->mem->alloc_small(reinterpret_cast<j_common_ptr>(info), JPOOL_PERMANENT, sizeof(JpegSource)));
    source->manager.init_source = JpegInitSource;
    source->manager.fill_input_buffer = JpegFillInput;
    source->manager.skip_input_data = JpegSkipInput;
    source->manager.resync_to_restart = jpeg_resync_to_restart;
    source->manager.term_source = JpegTermSource;
    source->manager.bytes_in_buffer = 0;
    source->manager.next_input_byte = nullptr;
    source->read = m_Read;
    source->stream = m_Stream;
    info->src = &source->manager;
    if (jpeg_read_header(info, TRUE) != JPEG_HEADER_OK || info->image_height == 0) {
        DestroyState();
        Fail();
        return;
    }
    m_Width = static_cast<int>(info->image_width);
    m_Height = static_cast<int>(info->image_height);
}

void JpegDecoder::Decode(uint8_t* destination, int rowBytes, bool flipVertically, TextureFormat format)
{
    if (m_Failed || m_State == nullptr)
        return;
    jpeg_decompress_struct* info = &m_State->decompress;
    switch (format) {
    case kTexFormatRGB24:
        info->out_color_space = JCS_RGB;
        break;
    case kTexFormatRGBA32:
        info->out_color_space = JCS_EXT_RGBA;
        break;
    case kTexFormatARGB32:
        info->out_color_space = JCS_EXT_ARGB;
        break;
    case kTexFormatBGR24:
        info->out_color_space = JCS_EXT_BGR;
        break;
    case kTexFormatBGRA32:
        info->out_color_space = JCS_EXT_BGRA;
        break;
    default:
        DestroyState();
        Fail();
        return;
    }
    if (setjmp(m_State->error.jump)) {
        DestroyState();
        Fail();
        return;
    }
    jpeg_start_decompress(info);
    if (static_cast<int>(info->output_width) != m_Width || static_cast<int>(info->output_height) != m_Height)
        ERREXIT(info, JERR_IMAGE_TOO_BIG);
    while (info->output_scanline < info->output_height) {
        const int y = static_cast<int>(info->output_scanline);
        JSAMPROW row = destination + static_cast<ptrdiff_t>(flipVertically ? m_Height - 1 - y : y) * rowBytes;
        jpeg_read_scanlines(info, &row, 1);
    }
    jpeg_finish_decompress(info);
    DestroyState();
}
