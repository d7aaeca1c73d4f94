#include "Scripting/VorlaEngine/AndroidJNI/AndroidJavaRef.h"

#include <string>

#include "Platform/tarnic/TarnicClass.h"
#include "Platform/tarnic/TarnicGC.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/TarnicSystemGC.h"
#include "Scripting/VorlaEngine/AndroidJNI/AndroidJNIHelper.h"
#include "Scripting/VorlaEngine/AndroidJNI/JavaInteropText.h"
#include "Scripting/VorlaEngine/AndroidJNI/JavaTypeSwitch.h"
#include "Scripting/VorlaEngine/debug/Debug.h"

namespace VorlaEngine {

const char* const kJavaNullObjectMessage = "AndroidJavaRef: the Java object reference is null";
const char* const kJavaNullClassMessage = "AndroidJavaClassRef: the Java class reference is null";
const char* const kJavaRunnableInterface = "java/lang/Runnable";

namespace {

const char* const kClassType = "java/lang/Class";
const char* const kClassForName = "forName";
using java_interop_text::kUnsupportedTail;

bool s_DebugLogging = false;

// The Java class type's reference, kept for the process once made (an uncollectable cell).
AndroidJavaClassRef** ClassTypeCell()
{
    static AndroidJavaClassRef** s_Cell =
        static_cast<AndroidJavaClassRef**>(tarnic_gc_alloc_uncollectable(sizeof(AndroidJavaClassRef*)));
    return s_Cell;
}

using java_interop_text::Text;

JavaArguments OneNullIfNone(JavaArguments args)
{
    return args.Get() != nullptr ? args : Array<Ref<System::Object>>::New(1);
}

// The typed reads of one call or field, instance or static.
struct CallReads
{
    void* target;
    void* method;
    Ref<Array<jvalue>> values;
    bool isStatic;

#define VORLA_CALL_READ(Result, Word)                                                                                  \
    Result Word() const                                                                                                \
    {                                                                                                                  \
        return isStatic ? AndroidJNIChecked::CallStatic##Word##Method(target, method, values)                          \
                        : AndroidJNIChecked::Call##Word##Method(target, method, values);                               \
    }
    VORLA_CALL_READ(int32_t, Int)
    VORLA_CALL_READ(bool, Boolean)
    VORLA_CALL_READ(uint8_t, Byte)
    VORLA_CALL_READ(int16_t, Short)
    VORLA_CALL_READ(int64_t, Long)
    VORLA_CALL_READ(float, Float)
    VORLA_CALL_READ(double, Double)
    VORLA_CALL_READ(char16_t, Char)
    VORLA_CALL_READ(Ref<System::String>, String)
    VORLA_CALL_READ(void*, Object)
#undef VORLA_CALL_READ
};

struct FieldReads
{
    void* target;
    void* field;
    bool isStatic;

#define VORLA_FIELD_READ(Result, Word)                                                                                 \
    Result Word() const                                                                                                \
    {                                                                                                                  \
        return isStatic ? AndroidJNIChecked::GetStatic##Word##Field(target, field)                                     \
                        : AndroidJNIChecked::Get##Word##Field(target, field);                                          \
    }
    VORLA_FIELD_READ(int32_t, Int)
    VORLA_FIELD_READ(bool, Boolean)
    VORLA_FIELD_READ(uint8_t, Byte)
    VORLA_FIELD_READ(int16_t, Short)
    VORLA_FIELD_READ(int64_t, Long)
    VORLA_FIELD_READ(float, Float)
    VORLA_FIELD_READ(double, Double)
    VORLA_FIELD_READ(char16_t, Char)
    VORLA_FIELD_READ(Ref<System::String>, String)
    VORLA_FIELD_READ(void*, Object)
#undef VORLA_FIELD_READ
};

// The result type switch: primitives boxed (others give null without a Java call), strings,
// class and object references, arrays; anything else raises with the leading text.
template <class Reads> Ref<System::Object> ReadAs(TarnicClass* klass, const Reads& reads, const char* leading)
{
    Ref<System::Type> type = tarnic_type_get_object(klass);
    if (AndroidJavaReflection::IsPrimitiveType(type)) {
        switch (JavaPrimitiveOf(klass)) {
        case JavaPrimitive::Int:
            return TarnicBox(reads.Int());
        case JavaPrimitive::Boolean:
            return TarnicBox(reads.Boolean());
        case JavaPrimitive::Byte:
            return TarnicBox(reads.Byte());
        case JavaPrimitive::Short:
            return TarnicBox(reads.Short());
        case JavaPrimitive::Long:
            return TarnicBox(reads.Long());
        case JavaPrimitive::Float:
            return TarnicBox(reads.Float());
        case JavaPrimitive::Double:
            return TarnicBox(reads.Double());
        case JavaPrimitive::Char:
            return TarnicBox(reads.Char());
        case JavaPrimitive::Other:
            return nullptr;
        }
    }
    if (klass == System::String::StaticClass())
        return reads.String().Get();
    if (klass == AndroidJavaClassRef::StaticClass())
        return AndroidJavaRef::WrapLocalClass(reads.Object()).Get();
    if (klass == AndroidJavaRef::StaticClass())
        return AndroidJavaRef::WrapLocalObject(reads.Object()).Get();
    if (AndroidJavaReflection::CanAssign(TarnicTypeObject<TarnicArray>(), type)) {
        void* array = reads.Object();
        Ref<TarnicArray> result = _AndroidJNIHelper::FromJavaArray(array, klass);
        AndroidJNIChecked::DeleteLocalRef(array);
        return result.Get();
    }
    RaiseJavaError(std::string(leading) + JavaTypeName(klass) + kUnsupportedTail);
}

} // namespace

// ---- AndroidJavaRef ---------------------------------------------------------------------------

AndroidJavaRef::AndroidJavaRef(Ref<System::String> className, JavaArguments args)
{
    InitFromClassName(className, args);
}

AndroidJavaRef::AndroidJavaRef(void* jobject)
{
    if (jobject == nullptr)
        RaiseJavaError(kJavaNullObjectMessage);
    void* javaClass = AndroidJNIChecked::GetObjectClass(jobject);
    m_JavaObject = AndroidJNI::NewGlobalRef(jobject);
    m_JavaClass = AndroidJNI::NewGlobalRef(javaClass);
    AndroidJNIChecked::DeleteLocalRef(javaClass);
}

void AndroidJavaRef::InitFromClassName(Ref<System::String> className, JavaArguments args)
{
    LogDebug(Text("AndroidJavaRef: creating " + JavaText(className)));
    args = OneNullIfNone(args);
    Ref<AndroidJavaRef> classObject = FindJavaClass(className);
    try {
        m_JavaClass = AndroidJNI::NewGlobalRef(classObject->m_JavaObject);
        Ref<Array<jvalue>> values = _AndroidJNIHelper::BuildArgumentArray(args);
        try {
            void* constructor =
                _AndroidJNIHelper::LookupConstructorID(m_JavaClass, _AndroidJNIHelper::BuildSignature(args));
            void* local = AndroidJNIChecked::NewObject(m_JavaClass, constructor, values);
            m_JavaObject = AndroidJNI::NewGlobalRef(local);
            AndroidJNIChecked::DeleteLocalRef(local);
        } catch (...) {
            _AndroidJNIHelper::ReleaseArgumentArray(args, values);
            throw;
        }
        _AndroidJNIHelper::ReleaseArgumentArray(args, values);
    } catch (...) {
        classObject->Dispose();
        throw;
    }
    classObject->Dispose();
}

void AndroidJavaRef::Dispose()
{
    Dispose(true);
    System::GC::SuppressFinalize(this);
}

void AndroidJavaRef::Finalize()
{
    try {
        Dispose(true);
    } catch (...) {
        System::Object::Finalize();
        throw;
    }
    System::Object::Finalize();
}

void AndroidJavaRef::Dispose(bool)
{
    if (m_IsDisposed)
        return;
    m_IsDisposed = true;
    AndroidJNIChecked::DeleteGlobalRef(m_JavaObject);
    AndroidJNIChecked::DeleteGlobalRef(m_JavaClass);
    // Released references are not handed to Java again: later calls raise instead.
    m_JavaObject = nullptr;
    m_JavaClass = nullptr;
}

void AndroidJavaRef::CheckNotDisposed() const
{
    if (m_IsDisposed)
        RaiseJavaError(kJavaNullObjectMessage);
}

void AndroidJavaRef::LogDebug(Ref<System::String> message)
{
    if (s_DebugLogging)
        Debug::Log(Ref<System::Object>(message.Get()));
}

void AndroidJavaRef::CallMethod(Ref<System::String> methodName, JavaArguments args)
{
    CheckNotDisposed();
    args = OneNullIfNone(args);
    void* method = _AndroidJNIHelper::LookupMethodID(m_JavaClass, methodName, args, false);
    Ref<Array<jvalue>> values = _AndroidJNIHelper::BuildArgumentArray(args);
    try {
        AndroidJNIChecked::CallVoidMethod(m_JavaObject, method, values);
    } catch (...) {
        _AndroidJNIHelper::ReleaseArgumentArray(args, values);
        throw;
    }
    _AndroidJNIHelper::ReleaseArgumentArray(args, values);
}

Ref<System::Object> AndroidJavaRef::CallTyped(Ref<System::String> methodName, JavaArguments args,
                                              TarnicClass* resultClass, bool isStatic)
{
    CheckNotDisposed();
    args = OneNullIfNone(args);
    void* method =
        _AndroidJNIHelper::LookupMethodID(m_JavaClass, methodName, args, isStatic, tarnic_type_get_object(resultClass));
    Ref<Array<jvalue>> values = _AndroidJNIHelper::BuildArgumentArray(args);
    Ref<System::Object> result;
    try {
        CallReads reads{isStatic ? m_JavaClass : m_JavaObject, method, values, isStatic};
        result = ReadAs(resultClass, reads, "JNI: the call result type '");
    } catch (...) {
        _AndroidJNIHelper::ReleaseArgumentArray(args, values);
        throw;
    }
    _AndroidJNIHelper::ReleaseArgumentArray(args, values);
    return result;
}

Ref<System::Object> AndroidJavaRef::GetFieldTyped(Ref<System::String> fieldName, TarnicClass* fieldClass, bool isStatic)
{
    CheckNotDisposed();
    void* field =
        _AndroidJNIHelper::LookupFieldID(m_JavaClass, fieldName, isStatic, tarnic_type_get_object(fieldClass));
    FieldReads reads{isStatic ? m_JavaClass : m_JavaObject, field, isStatic};
    return ReadAs(fieldClass, reads, "JNI: the field type '");
}

Ref<AndroidJavaRef> AndroidJavaRef::FindJavaClass(Ref<System::String> className)
{
    std::string dotted = JavaText(className);
    for (char& c : dotted)
        if (c == '/')
            c = '.';
    JavaArguments args = Array<Ref<System::Object>>::New(1);
    (*args)[0] = Text(dotted).Get();
    return get_JavaClassType()->CallStaticMethod<Ref<AndroidJavaRef>>(tarnic_string_new(kClassForName), args);
}

Ref<AndroidJavaClassRef> AndroidJavaRef::get_JavaClassType()
{
    AndroidJavaClassRef** cell = ClassTypeCell();
    if (*cell == nullptr) {
        void* local = AndroidJNIChecked::FindClass(tarnic_string_new(kClassType));
        try {
            *cell = TarnicNew<AndroidJavaClassRef>(local);
        } catch (...) {
            AndroidJNIChecked::DeleteLocalRef(local);
            throw;
        }
        AndroidJNIChecked::DeleteLocalRef(local);
    }
    return *cell;
}

Ref<AndroidJavaRef> AndroidJavaRef::WrapLocalObject(void* localRef)
{
    Ref<AndroidJavaRef> wrapped;
    try {
        wrapped = TarnicNew<AndroidJavaRef>(localRef);
    } catch (...) {
        AndroidJNIChecked::DeleteLocalRef(localRef);
        throw;
    }
    AndroidJNIChecked::DeleteLocalRef(localRef);
    return wrapped;
}

Ref<AndroidJavaClassRef> AndroidJavaRef::WrapLocalClass(void* localRef)
{
    Ref<AndroidJavaClassRef> wrapped;
    try {
        wrapped = TarnicNew<AndroidJavaClassRef>(localRef);
    } catch (...) {
        AndroidJNIChecked::DeleteLocalRef(localRef);
        throw;
    }
    AndroidJNIChecked::DeleteLocalRef(localRef);
    return wrapped;
}

// ---- AndroidJavaClassRef, the proxies ---------------------------------------------------------

AndroidJavaClassRef::AndroidJavaClassRef(Ref<System::String> className)
{
    LogDebug(Text("AndroidJavaClassRef: finding " + JavaText(className)));
    Ref<AndroidJavaRef> found = FindJavaClass(className);
    try {
        m_JavaClass = AndroidJNI::NewGlobalRef(found->m_JavaObject);
        m_JavaObject = nullptr;
    } catch (...) {
        found->Dispose();
        throw;
    }
    found->Dispose();
}

AndroidJavaClassRef::AndroidJavaClassRef(void* jclass)
{
    if (jclass == nullptr)
        RaiseJavaError(kJavaNullClassMessage);
    m_JavaClass = AndroidJNI::NewGlobalRef(jclass);
    m_JavaObject = nullptr;
}

AndroidJavaProxy::AndroidJavaProxy(Ref<System::String> javaInterface)
{
    m_JavaInterface = TarnicNew<AndroidJavaClassRef>(javaInterface);
}

AndroidJavaProxy::AndroidJavaProxy(Ref<AndroidJavaClassRef> javaInterface)
{
    m_JavaInterface = javaInterface;
}

AndroidRunnableProxy::AndroidRunnableProxy(Ref<AndroidRunnableCallback> runnable)
    : AndroidJavaProxy(tarnic_string_new(kJavaRunnableInterface))
{
    m_Runnable = runnable;
}

AndroidRunnableProxy::AndroidRunnableProxy(Ref<AndroidJavaClassRef> javaInterface,
                                           Ref<AndroidRunnableCallback> runnable)
    : AndroidJavaProxy(javaInterface)
{
    m_Runnable = runnable;
}

} // namespace VorlaEngine

using namespace VorlaEngine;

TARNIC_DEFINE_CLASS(VorlaEngine::AndroidJavaRef, "VorlaEngine", "AndroidJavaRef", [](TarnicClassBuilder& b) {
    b.Field("m_IsDisposed", &AndroidJavaRef::m_IsDisposed, kTarnicFieldPrivate);
    b.Field("m_JavaObject", &AndroidJavaRef::m_JavaObject, kTarnicFieldPrivate);
    b.Field("m_JavaClass", &AndroidJavaRef::m_JavaClass, kTarnicFieldPrivate);
    TARNIC_IMPLEMENTS(b, AndroidJavaRef, System::IDisposable);
    b.Finalizer();
})
TARNIC_DEFINE_CLASS(VorlaEngine::AndroidJavaClassRef, "VorlaEngine", "AndroidJavaClassRef", TarnicNoMembers)
TARNIC_DEFINE_CLASS(VorlaEngine::AndroidJavaProxy, "VorlaEngine", "AndroidJavaProxy",
                    [](TarnicClassBuilder& b) { b.Field("m_JavaInterface", &AndroidJavaProxy::m_JavaInterface); })
TARNIC_DEFINE_CLASS(VorlaEngine::AndroidRunnableProxy, "VorlaEngine", "AndroidRunnableProxy",
                    [](TarnicClassBuilder& b) {
                        b.Field("m_Runnable", &AndroidRunnableProxy::m_Runnable, kTarnicFieldPrivate);
                    })
TARNIC_DEFINE_DELEGATE(VorlaEngine::AndroidRunnableCallback, "VorlaEngine", "AndroidRunnableCallback")
