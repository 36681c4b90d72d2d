// color.dll: reading damaged and hand-edited files, clamping, the save and
// load round trip, and a save that cannot happen leaving the old file alone.

#include "ColorFile.h"

#include "FileBytes.h"
#include "ReadOnlyPath.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>


using namespace bc;

namespace bc {
// Google Test finds this overload by argument-dependent lookup in namespace bc, so a failed
// EXPECT_EQ on two BarColor values prints their three parts instead of raw bytes.
void PrintTo(const BarColor& c, std::ostream* os)
{
    *os << "(" << c.red << ", " << c.green << ", " << c.blue << ")";
}
} // namespace bc

namespace {

using bctest::readAll;
using bctest::writeAll;

// Each test gets a fresh QTemporaryDir, so no file from one test can change another test's result.
class ColorFileTest : public ::testing::Test {
protected:
    // ASSERT inside SetUp stops the test before its body runs when the temporary folder could not
    // be made.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString path() const { return colorFilePath(dir.path()); }
    QTemporaryDir dir;
};

// A trailing slash on the folder must not give a doubled separator. Both spellings must give the
// same path.
TEST_F(ColorFileTest, LivesBesideTheExecutable)
{
    EXPECT_EQ(colorFilePath(QStringLiteral("/opt/barcode/")), QStringLiteral("/opt/barcode/color.dll"));
    EXPECT_EQ(colorFilePath(QStringLiteral("/opt/barcode")), QStringLiteral("/opt/barcode/color.dll"));
}

TEST_F(ColorFileTest, MissingFileIsBlack)
{
    EXPECT_EQ(loadBarColor(path()), (BarColor{0, 0, 0}));
    // A folder in the file's place reads as missing too.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("color.dll")));
    EXPECT_EQ(loadBarColor(path()), (BarColor{0, 0, 0}));
}

// One row of the table below. name becomes the test's suffix, content holds the exact file bytes,
// and color is what loadBarColor must give for them.
struct ContentCase {
    const char* name;
    const char* content;
    BarColor color;
};

// Prints only the name, so a failing case is reported by its name rather than by the raw bytes of
// its content.
std::ostream& operator<<(std::ostream& os, const ContentCase& c) { return os << c.name; }

class ColorFileContent : public ColorFileTest, public ::testing::WithParamInterface<ContentCase> {};

TEST_P(ColorFileContent, Reads)
{
    writeAll(path(), GetParam().content);
    EXPECT_EQ(loadBarColor(path()), GetParam().color);
}

// The cases show that each line is read on its own. A line that is not a whole number reads as 0,
// and a number outside 0..255 is held at the nearer end. Only the first three lines count, and a
// missing line reads as 0. For example, "-5\n256\n0\n" gives red 0 (from -5), green 255 (from 256)
// and blue 0.
const ContentCase kContentCases[] = {
    {"ThreeLines", "12\n34\n56\n", {12, 34, 56}},
    {"WindowsLineEnds", "200\r\n100\r\n50\r\n", {200, 100, 50}},
    {"NoFinalLineEnd", "1\n2\n3", {1, 2, 3}},
    {"LargeIsHeldAt255", "300\n10\n10\n", {255, 10, 10}},
    {"NegativeIsHeldAt0", "-5\n256\n0\n", {0, 255, 0}},
    {"HugeNumberIsStillLarge", "99999999999999999999999\n1\n2\n", {255, 1, 2}},
    {"BlanksAroundNumbers", " 7 \n\t8\n+9\n", {7, 8, 9}},
    {"Utf8ByteOrderMark", "\xEF\xBB\xBF" "10\n20\n30\n", {10, 20, 30}},
    {"OneLineOnly", "12\n", {12, 0, 0}},
    {"TwoLinesOnly", "12\n34", {12, 34, 0}},
    {"EmptyFile", "", {0, 0, 0}},
    {"EmptyMiddleLine", "5\n\n6\n", {5, 0, 6}},
    {"GarbageLine", "abc\n20\n30\n", {0, 20, 30}},
    {"FractionIsNoWholeNumber", "1.5\n2\n3\n", {0, 2, 3}},
    {"NumberWithTrailingText", "12px\n2\n3\n", {0, 2, 3}},
    {"LoneSign", "-\n2\n3\n", {0, 2, 3}},
    {"ExtraLinesIgnored", "1\n2\n3\n4\n5\n", {1, 2, 3}},
    {"BinaryJunk", "\x01\x02\xff\xfe\n\x80\n", {0, 0, 0}},
};

// Google Test accepts only letters, digits and underscores in these generated names. Each case's
// name is written to fit that rule.
INSTANTIATE_TEST_SUITE_P(Content, ColorFileContent, ::testing::ValuesIn(kContentCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ColorFileTest, SaveThenLoadRoundTrips)
{
    QString error;
    ASSERT_TRUE(saveBarColor(path(), BarColor{255, 0, 16}, &error)) << error.toStdString();
    // The saved form is three decimal lines, each ended by "\n", with no carriage returns.
    EXPECT_EQ(readAll(path()), QByteArray("255\n0\n16\n"));
    EXPECT_EQ(loadBarColor(path()), (BarColor{255, 0, 16}));

    // Replacing a longer file leaves nothing of it behind.
    writeAll(path(), "123\n123\n123\n# a longer file than the colour needs\n");
    // A four-line file shrinks to exactly the new three lines. The save must truncate, not
    // overwrite in place.
    ASSERT_TRUE(saveBarColor(path(), BarColor{1, 2, 3}));
    EXPECT_EQ(readAll(path()), QByteArray("1\n2\n3\n"));
}

TEST_F(ColorFileTest, SaveClampsParts)
{
    // 300 is written as 255 and -1 as 0, the same bounds that loading applies.
    ASSERT_TRUE(saveBarColor(path(), BarColor{300, -1, 7}));
    EXPECT_EQ(readAll(path()), QByteArray("255\n0\n7\n"));
}

TEST_F(ColorFileTest, SaveIntoMissingFolderFails)
{
    QString error;
    EXPECT_FALSE(saveBarColor(dir.filePath(QStringLiteral("nowhere/color.dll")), BarColor{1, 2, 3},
                              &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(ColorFileTest, FailedSaveLeavesTheOldFileWhole)
{
    writeAll(path(), "10\n20\n30\n");
    {
        // The inner block ends readOnly before the old file is read back below. When active is
        // false the test is skipped rather than failed.
        bctest::ReadOnlyPath readOnly(dir.path());
        if (!readOnly.active)
            GTEST_SKIP() << "cannot make a folder read-only here";
        QString error;
        EXPECT_FALSE(saveBarColor(path(), BarColor{200, 100, 50}, &error));
        EXPECT_FALSE(error.isEmpty());
    }
    EXPECT_EQ(readAll(path()), QByteArray("10\n20\n30\n"));
    EXPECT_EQ(loadBarColor(path()), (BarColor{10, 20, 30}));
    // No temporary file stays behind either.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("color.dll")});
}

} // namespace
