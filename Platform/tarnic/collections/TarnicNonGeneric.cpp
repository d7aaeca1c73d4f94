#include "Platform/tarnic/collections/TarnicNonGeneric.h"

#include <cstring>

#include "Platform/tarnic/TarnicBox.h"

namespace SC = System::Collections;

namespace {

// The list view of an array: elements of value types are boxed on read and unboxed (with the
// type test) on write; the size is fixed.
class ArrayListView final : public System::Object, public virtual SC::IList
{
    TARNIC_CLASS_WITH_CTORS(ArrayListView, System::Object)
    ArrayListView() = default;
    explicit ArrayListView(TarnicArray* array) { m_Array = array; }

    int32_t get_Count() override { return m_Array->GetLength(); }
    Ref<System::Object> get_Item(int32_t index) override
    {
        m_Array->CheckIndex(index);
        TarnicClass* element = m_Array->GetClass()->m_ElementClass;
        char* address = m_Array->GetData() + static_cast<size_t>(index) * m_Array->GetClass()->m_ValueSize;
        if ((element->m_FlagsA & kTarnicClassValueType) != 0)
            return tarnic_value_box(element, address);
        return *reinterpret_cast<TarnicObject**>(address);
    }
    void set_Item(int32_t index, Ref<System::Object> value) override
    {
        m_Array->CheckIndex(index);
        TarnicClass* element = m_Array->GetClass()->m_ElementClass;
        char* address = m_Array->GetData() + static_cast<size_t>(index) * m_Array->GetClass()->m_ValueSize;
        if ((element->m_FlagsA & kTarnicClassValueType) != 0) {
            if (!value)
                std::memset(address, 0, element->m_ValueSize);
            else
                tarnic_value_unbox_checked(value.Get(), element, address);
            return;
        }
        if (value && tarnic_codegen_is_inst(value.Get(), element) == nullptr)
            tarnic_codegen_raise_exception(tarnic_codegen_get_invalid_cast_exception(
                tarnic_codegen_format_invalid_cast_message(value->GetClass(), element)));
        *reinterpret_cast<TarnicObject**>(address) = value.Get();
    }
    int32_t IndexOf(Ref<System::Object> value) override
    {
        for (int32_t i = 0; i < get_Count(); ++i) {
            Ref<System::Object> item = get_Item(i);
            if (item.Get() == value.Get() || (item && item->Equals(value)))
                return i;
        }
        return -1;
    }
    bool Contains(Ref<System::Object> value) override { return IndexOf(value) >= 0; }
    int32_t Add(Ref<System::Object>) override { FixedSize(); }
    void Insert(int32_t, Ref<System::Object>) override { FixedSize(); }
    void Remove(Ref<System::Object>) override { FixedSize(); }
    void RemoveAt(int32_t) override { FixedSize(); }
    void Clear() override
    {
        std::memset(m_Array->GetData(), 0, static_cast<size_t>(get_Count()) * m_Array->GetClass()->m_ValueSize);
    }
    bool get_IsFixedSize() override { return true; }
    Ref<SC::IEnumerator> GetEnumerator() override;

    [[noreturn]] static void FixedSize()
    {
        tarnic_raise_new_exception(System::NotSupportedException::StaticClass(), "Collection was of a fixed size.");
    }

    Ref<TarnicArray> m_Array;
};

class ArrayListViewEnumerator final : public System::Object, public virtual SC::IEnumerator
{
    TARNIC_CLASS_WITH_CTORS(ArrayListViewEnumerator, System::Object)
    ArrayListViewEnumerator() = default;
    explicit ArrayListViewEnumerator(ArrayListView* view)
    {
        m_View = view;
        m_Index = -1;
    }
    bool MoveNext() override { return m_Index < m_View->get_Count() && ++m_Index < m_View->get_Count(); }
    Ref<System::Object> get_Current() override
    {
        if (m_Index < 0 || m_Index >= m_View->get_Count())
            tarnic_collection_raise_enumeration_state();
        return m_View->get_Item(m_Index);
    }
    void Reset() override { m_Index = -1; }

    Ref<ArrayListView> m_View;
    int32_t m_Index;
};

Ref<SC::IEnumerator> ArrayListView::GetEnumerator()
{
    return TarnicNew<ArrayListViewEnumerator>(this);
}

// A snapshot of keys or values as an ArrayList.
template <bool kKeys>
Ref<SC::ICollection> Snapshot(System::Collections::Generic::Dictionary<Ref<TarnicObject>, Ref<TarnicObject>>* table)
{
    Ref<SC::ArrayList> list = TarnicNew<SC::ArrayList>();
    for (auto pair : *table)
        list->Add(kKeys ? pair.key : pair.value);
    return list.Get();
}

} // namespace

TARNIC_DEFINE_INTERFACE(SC::ICollection, "System.Collections", "ICollection", [](TarnicClassBuilder& b) {
    b.Interface(&SC::IEnumerable::StaticClass);
    TARNIC_METHOD(b, SC::ICollection, get_Count);
})
TARNIC_DEFINE_INTERFACE(SC::IList, "System.Collections", "IList", [](TarnicClassBuilder& b) {
    b.Interface(&SC::ICollection::StaticClass);
    TARNIC_METHOD(b, SC::IList, get_Item);
    TARNIC_METHOD(b, SC::IList, set_Item);
    TARNIC_METHOD(b, SC::IList, Add);
    TARNIC_METHOD(b, SC::IList, Contains);
    TARNIC_METHOD(b, SC::IList, IndexOf);
    TARNIC_METHOD(b, SC::IList, Insert);
    TARNIC_METHOD(b, SC::IList, Remove);
    TARNIC_METHOD(b, SC::IList, RemoveAt);
    TARNIC_METHOD(b, SC::IList, Clear);
    TARNIC_METHOD(b, SC::IList, get_IsFixedSize);
})
TARNIC_DEFINE_INTERFACE(SC::IDictionary, "System.Collections", "IDictionary", [](TarnicClassBuilder& b) {
    b.Interface(&SC::ICollection::StaticClass);
    TARNIC_METHOD(b, SC::IDictionary, get_Item);
    TARNIC_METHOD(b, SC::IDictionary, set_Item);
    TARNIC_METHOD(b, SC::IDictionary, Add);
    TARNIC_METHOD(b, SC::IDictionary, Contains);
    TARNIC_METHOD(b, SC::IDictionary, Remove);
    TARNIC_METHOD(b, SC::IDictionary, Clear);
    TARNIC_METHOD(b, SC::IDictionary, get_Keys);
    TARNIC_METHOD(b, SC::IDictionary, get_Values);
})
TARNIC_DEFINE_CLASS(SC::ArrayList, "System.Collections", "ArrayList", [](TarnicClassBuilder& b) {
    TARNIC_IMPLEMENTS(b, SC::ArrayList, SC::IList);
    b.Field("_list", &SC::ArrayList::m_List, kTarnicFieldPrivate);
    TARNIC_METHOD(b, SC::ArrayList, ToArray);
})
TARNIC_DEFINE_CLASS(SC::Hashtable, "System.Collections", "Hashtable", [](TarnicClassBuilder& b) {
    TARNIC_IMPLEMENTS(b, SC::Hashtable, SC::IDictionary);
    b.Field("_table", &SC::Hashtable::m_Table, kTarnicFieldPrivate);
    TARNIC_METHOD(b, SC::Hashtable, ContainsKey);
})
TARNIC_DEFINE_CLASS(ArrayListView, "System", "Array/ListView", [](TarnicClassBuilder& b) {
    TARNIC_IMPLEMENTS(b, ArrayListView, SC::IList);
    b.Field("_array", &ArrayListView::m_Array, kTarnicFieldPrivate);
})
TARNIC_DEFINE_CLASS(ArrayListViewEnumerator, "System", "Array/ListView/Enumerator", [](TarnicClassBuilder& b) {
    TARNIC_IMPLEMENTS(b, ArrayListViewEnumerator, SC::IEnumerator);
    b.Field("_view", &ArrayListViewEnumerator::m_View, kTarnicFieldPrivate);
    b.Field("_index", &ArrayListViewEnumerator::m_Index, kTarnicFieldPrivate);
})

namespace System::Collections {

Ref<Object> Hashtable::get_Item(Ref<Object> key)
{
    Ref<Object> value;
    Table()->TryGetValue(key, value);
    return value;
}

void Hashtable::Remove(Ref<Object> key)
{
    Table()->Remove(key);
}

Ref<ICollection> Hashtable::get_Keys()
{
    return Snapshot<true>(Table());
}

Ref<ICollection> Hashtable::get_Values()
{
    return Snapshot<false>(Table());
}

} // namespace System::Collections

TarnicObject* tarnic_array_interface_view(TarnicObject* array)
{
    if (array == nullptr || (array->GetClass()->m_RuntimeFlags & kTarnicClassArray) == 0)
        return nullptr;
    return TarnicNew<ArrayListView>(static_cast<TarnicArray*>(array));
}

// The collection interfaces of every array class (see tarnic_array_class_get).
void TarnicArrayInterfaces(TarnicClass** out)
{
    out[0] = SC::IList::StaticClass();
    out[1] = SC::ICollection::StaticClass();
    out[2] = SC::IEnumerable::StaticClass();
}
