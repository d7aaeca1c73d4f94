// The small intrusive doubly linked lists of the 2D physics manager (bodies, breakable
// joints, contact receivers, interpolated bodies): a node lives in its owner, a list is
// a circular head; linking and unlinking never allocate.
#pragma once

template <class T> struct ListNode2D
{
    ListNode2D* previous = nullptr;
    ListNode2D* next = nullptr;
    T* owner = nullptr;

    bool IsLinked() const { return next != nullptr; }
    void Unlink()
    {
        if (next == nullptr)
            return;
        previous->next = next;
        next->previous = previous;
        previous = next = nullptr;
    }
};

template <class T> class List2D
{
public:
    List2D()
    {
        m_Head.previous = &m_Head;
        m_Head.next = &m_Head;
    }
    List2D(const List2D&) = delete;
    List2D& operator=(const List2D&) = delete;
    ~List2D() { Clear(); }

    bool Empty() const { return m_Head.next == &m_Head; }
    void PushFront(ListNode2D<T>& node)
    {
        node.Unlink();
        node.previous = &m_Head;
        node.next = m_Head.next;
        m_Head.next->previous = &node;
        m_Head.next = &node;
    }
    void PushBack(ListNode2D<T>& node)
    {
        node.Unlink();
        node.next = &m_Head;
        node.previous = m_Head.previous;
        m_Head.previous->next = &node;
        m_Head.previous = &node;
    }
    // Unlinks every node.
    void Clear()
    {
        while (!Empty())
            m_Head.next->Unlink();
    }
    ListNode2D<T>* First() const { return m_Head.next; }
    const ListNode2D<T>* End() const { return &m_Head; }

    // Visits every owner; the next node is read before the visit, so the visited node may
    // leave the list.
    template <class F> void ForEach(F&& visit)
    {
        for (ListNode2D<T>* node = m_Head.next; node != &m_Head;) {
            ListNode2D<T>* following = node->next;
            visit(*node->owner);
            node = following;
        }
    }

private:
    ListNode2D<T> m_Head;
};
