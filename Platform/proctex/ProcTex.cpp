#include "Platform/proctex/ProcTex.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr size_t kMaxLine = 512;
constexpr size_t kMaxName = 64;
constexpr int32_t kMaxLog2Side = 11;
constexpr int32_t kDefaultLog2Side = 8;
constexpr uint32_t kMaxImageSide = 4096;

enum Generator
{
    kSolid,
    kGradient,
    kChecker,
    kNoise,
    kImage,
    kShuffle,
};
const char* const kGeneratorNames[] = {"solid", "gradient", "checker", "noise", "image", "shuffle"};
constexpr int kNamedGenerators = 5; // the shuffle is made by the linker only

struct Input
{
    uint32_t uid = 0;
    std::string name;
    int32_t type = kProcTexFloat;
    int32_t intValue[4] = {};
    float floatValue[4] = {};
    ProcTexImage image = {};
    bool constant = false;
};

struct Output
{
    uint32_t uid = 0;
    std::string name;
    int32_t format = 0;
    int32_t generator = kSolid;
    int32_t mipmaps = 0; // 0 the full chain, else one level
    uint32_t colourUID = 0;
    uint32_t cellUID = 0;
    uint32_t seedUID = 0;
    uint32_t sizeUID = 0;
    uint32_t channelUIDs[4] = {};
    uint32_t channelIndex[4] = {};
};

struct Graph
{
    std::vector<Input> inputs;
    std::vector<Output> outputs;
};

bool ValidName(const std::string& name)
{
    if (name.empty() || name.size() > kMaxName)
        return false;
    return std::none_of(name.begin(), name.end(), [](unsigned char c) { return c <= 0x20 || c == 0x7f; });
}

bool ParseUID(const std::string& text, uint32_t& uid)
{
    char* end = nullptr;
    const unsigned long value = std::strtoul(text.c_str(), &end, 10);
    if (text.empty() || end != text.c_str() + text.size() || value == 0 || value > UINT32_MAX)
        return false;
    uid = static_cast<uint32_t>(value);
    return true;
}

int GeneratorIndex(const std::string& name)
{
    for (int i = 0; i < kNamedGenerators; ++i) {
        if (name == kGeneratorNames[i])
            return i;
    }
    return -1;
}

std::vector<std::string> Split(const std::string& line)
{
    std::vector<std::string> fields;
    std::istringstream stream(line);
    std::string field;
    while (stream >> field)
        fields.push_back(field);
    return fields;
}

bool SplitLines(const void* bytes, size_t size, std::vector<std::string>& lines)
{
    const char* text = static_cast<const char*>(bytes);
    size_t start = 0;
    for (size_t i = 0; i <= size; ++i) {
        if (i == size || text[i] == '\n') {
            if (i - start > kMaxLine)
                return false;
            std::string line(text + start, i - start);
            if (!line.empty())
                lines.push_back(line);
            start = i + 1;
        } else if (text[i] == '\0') {
            return false;
        }
    }
    return true;
}

// An input line's fields after "input": uid name type v0 v1 v2 v3.
bool ParseInput(const std::vector<std::string>& f, size_t at, Input& input)
{
    if (f.size() != at + 7 || !ParseUID(f[at], input.uid) || !ValidName(f[at + 1]))
        return false;
    input.name = f[at + 1];
    input.type = std::atoi(f[at + 2].c_str());
    if (input.type != kProcTexFloat && input.type != kProcTexFloat4 && input.type != kProcTexInt &&
        input.type != kProcTexInt2 && input.type != kProcTexImage)
        return false;
    for (int i = 0; i < 4; ++i) {
        const char* text = f[at + 3 + static_cast<size_t>(i)].c_str();
        char* end = nullptr;
        const double value = std::strtod(text, &end);
        if (*end != '\0' || !(value >= -1e9 && value <= 1e9))
            return false;
        input.floatValue[i] = static_cast<float>(value);
        input.intValue[i] = static_cast<int32_t>(value);
    }
    return true;
}

const Input* FindInputByName(const std::vector<Input>& inputs, const std::string& name)
{
    for (const Input& input : inputs) {
        if (input.name == name)
            return &input;
    }
    return nullptr;
}

// One assembly: its inputs, then its outputs with their inputs resolved to UIDs.
bool ParseAssembly(const void* bytes, size_t size, Graph& graph)
{
    std::vector<std::string> lines;
    if (!SplitLines(bytes, size, lines) || lines.empty() || lines[0] != "VorlaProcTex 1")
        return false;
    std::vector<std::vector<std::string>> outputLines;
    for (size_t i = 1; i < lines.size(); ++i) {
        const std::vector<std::string> f = Split(lines[i]);
        if (f.empty())
            continue;
        if (f[0] == "input") {
            Input input;
            if (!ParseInput(f, 1, input))
                return false;
            graph.inputs.push_back(input);
        } else if (f[0] == "output") {
            outputLines.push_back(f);
        } else {
            return false;
        }
    }
    for (const std::vector<std::string>& f : outputLines) {
        Output output;
        if (f.size() < 6 || f.size() > 7 || !ParseUID(f[1], output.uid) || !ValidName(f[2]))
            return false;
        output.name = f[2];
        output.format = std::atoi(f[3].c_str());
        output.generator = GeneratorIndex(f[4]);
        const Input* colour = FindInputByName(graph.inputs, f[5]);
        if (output.generator < 0 || colour == nullptr)
            return false;
        output.colourUID = colour->uid;
        if (f.size() == 7) {
            const Input* cell = FindInputByName(graph.inputs, f[6]);
            if (cell == nullptr)
                return false;
            output.cellUID = cell->uid;
        }
        if (const Input* seed = FindInputByName(graph.inputs, "$randomseed"))
            output.seedUID = seed->uid;
        if (const Input* sides = FindInputByName(graph.inputs, "$outputsize"))
            output.sizeUID = sides->uid;
        graph.outputs.push_back(output);
    }
    return true;
}

void Replace(uint32_t& uid, uint32_t from, uint32_t to)
{
    if (uid == from)
        uid = to;
}

std::string WriteLinked(const Graph& graph)
{
    std::ostringstream text;
    text << "VorlaProcTexLinked 1\n";
    char line[kMaxLine];
    for (const Input& i : graph.inputs) {
        std::snprintf(line, sizeof(line), "%s %u %s %d %.9g %.9g %.9g %.9g\n", i.constant ? "const" : "input", i.uid,
                      i.name.c_str(), i.type, i.floatValue[0], i.floatValue[1], i.floatValue[2], i.floatValue[3]);
        text << line;
    }
    for (const Output& o : graph.outputs) {
        std::snprintf(line, sizeof(line), "output %u %s %d %d %d %u %u %u %u %u %u %u %u %u %u %u %u\n", o.uid,
                      o.name.c_str(), o.format, o.generator, o.mipmaps, o.colourUID, o.cellUID, o.seedUID, o.sizeUID,
                      o.channelUIDs[0], o.channelIndex[0], o.channelUIDs[1], o.channelIndex[1], o.channelUIDs[2],
                      o.channelIndex[2], o.channelUIDs[3], o.channelIndex[3]);
        text << line;
    }
    return text.str();
}

bool ParseNumber(const std::string& text, int64_t minimum, int64_t maximum, int64_t& value)
{
    char* end = nullptr;
    const long long parsed = std::strtoll(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || parsed < minimum || parsed > maximum)
        return false;
    value = parsed;
    return true;
}

bool ParseLinked(const void* bytes, size_t size, Graph& graph)
{
    std::vector<std::string> lines;
    if (!SplitLines(bytes, size, lines) || lines.empty() || lines[0] != "VorlaProcTexLinked 1")
        return false;
    for (size_t i = 1; i < lines.size(); ++i) {
        const std::vector<std::string> f = Split(lines[i]);
        if (f.empty())
            continue;
        if (f[0] == "input" || f[0] == "const") {
            Input input;
            if (!ParseInput(f, 1, input))
                return false;
            input.constant = f[0] == "const";
            graph.inputs.push_back(input);
            continue;
        }
        if (f[0] != "output" || f.size() != 18)
            return false;
        Output o;
        int64_t v[15];
        if (!ParseUID(f[1], o.uid) || !ValidName(f[2]))
            return false;
        for (size_t k = 0; k < 15; ++k) {
            if (!ParseNumber(f[3 + k], k == 0 ? INT32_MIN : 0, k == 0 ? INT32_MAX : UINT32_MAX, v[k]))
                return false;
        }
        o.name = f[2];
        o.format = static_cast<int32_t>(v[0]);
        o.generator = static_cast<int32_t>(v[1]);
        o.mipmaps = static_cast<int32_t>(v[2]);
        if (o.generator > kShuffle)
            return false;
        o.colourUID = static_cast<uint32_t>(v[3]);
        o.cellUID = static_cast<uint32_t>(v[4]);
        o.seedUID = static_cast<uint32_t>(v[5]);
        o.sizeUID = static_cast<uint32_t>(v[6]);
        for (int c = 0; c < 4; ++c) {
            o.channelUIDs[c] = static_cast<uint32_t>(v[7 + 2 * c]);
            o.channelIndex[c] = static_cast<uint32_t>(v[8 + 2 * c]) & 3;
        }
        graph.outputs.push_back(o);
    }
    return true;
}

} // namespace

// ---- linker ---------------------------------------------------------------------------

struct ProcTexLinkerContext
{
    ProcTexUIDCollision callback = nullptr;
    void* userData = nullptr;
};

struct ProcTexLinker
{
    ProcTexLinkerContext* context = nullptr;
    Graph graph;
    std::set<uint32_t> selected;
    std::string linked;
};

int proctexLinkerContextCreate(ProcTexLinkerContext** context, uint32_t version, uint32_t)
{
    if (context == nullptr || version != kProcTexLinkerVersion)
        return kProcTexBadArgument;
    *context = new ProcTexLinkerContext();
    return kProcTexOK;
}

int proctexLinkerContextSetUserData(ProcTexLinkerContext* context, void* userData)
{
    if (context == nullptr)
        return kProcTexBadArgument;
    context->userData = userData;
    return kProcTexOK;
}

void* proctexLinkerContextGetUserData(ProcTexLinkerContext* context)
{
    return context != nullptr ? context->userData : nullptr;
}

int proctexLinkerContextSetCallback(ProcTexLinkerContext* context, ProcTexUIDCollision callback)
{
    if (context == nullptr)
        return kProcTexBadArgument;
    context->callback = callback;
    return kProcTexOK;
}

int proctexLinkerCreate(ProcTexLinker** linker, ProcTexLinkerContext* context)
{
    if (linker == nullptr || context == nullptr)
        return kProcTexBadArgument;
    *linker = new ProcTexLinker();
    (*linker)->context = context;
    return kProcTexOK;
}

int proctexLinkerPushAssembly(ProcTexLinker* linker, const void* bytes, size_t size)
{
    if (linker == nullptr || bytes == nullptr)
        return kProcTexBadArgument;
    Graph added;
    if (!ParseAssembly(bytes, size, added))
        return kProcTexBadAssembly;
    std::set<uint32_t> used;
    uint32_t highest = 0;
    for (const Input& i : linker->graph.inputs)
        used.insert(i.uid), highest = std::max(highest, i.uid);
    for (const Output& o : linker->graph.outputs)
        used.insert(o.uid), highest = std::max(highest, o.uid);
    // Renumbers what collides with the link so far, and reports it.
    auto renumber = [&](uint32_t& uid, int kind) {
        if (used.count(uid) == 0) {
            used.insert(uid);
            highest = std::max(highest, uid);
            return std::make_pair(uid, uid);
        }
        const uint32_t old = uid;
        uid = ++highest;
        used.insert(uid);
        if (linker->context->callback != nullptr)
            linker->context->callback(linker->context, kind, old, uid);
        return std::make_pair(old, uid);
    };
    for (Input& input : added.inputs) {
        const auto [from, to] = renumber(input.uid, 1);
        for (Output& o : added.outputs) {
            Replace(o.colourUID, from, to);
            Replace(o.cellUID, from, to);
            Replace(o.seedUID, from, to);
            Replace(o.sizeUID, from, to);
        }
    }
    for (Output& output : added.outputs)
        renumber(output.uid, 0);
    linker->graph.inputs.insert(linker->graph.inputs.end(), added.inputs.begin(), added.inputs.end());
    linker->graph.outputs.insert(linker->graph.outputs.end(), added.outputs.begin(), added.outputs.end());
    return kProcTexOK;
}

int proctexLinkerShuffleOutputs(ProcTexLinker* linker, int32_t format, int32_t mipmaps, int32_t,
                                const ProcTexChannels* channels, uint32_t* newUID)
{
    if (linker == nullptr || channels == nullptr || newUID == nullptr)
        return kProcTexBadArgument;
    Output shuffled;
    uint32_t highest = 0;
    for (const Input& i : linker->graph.inputs)
        highest = std::max(highest, i.uid);
    for (const Output& o : linker->graph.outputs)
        highest = std::max(highest, o.uid);
    for (int c = 0; c < 4; ++c) {
        const uint32_t source = channels->channelUIDs[c];
        if (source != 0 && std::none_of(linker->graph.outputs.begin(), linker->graph.outputs.end(),
                                        [&](const Output& o) { return o.uid == source && o.generator != kShuffle; }))
            return kProcTexUnknownUID;
        shuffled.channelUIDs[c] = source;
        shuffled.channelIndex[c] = channels->channelIndex[c] & 3;
    }
    shuffled.uid = highest + 1;
    shuffled.name = "shuffled" + std::to_string(shuffled.uid);
    shuffled.format = format;
    shuffled.mipmaps = mipmaps;
    shuffled.generator = kShuffle;
    linker->graph.outputs.push_back(shuffled);
    *newUID = shuffled.uid;
    return kProcTexOK;
}

int proctexLinkerSetConstant(ProcTexLinker* linker, uint32_t inputUID, const int32_t values[4])
{
    if (linker == nullptr || values == nullptr)
        return kProcTexBadArgument;
    for (Input& input : linker->graph.inputs) {
        if (input.uid != inputUID)
            continue;
        input.constant = true;
        for (int i = 0; i < 4; ++i) {
            input.intValue[i] = values[i];
            input.floatValue[i] = static_cast<float>(values[i]);
        }
        return kProcTexOK;
    }
    return kProcTexUnknownUID;
}

int proctexLinkerSelectOutputs(ProcTexLinker* linker, int mode, uint32_t uid)
{
    if (linker == nullptr)
        return kProcTexBadArgument;
    if (mode == 2) {
        linker->selected.clear();
        return kProcTexOK;
    }
    if (mode != 1)
        return kProcTexBadArgument;
    for (const Output& o : linker->graph.outputs) {
        if (o.uid == uid) {
            linker->selected.insert(uid);
            return kProcTexOK;
        }
    }
    return kProcTexUnknownUID;
}

int proctexLinkerLink(ProcTexLinker* linker, const void** bytes, size_t* size)
{
    if (linker == nullptr || bytes == nullptr || size == nullptr)
        return kProcTexBadArgument;
    Graph linked;
    linked.inputs = linker->graph.inputs;
    std::set<uint32_t> wanted = linker->selected;
    if (wanted.empty()) {
        for (const Output& o : linker->graph.outputs)
            wanted.insert(o.uid);
    }
    // A selected shuffle brings the outputs it reads.
    for (const Output& o : linker->graph.outputs) {
        if (wanted.count(o.uid) != 0 && o.generator == kShuffle) {
            for (uint32_t source : o.channelUIDs) {
                if (source != 0)
                    wanted.insert(source);
            }
        }
    }
    for (const Output& o : linker->graph.outputs) {
        if (wanted.count(o.uid) != 0)
            linked.outputs.push_back(o);
    }
    if (linked.outputs.empty())
        return kProcTexNothingToLink;
    linker->linked = WriteLinked(linked);
    *bytes = linker->linked.data();
    *size = linker->linked.size();
    return kProcTexOK;
}

int proctexLinkerRelease(ProcTexLinker* linker)
{
    delete linker;
    return kProcTexOK;
}

int proctexLinkerContextRelease(ProcTexLinkerContext* context)
{
    delete context;
    return kProcTexOK;
}

// ---- engine ---------------------------------------------------------------------------

struct ProcTexEngineContext
{
    ProcTexEngineCallbacks callbacks = {};
};

struct ProcTexHandle
{
    ProcTexEngineContext* context = nullptr;
    Graph graph;
    std::vector<size_t> visibleInputs; // indices of the non-constant inputs
    std::vector<uint32_t> queued;
    ProcTexResources resources = {};
};

namespace {

const Input* FindInput(const Graph& graph, uint32_t uid)
{
    for (const Input& input : graph.inputs) {
        if (input.uid == uid)
            return &input;
    }
    return nullptr;
}

const Output* FindOutput(const Graph& graph, uint32_t uid, uint32_t* index)
{
    for (size_t i = 0; i < graph.outputs.size(); ++i) {
        if (graph.outputs[i].uid == uid) {
            if (index != nullptr)
                *index = static_cast<uint32_t>(i);
            return &graph.outputs[i];
        }
    }
    return nullptr;
}

uint8_t ColourByte(float value)
{
    const float clamped = std::clamp(value, 0.0f, 1.0f);
    return static_cast<uint8_t>(clamped * 255.0f + 0.5f);
}

uint32_t Hash(uint32_t x, uint32_t y, uint32_t seed)
{
    uint32_t h = x * 0x8da6b343u ^ y * 0xd8163841u ^ seed * 0xcb1ab31fu;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return h;
}

void Sides(const Graph& graph, const Output& output, int32_t& width, int32_t& height)
{
    int32_t log2w = kDefaultLog2Side;
    int32_t log2h = kDefaultLog2Side;
    if (const Input* sides = FindInput(graph, output.sizeUID)) {
        log2w = std::clamp(sides->intValue[0], 0, kMaxLog2Side);
        log2h = std::clamp(sides->intValue[1], 0, kMaxLog2Side);
    }
    width = 1 << log2w;
    height = 1 << log2h;
}

// Level 0 of a generator output, RGBA8.
std::vector<uint8_t> Generate(const Graph& graph, const Output& output, int32_t width, int32_t height)
{
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    uint8_t colour[4] = {0, 0, 0, 255};
    if (const Input* c = FindInput(graph, output.colourUID)) {
        for (int i = 0; i < 4; ++i)
            colour[i] = ColourByte(c->type == kProcTexFloat4 || c->type == kProcTexFloat ? c->floatValue[i]
                                                                                         : c->intValue[i] / 255.0f);
    }
    int32_t cell = 1;
    const Input* second = FindInput(graph, output.cellUID);
    if (second != nullptr && second->type != kProcTexImage)
        cell = std::max(1, second->intValue[0]);
    // The image of an image output (none: the colour alone).
    const ProcTexImage* image =
        output.generator == kImage && second != nullptr && second->type == kProcTexImage && second->image.width != 0
            ? &second->image
            : nullptr;
    uint32_t seed = 0;
    if (const Input* s = FindInput(graph, output.seedUID))
        seed = static_cast<uint32_t>(s->intValue[0]);
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            uint8_t* p = &pixels[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
            uint32_t scale = 255; // of 255
            if (output.generator == kGradient)
                scale = width > 1 ? static_cast<uint32_t>(x) * 255u / static_cast<uint32_t>(width - 1) : 255u;
            else if (output.generator == kChecker)
                scale = ((x / cell + y / cell) & 1) == 0 ? 255u : 0u;
            else if (output.generator == kNoise)
                scale = Hash(static_cast<uint32_t>(x), static_cast<uint32_t>(y), seed) & 255u;
            if (image != nullptr) {
                const size_t ix = static_cast<size_t>(x) * image->width / static_cast<size_t>(width);
                const size_t iy = static_cast<size_t>(y) * image->height / static_cast<size_t>(height);
                const uint8_t* texel = image->pixels + (iy * image->width + ix) * 4;
                for (int i = 0; i < 4; ++i)
                    p[i] = static_cast<uint8_t>(colour[i] * texel[i] / 255u);
                continue;
            }
            for (int i = 0; i < 3; ++i)
                p[i] = static_cast<uint8_t>(colour[i] * scale / 255u);
            p[3] = output.generator == kChecker && scale == 0 ? 255 : colour[3];
        }
    }
    return pixels;
}

// The chain below level 0 by 2 x 2 averages; levels 0 = the full chain.
std::vector<uint8_t> MipChain(std::vector<uint8_t> level, int32_t width, int32_t height, bool full, int& levels)
{
    std::vector<uint8_t> chain = level;
    levels = 1;
    while (full && (width > 1 || height > 1)) {
        const int32_t w = std::max(1, width / 2);
        const int32_t h = std::max(1, height / 2);
        std::vector<uint8_t> next(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
        for (int32_t y = 0; y < h; ++y) {
            for (int32_t x = 0; x < w; ++x) {
                for (int c = 0; c < 4; ++c) {
                    uint32_t sum = 0;
                    for (int dy = 0; dy < 2; ++dy) {
                        for (int dx = 0; dx < 2; ++dx) {
                            const int32_t sx = std::min(width - 1, 2 * x + dx);
                            const int32_t sy = std::min(height - 1, 2 * y + dy);
                            sum +=
                                level[(static_cast<size_t>(sy) * static_cast<size_t>(width) + static_cast<size_t>(sx)) *
                                          4 +
                                      static_cast<size_t>(c)];
                        }
                    }
                    next[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4 +
                         static_cast<size_t>(c)] = static_cast<uint8_t>((sum + 2) / 4);
                }
            }
        }
        chain.insert(chain.end(), next.begin(), next.end());
        level.swap(next);
        width = w;
        height = h;
        ++levels;
    }
    return chain;
}

std::vector<uint8_t> LevelZero(const Graph& graph, const Output& output, int32_t& width, int32_t& height)
{
    if (output.generator != kShuffle) {
        Sides(graph, output, width, height);
        return Generate(graph, output, width, height);
    }
    // Channels of other outputs, at the size of the first.
    width = height = 1;
    std::vector<uint8_t> sources[4];
    for (int c = 0; c < 4; ++c) {
        if (const Output* source = FindOutput(graph, output.channelUIDs[c], nullptr)) {
            int32_t w, h;
            Sides(graph, *source, w, h);
            if (width == 1 && height == 1)
                width = w, height = h;
            if (w == width && h == height)
                sources[c] = Generate(graph, *source, w, h);
        }
    }
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    for (size_t p = 0; p < pixels.size() / 4; ++p) {
        for (int c = 0; c < 4; ++c)
            pixels[p * 4 + static_cast<size_t>(c)] =
                sources[c].empty() ? (c == 3 ? 255 : 0) : sources[c][p * 4 + output.channelIndex[c]];
    }
    return pixels;
}

} // namespace

int proctexEngineContextCreate(ProcTexEngineContext** context, const ProcTexEngineCallbacks* callbacks)
{
    if (context == nullptr || callbacks == nullptr || callbacks->allocate == nullptr || callbacks->free == nullptr)
        return kProcTexBadArgument;
    *context = new ProcTexEngineContext();
    (*context)->callbacks = *callbacks;
    return kProcTexOK;
}

int proctexEngineContextRelease(ProcTexEngineContext* context)
{
    delete context;
    return kProcTexOK;
}

int proctexHandleCreate(ProcTexHandle** handle, ProcTexEngineContext* context, const void* linked, size_t size)
{
    if (handle == nullptr || context == nullptr || linked == nullptr || reinterpret_cast<uintptr_t>(linked) % 8 != 0)
        return kProcTexBadArgument;
    Graph graph;
    if (!ParseLinked(linked, size, graph))
        return kProcTexBadAssembly;
    ProcTexHandle* made = new ProcTexHandle();
    made->context = context;
    made->graph = std::move(graph);
    for (size_t i = 0; i < made->graph.inputs.size(); ++i) {
        if (!made->graph.inputs[i].constant)
            made->visibleInputs.push_back(i);
    }
    *handle = made;
    return kProcTexOK;
}

int proctexHandleGetInputDesc(ProcTexHandle* handle, uint32_t index, ProcTexInputDesc* description)
{
    if (handle == nullptr || description == nullptr)
        return kProcTexBadArgument;
    if (index >= handle->visibleInputs.size())
        return kProcTexPastLastInput;
    const Input& input = handle->graph.inputs[handle->visibleInputs[index]];
    description->uid = input.uid;
    description->type = input.type;
    std::memcpy(description->intValue, input.intValue, sizeof(input.intValue));
    std::memcpy(description->floatValue, input.floatValue, sizeof(input.floatValue));
    description->name = input.name.c_str();
    return kProcTexOK;
}

int proctexHandleSetInput(ProcTexHandle* handle, uint32_t flags, uint32_t index, int32_t type, const void* value)
{
    if (handle == nullptr || index >= handle->visibleInputs.size())
        return kProcTexBadArgument;
    if ((flags & kProcTexHintFlag) != 0)
        return kProcTexOK;
    Input& input = handle->graph.inputs[handle->visibleInputs[index]];
    if (value == nullptr || type != input.type)
        return kProcTexBadArgument;
    if (type == kProcTexImage) {
        const ProcTexImage& image = *static_cast<const ProcTexImage*>(value);
        if (image.width != 0 && (image.pixels == nullptr || image.width > kMaxImageSide || image.height == 0 ||
                                 image.height > kMaxImageSide))
            return kProcTexBadArgument;
        input.image = image.width != 0 ? image : ProcTexImage{};
        return kProcTexOK;
    }
    const int count = type == kProcTexFloat4 ? 4 : type == kProcTexInt2 ? 2 : 1;
    for (int i = 0; i < count; ++i) {
        if (type == kProcTexFloat || type == kProcTexFloat4) {
            input.floatValue[i] = static_cast<const float*>(value)[i];
            input.intValue[i] = static_cast<int32_t>(input.floatValue[i]);
        } else {
            input.intValue[i] = static_cast<const int32_t*>(value)[i];
            input.floatValue[i] = static_cast<float>(input.intValue[i]);
        }
    }
    return kProcTexOK;
}

int proctexHandlePushOutputs(ProcTexHandle* handle, uint32_t flags, const uint32_t* uids, uint32_t count)
{
    if (handle == nullptr || (uids == nullptr && count != 0))
        return kProcTexBadArgument;
    if ((flags & kProcTexHintFlag) != 0)
        return kProcTexOK;
    for (uint32_t i = 0; i < count; ++i) {
        if (FindOutput(handle->graph, uids[i], nullptr) == nullptr)
            return kProcTexUnknownUID;
    }
    handle->queued.insert(handle->queued.end(), uids, uids + count);
    return kProcTexOK;
}

int proctexHandleRun(ProcTexHandle* handle, uint32_t)
{
    if (handle == nullptr)
        return kProcTexBadArgument;
    const ProcTexEngineCallbacks& callbacks = handle->context->callbacks;
    std::vector<uint32_t> queued;
    queued.swap(handle->queued);
    for (uint32_t uid : queued) {
        uint32_t index = 0;
        const Output* output = FindOutput(handle->graph, uid, &index);
        if (output == nullptr)
            continue;
        int32_t width = 0, height = 0;
        std::vector<uint8_t> level = LevelZero(handle->graph, *output, width, height);
        int levels = 1;
        const std::vector<uint8_t> chain = MipChain(std::move(level), width, height, output->mipmaps == 0, levels);
        void* buffer = callbacks.allocate(chain.size(), 16);
        if (buffer == nullptr)
            return kProcTexOutOfMemory;
        std::memcpy(buffer, chain.data(), chain.size());
        ProcTexOutput result = {
            buffer, static_cast<uint16_t>(width), static_cast<uint16_t>(height), 0, 0, static_cast<uint8_t>(levels), 0};
        if (callbacks.output != nullptr)
            callbacks.output(handle, index, uid, &result, callbacks.userData);
        else
            callbacks.free(buffer);
    }
    return kProcTexOK;
}

int proctexHandleEnd(ProcTexHandle* handle)
{
    if (handle == nullptr)
        return kProcTexBadArgument;
    handle->queued.clear();
    // Image pixels belong to the caller, and only until the run has ended.
    for (Input& input : handle->graph.inputs)
        input.image = ProcTexImage{};
    return kProcTexOK;
}

int proctexHandleSetResources(ProcTexHandle* handle, uint32_t, const ProcTexResources* resources)
{
    if (handle == nullptr || resources == nullptr)
        return kProcTexBadArgument;
    handle->resources = *resources;
    return kProcTexOK;
}

int proctexHandleGetOutputCount(ProcTexHandle* handle, uint32_t* count)
{
    if (handle == nullptr || count == nullptr)
        return kProcTexBadArgument;
    *count = static_cast<uint32_t>(handle->graph.outputs.size());
    return kProcTexOK;
}

int proctexHandleRelease(ProcTexHandle* handle)
{
    delete handle;
    return kProcTexOK;
}
