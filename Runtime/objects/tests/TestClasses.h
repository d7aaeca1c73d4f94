// Engine classes used only by the object-model tests, registered next to the engine's
// own classes under ids the engine leaves free.
#pragma once

#include <string>
#include <vector>

#include "Runtime/objects/EditorExtension.h"
#include "Runtime/testing/LogCapture.h"

// Concrete, directly below EditorExtension.
class TestObject : public EditorExtension
{
    VORLA_OBJECT_CLASS(TestObject, EditorExtension, 7)

public:
    TestObject(MemoryLabel label, CreationMode mode) : EditorExtension(label, mode) {}
    ~TestObject() override { ++s_Destroyed; }
    void CleanupOnMainThread() override { ++s_CleanedUp; }

    static int s_Destroyed;
    static int s_CleanedUp;
};

class TestAbstractObject : public EditorExtension
{
    VORLA_OBJECT_CLASS(TestAbstractObject, EditorExtension, 10)

public:
    TestAbstractObject(MemoryLabel label, CreationMode mode) : EditorExtension(label, mode) {}
};

class TestDerivedObject : public TestAbstractObject
{
    VORLA_OBJECT_CLASS(TestDerivedObject, TestAbstractObject, 11)

public:
    TestDerivedObject(MemoryLabel label, CreationMode mode) : TestAbstractObject(label, mode) {}
};

// Registered only as the base of TestChildObject: it has no registration-table entry.
class TestHiddenBaseObject : public EditorExtension
{
    VORLA_OBJECT_CLASS(TestHiddenBaseObject, EditorExtension, 14)

public:
    TestHiddenBaseObject(MemoryLabel label, CreationMode mode) : EditorExtension(label, mode) {}
};

class TestChildObject : public TestHiddenBaseObject
{
    VORLA_OBJECT_CLASS(TestChildObject, TestHiddenBaseObject, 12)

public:
    TestChildObject(MemoryLabel label, CreationMode mode) : TestHiddenBaseObject(label, mode) {}
};

// Adds the test classes to the registration table (before InitializeClassRegistry).
void RegisterTestClasses();
const int kTestClassCount = 5;

// Ids of the first two run-time objects of the process, created before any test.
extern int gFirstRunTimeInstanceIDs[2];
