#include "Platform/tarnic/diagnostics/TarnicStackTrace.h"

#include <elfutils/libdw.h>
#include <elfutils/libdwfl.h>
#include <execinfo.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Platform/tarnic/TarnicClass.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/TarnicRuntime.h"

namespace {

constexpr int kMaxFrames = 128;

// The process's modules and their symbol and line tables. libdwfl is not thread-safe: every
// use holds the mutex.
struct SelfDebugInfo
{
    std::mutex mutex;
    Dwfl* dwfl = nullptr;
    bool opened = false;
};

SelfDebugInfo& DebugInfo()
{
    static SelfDebugInfo* info = new SelfDebugInfo();
    return *info;
}

Dwfl* OpenSelf(SelfDebugInfo& info)
{
    if (info.opened)
        return info.dwfl;
    info.opened = true;
    static char* debugInfoPath = nullptr;
    static const Dwfl_Callbacks callbacks = {dwfl_linux_proc_find_elf, dwfl_standard_find_debuginfo, nullptr,
                                             &debugInfoPath};
    Dwfl* dwfl = dwfl_begin(&callbacks);
    if (dwfl == nullptr)
        return nullptr;
    if (dwfl_linux_proc_report(dwfl, getpid()) != 0 || dwfl_report_end(dwfl, nullptr, nullptr) != 0) {
        dwfl_end(dwfl);
        return nullptr;
    }
    info.dwfl = dwfl;
    return dwfl;
}

// Start of the symbol holding the address; 0 when no symbol does.
uintptr_t SymbolStart(Dwfl* dwfl, uintptr_t address)
{
    Dwfl_Module* module = dwfl_addrmodule(dwfl, address);
    if (module == nullptr)
        return 0;
    GElf_Off offset = 0;
    GElf_Sym symbol;
    if (dwfl_module_addrinfo(module, address, &offset, &symbol, nullptr, nullptr, nullptr) == nullptr)
        return 0;
    return address - offset;
}

// The code address of a method record, resolving a virtual member through the dispatch
// table of an instance made without running a constructor; 0 when it cannot be resolved.
uintptr_t CodeAddressOf(const TarnicMethodInfo* method)
{
    const uintptr_t word = method->m_NativeCode;
    // Static functions are plain addresses (of any alignment); member functions are
    // aligned, so an odd word is a virtual member's slot.
    if (word == 0 || (method->m_Flags & kTarnicMethodStatic) != 0 || (word & 1) == 0)
        return word;
    constexpr uintptr_t kMaxSlotOffset = 1 << 16;
    TarnicClass* klass = method->m_DeclaringClass;
    if (klass == nullptr || klass->m_Construct == nullptr || klass->m_InstanceSize < sizeof(void*) ||
        word > kMaxSlotOffset ||
        (klass->m_RuntimeFlags & (kTarnicClassInterface | kTarnicClassAbstract | kTarnicClassGenericDefinition)) != 0)
        return 0;
    void* memory = std::calloc(1, klass->m_InstanceSize);
    if (memory == nullptr)
        return 0;
    klass->m_Construct(memory);
    const char* table = *static_cast<const char* const*>(memory);
    uintptr_t code = 0;
    if (table != nullptr)
        std::memcpy(&code, table + (word - 1), sizeof(code));
    std::free(memory);
    return code;
}

// Code address -> method record of every registered class, sorted; made once (classes all
// register at static initialisation).
typedef std::vector<std::pair<uintptr_t, const TarnicMethodInfo*>> MethodIndex;

const MethodIndex& Methods()
{
    static MethodIndex* index = [] {
        MethodIndex* made = new MethodIndex();
        for (int i = 0, n = tarnic_class_count(); i < n; ++i) {
            TarnicClass* klass = tarnic_class_at(i);
            if (klass == nullptr || klass->m_Methods == nullptr)
                continue;
            for (uint16_t m = 0; m < klass->m_MethodCount; ++m) {
                if (uintptr_t code = CodeAddressOf(klass->m_Methods[m]))
                    made->emplace_back(code, klass->m_Methods[m]);
            }
        }
        std::stable_sort(made->begin(), made->end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        return made;
    }();
    return *index;
}

const TarnicMethodInfo* MethodAt(uintptr_t start)
{
    const MethodIndex& methods = Methods();
    auto found = std::lower_bound(methods.begin(), methods.end(), start,
                                  [](const auto& entry, uintptr_t value) { return entry.first < value; });
    return found != methods.end() && found->first == start ? found->second : nullptr;
}

// What the debug information tells of one return address (the call instruction is the
// byte before it).
struct FrameInfo
{
    const TarnicMethodInfo* method = nullptr;
    std::string file;
    int line = 0;
    bool hasFile = false;
};

FrameInfo InfoOf(Dwfl* dwfl, uintptr_t returnAddress, bool needFileInfo)
{
    FrameInfo info;
    if (dwfl == nullptr)
        return info;
    const uintptr_t address = returnAddress - 1;
    info.method = MethodAt(SymbolStart(dwfl, address));
    if (!needFileInfo)
        return info;
    Dwfl_Module* module = dwfl_addrmodule(dwfl, address);
    if (module == nullptr)
        return info;
    if (Dwfl_Line* entry = dwfl_module_getsrc(module, address)) {
        if (const char* file = dwfl_lineinfo(entry, nullptr, &info.line, nullptr, nullptr, nullptr)) {
            info.file = file;
            info.hasFile = true;
        }
        return info;
    }
    // Without an address-range table (clang writes none) the unit is found by its ranges.
    Dwarf_Addr bias = 0;
    Dwarf* dwarf = dwfl_module_getdwarf(module, &bias);
    if (dwarf == nullptr)
        return info;
    const Dwarf_Addr local = address - bias;
    Dwarf_Off offset = 0;
    Dwarf_Off next = 0;
    size_t headerSize = 0;
    while (dwarf_nextcu(dwarf, offset, &next, &headerSize, nullptr, nullptr, nullptr) == 0) {
        Dwarf_Die unit;
        if (dwarf_offdie(dwarf, offset + headerSize, &unit) != nullptr && dwarf_haspc(&unit, local) == 1) {
            if (Dwarf_Line* line = dwarf_getsrc_die(&unit, local)) {
                if (const char* file = dwarf_linesrc(line, nullptr, nullptr)) {
                    dwarf_lineno(line, &info.line);
                    info.file = file;
                    info.hasFile = true;
                }
            }
            break;
        }
        offset = next;
    }
    return info;
}

// What has been read of each return address, under the debug information's lock: a log
// asks for the stack of every message, and the symbol and line searches are slow, while
// messages come again and again from the same call sites. The process's modules are read
// once, at the first use, so an entry stays what the search would give.
struct KnownFrame
{
    FrameInfo info;
    bool fileRead = false;
};

constexpr size_t kMaxKnownFrames = 1 << 16;

std::unordered_map<uintptr_t, KnownFrame>& KnownFrames()
{
    static auto* known = new std::unordered_map<uintptr_t, KnownFrame>();
    return *known;
}

const FrameInfo& CachedInfoOf(Dwfl* dwfl, uintptr_t returnAddress, bool needFileInfo)
{
    std::unordered_map<uintptr_t, KnownFrame>& known = KnownFrames();
    auto found = known.find(returnAddress);
    if (found != known.end() && (found->second.fileRead || !needFileInfo))
        return found->second.info;
    if (found == known.end()) {
        if (known.size() >= kMaxKnownFrames)
            known.clear();
        found = known.emplace(returnAddress, KnownFrame()).first;
    }
    found->second.info = InfoOf(dwfl, returnAddress, needFileInfo);
    found->second.fileRead = needFileInfo;
    return found->second.info;
}

// Frames of the return addresses; the first `skipMethods` frames that belong to methods
// are left out. The debug information is read under its lock; the managed objects are
// made after it, so that nothing the collector runs meanwhile can wait for the lock.
Array<Ref<System::Diagnostics::StackFrame>>* FramesOf(const uintptr_t* addresses, int count, int32_t skipMethods,
                                                      bool needFileInfo)
{
    using namespace System;
    std::vector<FrameInfo> infos;
    infos.reserve(static_cast<size_t>(count));
    {
        SelfDebugInfo& debug = DebugInfo();
        std::lock_guard<std::mutex> lock(debug.mutex);
        Dwfl* dwfl = OpenSelf(debug);
        for (int i = 0; i < count; ++i) {
            const FrameInfo& info = CachedInfoOf(dwfl, addresses[i], needFileInfo);
            if (info.method != nullptr && skipMethods > 0) {
                --skipMethods;
                continue;
            }
            infos.push_back(info);
            if (!needFileInfo) {
                // An entry read with its file, asked for without.
                infos.back().file.clear();
                infos.back().hasFile = false;
                infos.back().line = 0;
            }
        }
    }
    Array<Ref<Diagnostics::StackFrame>>* frames =
        Array<Ref<Diagnostics::StackFrame>>::New(static_cast<int32_t>(infos.size()));
    for (size_t i = 0; i < infos.size(); ++i) {
        const FrameInfo& info = infos[i];
        Ref<Reflection::MethodBase> method;
        if (info.method != nullptr)
            method = TarnicNew<Reflection::MethodBase>(info.method);
        Ref<String> file;
        if (info.hasFile)
            file = tarnic_string_new(info.file.c_str());
        (*frames)[static_cast<int32_t>(i)] = TarnicNew<Diagnostics::StackFrame>(method, file, info.line);
    }
    return frames;
}

} // namespace

const TarnicMethodInfo* tarnic_method_for_code_address(const void* address)
{
    SelfDebugInfo& info = DebugInfo();
    std::lock_guard<std::mutex> lock(info.mutex);
    Dwfl* dwfl = OpenSelf(info);
    return dwfl != nullptr ? MethodAt(SymbolStart(dwfl, reinterpret_cast<uintptr_t>(address))) : nullptr;
}

namespace System::Reflection {

Ref<String> MethodBase::get_Name()
{
    return tarnic_string_new(GetRecord() != nullptr ? GetRecord()->m_Name : "");
}

Ref<Type> MethodBase::get_DeclaringType()
{
    const TarnicMethodInfo* method = GetRecord();
    return method != nullptr ? tarnic_type_get_object(method->m_DeclaringClass) : nullptr;
}

Ref<Array<Ref<ParameterInfo>>> MethodBase::GetParameters()
{
    const TarnicMethodInfo* method = GetRecord();
    const int32_t count = method != nullptr ? method->m_ParameterCount : 0;
    Ref<Array<Ref<ParameterInfo>>> parameters = Array<Ref<ParameterInfo>>::New(count);
    for (int32_t i = 0; i < count; ++i) {
        Ref<ParameterInfo> parameter = TarnicNew<ParameterInfo>();
        const TarnicType* type = method->m_ParameterTypes != nullptr ? method->m_ParameterTypes[i] : nullptr;
        parameter->m_ParameterType = type != nullptr ? tarnic_type_get_object(type->m_Class) : nullptr;
        parameter->m_Position = i;
        parameters[i] = parameter;
    }
    return parameters;
}

bool MethodBase::get_IsStatic()
{
    return GetRecord() != nullptr && (GetRecord()->m_Flags & kTarnicMethodStatic) != 0;
}

} // namespace System::Reflection

namespace System::Diagnostics {

StackTrace::StackTrace(int32_t skipFrames, bool needFileInfo)
{
    void* frames[kMaxFrames];
    const int count = backtrace(frames, kMaxFrames);
    constexpr int kOwnFrames = 1; // this constructor
    const int kept = count > kOwnFrames ? count - kOwnFrames : 0;
    m_Frames =
        FramesOf(reinterpret_cast<const uintptr_t*>(frames + kOwnFrames), kept, std::max(skipFrames, 0), needFileInfo);
}

StackTrace::StackTrace(Ref<Exception> exception, bool needFileInfo)
{
    Array<int64_t>* addresses = exception->m_StackFrames.Get();
    const int count = addresses != nullptr ? addresses->GetLength() : 0;
    std::vector<uintptr_t> frames(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        frames[static_cast<size_t>(i)] = static_cast<uintptr_t>((*addresses)[i]);
    m_Frames = FramesOf(frames.data(), count, 0, needFileInfo);
}

Ref<StackFrame> StackTrace::GetFrame(int32_t index)
{
    if (!m_Frames || index < 0 || index >= m_Frames->GetLength())
        return nullptr;
    return m_Frames[index];
}

} // namespace System::Diagnostics

using namespace System;

TARNIC_DEFINE_CLASS(System::Reflection::ParameterInfo, "System.Reflection", "ParameterInfo", [](TarnicClassBuilder& b) {
    b.Field("ClassImpl", &Reflection::ParameterInfo::m_ParameterType, kTarnicFieldPrivate);
    b.Field("PositionImpl", &Reflection::ParameterInfo::m_Position, kTarnicFieldPrivate);
    TARNIC_METHOD(b, Reflection::ParameterInfo, get_ParameterType);
    TARNIC_METHOD(b, Reflection::ParameterInfo, get_Position);
})
TARNIC_DEFINE_CLASS(System::Reflection::MethodBase, "System.Reflection", "MethodBase", [](TarnicClassBuilder& b) {
    b.Field("_method", &Reflection::MethodBase::m_Method, kTarnicFieldPrivate | kTarnicFieldNotSerialized);
    TARNIC_METHOD(b, Reflection::MethodBase, get_Name);
    TARNIC_METHOD(b, Reflection::MethodBase, get_DeclaringType);
    TARNIC_METHOD(b, Reflection::MethodBase, GetParameters);
    TARNIC_METHOD(b, Reflection::MethodBase, get_IsStatic);
})
TARNIC_DEFINE_CLASS(System::Diagnostics::StackFrame, "System.Diagnostics", "StackFrame", [](TarnicClassBuilder& b) {
    b.Field("_method", &Diagnostics::StackFrame::m_Method, kTarnicFieldPrivate);
    b.Field("_fileName", &Diagnostics::StackFrame::m_FileName, kTarnicFieldPrivate);
    b.Field("_lineNumber", &Diagnostics::StackFrame::m_LineNumber, kTarnicFieldPrivate);
    TARNIC_METHOD(b, Diagnostics::StackFrame, GetMethod);
    TARNIC_METHOD(b, Diagnostics::StackFrame, GetFileName);
    TARNIC_METHOD(b, Diagnostics::StackFrame, GetFileLineNumber);
})
TARNIC_DEFINE_CLASS(System::Diagnostics::StackTrace, "System.Diagnostics", "StackTrace", [](TarnicClassBuilder& b) {
    b.Field("_frames", &Diagnostics::StackTrace::m_Frames, kTarnicFieldPrivate);
    TARNIC_METHOD(b, Diagnostics::StackTrace, get_FrameCount);
    TARNIC_METHOD(b, Diagnostics::StackTrace, GetFrame);
})
