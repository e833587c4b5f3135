// The login name: the password database's entry for the process's user, as `id -un` prints it.
#include "platform/user_name.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

std::string IdUn() {
    std::string out;
    if (FILE* p = ::popen("id -un 2>/dev/null", "r")) {
        char buf[256];
        while (std::fgets(buf, sizeof buf, p) != nullptr) {
            out += buf;
        }
        ::pclose(p);
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) {
        out.pop_back();
    }
    return out;
}

TEST(LoginName, IsTheNameOfTheProcesssUser) {
    const std::string expected = IdUn();
    if (expected.empty()) {
        GTEST_SKIP() << "id -un names no user here";
    }
    EXPECT_EQ(platform::LoginName(), expected);
}

} // namespace
