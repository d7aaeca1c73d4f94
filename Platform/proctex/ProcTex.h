// The procedural-texture kit: a linker that joins graph assemblies into one linked graph,
// and an engine that computes the linked graph's outputs from its inputs. Every call
// returns 0 on success and a non-zero reason code otherwise.
//
// Assembly format (text, one entry a line):
//   "VorlaProcTex 1"
//   "input <uid> <name> <type> <v0> <v1> <v2> <v3>"   type: 0 float, 3 float4, 4 int, 5 int2, 6 image
//   "output <uid> <name> <format> <generator> <colour input> [<cell or image input>]"
// Generators: solid (the colour), gradient (black to the colour, left to right), checker
// (the colour and black in cells of the cell input's pixels), noise (the colour scaled
// by a hash of the position and "$randomseed") and image (the image input's pixels scaled
// to the output and tinted by the colour; the colour alone without an image).
// "$outputsize" (int2) gives the log2 of the sides. Outputs are computed as RGBA8 mip
// chains (format 0) whatever format they name.
#pragma once

#include <cstddef>
#include <cstdint>

enum ProcTexResult : int
{
    kProcTexOK = 0,
    kProcTexBadArgument = 1,
    kProcTexBadAssembly = 2,
    kProcTexUnknownUID = 3,
    kProcTexPastLastInput = 4,
    kProcTexOutOfMemory = 5,
    kProcTexNothingToLink = 6,
};

enum ProcTexInputType : int32_t
{
    kProcTexFloat = 0,
    kProcTexFloat4 = 3,
    kProcTexInt = 4,
    kProcTexInt2 = 5,
    kProcTexImage = 6,
};

// The value of an image input: RGBA8 rows, top row first. The handle keeps the description,
// not the pixels: they must stay in place until the handle's next run has ended.
struct ProcTexImage
{
    uint32_t width;
    uint32_t height;
    const uint8_t* pixels;
};

constexpr uint32_t kProcTexLinkerVersion = 65537;
constexpr uint32_t kProcTexHintFlag = 2048;
constexpr uint32_t kProcTexPushUIDs = 2;

// ---- linker ---------------------------------------------------------------------------

struct ProcTexLinkerContext;
struct ProcTexLinker;
// kind 0 an output, 1 an input.
typedef void (*ProcTexUIDCollision)(ProcTexLinkerContext* context, int kind, uint32_t oldUID, uint32_t newUID);

int proctexLinkerContextCreate(ProcTexLinkerContext** context, uint32_t version, uint32_t target);
int proctexLinkerContextSetUserData(ProcTexLinkerContext* context, void* userData);
void* proctexLinkerContextGetUserData(ProcTexLinkerContext* context);
int proctexLinkerContextSetCallback(ProcTexLinkerContext* context, ProcTexUIDCollision callback);
int proctexLinkerCreate(ProcTexLinker** linker, ProcTexLinkerContext* context);
int proctexLinkerPushAssembly(ProcTexLinker* linker, const void* bytes, size_t size);
// A new output whose four channels are channels of existing outputs: channelUIDs[i] and
// channelIndex[i] give channel i (UID 0: the channel is 0, or 255 for alpha).
struct ProcTexChannels
{
    uint32_t channelUIDs[4];
    uint8_t channelIndex[4];
};
int proctexLinkerShuffleOutputs(ProcTexLinker* linker, int32_t format, int32_t mipmaps, int32_t mode,
                                const ProcTexChannels* channels, uint32_t* newUID);
int proctexLinkerSetConstant(ProcTexLinker* linker, uint32_t inputUID, const int32_t values[4]);
// mode 2 clears the selection, mode 1 selects the UID; without a selection every output links.
int proctexLinkerSelectOutputs(ProcTexLinker* linker, int mode, uint32_t uid);
// The linked bytes stay owned by the linker until it is released.
int proctexLinkerLink(ProcTexLinker* linker, const void** bytes, size_t* size);
int proctexLinkerRelease(ProcTexLinker* linker);
int proctexLinkerContextRelease(ProcTexLinkerContext* context);

// ---- engine ---------------------------------------------------------------------------

struct ProcTexHandle;

// A computed output: an RGBA8 mip chain from the context's allocator (the receiver frees
// it with the context's free).
struct ProcTexOutput
{
    void* buffer;
    uint16_t width;
    uint16_t height;
    uint8_t format; // always 0 (RGBA8)
    uint8_t unused;
    uint8_t mipCount; // levels in the buffer
    uint8_t spare;
};

struct ProcTexEngineCallbacks
{
    void* (*allocate)(size_t size, size_t alignment);
    void (*free)(void* buffer);
    // The output's index in the linked graph's outputs, its UID and the result.
    void (*output)(ProcTexHandle* handle, uint32_t outputIndex, uint32_t outputUID, const ProcTexOutput* result,
                   void* userData);
    void* userData;
};
struct ProcTexEngineContext;
int proctexEngineContextCreate(ProcTexEngineContext** context, const ProcTexEngineCallbacks* callbacks);
int proctexEngineContextRelease(ProcTexEngineContext* context);

struct ProcTexInputDesc
{
    uint32_t uid;
    int32_t type;
    int32_t intValue[4];
    float floatValue[4];
    const char* name;
};
struct ProcTexResources
{
    uint64_t memoryBudget;
    uint8_t cpuUsage[32]; // per core: 1 not used, 9 used
};

// The linked bytes must be 8-byte aligned.
int proctexHandleCreate(ProcTexHandle** handle, ProcTexEngineContext* context, const void* linked, size_t size);
int proctexHandleGetInputDesc(ProcTexHandle* handle, uint32_t index, ProcTexInputDesc* description);
// flags 0, or kProcTexHintFlag for a hint without a value; value points at 1-4 numbers of the
// type, or at a ProcTexImage (width 0: no image).
int proctexHandleSetInput(ProcTexHandle* handle, uint32_t flags, uint32_t index, int32_t type, const void* value);
int proctexHandlePushOutputs(ProcTexHandle* handle, uint32_t flags, const uint32_t* uids, uint32_t count);
// Computes everything queued on the calling thread; each output reaches the callback.
// Image descriptions set before the run are dropped by proctexHandleEnd.
int proctexHandleRun(ProcTexHandle* handle, uint32_t flags);
int proctexHandleEnd(ProcTexHandle* handle);
int proctexHandleSetResources(ProcTexHandle* handle, uint32_t flags, const ProcTexResources* resources);
int proctexHandleGetOutputCount(ProcTexHandle* handle, uint32_t* count);
int proctexHandleRelease(ProcTexHandle* handle);
