// The header's first example, cut out of the header and built as the whole program it is,
// draws what it says: a yellow box of 91 x 41 pixels on the black screen.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>

namespace {

TEST(HeaderExample, TheTypicalEmbedderDrawsItsBox) {
    std::FILE* run = ::popen(SIGMA400_EMBEDDER_EXAMPLE " 2>&1", "r");
    ASSERT_NE(run, nullptr);
    std::string out;
    std::array<char, 256> chunk{};
    while (std::fgets(chunk.data(), chunk.size(), run)) out += chunk.data();
    const int status = ::pclose(run);
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(out, "3731 pixels drawn\n");
}

}  // namespace
