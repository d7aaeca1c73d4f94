// The scripts' Java references: AndroidJavaRef (global references to a Java object and its
// class, with calls and field reads converted by the requested result type),
// AndroidJavaClassRef (a class only), AndroidJavaProxy (the base of managed objects that
// implement a Java interface), AndroidRunnableProxy and the AndroidRunnableCallback delegate.
#pragma once

#include <type_traits>

#include "Platform/tarnic/TarnicBox.h"
#include "Platform/tarnic/TarnicRuntime.h"
#include "Platform/tarnic/collections/TarnicEnumerable.h"
#include "Platform/tarnic/delegates/TarnicDelegate.h"

namespace VorlaEngine {

class AndroidJavaClassRef;
typedef Ref<Array<Ref<System::Object>>> JavaArguments;

// The boxed result of a typed call or read as T: primitives unboxed (a null box gives the
// default), references by a type-tested cast.
template <class T> struct JavaResult
{
    static T From(TarnicObject* boxed) { return boxed == nullptr ? T{} : TarnicUnbox<T>(boxed); }
};
template <class U> struct JavaResult<Ref<U>>
{
    static Ref<U> From(TarnicObject* boxed) { return TarnicCast<U>(boxed); }
};

class AndroidJavaRef : public System::Object, public virtual System::IDisposable
{
    TARNIC_CLASS_WITH_CTORS(AndroidJavaRef, System::Object)
    AndroidJavaRef(Ref<System::String> className, JavaArguments args);
    explicit AndroidJavaRef(void* jobject);
    AndroidJavaRef() = default;

    void Dispose() override;
    void Finalize() override;
    virtual void Dispose(bool disposing);

    void CallMethod(Ref<System::String> methodName, JavaArguments args);
    template <class T> T CallMethod(Ref<System::String> methodName, JavaArguments args)
    {
        return JavaResult<T>::From(CallTyped(methodName, args, TarnicClassOf<T>::Get(), false).Get());
    }
    template <class T> T CallStaticMethod(Ref<System::String> methodName, JavaArguments args)
    {
        return JavaResult<T>::From(CallTyped(methodName, args, TarnicClassOf<T>::Get(), true).Get());
    }
    template <class T> T GetFieldValue(Ref<System::String> fieldName)
    {
        return JavaResult<T>::From(GetFieldTyped(fieldName, TarnicClassOf<T>::Get(), false).Get());
    }
    template <class T> T GetStaticFieldValue(Ref<System::String> fieldName)
    {
        return JavaResult<T>::From(GetFieldTyped(fieldName, TarnicClassOf<T>::Get(), true).Get());
    }

    void* GetRawObject() const { return m_JavaObject; }
    void* GetRawClass() const { return m_JavaClass; }
    void* get_RawObject() const { return m_JavaObject; }
    void* get_RawClass() const { return m_JavaClass; }

    static Ref<AndroidJavaRef> FindJavaClass(Ref<System::String> className);
    static Ref<AndroidJavaClassRef> get_JavaClassType();
    static Ref<AndroidJavaRef> WrapLocalObject(void* localRef);
    static Ref<AndroidJavaClassRef> WrapLocalClass(void* localRef);

    // The typed call and read behind the generic members: a boxed primitive, a reference,
    // or null.
    Ref<System::Object> CallTyped(Ref<System::String> methodName, JavaArguments args, TarnicClass* resultClass,
                                  bool isStatic);
    Ref<System::Object> GetFieldTyped(Ref<System::String> fieldName, TarnicClass* fieldClass, bool isStatic);

    bool m_IsDisposed;
    void* m_JavaObject;
    void* m_JavaClass;

protected:
    void LogDebug(Ref<System::String> message);
    void InitFromClassName(Ref<System::String> className, JavaArguments args);
    // A call through a disposed object: its references were released.
    void CheckNotDisposed() const;
};

class AndroidJavaClassRef : public AndroidJavaRef
{
    TARNIC_CLASS_WITH_CTORS(AndroidJavaClassRef, AndroidJavaRef)
    explicit AndroidJavaClassRef(Ref<System::String> className);
    explicit AndroidJavaClassRef(void* jclass);
    AndroidJavaClassRef() = default;
};

class AndroidJavaProxy : public System::Object
{
    TARNIC_CLASS_WITH_CTORS(AndroidJavaProxy, System::Object)
    explicit AndroidJavaProxy(Ref<System::String> javaInterface);
    explicit AndroidJavaProxy(Ref<AndroidJavaClassRef> javaInterface);

    Ref<AndroidJavaClassRef> m_JavaInterface;
};

class AndroidRunnableCallback : public System::DelegateOf<void()>
{
    TARNIC_DELEGATE(AndroidRunnableCallback, void())
};

class AndroidRunnableProxy : public AndroidJavaProxy
{
    TARNIC_CLASS_WITH_CTORS(AndroidRunnableProxy, AndroidJavaProxy)
    explicit AndroidRunnableProxy(Ref<AndroidRunnableCallback> runnable);
    AndroidRunnableProxy(Ref<AndroidJavaClassRef> javaInterface, Ref<AndroidRunnableCallback> runnable);

    Ref<AndroidRunnableCallback> m_Runnable;
};

// The literals the references share with the helper.
extern const char* const kJavaNullObjectMessage;
extern const char* const kJavaNullClassMessage;
extern const char* const kJavaRunnableInterface; // "java/lang/Runnable"

} // namespace VorlaEngine
