// Bulk data stored beside a serialized file (its ".resG" and ".res" files), read whole
// into memory and handed to the file's readers.
#pragma once

#include "Runtime/foundation/containers/dynamic_array.h"

struct ResourceImage
{
    ResourceImage() : data(kMemLabelResource) {}
    dynamic_array<uint8_t> data;
};
