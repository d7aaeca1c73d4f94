// Progress of a batch load, supplied by its caller: a float that receives done x scale /
// total after each object, and callbacks run with each loaded object.
#pragma once

#include "Runtime/foundation/containers/dynamic_array.h"

class Object;

struct LoadProgress
{
    typedef void (*ObjectLoadedCallback)(Object* object, void* userData);
    struct Callback
    {
        ObjectLoadedCallback function;
        void* userData;
    };

    float* progress = nullptr;
    float scale = 1.0f;
    float total = 0.0f;
    float done = 0.0f;
    dynamic_array<Callback> callbacks{kMemLabelSerialization};

    // done = min(done + 1, total); the float receives 1 when total is 0.
    void Step()
    {
        done = done + 1.0f < total ? done + 1.0f : total;
        if (progress != nullptr)
            *progress = total == 0.0f ? 1.0f : done * scale / total;
    }
    void ObjectLoaded(Object* object) const
    {
        for (const Callback& callback : callbacks)
            callback.function(object, callback.userData);
    }
};
