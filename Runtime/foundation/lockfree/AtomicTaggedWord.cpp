#include "Runtime/foundation/lockfree/AtomicTaggedWord.h"

#include "Runtime/foundation/lockfree/AtomicNode.h"

bool AtomicTaggedWord::PushRunIfTag(AtomicNode* first, AtomicNode* last, uint64_t expectedTag)
{
    Bits old = LoadBits();
    for (;;) {
        if (TagOf(old) != expectedTag)
            return false;
        last->SetNext(PointerOf(old));
        if (CompareExchange(old, Pack(first, expectedTag)))
            return true;
    }
}

AtomicNode* AtomicTaggedWord::ExchangeList(uint64_t newTag)
{
    Bits old = LoadBits();
    while (!CompareExchange(old, Pack(nullptr, newTag))) {
    }
    return PointerOf(old);
}

AtomicNode* AtomicTaggedWord::TakeIfEqual(AtomicNode* pointer, uint64_t tag)
{
    Bits expected = Pack(pointer, tag);
    if (!CompareExchange(expected, Pack(nullptr, tag + 1)))
        return nullptr;
    return pointer;
}
