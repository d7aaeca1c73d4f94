// Classes of the message tests, under ids the engine leaves free:
// EditorExtension <- MessageBaseObject <- MessageDerivedObject <- MessageLeafObject,
// EditorExtension <- MessageScriptObject (fallback only).
#pragma once

#include "Runtime/objects/EditorExtension.h"

class MessageBaseObject : public EditorExtension
{
    VORLA_OBJECT_CLASS(MessageBaseObject, EditorExtension, 7)

public:
    MessageBaseObject(MemoryLabel label, CreationMode mode) : EditorExtension(label, mode) {}
};

class MessageDerivedObject : public MessageBaseObject
{
    VORLA_OBJECT_CLASS(MessageDerivedObject, MessageBaseObject, 10)

public:
    MessageDerivedObject(MemoryLabel label, CreationMode mode) : MessageBaseObject(label, mode) {}
};

class MessageLeafObject : public MessageDerivedObject
{
    VORLA_OBJECT_CLASS(MessageLeafObject, MessageDerivedObject, 11)

public:
    MessageLeafObject(MemoryLabel label, CreationMode mode) : MessageDerivedObject(label, mode) {}
};

class MessageScriptObject : public EditorExtension
{
    VORLA_OBJECT_CLASS(MessageScriptObject, EditorExtension, 12)

public:
    MessageScriptObject(MemoryLabel label, CreationMode mode) : EditorExtension(label, mode) {}
    bool handlesMessages = true; // what the fallback's check answers
};

void RegisterMessageTestClasses();
