#include "engine/jni/JvmLibrary.h"

#include "tests/support/ScratchDirectory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using engine::detail::jvmLibraryCandidates;
using engine::detail::loadJvmLibrary;
using Candidates = std::vector<std::string>;

TEST(JvmLibraryTest, CandidatesFollowTheOverrideThenJavaHomeTheBuildAndTheLoader) {
    struct Case {
        const char* override;
        const char* javaHome;
        const char* configured;
        Candidates expected;
    };
    const Case cases[] = {
        // Whoever names a library means that one, even a missing one.
        {"/opt/x/libjvm.so", "/jdk", "/built/libjvm.so", {"/opt/x/libjvm.so"}},
        {"",
         "/jdk",
         "/built/libjvm.so",
         {"/jdk/lib/server/libjvm.so", "/built/libjvm.so", "libjvm.so"}},
        {nullptr, nullptr, "/built/libjvm.so", {"/built/libjvm.so", "libjvm.so"}},
        {nullptr, "", nullptr, {"libjvm.so"}},
        // JAVA_HOME naming the JDK the program was built with gives that library once.
        {nullptr, "/jdk", "/jdk/lib/server/libjvm.so", {"/jdk/lib/server/libjvm.so", "libjvm.so"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.override ? c.override : "(null)") + " " +
                     (c.javaHome ? c.javaHome : "(null)"));
        EXPECT_EQ(jvmLibraryCandidates(c.override, c.javaHome, c.configured), c.expected);
    }
}

TEST(JvmLibraryTest, EachCandidateThatIsNoVMIsNamedWithWhyAndTheSearchGoesOn) {
    test_support::ScratchDirectory scratch;
    scratch.write("libjvm.so", "not a library");
    const std::string missing = scratch / "missing/libjvm.so";
    const std::string notElf = scratch / "libjvm.so";

    // The C library is loaded in every process and has no JNI_CreateJavaVM.
    const auto none = loadJvmLibrary({missing, notElf, "libc.so.6"});
    EXPECT_EQ(none.createJavaVM, nullptr);
    EXPECT_NE(none.tried.find(missing + ": cannot open shared object file"), std::string::npos)
        << none.tried;
    EXPECT_NE(none.tried.find(notElf + ": "), std::string::npos) << none.tried;
    EXPECT_NE(none.tried.find("libc.so.6: no JNI_CreateJavaVM"), std::string::npos) << none.tried;
    EXPECT_EQ(loadJvmLibrary({}).createJavaVM, nullptr);

    // Past the failures, the JDK's library gives the VM's entry point.
    const auto found = loadJvmLibrary({missing, "libc.so.6", CONFIGURED_LIBJVM});
    EXPECT_NE(found.createJavaVM, nullptr) << found.tried;
}

} // namespace
