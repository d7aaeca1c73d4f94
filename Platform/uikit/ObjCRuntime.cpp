#include "Platform/uikit/ObjCRuntime.h"

#include <map>
#include <memory>

#include "Platform/uikit/Foundation.h"

struct ObjCMethod
{
    IMP implementation = nullptr;
    std::string types;
};

struct ObjCClass
{
    std::string name;
    ObjCClass* superclass = nullptr;
    ObjCAllocator allocator = nullptr;
    std::map<std::string, ObjCMethod, std::less<>> methods;
    std::map<std::string, std::pair<ClassIMP, std::string>, std::less<>> classMethods;
};

namespace {

std::map<std::string, std::unique_ptr<ObjCClass>, std::less<>>& ClassTable()
{
    static auto* table = new std::map<std::string, std::unique_ptr<ObjCClass>, std::less<>>();
    return *table;
}

const ObjCMethod* FindMethod(const ObjCClass* cls, const char* selector)
{
    for (; cls != nullptr; cls = cls->superclass) {
        auto found = cls->methods.find(selector);
        if (found != cls->methods.end())
            return &found->second;
    }
    return nullptr;
}

const std::pair<ClassIMP, std::string>* FindClassMethod(const ObjCClass* cls, const char* selector)
{
    for (; cls != nullptr; cls = cls->superclass) {
        auto found = cls->classMethods.find(selector);
        if (found != cls->classMethods.end())
            return &found->second;
    }
    return nullptr;
}

} // namespace

ObjCClass* ObjCRegisterClass(const char* name, const char* baseName, ObjCAllocator allocator)
{
    auto& table = ClassTable();
    auto found = table.find(name);
    if (found != table.end())
        return found->second.get();
    auto cls = std::make_unique<ObjCClass>();
    cls->name = name;
    cls->superclass = baseName != nullptr ? ObjCGetClass(baseName) : nullptr;
    cls->allocator = allocator != nullptr ? allocator : (cls->superclass ? cls->superclass->allocator : nullptr);
    ObjCClass* result = cls.get();
    table.emplace(name, std::move(cls));
    return result;
}

ObjCClass* ObjCGetClass(const char* name)
{
    auto& table = ClassTable();
    auto found = table.find(name);
    return found != table.end() ? found->second.get() : nullptr;
}

const char* ObjCClassGetName(const ObjCClass* cls)
{
    return cls != nullptr ? cls->name.c_str() : "nil";
}

ObjCClass* ObjCClassGetSuperclass(const ObjCClass* cls)
{
    return cls != nullptr ? cls->superclass : nullptr;
}

IMP ObjCClassGetMethodImplementation(const ObjCClass* cls, const char* selector)
{
    const ObjCMethod* method = FindMethod(cls, selector);
    return method != nullptr ? method->implementation : nullptr;
}

std::string ObjCClassGetMethodTypes(const ObjCClass* cls, const char* selector)
{
    const ObjCMethod* method = FindMethod(cls, selector);
    return method != nullptr ? method->types : std::string();
}

bool ObjCClassHasOwnMethod(const ObjCClass* cls, const char* selector)
{
    return cls != nullptr && cls->methods.count(selector) != 0;
}

bool ObjCClassAddMethod(ObjCClass* cls, const char* selector, IMP implementation, const char* types)
{
    if (cls == nullptr || ObjCClassHasOwnMethod(cls, selector))
        return false;
    cls->methods.emplace(selector, ObjCMethod{implementation, types != nullptr ? types : ""});
    return true;
}

IMP ObjCClassReplaceMethod(ObjCClass* cls, const char* selector, IMP implementation, const char* types)
{
    if (cls == nullptr)
        return nullptr;
    auto found = cls->methods.find(selector);
    if (found == cls->methods.end()) {
        ObjCClassAddMethod(cls, selector, implementation, types);
        return nullptr;
    }
    IMP previous = found->second.implementation;
    found->second.implementation = implementation;
    return previous;
}

bool ObjCClassRespondsToSelector(const ObjCClass* cls, const char* selector)
{
    return FindMethod(cls, selector) != nullptr;
}

NSObject* ObjCCreateInstance(ObjCClass* cls)
{
    if (cls == nullptr)
        return nullptr;
    NSObject* object = cls->allocator != nullptr ? cls->allocator(cls) : new NSObject();
    object->isa = cls;
    return object;
}

bool ObjCRespondsToSelector(const NSObject* object, const char* selector)
{
    return object != nullptr && ObjCClassRespondsToSelector(object->isa, selector);
}

intptr_t ObjCSend(NSObject* object, const char* selector, void* argument)
{
    if (object == nullptr)
        return 0;
    IMP implementation = ObjCClassGetMethodImplementation(object->isa, selector);
    if (implementation == nullptr)
        NSAssertionFailure("unrecognized selector %s sent to an instance of %s", selector,
                           ObjCClassGetName(object->isa));
    return implementation(object, argument);
}

intptr_t ObjCSendSuper(NSObject* object, const ObjCClass* cls, const char* selector, void* argument)
{
    if (object == nullptr || cls == nullptr)
        return 0;
    IMP implementation = ObjCClassGetMethodImplementation(cls->superclass, selector);
    return implementation != nullptr ? implementation(object, argument) : 0;
}

bool ObjCClassRespondsToClassSelector(const ObjCClass* cls, const char* selector)
{
    return FindClassMethod(cls, selector) != nullptr;
}

std::string ObjCClassGetClassMethodTypes(const ObjCClass* cls, const char* selector)
{
    const auto* method = FindClassMethod(cls, selector);
    return method != nullptr ? method->second : std::string();
}

ClassIMP ObjCClassReplaceClassMethod(ObjCClass* cls, const char* selector, ClassIMP implementation, const char* types)
{
    if (cls == nullptr)
        return nullptr;
    auto found = cls->classMethods.find(selector);
    if (found == cls->classMethods.end()) {
        cls->classMethods.emplace(selector, std::make_pair(implementation, std::string(types != nullptr ? types : "")));
        return nullptr;
    }
    ClassIMP previous = found->second.first;
    found->second.first = implementation;
    return previous;
}

intptr_t ObjCSendClass(ObjCClass* cls, const char* selector, void* argument)
{
    if (cls == nullptr)
        return 0;
    const auto* method = FindClassMethod(cls, selector);
    if (method == nullptr)
        NSAssertionFailure("unrecognized selector %s sent to class %s", selector, ObjCClassGetName(cls));
    return method->first(cls, argument);
}
