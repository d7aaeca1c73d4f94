// A scripted Java native interface for tests: installed over the product table, it records
// every call with its arguments, answers scripted values, holds a pending throwable until
// ExceptionClear, and counts the live local and global references. Nothing in the player
// installs it.
//
//   ScriptedJni jni;                         // installed until destroyed
//   jni.AnswerFor("FindClass", "java/lang/Class", 0x100);
//   ... run the script ...
//   EXPECT_EQ(0, jni.LiveLocalCount());
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "Platform/jni/JniFunctions.h"

class ScriptedJni
{
public:
    struct Call
    {
        std::string function;
        std::vector<int64_t> numbers;   // integer and reference arguments, in order
        std::vector<std::string> texts; // string arguments, in order ("<null>" for none)
        std::vector<int64_t> elements;  // the argument values or array elements passed
        bool hasElements = false;
    };

    ScriptedJni();
    ~ScriptedJni();
    ScriptedJni(const ScriptedJni&) = delete;
    ScriptedJni& operator=(const ScriptedJni&) = delete;

    // What a function answers: for every call, or only when its first string argument
    // (or, with no string, its first argument in decimal) is `key`. Integers serve every
    // numeric and reference result; a reference result counts as a new local reference.
    void Answer(const std::string& function, int64_t value);
    void AnswerFor(const std::string& function, const std::string& key, int64_t value);
    void AnswerReal(const std::string& function, double value);
    void AnswerText(const std::string& function, const std::string& text);
    void AnswerTextFor(const std::string& function, const std::string& key, const std::string& text);
    // The elements of From*Array answers and the length GetArrayLength gives.
    void AnswerElements(const std::string& function, std::vector<int64_t> elements);
    // A throwable pending from now on, or raised right after the next call of `function`
    // whose key matches (empty key: any).
    void Raise(JniRef throwable);
    void RaiseAfter(const std::string& function, const std::string& key, JniRef throwable);

    // A copy of the calls so far (finalisers may call in from the collector's thread).
    std::vector<Call> Calls() const;
    std::vector<Call> CallsOf(const std::string& function) const;
    int CountOf(const std::string& function) const;
    JniRef Pending() const;
    int LiveLocalCount() const;
    int LiveGlobalCount() const;
    int LiveLocalCount(JniRef reference) const;
    // Deletions of references that were not live (a double release or a stray value).
    int BadDeleteCount() const;

    // Internal: the entries' common path.
    struct Result
    {
        int64_t integer = 0;
        double real = 0.0;
        const char* text = nullptr;
        const int64_t* elements = nullptr;
        int32_t length = 0;
    };
    Result Handle(Call&& call, bool makesLocal);
    // The installed table's owner; null once it is gone (a late call then answers zero).
    static ScriptedJni* Current();

private:
    std::string KeyOf(const Call& call) const;

    // Guards everything below: the calls come from the test's thread and the finaliser thread.
    mutable std::mutex m_Mutex;
    std::vector<Call> m_Calls;
    std::map<std::string, int64_t> m_Answers;
    std::map<std::string, double> m_RealAnswers;
    std::map<std::string, std::string> m_TextAnswers;
    std::map<std::string, std::vector<int64_t>> m_Elements;
    std::map<std::string, JniRef> m_RaiseAfter;
    std::map<JniRef, std::string> m_Strings; // Java strings made by NewStringUTF
    std::map<JniRef, int> m_Locals;
    std::map<JniRef, int> m_Globals;
    std::string m_TextHolder;
    std::vector<int64_t> m_ElementHolder;
    JniRef m_Pending = 0;
    JniRef m_NextString = 0x20000;
    JniRef m_NextGlobal = 0x40000;
    int m_BadDeletes = 0;
};
