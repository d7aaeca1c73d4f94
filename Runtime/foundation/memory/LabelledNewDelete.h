// Defines a class's own operator new and delete, the plain and the over-aligned forms, on
// one memory label. The class declares the four forms:
//     static void* operator new(size_t size);
//     static void operator delete(void* ptr) noexcept;
//     static void* operator new(size_t size, std::align_val_t align);
//     static void operator delete(void* ptr, std::align_val_t) noexcept;
// and its .cpp file, which includes MemoryManager.h, defines them with
// VORLA_IMPLEMENT_LABELLED_NEW_DELETE(ClassName, label). The plain form aligns to 16.
#pragma once

#include <cstddef>
#include <new>

#define VORLA_IMPLEMENT_LABELLED_NEW_DELETE(ClassName, label)                                                          \
    void* ClassName::operator new(size_t size)                                                                         \
    {                                                                                                                  \
        return LabelledMalloc(size, label, 16, "", __LINE__);                                                          \
    }                                                                                                                  \
    void ClassName::operator delete(void* ptr) noexcept                                                                \
    {                                                                                                                  \
        LabelledFreeNoExcept(ptr, label);                                                                              \
    }                                                                                                                  \
    void* ClassName::operator new(size_t size, std::align_val_t align)                                                 \
    {                                                                                                                  \
        return LabelledMalloc(size, label, static_cast<size_t>(align), "", __LINE__);                                  \
    }                                                                                                                  \
    void ClassName::operator delete(void* ptr, std::align_val_t) noexcept                                              \
    {                                                                                                                  \
        LabelledFreeNoExcept(ptr, label);                                                                              \
    }
