#include "Platform/jni/testing/ScriptedJni.h"

#include <cstring>
#include <type_traits>

namespace {

std::mutex s_CurrentMutex;
ScriptedJni* s_Current = nullptr;

// The functions whose reference result is a new local reference.
bool MakesLocal(const char* function)
{
    static const char* const kLocalMakers[] = {"FindClass",      "ExceptionOccurred",      "NewObject",
                                               "GetObjectClass", "NewStringUTF",           "CallObjectMethod",
                                               "GetObjectField", "CallStaticObjectMethod", "GetStaticObjectField",
                                               "NewObjectArray", "GetObjectArrayElement",  "CreateJavaProxy"};
    for (const char* maker : kLocalMakers)
        if (std::strcmp(maker, function) == 0)
            return true;
    return std::strncmp(function, "To", 2) == 0;
}

// Collects one call's arguments; a typed pointer followed by a count records the elements.
struct ArgumentRecorder
{
    ScriptedJni::Call& call;
    const void* pending = nullptr;
    int64_t (*read)(const void*, int32_t) = nullptr;
    int32_t* lengthOut = nullptr;

    void Add(const char* text) { call.texts.push_back(text != nullptr ? text : "<null>"); }
    void Add(void* object) { call.numbers.push_back(reinterpret_cast<intptr_t>(object)); }
    template <class T> void Add(const T* data)
    {
        pending = data;
        read = [](const void* base, int32_t index) -> int64_t {
            if constexpr (std::is_same_v<T, JniValue>)
                return static_cast<const JniValue*>(base)[index].j;
            else if constexpr (std::is_integral_v<T>)
                return static_cast<int64_t>(static_cast<const T*>(base)[index]);
            else
                return static_cast<int64_t>(static_cast<const T*>(base)[index] * 1000);
        };
    }
    void Add(int32_t* out)
    {
        *out = 0;
        lengthOut = out;
    }
    template <class T> void Add(T value)
    {
        call.numbers.push_back(static_cast<int64_t>(value));
        if constexpr (std::is_same_v<T, int32_t>) {
            if (read != nullptr) {
                call.hasElements = true;
                for (int32_t i = 0; pending != nullptr && i < value; ++i)
                    call.elements.push_back(read(pending, i));
                read = nullptr;
            }
        }
    }
};

constexpr const char* kNames[] = {
#define VORLA_JNI_NAME(name, ...) #name,
    VORLA_JNI_FUNCTIONS(VORLA_JNI_NAME)
#undef VORLA_JNI_NAME
};

template <int Index, class R, class... A> R ScriptedEntry(A... args)
{
    ScriptedJni::Call call;
    call.function = kNames[Index];
    ArgumentRecorder recorder{call};
    (recorder.Add(args), ...);
    const bool makesLocal = MakesLocal(kNames[Index]);
    ScriptedJni::Result result;
    // Held to the end so that the table's owner and its answers cannot go away under the call.
    std::lock_guard<std::mutex> lock(s_CurrentMutex);
    if (ScriptedJni* current = ScriptedJni::Current())
        result = current->Handle(std::move(call), makesLocal);
    if constexpr (std::is_void_v<R>) {
        return;
    } else if constexpr (std::is_same_v<R, const char*>) {
        return result.text;
    } else if constexpr (std::is_pointer_v<R>) {
        // A From*Array answer: the scripted elements converted into a held buffer.
        typedef std::remove_cv_t<std::remove_pointer_t<R>> Element;
        static std::vector<Element> s_Buffer;
        if (result.elements == nullptr)
            return nullptr;
        s_Buffer.assign(result.elements, result.elements + result.length);
        if (recorder.lengthOut != nullptr)
            *recorder.lengthOut = result.length;
        return s_Buffer.data();
    } else if constexpr (std::is_floating_point_v<R>) {
        return static_cast<R>(result.real != 0.0 ? result.real : static_cast<double>(result.integer));
    } else {
        return static_cast<R>(result.integer);
    }
}

#define VORLA_JNI_COUNT(name, ...) +1
constexpr int kCount = 0 VORLA_JNI_FUNCTIONS(VORLA_JNI_COUNT);
#undef VORLA_JNI_COUNT

// Numbers the entries in declaration order.
enum EntryIndex
{
#define VORLA_JNI_INDEX(name, ...) kIndex##name,
    VORLA_JNI_FUNCTIONS(VORLA_JNI_INDEX)
#undef VORLA_JNI_INDEX
};
static_assert(kCount == kJniFunctionCount);

const JniFunctions kScriptedFunctions = {
#define VORLA_JNI_SCRIPTED(name, result, ...) &ScriptedEntry<kIndex##name, result __VA_OPT__(, ) __VA_ARGS__>,
    VORLA_JNI_FUNCTIONS(VORLA_JNI_SCRIPTED)
#undef VORLA_JNI_SCRIPTED
};

} // namespace

ScriptedJni::ScriptedJni()
{
    {
        std::lock_guard<std::mutex> lock(s_CurrentMutex);
        s_Current = this;
    }
    JniInstallFunctions(&kScriptedFunctions);
}

ScriptedJni::~ScriptedJni()
{
    JniInstallFunctions(nullptr);
    std::lock_guard<std::mutex> lock(s_CurrentMutex);
    s_Current = nullptr;
}

ScriptedJni* ScriptedJni::Current()
{
    return s_Current;
}

std::vector<ScriptedJni::Call> ScriptedJni::Calls() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Calls;
}

JniRef ScriptedJni::Pending() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Pending;
}

int ScriptedJni::BadDeleteCount() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_BadDeletes;
}

void ScriptedJni::Answer(const std::string& function, int64_t value)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Answers[function] = value;
}

void ScriptedJni::AnswerFor(const std::string& function, const std::string& key, int64_t value)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Answers[function + "|" + key] = value;
}

void ScriptedJni::AnswerReal(const std::string& function, double value)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_RealAnswers[function] = value;
}

void ScriptedJni::AnswerText(const std::string& function, const std::string& text)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_TextAnswers[function] = text;
}

void ScriptedJni::AnswerTextFor(const std::string& function, const std::string& key, const std::string& text)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_TextAnswers[function + "|" + key] = text;
}

void ScriptedJni::AnswerElements(const std::string& function, std::vector<int64_t> elements)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Elements[function] = std::move(elements);
}

void ScriptedJni::Raise(JniRef throwable)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Pending = throwable;
}

void ScriptedJni::RaiseAfter(const std::string& function, const std::string& key, JniRef throwable)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_RaiseAfter[key.empty() ? function : function + "|" + key] = throwable;
}

std::vector<ScriptedJni::Call> ScriptedJni::CallsOf(const std::string& function) const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    std::vector<Call> calls;
    for (const Call& call : m_Calls)
        if (call.function == function)
            calls.push_back(call);
    return calls;
}

int ScriptedJni::CountOf(const std::string& function) const
{
    return static_cast<int>(CallsOf(function).size());
}

int ScriptedJni::LiveLocalCount() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    int count = 0;
    for (const auto& entry : m_Locals)
        count += entry.second;
    return count;
}

int ScriptedJni::LiveLocalCount(JniRef reference) const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    auto found = m_Locals.find(reference);
    return found == m_Locals.end() ? 0 : found->second;
}

int ScriptedJni::LiveGlobalCount() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    int count = 0;
    for (const auto& entry : m_Globals)
        count += entry.second;
    return count;
}

std::string ScriptedJni::KeyOf(const Call& call) const
{
    if (!call.texts.empty())
        return call.texts.front();
    if (!call.numbers.empty())
        return std::to_string(call.numbers.front());
    return std::string();
}

ScriptedJni::Result ScriptedJni::Handle(Call&& call, bool makesLocal)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    const std::string function = call.function;
    const std::string key = KeyOf(call);
    m_Calls.push_back(call);
    const Call& recorded = m_Calls.back();
    Result result;

    auto release = [this](std::map<JniRef, int>& live, JniRef reference) {
        auto found = live.find(reference);
        if (found == live.end()) {
            ++m_BadDeletes;
            return;
        }
        if (--found->second == 0)
            live.erase(found);
    };

    if (function == "ExceptionOccurred") {
        result.integer = m_Pending;
    } else if (function == "ExceptionClear") {
        m_Pending = 0;
    } else if (function == "NewGlobalRef") {
        if (recorded.numbers.front() != 0) {
            result.integer = m_NextGlobal++;
            m_Globals[result.integer] = 1;
        }
    } else if (function == "DeleteGlobalRef") {
        release(m_Globals, recorded.numbers.front());
    } else if (function == "DeleteLocalRef") {
        release(m_Locals, recorded.numbers.front());
    } else if (function == "NewStringUTF" && !m_Answers.count(function)) {
        if (recorded.texts.front() != "<null>") {
            result.integer = m_NextString++;
            m_Strings[result.integer] = recorded.texts.front();
        }
    } else if (function == "GetStringUTFChars" && m_Strings.count(recorded.numbers.front())) {
        m_TextHolder = m_Strings[recorded.numbers.front()];
        result.text = m_TextHolder.c_str();
    } else {
        auto keyed = m_Answers.find(function + "|" + key);
        if (keyed != m_Answers.end())
            result.integer = keyed->second;
        else if (auto any = m_Answers.find(function); any != m_Answers.end())
            result.integer = any->second;
        if (auto real = m_RealAnswers.find(function); real != m_RealAnswers.end())
            result.real = real->second;
        auto text = m_TextAnswers.find(function + "|" + key);
        if (text == m_TextAnswers.end())
            text = m_TextAnswers.find(function);
        if (text != m_TextAnswers.end()) {
            m_TextHolder = text->second;
            result.text = m_TextHolder.c_str();
        }
        if (auto elements = m_Elements.find(function); elements != m_Elements.end()) {
            m_ElementHolder = elements->second;
            result.elements = m_ElementHolder.data();
            result.length = static_cast<int32_t>(m_ElementHolder.size());
        }
        if (function == "GetArrayLength" && result.integer == 0) {
            if (auto elements = m_Elements.find("GetArrayLength"); elements != m_Elements.end())
                result.integer = static_cast<int64_t>(elements->second.size());
        }
    }
    if (makesLocal && result.integer != 0)
        ++m_Locals[result.integer];
    auto raise = m_RaiseAfter.find(function + "|" + key);
    if (raise == m_RaiseAfter.end())
        raise = m_RaiseAfter.find(function);
    if (raise != m_RaiseAfter.end()) {
        m_Pending = raise->second;
        m_RaiseAfter.erase(raise);
    }
    return result;
}
