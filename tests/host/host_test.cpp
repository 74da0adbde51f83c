// The host layer's path rules.
#include <gtest/gtest.h>

#include "host/host.h"

namespace {

// Each row gives a name with its expected directory (separator kept), base and extension. Both '/'
// and '\\' separate components. Only the last dot of the last component splits, so "a.b/prog" has
// no extension and "p.tar.gz" splits into "p.tar" and "gz".
TEST(HostPaths, SplitTakesExtensionFromLastComponent) {
    struct Row {
        const char* name;
        const char* dir;
        const char* base;
        const char* ext;
    };
    const Row rows[] = {
        {"x.c", "", "x", "c"},
        {"sub/x.c", "sub/", "x", "c"},
        {"sub\\x.c", "sub\\", "x", "c"},
        {"prog", "", "prog", ""},
        {"a.b/prog", "a.b/", "prog", ""},
        {"/abs/p.tar.gz", "/abs/", "p.tar", "gz"},
    };
    for (const Row& r : rows) {
        host::PathParts p = host::split_path(r.name);
        EXPECT_EQ(p.directory, r.dir) << r.name;
        EXPECT_EQ(p.base, r.base) << r.name;
        EXPECT_EQ(p.extension, r.ext) << r.name;
    }
    EXPECT_FALSE(host::has_extension("a.b/prog"));
    EXPECT_TRUE(host::has_extension("prog.asm"));
}

// Normalisation is purely lexical. A ".." at the root stays at "/", backslashes and doubled
// separators collapse to one '/', and a relative name resolves against current_directory().
TEST(HostPaths, AbsoluteNormalisesLexically) {
    EXPECT_EQ(host::absolute_path("/a/./b/../c"), "/a/c");
    EXPECT_EQ(host::absolute_path("/a\\b//c"), "/a/b/c");
    EXPECT_EQ(host::absolute_path("/.."), "/");
    EXPECT_EQ(host::absolute_path("x.c"), host::absolute_path(host::current_directory() + "/x.c"));
}

// An absolute second part replaces the first. An empty first part leaves the second as it is.
TEST(HostPaths, JoinKeepsAbsoluteNames) {
    EXPECT_EQ(host::join_path("/d", "x"), "/d/x");
    EXPECT_EQ(host::join_path("/d/", "x"), "/d/x");
    EXPECT_EQ(host::join_path("/d", "/x"), "/x");
    EXPECT_EQ(host::join_path("", "x"), "x");
}

}  // namespace
