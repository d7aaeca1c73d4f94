// The managed math value types computed in managed code: comparisons, conversions, the
// scalar functions, boxes and the fixed texts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>

#include "Platform/tarnic/TarnicException.h"
#include "Platform/tarnic/TarnicString.h"
#include "Platform/tarnic/invoke/TarnicInvoke.h"
#include "Runtime/foundation/math/Matrix4x4.h"
#include "Runtime/foundation/strings/EngineString.h"
#include "Runtime/scripting/managed/ManagedRuntime.h"
#include "Scripting/VorlaEngine/math/Bounds.h"
#include "Scripting/VorlaEngine/math/Color32.h"
#include "Scripting/VorlaEngine/math/Keyframe.h"
#include "Scripting/VorlaEngine/math/LayerMask.h"
#include "Scripting/VorlaEngine/math/Matrix4x4.h"
#include "Scripting/VorlaEngine/math/NativeReference.h"
#include "Scripting/VorlaEngine/math/Plane.h"
#include "Scripting/VorlaEngine/math/Rect.h"
#include "Scripting/VorlaEngine/math/StoredValueAttribute.h"

namespace math_value_tests {

using namespace VorlaEngine;

namespace {

const float kNaN = std::numeric_limits<float>::quiet_NaN();

// The class of the managed exception the call raises, null when it raises none.
TarnicClass* RaisedClass(const std::function<void()>& call)
{
    try {
        call();
    } catch (const TarnicExceptionWrapper& wrapper) {
        return wrapper.GetException()->GetClass();
    }
    return nullptr;
}

std::string Text(Ref<TarnicString> text)
{
    return ManagedStringToUtf8(text.Get()).c_str();
}

} // namespace

TEST(ManagedVectors, EqualityIsApproximateAndFalseForNaN)
{
    struct Case
    {
        Vector3 a, b;
        bool equal, unequal;
    };
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 0.00001f}, false, true}, // the squared difference is exactly the tolerance
        {{1, 2, 3}, {1, 2, 3.000001f}, true, false},
        {{kNaN, 0, 0}, {kNaN, 0, 0}, false, false},
        {{0, 0, 0}, {0, 0, -0.0f}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a.x << " " << c.b.z);
        EXPECT_EQ(c.equal, Vector3::op_Equality(c.a, c.b));
        EXPECT_EQ(c.unequal, Vector3::op_Inequality(c.a, c.b));
    }
    EXPECT_FALSE(Vector2::op_Equality(Vector2(0, 0), Vector2(0, 0.00001f)));
    EXPECT_TRUE(Vector4::op_Equality(Vector4(1, 2, 3, 4), Vector4(1, 2, 3, 4.000001f)));
}

TEST(ManagedVectors, AngleNormalizeAndLerp)
{
    EXPECT_EQ(90.0f, Vector3::Angle(Vector3::get_zero(), Vector3(3, 4, 5)));
    EXPECT_EQ(90.0f, Vector3::Angle(Vector3(1, 0, 0), Vector3::get_zero()));
    EXPECT_EQ(0.0f, Vector3::Angle(Vector3(1, 0, 0), Vector3(1, 0, 0)));
    EXPECT_EQ(180.0f, Vector3::Angle(Vector3(1, 0, 0), Vector3(-1, 0, 0)));

    const Vector3 atThreshold = Vector3::Normalize(Vector3(1e-05f, 0, 0));
    EXPECT_EQ(0.0f, atThreshold.x);
    const Vector3 above = Vector3::Normalize(Vector3(1.1e-05f, 0, 0));
    EXPECT_FLOAT_EQ(1.0f, above.x);
    Vector2 small(1e-06f, 0);
    small.Normalize();
    EXPECT_EQ(0.0f, small.x);

    const Vector3 a(1, 2, 3), b(3, 2, 1);
    EXPECT_TRUE(Vector3::Lerp(a, b, 2).Equals(TarnicBox(b)));
    EXPECT_TRUE(Vector3::Lerp(a, b, -1).Equals(TarnicBox(a)));
    const Vector3 back = Vector2::op_Implicit(Vector2::op_Implicit(Vector3(1, 2, 3)));
    EXPECT_EQ(0.0f, back.z);
}

TEST(ManagedVectors, IndexersThrowOutsideTheirComponents)
{
    Vector3 v(1, 2, 3);
    EXPECT_EQ(3.0f, v.get_Item(2));
    v.set_Item(0, 7);
    EXPECT_EQ(7.0f, v.x);
    Vector4 w(1, 2, 3, 4);
    EXPECT_EQ(4.0f, w.get_Item(3));
    TarnicClass* indexError = System::IndexOutOfRangeException::StaticClass();
    EXPECT_EQ(indexError, RaisedClass([&] { v.get_Item(3); }));
    EXPECT_EQ(indexError, RaisedClass([&] { v.set_Item(-1, 0); }));
    EXPECT_EQ(indexError, RaisedClass([&] { Vector2(1, 2).get_Item(2); }));
    EXPECT_EQ(indexError, RaisedClass([&] { w.get_Item(-1); }));
    try {
        v.get_Item(5);
    } catch (const TarnicExceptionWrapper& wrapper) {
        EXPECT_NE(std::string::npos, Text(wrapper.GetException()->get_Message()).find("Vector3"));
    }
}

TEST(ManagedVectors, BoxesUseTheValuesOwnEqualsHashAndText)
{
    const Vector3 nan(kNaN, 1, 2);
    TarnicObject* box = TarnicBox(nan);
    // Equals (object) is exact and NaN-tolerant, through the box as well.
    EXPECT_TRUE(box->Equals(TarnicBox(nan)));
    EXPECT_TRUE(nan.Equals(box));
    EXPECT_TRUE(Vector3(0, 0, 0).Equals(TarnicBox(Vector3(0, 0, -0.0f))));
    EXPECT_FALSE(Vector3(0, 0, 0).Equals(TarnicBox(Vector3(0, 0, 1e-30f))));
    EXPECT_FALSE(Vector2(1, 2).Equals(TarnicBox(Vector3(1, 2, 0))));
    EXPECT_FALSE(Vector3(1, 2, 3).Equals(nullptr));

    EXPECT_EQ(0, Vector3(0, 0, 0).GetHashCode());
    EXPECT_NE(Vector3(0, 0, 0).GetHashCode(), Vector3(0, 0, -0.0f).GetHashCode());
    const Vector3 v(1, -2, 3);
    EXPECT_EQ(v.GetHashCode(), TarnicBox(v)->GetHashCode());
    const int32_t expected =
        std::bit_cast<int32_t>(1.0f) ^ (std::bit_cast<int32_t>(-2.0f) << 2) ^ (std::bit_cast<int32_t>(3.0f) >> 2);
    EXPECT_EQ(expected, v.GetHashCode());

    EXPECT_EQ("[1 -2 3]", Text(TarnicBox(v)->ToString()));
    EXPECT_EQ("[0.5 0.25]", Text(Vector2(0.5f, 0.25f).ToString()));
    EXPECT_EQ(Text(Vector4(1, 2, 3, 4).ToString()), Text(Quaternion(1, 2, 3, 4).ToString()));
    EXPECT_EQ("rgba32[127 255 0 255]", Text(Color32(127, 255, 0, 255).ToString()));
    EXPECT_EQ("bounds[center [1 0 0] extents [2 1 1]]", Text(Bounds(Vector3(1, 0, 0), Vector3(4, 2, 2)).ToString()));
}

TEST(ManagedVectors, MembersRunByNameOnABoxedReceiver)
{
    TarnicObject* box = TarnicBox(Vector3(3, 4, 0));
    System::Exception* exception = nullptr;
    const TarnicMethodInfo* magnitude = tarnic_class_get_method_from_name(Vector3::StaticClass(), "get_magnitude", 0);
    ASSERT_NE(nullptr, magnitude);
    TarnicObject* result = tarnic_runtime_invoke(magnitude, box, nullptr, 0, &exception);
    ASSERT_EQ(nullptr, exception);
    EXPECT_EQ(5.0f, TarnicUnbox<float>(result));

    // An instance method changes the value inside the box.
    const TarnicMethodInfo* setItem = tarnic_class_get_method_from_name(Vector3::StaticClass(), "set_Item", 2);
    ASSERT_NE(nullptr, setItem);
    int32_t index = 2;
    float value = 7.0f;
    void* args[2] = {&index, &value};
    tarnic_runtime_invoke(setItem, box, args, 2, &exception);
    ASSERT_EQ(nullptr, exception);
    EXPECT_EQ(7.0f, static_cast<Vector3*>(tarnic_object_unbox(box))->z);
    index = 3;
    tarnic_runtime_invoke(setItem, box, args, 2, &exception);
    ASSERT_NE(nullptr, exception);
    EXPECT_EQ(System::IndexOutOfRangeException::StaticClass(), exception->GetClass());
}

TEST(ManagedMathf, ScalarFunctions)
{
    EXPECT_EQ(std::bit_cast<float>(0x00800000u), Mathf::Epsilon());
    EXPECT_TRUE(Mathf::Approximately(0.0f, 1e-39f));
    EXPECT_FALSE(Mathf::Approximately(1.0f, 1.00001f));

    struct IntCase
    {
        float value;
        int32_t round, ceil, floor;
    };
    const IntCase ints[] = {
        {2.5f, 2, 3, 2},
        {3.5f, 4, 4, 3},
        {-2.5f, -2, -2, -3},
        {kNaN, 0, 0, 0},
        {3e9f, INT32_MAX, INT32_MAX, INT32_MAX},
        {-3e9f, INT32_MIN, INT32_MIN, INT32_MIN},
        {std::numeric_limits<float>::infinity(), INT32_MAX, INT32_MAX, INT32_MAX},
    };
    for (const IntCase& c : ints) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(c.round, Mathf::RoundToInt(c.value));
        EXPECT_EQ(c.ceil, Mathf::CeilToInt(c.value));
        EXPECT_EQ(c.floor, Mathf::FloorToInt(c.value));
    }
    EXPECT_EQ(0.0f, Mathf::Round(0.5f));

    EXPECT_EQ(1.0f, Mathf::Sign(0.0f));
    EXPECT_EQ(1.0f, Mathf::Sign(-0.0f));
    EXPECT_EQ(-1.0f, Mathf::Sign(kNaN));
    EXPECT_EQ(10.0f, Mathf::Clamp(5.0f, 10.0f, 0.0f));
    EXPECT_EQ(10, Mathf::Clamp(5, 10, 0));
    EXPECT_TRUE(std::isnan(Mathf::Clamp01(kNaN)));
    EXPECT_EQ(0.0f, Mathf::InverseLerp(3, 3, 7));
    EXPECT_EQ(-170.0f, Mathf::DeltaAngle(0, 190));
    EXPECT_EQ(180.0f, Mathf::DeltaAngle(0, 180));
    EXPECT_EQ(2.0f, Mathf::Repeat(-1, 3));
    EXPECT_EQ(2.0f, Mathf::PingPong(4, 3));
    EXPECT_EQ(3.0f, Mathf::Min(kNaN, 3.0f));
    EXPECT_FALSE(std::signbit(Mathf::Log(1.0f, 0.5f)));
}

TEST(ManagedMathf, SmoothDamp)
{
    // At the target without time passing the velocity stays 0, not 0 / 0.
    float velocity = 0.0f;
    EXPECT_EQ(4.0f, Mathf::SmoothDamp(4.0f, 4.0f, velocity, 0.3f, INFINITY, 0.0f));
    EXPECT_EQ(0.0f, velocity);
    velocity = 0.0f;
    EXPECT_EQ(4.0f, Mathf::SmoothDamp(4.0f, 4.0f, velocity, 0.3f, INFINITY, 0.02f));
    EXPECT_EQ(0.0f, velocity);

    // Approaches without overshooting; a smoothTime of 0 behaves as 0.0001.
    velocity = 0.0f;
    const float moved = Mathf::SmoothDamp(0.0f, 10.0f, velocity, 1.0f, INFINITY, 0.1f);
    EXPECT_GT(moved, 0.0f);
    EXPECT_LT(moved, 10.0f);
    EXPECT_GT(velocity, 0.0f);
    float v0 = 0.0f, v1 = 0.0f;
    EXPECT_EQ(Mathf::SmoothDamp(0.0f, 1.0f, v0, 0.0f, INFINITY, 0.00001f),
              Mathf::SmoothDamp(0.0f, 1.0f, v1, 0.0001f, INFINITY, 0.00001f));
}

TEST(ManagedQuaternion, ComparisonsAndEulerWrapping)
{
    const Quaternion q(0.0f, 0.70710677f, 0.0f, 0.70710677f);
    const Quaternion minus(-q.x, -q.y, -q.z, -q.w);
    EXPECT_TRUE(Quaternion::op_Inequality(q, minus));
    EXPECT_FALSE(Quaternion::op_Inequality(q, q));
    EXPECT_TRUE(Quaternion::op_Inequality(Quaternion(0, 0, 0, 0.5f), Quaternion(0, 0, 0, 0.5f)));

    struct Case
    {
        float in, out;
    };
    const Case wraps[] = {{-90.0f, 270.0f}, {-0.005f, -0.005f}, {0.0f, 0.0f}, {359.999f, 359.999f - 360.0f}};
    for (const Case& c : wraps)
        EXPECT_EQ(c.out, Quaternion::Internal_MakePositive(Vector3(c.in, 0, 0)).x) << c.in;
    EXPECT_TRUE(Quaternion::get_identity().get_eulerAngles().Equals(TarnicBox(Vector3::get_zero())));
}

TEST(ManagedMatrix, IndexerColumnsProductAndBoxes)
{
    Matrix4x4 m = {};
    float* elements = &m.m00;
    for (int i = 0; i < 16; ++i)
        elements[i] = static_cast<float>(i + 1);
    EXPECT_EQ(m.m01, m.get_Item(4, 0)); // only the combined index is tested
    EXPECT_EQ(m.m33, m.get_Item(3, 3));
    TarnicClass* indexError = System::IndexOutOfRangeException::StaticClass();
    EXPECT_EQ(indexError, RaisedClass([&] { m.get_Item(16); }));
    EXPECT_EQ(indexError, RaisedClass([&] { m.get_Item(-1); }));
    EXPECT_TRUE(m.GetColumn(3).Equals(TarnicBox(Vector4(13, 14, 15, 16))));

    // The product in the engine's order and rounding.
    Matrix4x4 n = {};
    float* other = &n.m00;
    for (int i = 0; i < 16; ++i)
        other[i] = 0.5f - static_cast<float>(i) * 0.37f;
    Matrix4x4f a, b, product;
    std::memcpy(a.m_Data, &m, 64);
    std::memcpy(b.m_Data, &n, 64);
    MultiplyMatrices4x4(a, b, product);
    const Matrix4x4 managed = m * n;
    EXPECT_EQ(0, std::memcmp(product.m_Data, &managed, 64));

    EXPECT_TRUE(TarnicBox(m)->Equals(TarnicBox(m)));
    EXPECT_FALSE(m.Equals(TarnicBox(n)));
    EXPECT_FALSE(m.Equals(TarnicBox(Vector4(1, 2, 3, 4))));
    EXPECT_EQ(m.GetHashCode(), TarnicBox(m)->GetHashCode());
    EXPECT_EQ(0u, Text(m.ToString()).find("[1.0000 5.0000 9.0000 13.0000]\n"));
}

TEST(ManagedColor, ConversionsAndComparisons)
{
    const Color32 c = Color32::op_Implicit(Color(0.5f, 1.2f, -1.0f, 1.0f));
    EXPECT_EQ(127, c.r);
    EXPECT_EQ(255, c.g);
    EXPECT_EQ(0, c.b);
    EXPECT_EQ(255, c.a);
    EXPECT_EQ(0, Color32::op_Implicit(Color(kNaN, 0, 0, 0)).r);
    for (int value = 0; value < 256; ++value) {
        const uint8_t byte = static_cast<uint8_t>(value);
        EXPECT_EQ(byte, Color32::op_Implicit(Color32::op_Implicit(Color32(byte, 0, 0, 0))).r);
    }
    EXPECT_TRUE(Color::op_Equality(Color(1, 0, 0, 1), Color(1, 0, 0, 1.000001f)));
    EXPECT_FALSE(TarnicBox(Color(1, 0, 0, 1))->Equals(TarnicBox(Color(1, 0, 0, 1.000001f))));
    EXPECT_EQ(1.0f, Color(0.2f, 0.4f, 0.6f).a);
    EXPECT_TRUE(Color::Lerp(Color::get_black(), Color::get_white(), 2).Equals(TarnicBox(Color::get_white())));
}

TEST(ManagedRect, ContainsOverlapsAndEdges)
{
    const Rect square(0, 0, 10, 10);
    EXPECT_TRUE(square.Contains(Vector2(0, 0)));
    EXPECT_TRUE(square.Contains(Vector2(9.99f, 9.99f)));
    EXPECT_FALSE(square.Contains(Vector2(10, 5)));
    EXPECT_FALSE(square.Contains(Vector3(5, 10, 0)));

    const Rect inverted(10, 10, -10, -10);
    EXPECT_FALSE(inverted.Contains(Vector3(5, 5, 0)));
    EXPECT_TRUE(inverted.Contains(Vector3(5, 5, 0), true));
    EXPECT_TRUE(inverted.Contains(Vector3(10, 10, 0), true));
    EXPECT_FALSE(inverted.Contains(Vector3(0, 0, 0), true));

    EXPECT_FALSE(square.Overlaps(Rect(10, 0, 5, 5)));
    EXPECT_TRUE(square.Overlaps(Rect(9.5f, 0, 5, 5)));
    EXPECT_FALSE(square.Overlaps(inverted));
    EXPECT_TRUE(square.Overlaps(inverted, true));

    Rect moved = square;
    moved.set_xMin(2);
    EXPECT_TRUE(Rect::op_Equality(moved, Rect(2, 0, 8, 10)));
    moved.set_xMax(4);
    EXPECT_EQ(2.0f, moved.width);
    EXPECT_FALSE(Rect::op_Equality(Rect(0, 0, 1, 1), Rect(0, 0, 1, 1.0000001f)));
    EXPECT_TRUE(Rect::op_Inequality(Rect(kNaN, 0, 1, 1), Rect(kNaN, 0, 1, 1)));
    EXPECT_TRUE(Rect::op_Equality(Rect::OrderMinMax(inverted), Rect(0, 0, 10, 10)));
}

TEST(ManagedGeometry, BoundsRayPlane)
{
    Bounds box(Vector3(0, 0, 0), Vector3(2, 2, 2));
    EXPECT_TRUE(box.get_min().Equals(TarnicBox(Vector3(-1, -1, -1))));
    box.Encapsulate(Vector3(3, 0, 0));
    EXPECT_TRUE(box.center.Equals(TarnicBox(Vector3(1, 0, 0))));
    EXPECT_TRUE(box.extents.Equals(TarnicBox(Vector3(2, 1, 1))));
    EXPECT_TRUE(TarnicBox(box)->Equals(TarnicBox(box)));
    EXPECT_FALSE(Bounds::op_Equality(Bounds(Vector3(kNaN, 0, 0), Vector3::get_one()), box));

    const Ray ray(Vector3(0, 0, 0), Vector3(0, 0, 5));
    EXPECT_TRUE(ray.direction.Equals(TarnicBox(Vector3(0, 0, 1))));
    EXPECT_TRUE(ray.GetPoint(2).Equals(TarnicBox(Vector3(0, 0, 2))));
    const Ray stuck(Vector3(1, 2, 3), Vector3::get_zero());
    EXPECT_TRUE(stuck.GetPoint(5).Equals(TarnicBox(Vector3(1, 2, 3))));

    // A plane through a point holds it, whatever the length of its normal.
    const Plane scaled(Vector3(0, 0, 2), Vector3(0, 0, 5));
    EXPECT_EQ(0.0f, Vector3::Dot(scaled.normal, Vector3(0, 0, 5)) + scaled.distance);
    EXPECT_EQ(-5.0f, scaled.distance);
    const Plane floor(Vector3(0, 1, 0), Vector3(0, 3, 0));
    EXPECT_EQ(-3.0f, floor.distance);
    float enter = -1.0f;
    EXPECT_TRUE(floor.Raycast(Ray(Vector3(0, 5, 0), Vector3(0, -1, 0)), enter));
    EXPECT_EQ(2.0f, enter);
    EXPECT_FALSE(floor.Raycast(Ray(Vector3(0, 5, 0), Vector3(1, 0, 0)), enter));
    EXPECT_EQ(0.0f, enter);
    EXPECT_FALSE(floor.Raycast(Ray(Vector3(0, 5, 0), Vector3(0, 1, 0)), enter));
    EXPECT_LT(enter, 0.0f);
}

TEST(ManagedSmallTypes, KeyframeLayerMaskAndReferenceClasses)
{
    const Keyframe key(1, 2);
    EXPECT_EQ(0.0f, key.get_inTangent());
    EXPECT_EQ(0.0f, key.get_outTangent());
    EXPECT_EQ(0, key.get_tangentMode());
    EXPECT_EQ(16u, sizeof(Keyframe));
    for (int32_t mask : {0, 5, -1, INT32_MIN})
        EXPECT_EQ(mask, LayerMask::op_Implicit(LayerMask::op_Implicit(mask)));

    Ref<NativeReference> zero = TarnicNew<NativeReference>();
    Ref<NativeReference> other = TarnicNew<NativeReference>();
    EXPECT_TRUE(NativeReference::op_Equality(nullptr, nullptr));
    EXPECT_TRUE(NativeReference::op_Equality(zero, nullptr));
    EXPECT_TRUE(zero->Equals(other.Get()));
    other->m_Ptr = &other;
    EXPECT_FALSE(NativeReference::op_Equality(nullptr, other));
    EXPECT_FALSE(zero->Equals(other.Get()));
    EXPECT_TRUE(zero->Equals(TarnicBox(Vector3(1, 2, 3)))); // another class counts as null

    Ref<StoredValueAttribute> a = TarnicNew<StoredValueAttribute>(tarnic_string_new("speed"));
    Ref<StoredValueAttribute> b = TarnicNew<StoredValueAttribute>(tarnic_string_new("speed"));
    Ref<StoredValueAttribute> none = TarnicNew<StoredValueAttribute>(nullptr);
    EXPECT_TRUE(a->Equals(b.Get()));
    EXPECT_EQ(a->GetHashCode(), b->GetHashCode());
    EXPECT_FALSE(a->Equals(none.Get()));
    EXPECT_TRUE(none->Equals(TarnicNew<StoredValueAttribute>(nullptr)));
}

} // namespace math_value_tests
