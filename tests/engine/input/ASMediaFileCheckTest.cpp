/*
 * Runs ASMediaFileCheck::check over fixture media files and asserts whether each one is judged
 * whole or cut short. check returns 0 for a whole file and a negative value otherwise, and on
 * failure fills its string out-parameter with a sentence that the cases match by prefix only. A
 * second test passes a protocol-style name and a missing path, once with a string to fill and once
 * without.
 */
#include <gtest/gtest.h>

#include <string>

#include "ASMediaFileCheck.h"
#include "QuenraTestMedia.h"

namespace {

// One parameter row: a name for the generated test, the fixture to resolve to a path, and the
// expected problem prefix.
struct FileCase {
    const char* name;
    QuenraTestMedia::Fixture fixture;
    // Empty for a whole file; else the start of the expected problem.
    const char* problem;
};

// Lets gtest print a failing row by its name instead of its raw bytes.
void PrintTo(const FileCase& c, std::ostream* os)
{
    *os << c.name;
}

class ASMediaFileCheckTest : public testing::TestWithParam<FileCase> {};

TEST_P(ASMediaFileCheckTest, TellsWholeFilesFromCutOnes)
{
    const FileCase& c = GetParam();
    const std::string path = QuenraTestMedia::path(c.fixture);
    ASSERT_FALSE(path.empty());
    // Seeded with a sentinel so the whole-file branch can show that check left the string
    // untouched.
    std::string problem = "unchanged";
    const int result = ASMediaFileCheck::check(path.c_str(), &problem);
    // An empty prefix in the row selects the whole-file branch.
    if (*c.problem == '\0') {
        EXPECT_EQ(result, 0) << problem;
        EXPECT_EQ(problem, "unchanged");
    } else {
        EXPECT_LT(result, 0);
        // rfind from position 0 can only match at the start, so this holds exactly when problem
        // begins with the expected prefix; the text after it may vary.
        EXPECT_EQ(problem.rfind(c.problem, 0), 0u) << problem;
    }
}

// The lambda makes each row's name the test's suffix, so names must stay unique and use only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, ASMediaFileCheckTest,
    testing::Values(FileCase{"Mp4IndexFirst", QuenraTestMedia::H264AacMp4, ""},
                    FileCase{"Mp4IndexLast", QuenraTestMedia::Mp4IndexAtEnd, ""},
                    FileCase{"Matroska", QuenraTestMedia::GreyMarkerMkv, ""},
                    FileCase{"Mp3WithCover", QuenraTestMedia::Mp3WithCover, ""},
                    // The index promises samples the file no longer holds.
                    FileCase{"Mp4CutAfterItsIndex", QuenraTestMedia::TruncatedMp4, "it breaks off after "},
                    // 100 kB of a 300 kB file whose index would have come last.
                    FileCase{"Mp4CutBeforeItsIndex", QuenraTestMedia::Mp4WithoutIndex, "it cannot be opened as media ("},
                    FileCase{"MatroskaCut", QuenraTestMedia::TruncatedMkv, "its streams end at "},
                    FileCase{"Empty", QuenraTestMedia::ZeroBytes, "it cannot be opened as media ("},
                    FileCase{"Text", QuenraTestMedia::TextAsMp4, "it cannot be opened as media ("},
                    FileCase{"SubtitleOnly", QuenraTestMedia::NoDecoderStream, "it holds no audio or video stream"}),
    [](const testing::TestParamInfo<FileCase>& info) { return std::string(info.param.name); });

// "pipe:0" must be taken as a file name, so it fails the same way as any unopenable file; the last
// call passes nullptr to show the out-parameter may be omitted.
TEST(ASMediaFileCheckNamesTest, NameIsAFileNeverAProtocol)
{
    std::string problem;
    EXPECT_LT(ASMediaFileCheck::check("pipe:0", &problem), 0);
    EXPECT_EQ(problem.rfind("it cannot be opened as media (", 0), 0u) << problem;
    EXPECT_LT(ASMediaFileCheck::check("/no/such/folder/clip.mp4", nullptr), 0);
}

} // namespace
