#include "Platform/astc/AstcCodec.h"

#include <astcenc.h>

namespace {
constexpr int kBlockSizes[6] = {4, 5, 6, 8, 10, 12};

struct ThreadContexts
{
    astcenc_context* context[6] = {};
    ~ThreadContexts()
    {
        for (astcenc_context*& c : context) {
            if (c != nullptr)
                astcenc_context_free(c);
            c = nullptr;
        }
    }
};

astcenc_context* GetThreadContext(int blockSize)
{
    int slot = -1;
    for (int i = 0; i < 6; ++i) {
        if (kBlockSizes[i] == blockSize)
            slot = i;
    }
    if (slot < 0)
        return nullptr;
    thread_local ThreadContexts t_Contexts;
    astcenc_context*& context = t_Contexts.context[slot];
    if (context == nullptr) {
        astcenc_config config;
        if (astcenc_config_init(ASTCENC_PRF_LDR, static_cast<unsigned>(blockSize), static_cast<unsigned>(blockSize), 1,
                                ASTCENC_PRE_FASTEST, ASTCENC_FLG_DECOMPRESS_ONLY, &config) != ASTCENC_SUCCESS)
            return nullptr;
        if (astcenc_context_alloc(&config, 1, &context) != ASTCENC_SUCCESS)
            context = nullptr;
    }
    return context;
}
} // namespace

bool AstcDecodeImageLDR(int blockSize, const uint8_t* blocks, size_t byteCount, int width, int height, uint8_t* rgba)
{
    if (width <= 0 || height <= 0 || blocks == nullptr || rgba == nullptr)
        return false;
    astcenc_context* context = GetThreadContext(blockSize);
    if (context == nullptr)
        return false;
    const size_t blockCount = static_cast<size_t>((width + blockSize - 1) / blockSize) *
                              static_cast<size_t>((height + blockSize - 1) / blockSize);
    if (byteCount < blockCount * 16)
        return false;
    void* slices[1] = {rgba};
    astcenc_image image;
    image.dim_x = static_cast<unsigned>(width);
    image.dim_y = static_cast<unsigned>(height);
    image.dim_z = 1;
    image.data_type = ASTCENC_TYPE_U8;
    image.data = slices;
    const astcenc_swizzle identity = {ASTCENC_SWZ_R, ASTCENC_SWZ_G, ASTCENC_SWZ_B, ASTCENC_SWZ_A};
    const astcenc_error status = astcenc_decompress_image(context, blocks, blockCount * 16, &image, &identity, 0);
    astcenc_decompress_reset(context);
    return status == ASTCENC_SUCCESS;
}
