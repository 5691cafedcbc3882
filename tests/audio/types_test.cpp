// Display names of data and parameter types as they appear in error messages.
#include "audio/types.h"

#include <gtest/gtest.h>

namespace audio {
namespace {

// A type is a bit, and a set is several bits. typeName names exactly one known bit and answers
// "error" for none, several or an unknown one. typeSetName joins names from the lowest bit up, so
// 3 = 1 | 2 gives "float | integer", and no bits give an empty string.
TEST(AudioTypes, DisplayNames) {
    struct Case {
        std::int32_t bits;
        const char* single;
        const char* set;
    };
    const Case cases[] = {
        {1, "float", "float"},
        {4, "audio", "audio"},
        {16, "message", "message"},
        {8 | 32, "error", "stereo | void"},
        {0, "error", ""},
        {3, "error", "float | integer"},
        {1 | 4 | 8 | 16, "error", "float | audio | stereo | message"},
        {64, "error", "error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits);
        EXPECT_EQ(typeName(c.bits), c.single);
        EXPECT_EQ(typeSetName(c.bits), c.set);
    }
    // Combining the enumerators must read the same as the raw bits 8 | 32 in the table.
    EXPECT_EQ(typeSetName(AudioDataType::STEREO | AudioDataType::VOID), "stereo | void");
}

TEST(AudioTypes, ParameterTypeNames) {
    EXPECT_EQ(parameterTypeName(0), "INTEGER");
    EXPECT_EQ(parameterTypeName(1), "STRING");
    EXPECT_EQ(parameterTypeName(2), "FLOAT");
    // Numbers outside 0 to 2, on either side, fall back to "STRING" instead of failing.
    EXPECT_EQ(parameterTypeName(7), "STRING");
    EXPECT_EQ(parameterTypeName(-1), "STRING");
}

}  // namespace
}  // namespace audio
