// The module files of one shipping host: every module listed for the host is
// there, opens through the loader and offers exactly the entry points that
// host's module files have.
#include "harness.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#if defined(_WIN32)
#  include <windows.h>
#else
#  include <dlfcn.h>
#  include <unistd.h>
#endif

namespace {

std::vector<std::string> listed_modules()
{
    std::istringstream in(NANOMEX_LEGACY_MODULES);
    std::vector<std::string> names;
    for (std::string w; in >> w;) names.push_back(w);
    return names;
}

TEST(Layout, LoadsEveryModuleListedForThisHost)
{
    const std::vector<std::string> names = listed_modules();
    ASSERT_FALSE(names.empty()) << "no module is listed for this host";
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const std::string path = std::string(NANOMEX_MODULE_DIR) + "/" + name + NANOMEX_MODULE_EXT;
        char err[512] = "";
        // Left open: the modules stay loaded for the whole program, as the
        // harness keeps them.
        void* h = nh_open(path.c_str(), err, sizeof err);
        ASSERT_NE(h, nullptr) << err;
        ASSERT_NE(nh_entry(h), nullptr) << "no mexFunction in " << path;
#if defined(_WIN32)
        EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(h), "mexVersion")),
                  nullptr)
            << "a Windows module exports mexFunction only";
#else
        void* entry = dlvsym(h, "mexFunction", "MEX");
        EXPECT_EQ(entry, reinterpret_cast<void*>(nh_entry(h))) << "mexFunction under MEX";
        using version_fn = const char* (*)(void);
        auto version = reinterpret_cast<version_fn>(dlvsym(h, "mexVersion", "MEX"));
        ASSERT_NE(version, nullptr) << "mexVersion under MEX";
        EXPECT_STREQ(version(), "MATLAB R14 native");
#endif
    }
}

// A host opens the module file it found in a folder on its path; nhload
// takes a file name as a person types it, bare ones included.
TEST(Layout, OpensAModuleByItsBareFileName)
{
    const std::string name = listed_modules().at(0) + NANOMEX_MODULE_EXT;
    char here[4096];
#if defined(_WIN32)
    ASSERT_NE(GetCurrentDirectoryA(sizeof here, here), 0u);
    ASSERT_TRUE(SetCurrentDirectoryA(NANOMEX_MODULE_DIR));
#else
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    ASSERT_EQ(chdir(NANOMEX_MODULE_DIR), 0);
#endif
    char err[512] = "";
    void* h = nh_open(name.c_str(), err, sizeof err);
    void* none = nh_open(("no_such_" + name).c_str(), nullptr, 0);
#if defined(_WIN32)
    SetCurrentDirectoryA(here);
#else
    ASSERT_EQ(chdir(here), 0);
#endif
    ASSERT_NE(h, nullptr) << name << ": " << err;
    EXPECT_NE(nh_entry(h), nullptr);
    EXPECT_EQ(none, nullptr);
}

} // namespace
