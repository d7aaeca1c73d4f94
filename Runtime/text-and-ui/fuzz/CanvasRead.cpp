// Feeds arbitrary bytes to the serialized-file reader as a file of stored canvases: the
// header is fixed up as for the serialized-file fuzzer, every stored object is read
// through the stream, swapped or checked backend as the file asks, and the loaded batch
// is integrated, so each canvas, group and canvas renderer is woken, joins the canvas
// manager and finds its parent canvas. Seeds: a canvas with a nested canvas, a group and
// a renderer below it, in each stored form (written by test_text_and_ui_fuzz).
#include <cstddef>
#include <cstdint>

#include "Runtime/serialization/fuzz/SerializedFileFuzzing.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    InitializeSerializedFileFuzzing();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSerializedFile(data, size);
    return 0;
}
