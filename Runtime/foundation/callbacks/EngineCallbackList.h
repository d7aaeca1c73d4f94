// A fixed list of up to 64 engine callbacks of one signature. Entries are called in
// registration order, with their user data first when registered with one.
#pragma once

void ReportEngineCallbackRegistrationFailed();

template <class Signature> struct EngineCallbackList;

template <class... Args> struct EngineCallbackList<void(Args...)>
{
    enum
    {
        kMaxCallback = 64
    };
    typedef void (*Function)(Args...);
    typedef void (*FunctionWithUserData)(const void* userData, Args...);

    struct Entry
    {
        void* function;
        const void* userData;
        bool passUserData;
    };

    Entry entries[kMaxCallback];
    int count;

    // Stores the plain function when given, else the user-data form with its user data.
    // A full list logs an error and adds nothing.
    void Register(Function function, FunctionWithUserData functionWithUserData = nullptr,
                  const void* userData = nullptr)
    {
        if (count >= kMaxCallback) {
            ReportEngineCallbackRegistrationFailed();
            return;
        }
        Entry& entry = entries[count];
        if (function != nullptr) {
            entry.function = reinterpret_cast<void*>(function);
            entry.userData = nullptr;
            entry.passUserData = false;
        } else {
            entry.function = reinterpret_cast<void*>(functionWithUserData);
            entry.userData = userData;
            entry.passUserData = true;
        }
        ++count;
    }

    // Removes the first entry with this function and moves the later ones down.
    void Unregister(Function function) { UnregisterPointer(reinterpret_cast<void*>(function)); }
    void Unregister(FunctionWithUserData function) { UnregisterPointer(reinterpret_cast<void*>(function)); }

    // The count is read after every call: an entry added by a callback runs in the same pass.
    void Invoke(Args... args)
    {
        for (int i = 0; i < count; ++i) {
            const Entry& entry = entries[i];
            if (entry.passUserData)
                reinterpret_cast<FunctionWithUserData>(entry.function)(entry.userData, args...);
            else
                reinterpret_cast<Function>(entry.function)(args...);
        }
    }

private:
    void UnregisterPointer(void* function)
    {
        for (int i = 0; i < count; ++i) {
            if (entries[i].function != function)
                continue;
            for (int j = i + 1; j < count; ++j)
                entries[j - 1] = entries[j];
            --count;
            entries[count] = Entry();
            return;
        }
    }
};
