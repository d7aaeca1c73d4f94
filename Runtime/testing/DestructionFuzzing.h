// The destruction fuzz targets' common part: scripts destroy objects of a small scene from
// the engine's callbacks, one order a frame, and each input runs twice. Each frame's order
// names a callback and the object to destroy (by instance id), immediately or deferred
// (Object.Destroy); a script's callback calls Heard with its name, and the first call of the
// frame's callback destroys the target. The scene's objects report their teardown, and both
// runs of an input must tear them down in the same order at the same frames.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Runtime/objects/BaseObject.h"
#include "Runtime/scripting/ManagedWrappers.h"
#include "Scripting/VorlaEngine/EngineObjects.h"

namespace DestructionFuzzing {

// This frame's order: the callback by name, the object by instance id, deferred or not.
struct Order
{
    const char* callback = nullptr;
    int32_t target = 0;
    bool deferred = false;
};

inline Order& CurrentOrder()
{
    static Order order;
    return order;
}

// VORLA_FUZZ_TRACE set: each destruction a callback makes is printed.
inline bool& Trace()
{
    static bool trace = std::getenv("VORLA_FUZZ_TRACE") != nullptr;
    return trace;
}

inline void Heard(const char* callback)
{
    Order& order = CurrentOrder();
    if (order.callback == nullptr || std::string(order.callback) != callback)
        return;
    const int32_t target = order.target;
    order.target = 0;
    if (target == 0 || Object::IDToPointer(target) == nullptr)
        return;
    if (Trace())
        std::fprintf(stderr, "destroy %d from %s%s\n", target, callback, order.deferred ? " (deferred)" : "");
    auto* wrapper = static_cast<VorlaEngine::Object*>(GetManagedWrapperForInstanceID(target));
    if (order.deferred)
        VorlaEngine::Object::Destroy(Ref<VorlaEngine::Object>(wrapper));
    else
        VorlaEngine::Object::DestroyImmediate(Ref<VorlaEngine::Object>(wrapper));
}

// The order in which the scene's objects were torn down: the object's index + 1, and after
// each frame the negated frame number.
inline std::vector<int>& TornDown()
{
    static std::vector<int> order;
    return order;
}

inline void HeardTeardown(void* userData, Object*, int eventType)
{
    // The sender is being destroyed: only its index (the listener's data) is read.
    if (eventType == kObjectEventBeingDestroyed)
        TornDown().push_back(static_cast<int>(reinterpret_cast<intptr_t>(userData)));
}

inline void ListenForTeardown(const int32_t* objects, int count)
{
    for (int i = 0; i < count; ++i) {
        if (Object* object = Object::IDToPointer(objects[i]))
            object->AddEvent(&HeardTeardown, reinterpret_cast<void*>(static_cast<intptr_t>(i + 1)));
    }
}

inline void EndFrame(size_t frame)
{
    TornDown().push_back(-static_cast<int>(frame + 1));
}

inline void PrintOrder(const char* title, const std::vector<int>& order)
{
    std::fprintf(stderr, "%s:", title);
    for (int entry : order)
        std::fprintf(stderr, entry < 0 ? " | frame %d |" : " %d", entry < 0 ? -entry : entry - 1);
    std::fprintf(stderr, "\n");
}

// The clock the targets run the player loop on (SetRealClockSource(&FakeClock)): frames
// advance it by fixed steps, so that what waits for time (deferred destruction, delayed
// calls, fixed steps) comes at the same frame in every run.
inline double& Now()
{
    static double now = 10.0;
    return now;
}
inline double FakeClock()
{
    return Now();
}
inline void AdvanceClock(double seconds)
{
    Now() += seconds;
}

// Both runs' teardown orders: a difference ends the program with both printed.
inline void CompareRuns(const std::vector<int>& first, const std::vector<int>& second)
{
    if (first != second) {
        PrintOrder("first run", first);
        PrintOrder("second run", second);
        std::fprintf(stderr, "Two runs of the input destroyed the scene's objects in different orders\n");
        std::abort();
    }
    if (Trace())
        PrintOrder("teardown", first);
}

// One seed per (object, callback) pair, both ways, named "<object>-<callback>[-deferred]":
// the first byte the object, the second the callback with the deferred bit 0x80, the pair
// given for `frames` frames (a callback that comes only after some frames is reached).
inline void WriteSeeds(const char* folder, int objectCount, const char* const* callbacks, int callbackCount,
                       int frames = 1)
{
    for (int object = 0; object < objectCount; ++object) {
        for (int callback = 0; callback < callbackCount; ++callback) {
            for (int deferred = 0; deferred < 2; ++deferred) {
                const std::string path = std::string(folder) + "/" + std::to_string(object) + "-" +
                                         callbacks[callback] + (deferred != 0 ? "-deferred" : "");
                const uint8_t bytes[2] = {static_cast<uint8_t>(object),
                                          static_cast<uint8_t>(callback | (deferred != 0 ? 0x80 : 0))};
                if (FILE* out = std::fopen(path.c_str(), "wb")) {
                    for (int frame = 0; frame < frames; ++frame)
                        std::fwrite(bytes, 1, sizeof(bytes), out);
                    std::fclose(out);
                }
            }
        }
    }
}

// A frame's order from two input bytes: the object among `objects`, the callback among
// `callbacks`, the top bit of the second byte for a deferred destruction.
inline void SetOrder(const uint8_t* bytes, const int32_t* objects, int objectCount, const char* const* callbacks,
                     int callbackCount)
{
    Order& order = CurrentOrder();
    order.callback = callbacks[bytes[1] % 0x80 % callbackCount];
    order.target = objects[bytes[0] % objectCount];
    order.deferred = (bytes[1] & 0x80) != 0;
}

} // namespace DestructionFuzzing
