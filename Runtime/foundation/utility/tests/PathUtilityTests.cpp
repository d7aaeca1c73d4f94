#include <gtest/gtest.h>

#include "Runtime/foundation/utility/PathUtility.h"

namespace {
struct BinaryCase
{
    const char* a;
    const char* b;
    const char* expected;
};

struct UnaryCase
{
    const char* path;
    const char* expected;
};

template <class Operation> void CheckUnary(Operation operation, std::initializer_list<UnaryCase> cases)
{
    for (const UnaryCase& c : cases)
        EXPECT_STREQ(c.expected, operation(c.path).c_str()) << "path '" << c.path << "'";
}

TEST(PathUtility, AppendNeverDoublesTheSeam)
{
    const BinaryCase cases[] = {
        {"a", "b", "a/b"}, {"a/", "/b", "a/b"}, {"a/", "b", "a/b"}, {"a", "/b", "a/b"}, {"a//", "b", "a//b"},
        {"", "b", "b"},    {"a", "", "a"},      {"", "", ""},       {"/", "/x", "/x"},  {"a//", "//b", "a///b"},
    };
    for (const BinaryCase& c : cases)
        EXPECT_STREQ(c.expected, PathAppend(c.a, c.b).c_str()) << c.a << " + " << c.b;
    // Engine strings join the same way as C strings.
    EngineString folder("dir/"), file("/f");
    EXPECT_STREQ("dir/f", PathAppend(folder, file).c_str());
}

TEST(PathUtility, Extensions)
{
    EXPECT_STREQ("a.txt", PathAppendExtension("a", "txt").c_str());
    EXPECT_STREQ("a", PathAppendExtension("a", "").c_str());
    CheckUnary([](const char* p) { return GetPathExtension(p); },
               {{"x.tar.gz", "gz"}, {"a.b/c", ""}, {".hidden", "hidden"}, {"file.", ""}, {"", ""}});
    CheckUnary([](const char* p) { return PathRemoveExtension(p); },
               {{"dir.d/file", "dir.d/file"}, {"x.tar.gz", "x.tar"}, {"a/b.c", "a/b"}, {"noext", "noext"}});
}

TEST(PathUtility, RemoveLastComponent)
{
    CheckUnary([](const char* p) { return PathRemoveLastComponent(p); }, {{"abc", ""},
                                                                          {"/abc", "/"},
                                                                          {"a/b/", "a"},
                                                                          {"a//b", "a"},
                                                                          {"/", ""},
                                                                          {"//", ""},
                                                                          {"", ""},
                                                                          {"a/b/c", "a/b"},
                                                                          {"//abc", "/"}});
}

TEST(PathUtility, Components)
{
    CheckUnary([](const char* p) { return PathLastComponent(p); }, {{"a/b/c", "c"}, {"abc", "abc"}, {"a/", ""}});
    CheckUnary([](const char* p) { return PathWithoutFirstComponent(p); },
               {{"a/b/c", "b/c"}, {"abc", ""}, {"/abc", "abc"}});
    CheckUnary([](const char* p) { return PathRemoveLeadingSlash(p); },
               {{"/abc", "abc"}, {"//abc", "//abc"}, {"abc", "abc"}, {"/", ""}, {"", ""}});
}

TEST(PathUtility, NormalizeSlashes)
{
    EngineString text("a\\b\\\\c/d");
    NormalizeSlashes(text);
    EXPECT_STREQ("a/b//c/d", text.c_str());
}

TEST(PathUtility, SkipPrefix)
{
    EXPECT_STREQ("b/c", PathSkipPrefix("archive://b/c", "archive:", 8, true).c_str());
    EXPECT_STREQ("x/archive:/b", PathSkipPrefix("x/archive:/b", "archive:", 8, true).c_str());
    EXPECT_STREQ("b", PathSkipPrefix("x/archive:/b", "archive:", 8, false).c_str());
    // Without a match the path is kept, less its leading separators.
    EXPECT_STREQ("a/b", PathSkipPrefix("/a/b", "zz", 2, false).c_str());
    EXPECT_STREQ("ab", PathSkipPrefix("ab", "abc", 3, true).c_str());
}
} // namespace
