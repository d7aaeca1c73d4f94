// The non-generic collections of System.Collections: the interfaces ICollection, IList and
// IDictionary, ArrayList and Hashtable. Elements are objects (values boxed); equality is
// the elements' Equals and GetHashCode. One-dimensional arrays are IList, ICollection and
// IEnumerable: seen through one of these from C++, an array is a fixed-size list over it.
#pragma once

#include "Platform/tarnic/collections/TarnicDictionary.h"
#include "Platform/tarnic/collections/TarnicList.h"

namespace System::Collections {

class ICollection : public virtual IEnumerable
{
    TARNIC_INTERFACE(ICollection)
    virtual int32_t get_Count() = 0;
};

class IList : public virtual ICollection
{
    TARNIC_INTERFACE(IList)
    virtual Ref<Object> get_Item(int32_t index) = 0;
    virtual void set_Item(int32_t index, Ref<Object> value) = 0;
    // The index of the added element.
    virtual int32_t Add(Ref<Object> value) = 0;
    virtual bool Contains(Ref<Object> value) = 0;
    virtual int32_t IndexOf(Ref<Object> value) = 0;
    virtual void Insert(int32_t index, Ref<Object> value) = 0;
    virtual void Remove(Ref<Object> value) = 0;
    virtual void RemoveAt(int32_t index) = 0;
    virtual void Clear() = 0;
    virtual bool get_IsFixedSize() = 0;
};

class IDictionary : public virtual ICollection
{
    TARNIC_INTERFACE(IDictionary)
    // Null for a missing key.
    virtual Ref<Object> get_Item(Ref<Object> key) = 0;
    virtual void set_Item(Ref<Object> key, Ref<Object> value) = 0;
    virtual void Add(Ref<Object> key, Ref<Object> value) = 0;
    virtual bool Contains(Ref<Object> key) = 0;
    virtual void Remove(Ref<Object> key) = 0;
    virtual void Clear() = 0;
    virtual Ref<ICollection> get_Keys() = 0;
    virtual Ref<ICollection> get_Values() = 0;
};

class ArrayList : public Object, public virtual IList
{
    TARNIC_CLASS_WITH_CTORS(ArrayList, Object)
    ArrayList() = default;

    int32_t get_Count() override { return Items()->get_Count(); }
    Ref<Object> get_Item(int32_t index) override { return Items()->get_Item(index); }
    void set_Item(int32_t index, Ref<Object> value) override { Items()->set_Item(index, value); }
    int32_t Add(Ref<Object> value) override
    {
        Items()->Add(value);
        return Items()->get_Count() - 1;
    }
    bool Contains(Ref<Object> value) override { return Items()->Contains(value); }
    int32_t IndexOf(Ref<Object> value) override { return Items()->IndexOf(value); }
    void Insert(int32_t index, Ref<Object> value) override { Items()->Insert(index, value); }
    void Remove(Ref<Object> value) override { Items()->Remove(value); }
    void RemoveAt(int32_t index) override { Items()->RemoveAt(index); }
    void Clear() override { Items()->Clear(); }
    bool get_IsFixedSize() override { return false; }
    Ref<IEnumerator> GetEnumerator() override { return Items()->GetEnumerator(); }
    Ref<Array<Ref<Object>>> ToArray() { return Items()->ToArray(); }

    // Made on first use, so that a list made without its constructor works too.
    Generic::List<Ref<Object>>* Items()
    {
        if (!m_List)
            m_List = TarnicNew<Generic::List<Ref<Object>>>();
        return m_List.Get();
    }

    Ref<Generic::List<Ref<Object>>> m_List;
};

class Hashtable : public Object, public virtual IDictionary
{
    TARNIC_CLASS_WITH_CTORS(Hashtable, Object)
    Hashtable() = default;

    int32_t get_Count() override { return Table()->get_Count(); }
    Ref<Object> get_Item(Ref<Object> key) override;
    void set_Item(Ref<Object> key, Ref<Object> value) override { Table()->set_Item(key, value); }
    void Add(Ref<Object> key, Ref<Object> value) override { Table()->Add(key, value); }
    bool Contains(Ref<Object> key) override { return Table()->ContainsKey(key); }
    bool ContainsKey(Ref<Object> key) { return Contains(key); }
    void Remove(Ref<Object> key) override;
    void Clear() override { Table()->Clear(); }
    // Snapshots, in enumeration order.
    Ref<ICollection> get_Keys() override;
    Ref<ICollection> get_Values() override;
    // Enumerates the entries as boxed key/value pairs.
    Ref<IEnumerator> GetEnumerator() override { return Table()->GetEnumerator(); }

    // Made on first use, so that a table made without its constructor works too.
    Generic::Dictionary<Ref<Object>, Ref<Object>>* Table()
    {
        if (!m_Table)
            m_Table = TarnicNew<Generic::Dictionary<Ref<Object>, Ref<Object>>>();
        return m_Table.Get();
    }

    Ref<Generic::Dictionary<Ref<Object>, Ref<Object>>> m_Table;
};

} // namespace System::Collections

// A fixed-size IList over an array (the C++ view of an array as one of its collection
// interfaces); null for anything but an array.
TarnicObject* tarnic_array_interface_view(TarnicObject* array);
