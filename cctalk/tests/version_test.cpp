// The version query and the export names callers bind.
#include <serilon/Serilon.h>

#include <gtest/gtest.h>

#include "testsupport/TempDir.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using DllInfoFn = void (*)(std::uint8_t*, std::uint8_t*, std::uint8_t*, std::uint8_t*,
                           std::uint8_t*, std::uint8_t*, std::int32_t*);

// Each output starts at 99, so any output the function leaves unwritten shows up in the joined
// text, for example "1,8,1,0,20,10,2010" when all seven are written.
std::string Septet(DllInfoFn fn) {
    std::uint8_t v[6] = {99, 99, 99, 99, 99, 99};
    std::int32_t year = 99;
    fn(&v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &year);
    std::ostringstream s;
    for (auto b : v) {
        s << int{b} << ",";
    }
    s << year;
    return s.str();
}

using testsupport::TempDir;

// Loads a private copy of the library from `folder` (under another file name) and asks it.
std::string SeptetOfCopyIn(const fs::path& folder) {
    // The copy gets a file name other than the library's own, so the version data it finds depends
    // on the folder it sits in.
    const fs::path copy = folder / "serilon-copy.so";
    fs::copy_file(SERILON_LIBRARY, copy);
    // RTLD_LOCAL keeps the copy's symbols out of the global scope, so they do not mix with the
    // library this test program links.
    void* handle = dlopen(copy.c_str(), RTLD_NOW | RTLD_LOCAL);
    EXPECT_NE(nullptr, handle) << dlerror();
    // EXPECT_NE does not return, and glibc reads a null dlsym handle as the default global scope,
    // where the linked library's function would be found instead of the copy's.
    if (handle == nullptr) {
        return {};
    }
    auto fn = reinterpret_cast<DllInfoFn>(dlsym(handle, "CCT_GetCurrentDllInfo"));
    // A missing export gives an empty string, which fails any comparison the caller makes.
    const std::string septet = fn ? Septet(fn) : "";
    dlclose(handle);
    return septet;
}

TEST(Version, LibraryReportsItsOwnVersionBlock) {
    EXPECT_EQ("1,8,1,0,20,10,2010", Septet(CCT_GetCurrentDllInfo));
    // Null outputs are skipped.
    std::uint8_t major = 0;
    // Only the major byte is asked for; the other outputs are passed as null.
    CCT_GetCurrentDllInfo(&major, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(1, major);
}

TEST(Version, ReadsTheFileOfItsNameInItsOwnFolder) {
    TempDir empty;
    EXPECT_EQ("0,0,0,0,0,0,0", SeptetOfCopyIn(empty.Path()));

    TempDir other;
    // The probe module carries a version block of its own and is placed under the name
    // libSerilon.so.
    fs::copy_file(VERSION_PROBE_LIBRARY, fs::path(other.Path()) / "libSerilon.so");
    EXPECT_EQ("2,3,4,5,6,7,2031", SeptetOfCopyIn(other.Path()));
}

TEST(Version, EveryExportIsBoundByItsDeclaredName) {
    std::ifstream header(std::string(std::getenv("PANTEGRA_SOURCE_DIR")) +
                         "/cctalk/include/serilon/Serilon.h");
    ASSERT_TRUE(header);
    const std::string text((std::istreambuf_iterator<char>(header)), {});
    // Captures each CCT_ name that follows SERILON_EXPORT and a one-word return type and is
    // directly followed by an opening parenthesis.
    const std::regex declaration(R"(SERILON_EXPORT\s+\w+\s+(CCT_\w+)\()");
    void* handle = dlopen(SERILON_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(nullptr, handle) << dlerror();
    int plain = 0;
    for (std::sregex_iterator it(text.begin(), text.end(), declaration), end; it != end; ++it) {
        const std::string name = (*it)[1];
        if (name == "CCT_BeginConfigurationOnSCI2" || name == "CCT_StopConfigurationOnSCI2") {
            continue;
        }
        EXPECT_NE(nullptr, dlsym(handle, name.c_str())) << name;
        ++plain;
    }
    // Session (with the late-reply wait), version and polling exports, and 139 commands with C
    // names.
    EXPECT_EQ(5 + 4 + 139, plain);
    // Two commands keep C++ linkage and are bound by their decorated names.
    EXPECT_NE(nullptr, dlsym(handle, "_Z28CCT_BeginConfigurationOnSCI2h"));
    // The decorated name is _Z, the name's length, the name, and h for one unsigned char
    // parameter.
    EXPECT_NE(nullptr, dlsym(handle, "_Z27CCT_StopConfigurationOnSCI2h"));
    EXPECT_EQ(nullptr, dlsym(handle, "CCT_BeginConfigurationOnSCI2"));
    EXPECT_EQ(nullptr, dlsym(handle, "CCT_StopConfigurationOnSCI2"));
    dlclose(handle);
}

} // namespace
