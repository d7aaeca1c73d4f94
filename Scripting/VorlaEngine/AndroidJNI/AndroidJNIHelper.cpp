#include "Scripting/VorlaEngine/AndroidJNI/AndroidJNIHelper.h"

#include <string>

#include "Platform/tarnic/TarnicClass.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Scripting/VorlaEngine/AndroidJNI/JavaInteropText.h"
#include "Scripting/VorlaEngine/AndroidJNI/JavaTypeSwitch.h"

namespace VorlaEngine {

namespace {

// The Java names this layer passes.
const char* const kGenericObjectSignature = "Ljava/lang/Object;";
const char* const kRootObjectClass = "java/lang/Object";
const char* const kStringClass = "java/lang/String";
const char* const kConstructorName = "<init>";
const char* const kThrowableClass = "java/lang/Throwable";
const char* const kStackTraceClass = "android/util/Log";
const char* const kReflectionClass = "com/vorla/jni/ReflectionHelper";

using java_interop_text::kUnsupportedTail;

void* s_Reflection[5]; // support class (global), constructor, method, field and proxy lookups
bool s_ReflectionStarted = false;

Ref<System::String> Text(const char* utf8)
{
    return tarnic_string_new(utf8);
}

using java_interop_text::Text;

Ref<Array<jvalue>> NoValues()
{
    return Array<jvalue>::New(0);
}

// The object-signature form of a Java class name.
Ref<System::String> ObjectSignature(Ref<System::String> name)
{
    return Text("L" + JavaText(name) + ";");
}

// Runs the support class's static initialisation once, on the first use.
void StartReflection()
{
    if (s_ReflectionStarted)
        return;
    s_ReflectionStarted = true;
    void* local = AndroidJNIChecked::FindClass(Text(kReflectionClass));
    s_Reflection[0] = AndroidJNI::NewGlobalRef(local);
    AndroidJNIChecked::DeleteLocalRef(local);
    struct Lookup
    {
        const char* name;
        const char* signature;
    };
    static const Lookup kLookups[] = {
        {"getConstructorID", "(Ljava/lang/Class;Ljava/lang/String;)Ljava/lang/reflect/Constructor;"},
        {"getMethodID", "(Ljava/lang/Class;Ljava/lang/String;Ljava/lang/String;Z)Ljava/lang/reflect/Method;"},
        {"getFieldID", "(Ljava/lang/Class;Ljava/lang/String;Ljava/lang/String;Z)Ljava/lang/reflect/Field;"},
        {"newProxyInstance", "(ILjava/lang/Class;)Ljava/lang/Object;"},
    };
    for (int i = 0; i < 4; ++i)
        s_Reflection[i + 1] = AndroidJavaReflection::LookupStaticMethod(Text(kReflectionClass), Text(kLookups[i].name),
                                                                        Text(kLookups[i].signature));
}

// Reflection first; when that raises, the direct lookup, and its zero rethrows the first error.
template <class Find, class Direct> void* LookupMember(Find find, Direct direct)
{
    void* reflected = nullptr;
    void* result = nullptr;
    try {
        try {
            result = find(reflected);
        } catch (const TarnicExceptionWrapper&) {
            result = direct();
            if (result == nullptr)
                throw;
        }
    } catch (...) {
        AndroidJNIChecked::DeleteLocalRef(reflected);
        throw;
    }
    AndroidJNIChecked::DeleteLocalRef(reflected);
    return result;
}

// The first call of a Java string method on the support class's lookup arguments.
void* CallSupport(int lookup, Ref<Array<jvalue>> values, int stringCount)
{
    void* result = nullptr;
    try {
        result = AndroidJNIChecked::CallStaticObjectMethod(s_Reflection[0], s_Reflection[lookup], values);
    } catch (...) {
        for (int i = 1; i <= stringCount; ++i)
            AndroidJNIChecked::DeleteLocalRef((*values)[i].l);
        throw;
    }
    for (int i = 1; i <= stringCount; ++i)
        AndroidJNIChecked::DeleteLocalRef((*values)[i].l);
    return result;
}

// Runs a raw call, then turns a pending Java exception into AndroidJavaError, also when the
// call itself raised.
template <class F> auto Checked(F call) -> decltype(call())
{
    typedef decltype(call()) Result;
    if constexpr (std::is_void_v<Result>) {
        try {
            call();
        } catch (...) {
            AndroidJNIChecked::ThrowPendingJavaException();
            throw;
        }
        AndroidJNIChecked::ThrowPendingJavaException();
    } else {
        Result result{};
        try {
            result = call();
        } catch (...) {
            AndroidJNIChecked::ThrowPendingJavaException();
            throw;
        }
        AndroidJNIChecked::ThrowPendingJavaException();
        return result;
    }
}

} // namespace

// ---- AndroidJNIChecked ------------------------------------------------------------------------

#define VORLA_JNI_DEFINE(Result, Name, Params, Args)                                                                   \
    Result AndroidJNIChecked::Name Params                                                                              \
    {                                                                                                                  \
        return Checked([&] { return AndroidJNI::Name Args; });                                                         \
    }
VORLA_JNI_CHECKED(VORLA_JNI_DEFINE)
#undef VORLA_JNI_DEFINE

void AndroidJNIChecked::ThrowPendingJavaException()
{
    void* throwable = AndroidJNI::ExceptionOccurred();
    if (throwable == nullptr)
        return;
    AndroidJNI::ExceptionClear();
    void* messageClass = AndroidJNI::FindClass(Text(kThrowableClass));
    void* traceClass = AndroidJNI::FindClass(Text(kStackTraceClass));
    try {
        void* toString = AndroidJNI::GetMethodID(messageClass, Text("toString"), Text("()Ljava/lang/String;"));
        void* traceOf = AndroidJNI::GetStaticMethodID(traceClass, Text("getStackTraceString"),
                                                      Text("(Ljava/lang/Throwable;)Ljava/lang/String;"));
        Ref<System::String> message = AndroidJNI::CallStringMethod(throwable, toString, NoValues());
        Ref<Array<jvalue>> values = Array<jvalue>::New(1);
        (*values)[0].l = throwable;
        Ref<System::String> trace = AndroidJNI::CallStaticStringMethod(traceClass, traceOf, values);
        tarnic_codegen_raise_exception(TarnicNew<AndroidJavaError>(message, trace));
    } catch (...) {
        DeleteLocalRef(throwable);
        DeleteLocalRef(messageClass);
        DeleteLocalRef(traceClass);
        throw;
    }
}

void AndroidJNIChecked::DeleteLocalRef(void* obj)
{
    if (obj != nullptr)
        AndroidJNI::DeleteLocalRef(obj);
}

void AndroidJNIChecked::DeleteGlobalRef(void* obj)
{
    if (obj != nullptr)
        AndroidJNI::DeleteGlobalRef(obj);
}

// ---- AndroidJavaError -------------------------------------------------------------------------

AndroidJavaError::AndroidJavaError(Ref<System::String> message, Ref<System::String> javaStackTrace)
    : System::Exception(message)
{
    m_JavaStackTrace = javaStackTrace;
}

Ref<System::String> AndroidJavaError::get_StackTrace()
{
    return Text(JavaText(m_JavaStackTrace) + JavaText(System::Exception::get_StackTrace()));
}

// ---- _AndroidJNIHelper ------------------------------------------------------------------------

Ref<Array<jvalue>> _AndroidJNIHelper::BuildArgumentArray(JavaArguments args)
{
    Ref<Array<jvalue>> values = Array<jvalue>::New(args->get_Length());
    for (int32_t i = 0; i < args->get_Length(); ++i) {
        Ref<System::Object> argument = (*args)[i];
        jvalue& value = (*values)[i];
        if (argument.Get() == nullptr) {
            value.l = nullptr;
            continue;
        }
        TarnicClass* klass = argument->GetClass();
        if (AndroidJavaReflection::IsPrimitiveType(tarnic_type_get_object(klass))) {
            void* data = tarnic_object_unbox(argument.Get());
            switch (JavaPrimitiveOf(klass)) {
            case JavaPrimitive::Int:
                value.i = *static_cast<int32_t*>(data);
                break;
            case JavaPrimitive::Boolean:
                value.z = *static_cast<bool*>(data);
                break;
            case JavaPrimitive::Byte:
                value.b = *static_cast<uint8_t*>(data);
                break;
            case JavaPrimitive::Short:
                value.s = *static_cast<int16_t*>(data);
                break;
            case JavaPrimitive::Long:
                value.j = *static_cast<int64_t*>(data);
                break;
            case JavaPrimitive::Float:
                value.f = *static_cast<float*>(data);
                break;
            case JavaPrimitive::Double:
                value.d = *static_cast<double*>(data);
                break;
            case JavaPrimitive::Char:
                value.c = *static_cast<char16_t*>(data);
                break;
            case JavaPrimitive::Other:
                break; // signed bytes, unsigned and native integers stay zero
            }
        } else if (klass == System::String::StaticClass()) {
            value.l = AndroidJNIChecked::NewStringUTF(TarnicCast<System::String>(argument.Get()));
        } else if (auto* classRef = TarnicIsInst<AndroidJavaClassRef>(argument.Get())) {
            value.l = classRef->m_JavaClass;
        } else if (auto* objectRef = TarnicIsInst<AndroidJavaRef>(argument.Get())) {
            value.l = objectRef->m_JavaObject;
        } else if (auto* array = TarnicIsInst<TarnicArray>(argument.Get())) {
            value.l = ToJavaArray(array);
        } else if (auto* proxy = TarnicIsInst<AndroidJavaProxy>(argument.Get())) {
            value.l = AndroidJNI::CreateJavaProxy(proxy);
        } else if (klass == AndroidRunnableCallback::StaticClass()) {
            value.l = WrapRunnable(TarnicCast<AndroidRunnableCallback>(argument.Get()));
        } else {
            RaiseJavaError("JNI: the argument type '" + JavaTypeName(klass) + kUnsupportedTail);
        }
    }
    return values;
}

void _AndroidJNIHelper::ReleaseArgumentArray(JavaArguments args, Ref<Array<jvalue>> jniArgs)
{
    for (int32_t i = 0; i < args->get_Length(); ++i) {
        Ref<System::Object> argument = (*args)[i];
        if (argument.Get() == nullptr)
            continue;
        TarnicClass* klass = argument->GetClass();
        if (klass == System::String::StaticClass() || klass == AndroidRunnableCallback::StaticClass() ||
            TarnicIsInst<AndroidJavaProxy>(argument.Get()) != nullptr ||
            TarnicIsInst<TarnicArray>(argument.Get()) != nullptr)
            AndroidJNIChecked::DeleteLocalRef((*jniArgs)[i].l);
    }
}

Ref<System::String> _AndroidJNIHelper::BuildSignature(Ref<System::Object> obj)
{
    if (obj.Get() == nullptr)
        return Text(kGenericObjectSignature);
    System::Type* asType = TarnicIsInst<System::Type>(obj.Get());
    Ref<System::Type> type = asType != nullptr ? asType : tarnic_object_get_type(obj.Get());
    TarnicClass* klass = type->GetClassRecord();
    if (AndroidJavaReflection::IsPrimitiveType(type)) {
        static const char* const kPrimitive[] = {"I", "Z", "B", "S", "J", "F", "D", "C", ""};
        return Text(kPrimitive[static_cast<int>(JavaPrimitiveOf(klass))]);
    }
    if (klass == System::String::StaticClass())
        return Text("Ljava/lang/String;");
    if (auto* proxy = TarnicIsInst<AndroidJavaProxy>(obj.Get())) {
        Ref<AndroidJavaRef> javaInterface = TarnicNew<AndroidJavaRef>(proxy->m_JavaInterface->m_JavaClass);
        return ObjectSignature(
            javaInterface->CallMethod<Ref<System::String>>(Text("getName"), Array<Ref<System::Object>>::New(0)));
    }
    if (klass == AndroidRunnableCallback::StaticClass())
        return Text(std::string("L") + kJavaRunnableInterface + ";");
    if (klass == AndroidJavaClassRef::StaticClass())
        return Text("Ljava/lang/Class;");
    if (klass == AndroidJavaRef::StaticClass()) {
        if (obj.Get() == type.Get())
            return Text(kGenericObjectSignature);
        Ref<AndroidJavaRef> ref = TarnicCast<AndroidJavaRef>(obj.Get());
        Ref<AndroidJavaRef> classObject =
            ref->CallMethod<Ref<AndroidJavaRef>>(Text("getClass"), Array<Ref<System::Object>>::New(0));
        Ref<System::String> signature;
        try {
            signature = ObjectSignature(
                classObject->CallMethod<Ref<System::String>>(Text("getName"), Array<Ref<System::Object>>::New(0)));
        } catch (...) {
            if (classObject.Get() != nullptr)
                classObject->Dispose();
            throw;
        }
        if (classObject.Get() != nullptr)
            classObject->Dispose();
        return signature;
    }
    if (AndroidJavaReflection::CanAssign(TarnicTypeObject<TarnicArray>(), type)) {
        // Arrays are one-dimensional here: the element's signature after "[".
        return Text("[" + JavaText(BuildSignature(Ref<System::Object>(type->GetElementType().Get()))));
    }
    RaiseJavaError("JNI: no signature for the type '" + JavaTypeName(klass) + "' (value '" + JavaText(obj->ToString()) +
                   "', " + (obj.Get() == type.Get() ? "a type" : "an instance") + kUnsupportedTail);
}

Ref<System::String> _AndroidJNIHelper::BuildSignature(JavaArguments args)
{
    std::string signature = "(";
    for (int32_t i = 0; i < args->get_Length(); ++i)
        signature += JavaText(BuildSignature((*args)[i]));
    return Text(signature + ")V");
}

Ref<System::String> _AndroidJNIHelper::BuildSignature(JavaArguments args, Ref<System::Type> resultType)
{
    std::string signature = "(";
    for (int32_t i = 0; i < args->get_Length(); ++i)
        signature += JavaText(BuildSignature((*args)[i]));
    return Text(signature + ")" + JavaText(BuildSignature(Ref<System::Object>(resultType.Get()))));
}

void* _AndroidJNIHelper::LookupConstructorID(void* javaClass, Ref<System::String> signature)
{
    return LookupMember(
        [&](void*& reflected) {
            reflected = AndroidJavaReflection::FindConstructorMember(javaClass, signature);
            return AndroidJNIChecked::FromReflectedMethod(reflected);
        },
        [&] { return AndroidJNIChecked::GetMethodID(javaClass, Text(kConstructorName), signature); });
}

void* _AndroidJNIHelper::LookupConstructorID(void* javaClass, JavaArguments args)
{
    return LookupConstructorID(javaClass, BuildSignature(args));
}

void* _AndroidJNIHelper::LookupMethodID(void* javaClass, Ref<System::String> methodName, Ref<System::String> signature,
                                        bool isStatic)
{
    return LookupMember(
        [&](void*& reflected) {
            reflected = AndroidJavaReflection::FindMethodMember(javaClass, methodName, signature, isStatic);
            return AndroidJNIChecked::FromReflectedMethod(reflected);
        },
        [&] { return LookupMethodIDDirect(javaClass, methodName, signature, isStatic); });
}

void* _AndroidJNIHelper::LookupMethodID(void* javaClass, Ref<System::String> methodName, JavaArguments args,
                                        bool isStatic)
{
    return LookupMethodID(javaClass, methodName, BuildSignature(args), isStatic);
}

void* _AndroidJNIHelper::LookupMethodID(void* javaClass, Ref<System::String> methodName, JavaArguments args,
                                        bool isStatic, Ref<System::Type> resultType)
{
    return LookupMethodID(javaClass, methodName, BuildSignature(args, resultType), isStatic);
}

void* _AndroidJNIHelper::LookupMethodIDDirect(void* javaClass, Ref<System::String> methodName,
                                              Ref<System::String> signature, bool isStatic)
{
    try {
        return isStatic ? AndroidJNIChecked::GetStaticMethodID(javaClass, methodName, signature)
                        : AndroidJNIChecked::GetMethodID(javaClass, methodName, signature);
    } catch (const TarnicExceptionWrapper&) {
        return nullptr;
    }
}

void* _AndroidJNIHelper::LookupFieldID(void* javaClass, Ref<System::String> fieldName, Ref<System::String> signature,
                                       bool isStatic)
{
    return LookupMember(
        [&](void*& reflected) {
            reflected = AndroidJavaReflection::FindFieldMember(javaClass, fieldName, signature, isStatic);
            return AndroidJNIChecked::FromReflectedField(reflected);
        },
        [&] {
            return isStatic ? AndroidJNIChecked::GetStaticFieldID(javaClass, fieldName, signature)
                            : AndroidJNIChecked::GetFieldID(javaClass, fieldName, signature);
        });
}

void* _AndroidJNIHelper::LookupFieldID(void* javaClass, Ref<System::String> fieldName, bool isStatic,
                                       Ref<System::Type> fieldType)
{
    return LookupFieldID(javaClass, fieldName, BuildSignature(Ref<System::Object>(fieldType.Get())), isStatic);
}

void* _AndroidJNIHelper::ToJavaArray(Ref<TarnicArray> array)
{
    TarnicClass* element = array->GetClass()->m_ElementClass;
    if (AndroidJavaReflection::IsPrimitiveType(tarnic_type_get_object(element))) {
        switch (JavaPrimitiveOf(element)) {
        case JavaPrimitive::Int:
            return AndroidJNIChecked::ToIntArray(TarnicCast<Array<int32_t>>(array.Get()));
        case JavaPrimitive::Boolean:
            return AndroidJNIChecked::ToBooleanArray(TarnicCast<Array<bool>>(array.Get()));
        case JavaPrimitive::Byte:
            return AndroidJNIChecked::ToByteArray(TarnicCast<Array<uint8_t>>(array.Get()));
        case JavaPrimitive::Short:
            return AndroidJNIChecked::ToShortArray(TarnicCast<Array<int16_t>>(array.Get()));
        case JavaPrimitive::Long:
            return AndroidJNIChecked::ToLongArray(TarnicCast<Array<int64_t>>(array.Get()));
        case JavaPrimitive::Float:
            return AndroidJNIChecked::ToFloatArray(TarnicCast<Array<float>>(array.Get()));
        case JavaPrimitive::Double:
            return AndroidJNIChecked::ToDoubleArray(TarnicCast<Array<double>>(array.Get()));
        case JavaPrimitive::Char:
            return AndroidJNIChecked::ToCharArray(TarnicCast<Array<char16_t>>(array.Get()));
        case JavaPrimitive::Other:
            return nullptr;
        }
    }
    if (element == System::String::StaticClass()) {
        Ref<Array<Ref<System::String>>> strings = TarnicCast<Array<Ref<System::String>>>(array.Get());
        void* stringClass = AndroidJNIChecked::FindClass(Text(kStringClass));
        void* result = AndroidJNI::NewObjectArray(strings->get_Length(), stringClass, nullptr);
        for (int32_t i = 0; i < strings->get_Length(); ++i) {
            void* text = AndroidJNIChecked::NewStringUTF((*strings)[i]);
            AndroidJNI::SetObjectArrayElement(result, i, text);
            AndroidJNIChecked::DeleteLocalRef(text);
        }
        AndroidJNIChecked::DeleteLocalRef(stringClass);
        return result;
    }
    if (element == AndroidJavaRef::StaticClass()) {
        Ref<Array<Ref<AndroidJavaRef>>> refs = TarnicCast<Array<Ref<AndroidJavaRef>>>(array.Get());
        Ref<Array<void*>> objects = Array<void*>::New(refs->get_Length());
        void* fallback = AndroidJNIChecked::FindClass(Text(kRootObjectClass));
        void* elementClass = nullptr;
        for (int32_t i = 0; i < refs->get_Length(); ++i) {
            Ref<AndroidJavaRef> ref = (*refs)[i];
            if (ref.Get() == nullptr) {
                (*objects)[i] = nullptr;
                continue;
            }
            (*objects)[i] = ref->m_JavaObject;
            if (ref->m_JavaClass != elementClass)
                elementClass = elementClass == nullptr ? ref->m_JavaClass : fallback;
        }
        void* result = AndroidJNIChecked::ToObjectArray(objects, elementClass);
        AndroidJNIChecked::DeleteLocalRef(fallback);
        return result;
    }
    RaiseJavaError("JNI: ToJavaArray of the element type '" + JavaTypeName(element) + kUnsupportedTail);
}

Ref<TarnicArray> _AndroidJNIHelper::FromJavaArray(void* array, TarnicClass* arrayClass)
{
    TarnicClass* element = arrayClass->m_ElementClass;
    if (AndroidJavaReflection::IsPrimitiveType(tarnic_type_get_object(element))) {
        switch (JavaPrimitiveOf(element)) {
        case JavaPrimitive::Int:
            return AndroidJNIChecked::FromIntArray(array).Get();
        case JavaPrimitive::Boolean:
            return AndroidJNIChecked::FromBooleanArray(array).Get();
        case JavaPrimitive::Byte:
            return AndroidJNIChecked::FromByteArray(array).Get();
        case JavaPrimitive::Short:
            return AndroidJNIChecked::FromShortArray(array).Get();
        case JavaPrimitive::Long:
            return AndroidJNIChecked::FromLongArray(array).Get();
        case JavaPrimitive::Float:
            return AndroidJNIChecked::FromFloatArray(array).Get();
        case JavaPrimitive::Double:
            return AndroidJNIChecked::FromDoubleArray(array).Get();
        case JavaPrimitive::Char:
            return AndroidJNIChecked::FromCharArray(array).Get();
        case JavaPrimitive::Other:
            return nullptr;
        }
    }
    if (element == System::String::StaticClass()) {
        const int32_t length = AndroidJNIChecked::GetArrayLength(array);
        Ref<Array<Ref<System::String>>> strings = Array<Ref<System::String>>::New(length);
        for (int32_t i = 0; i < length; ++i) {
            void* text = AndroidJNI::GetObjectArrayElement(array, i);
            (*strings)[i] = AndroidJNIChecked::GetStringUTFChars(text);
            AndroidJNIChecked::DeleteLocalRef(text);
        }
        return strings.Get();
    }
    if (element == AndroidJavaRef::StaticClass()) {
        const int32_t length = AndroidJNIChecked::GetArrayLength(array);
        Ref<Array<Ref<AndroidJavaRef>>> refs = Array<Ref<AndroidJavaRef>>::New(length);
        for (int32_t i = 0; i < length; ++i) {
            void* object = AndroidJNI::GetObjectArrayElement(array, i);
            (*refs)[i] = TarnicNew<AndroidJavaRef>(object);
            AndroidJNIChecked::DeleteLocalRef(object);
        }
        return refs.Get();
    }
    RaiseJavaError("JNI: FromJavaArray of the element type '" + JavaTypeName(element) + kUnsupportedTail);
}

void* _AndroidJNIHelper::WrapRunnable(Ref<AndroidRunnableCallback> runnable)
{
    return AndroidJNI::CreateJavaProxy(TarnicNew<AndroidRunnableProxy>(runnable));
}

// ---- AndroidJNIHelper -------------------------------------------------------------------------

Ref<Array<jvalue>> AndroidJNIHelper::BuildArgumentArray(JavaArguments args)
{
    return _AndroidJNIHelper::BuildArgumentArray(args);
}

void AndroidJNIHelper::ReleaseArgumentArray(JavaArguments args, Ref<Array<jvalue>> jniArgs)
{
    _AndroidJNIHelper::ReleaseArgumentArray(args, jniArgs);
}

void* AndroidJNIHelper::LookupConstructorID(void* javaClass, Ref<System::String> signature)
{
    return _AndroidJNIHelper::LookupConstructorID(javaClass, signature);
}

void* AndroidJNIHelper::LookupConstructorID(void* javaClass, JavaArguments args)
{
    return _AndroidJNIHelper::LookupConstructorID(javaClass, args);
}

void* AndroidJNIHelper::LookupMethodID(void* javaClass, Ref<System::String> methodName, Ref<System::String> signature,
                                       bool isStatic)
{
    return _AndroidJNIHelper::LookupMethodID(javaClass, methodName, signature, isStatic);
}

void* AndroidJNIHelper::LookupMethodID(void* javaClass, Ref<System::String> methodName, JavaArguments args,
                                       bool isStatic)
{
    return _AndroidJNIHelper::LookupMethodID(javaClass, methodName, args, isStatic);
}

void* AndroidJNIHelper::LookupFieldID(void* javaClass, Ref<System::String> fieldName, Ref<System::String> signature,
                                      bool isStatic)
{
    return _AndroidJNIHelper::LookupFieldID(javaClass, fieldName, signature, isStatic);
}

void* AndroidJNIHelper::WrapRunnable(Ref<AndroidRunnableCallback> runnable)
{
    return _AndroidJNIHelper::WrapRunnable(runnable);
}

void* AndroidJNIHelper::CreateJavaProxy(Ref<AndroidJavaProxy> proxy)
{
    return AndroidJNI::CreateJavaProxy(proxy);
}

void* AndroidJNIHelper::CreateJavaProxy(Ref<AndroidRunnableCallback> runnable)
{
    // The runnable interface is held by a class reference made from the lookup's answer, so
    // that a missing class gives a zero proxy rather than the null-class exception.
    Ref<AndroidJavaClassRef> javaInterface = TarnicNew<AndroidJavaClassRef>();
    void* local = AndroidJNIChecked::FindClass(Text(kJavaRunnableInterface));
    javaInterface->m_JavaClass = AndroidJNI::NewGlobalRef(local);
    AndroidJNIChecked::DeleteLocalRef(local);
    return AndroidJNI::CreateJavaProxy(TarnicNew<AndroidRunnableProxy>(javaInterface, runnable));
}

// ---- AndroidJavaReflection --------------------------------------------------------------------

bool AndroidJavaReflection::IsPrimitiveType(Ref<System::Type> type)
{
    StartReflection();
    return type->get_IsPrimitive();
}

bool AndroidJavaReflection::CanAssign(Ref<System::Type> to, Ref<System::Type> from)
{
    StartReflection();
    return to->IsAssignableFrom(from);
}

void* AndroidJavaReflection::LookupStaticMethod(Ref<System::String> className, Ref<System::String> methodName,
                                                Ref<System::String> signature)
{
    void* javaClass = AndroidJNIChecked::FindClass(className);
    void* method = nullptr;
    try {
        method = AndroidJNIChecked::GetStaticMethodID(javaClass, methodName, signature);
    } catch (...) {
        AndroidJNIChecked::DeleteLocalRef(javaClass);
        throw;
    }
    AndroidJNIChecked::DeleteLocalRef(javaClass);
    return method;
}

void* AndroidJavaReflection::FindConstructorMember(void* javaClass, Ref<System::String> signature)
{
    StartReflection();
    Ref<Array<jvalue>> values = Array<jvalue>::New(2);
    (*values)[0].l = javaClass;
    (*values)[1].l = AndroidJNIChecked::NewStringUTF(signature);
    return CallSupport(1, values, 1);
}

void* AndroidJavaReflection::FindMethodMember(void* javaClass, Ref<System::String> methodName,
                                              Ref<System::String> signature, bool isStatic)
{
    StartReflection();
    Ref<Array<jvalue>> values = Array<jvalue>::New(4);
    (*values)[0].l = javaClass;
    (*values)[1].l = AndroidJNIChecked::NewStringUTF(methodName);
    (*values)[2].l = AndroidJNIChecked::NewStringUTF(signature);
    (*values)[3].z = isStatic;
    return CallSupport(2, values, 2);
}

void* AndroidJavaReflection::FindFieldMember(void* javaClass, Ref<System::String> fieldName,
                                             Ref<System::String> signature, bool isStatic)
{
    StartReflection();
    Ref<Array<jvalue>> values = Array<jvalue>::New(4);
    (*values)[0].l = javaClass;
    (*values)[1].l = AndroidJNIChecked::NewStringUTF(fieldName);
    (*values)[2].l = AndroidJNIChecked::NewStringUTF(signature);
    (*values)[3].z = isStatic;
    return CallSupport(3, values, 2);
}

} // namespace VorlaEngine

using namespace VorlaEngine;

TARNIC_DEFINE_CLASS(VorlaEngine::AndroidJNIChecked, "VorlaEngine", "AndroidJNIChecked", TarnicNoMembers)
TARNIC_DEFINE_CLASS(VorlaEngine::AndroidJavaError, "VorlaEngine", "AndroidJavaError", [](TarnicClassBuilder& b) {
    b.Field("m_JavaStackTrace", &AndroidJavaError::m_JavaStackTrace, kTarnicFieldPrivate);
    b.VirtualMethod<&AndroidJavaError::get_StackTrace>("get_StackTrace");
})
TARNIC_DEFINE_CLASS(VorlaEngine::_AndroidJNIHelper, "VorlaEngine", "_AndroidJNIHelper", TarnicNoMembers)
TARNIC_DEFINE_CLASS(VorlaEngine::AndroidJNIHelper, "VorlaEngine", "AndroidJNIHelper", TarnicNoMembers)
TARNIC_DEFINE_CLASS(VorlaEngine::AndroidJavaReflection, "VorlaEngine", "AndroidJavaReflection", TarnicNoMembers)
