// The one compiled copy of stb_image_resize; its scratch memory comes from the
// temporary allocator.
#include "Runtime/foundation/memory/MemoryManager.h"

#define STB_IMAGE_RESIZE_IMPLEMENTATION
#define STBIR_MALLOC(size, context) ((void)(context), VORLA_MALLOC_ALIGNED(kMemLabelTempAlloc, (size), 16))
#define STBIR_FREE(ptr, context)                                                                                       \
    do {                                                                                                               \
        (void)(context);                                                                                               \
        if ((ptr) != nullptr)                                                                                          \
            VORLA_FREE(kMemLabelTempAlloc, (ptr));                                                                     \
    } while (0)
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-function"
#endif
#include <stb/stb_image_resize.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
