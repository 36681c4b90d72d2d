// Text files of a batch as editors write them: one case table over line
// breaks, byte-order marks and encodings, run through the decoder and the
// splitter and through a real file.

#include "FileBytes.h"
#include "TextFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace bc;

// Lets gtest print QString values in failure messages as quoted UTF-8 text instead of raw bytes.
void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

// Writes each UTF-16 code unit of s as two bytes, high byte first when bigEndian is set. For
// example, 'A' becomes 41 00 little-endian and 00 41 big-endian. No byte-order mark is added, so
// the callers put one in front. A character outside the BMP is already two surrogate units in
// QString and comes out as four bytes.
QByteArray utf16(const QString& s, bool bigEndian)
{
    QByteArray out;
    for (QChar c : s) {
        const char hi = char(c.unicode() >> 8), lo = char(c.unicode() & 0xFF);
        out.append(bigEndian ? hi : lo);
        out.append(bigEndian ? lo : hi);
    }
    return out;
}

// Turns UTF-8 literals into the QStringList a case expects, so the Chinese test lines compare as
// text.
QStringList lines(std::initializer_list<const char*> l)
{
    QStringList out;
    for (const char* s : l)
        out << QString::fromUtf8(s);
    return out;
}

} // namespace

TEST(TextFile, LineBreaksMarksAndEncodings)
{
    // Has CR LF between its two lines, so the UTF-16 cases also check that a two-unit CR LF pair
    // makes one break.
    const QString twoLines = QStringLiteral("条码\r\nAB");
    // Each case gives a name, the file's bytes and the lines expected. A final break ends the last
    // line without adding an empty one ("a\nb\n" gives two lines). A break alone gives one empty
    // line, and an empty file or a mark alone gives none. A mark anywhere but at the very start
    // stays as U+FEFF text.
    const struct {
        const char* what;
        QByteArray bytes;
        QStringList expected;
    } cases[] = {
        {"CR LF", "a\r\nb\r\n", lines({"a", "b"})},
        {"LF", "a\nb\n", lines({"a", "b"})},
        {"CR", "a\rb\r", lines({"a", "b"})},
        {"no final break", "a\nb", lines({"a", "b"})},
        {"empty lines inside", "a\n\n\nb\n", lines({"a", "", "", "b"})},
        {"mixed breaks", "a\r\n\rb\n\r\nc", lines({"a", "", "b", "", "c"})},
        {"a break alone", "\n", lines({""})},
        {"two breaks", "\r\n\r\n", lines({"", ""})},
        {"empty file", "", {}},
        {"blanks are kept", "  a \t\n b", lines({"  a \t", " b"})},
        {"UTF-8 without mark", "条码\n标题", lines({"条码", "标题"})},
        {"UTF-8 mark", "\xEF\xBB\xBF条码\r\n", lines({"条码"})},
        {"UTF-8 mark only", "\xEF\xBB\xBF", {}},
        {"a second mark is text", "\xEF\xBB\xBF\xEF\xBB\xBF" "a", QStringList{QStringLiteral("\uFEFFa")}},
        {"UTF-16 LE mark", QByteArray("\xFF\xFE") + utf16(twoLines, false), lines({"条码", "AB"})},
        {"UTF-16 BE mark", QByteArray("\xFE\xFF") + utf16(twoLines, true), lines({"条码", "AB"})},
        {"UTF-16 LE with CR only", QByteArray("\xFF\xFE") + utf16(QStringLiteral("x\ry\r"), false), lines({"x", "y"})},
        // 条码 / 标题 in GB18030, as Notepad on Chinese Windows saves "ANSI".
        {"GB18030", "\xCC\xF5\xC2\xEB\r\n\xB1\xEA\xCC\xE2", lines({"条码", "标题"})},
        // A four-byte GB18030 sequence: U+20000.
        {"GB18030 four bytes", "\x95\x32\x82\x36\n\xCC\xF5", QStringList{QStringLiteral("\U00020000"), QStringLiteral("条")}},
    };
    QTemporaryDir dir;
    int i = 0;
    for (const auto& c : cases) {
        // Each case is checked twice, through the in-memory decoder and splitter and through
        // readTextLines on a written file, so the two paths must agree.
        EXPECT_EQ(splitLines(decodeText(c.bytes)), c.expected) << c.what;
        // Each case writes its own numbered file, so no case reads bytes left by an earlier one.
        const QString path = dir.filePath(QStringLiteral("t%1.txt").arg(i++));
        bctest::writeAll(path, c.bytes);
        // Starts out non-empty, so the check proves that readTextLines replaces the list rather
        // than appending to it.
        QStringList read{QStringLiteral("stale")};
        QString error;
        EXPECT_TRUE(readTextLines(path, &read, &error)) << c.what << " " << error.toStdString();
        EXPECT_EQ(read, c.expected) << c.what;
    }
}

TEST(TextFile, AnyBytesDecodeToSomething)
{
    // Builds 1024 bytes as (b*7 + round*13) & 0xFF. Because 7 is odd, each round runs through all
    // 256 byte values in a different order. For example, round 0 with b=1 gives 7, and round 1
    // with b=0 gives 13.
    QByteArray junk;
    for (int round = 0; round < 4; ++round)
        for (int b = 0; b < 256; ++b)
            junk.append(char((b * 7 + round * 13) & 0xFF));
    // Whatever encoding is guessed for these bytes, a non-empty input never decodes to no lines.
    EXPECT_FALSE(splitLines(decodeText(junk)).isEmpty());
    // A UTF-16 file cut in the middle of a character.
    EXPECT_EQ(splitLines(decodeText(QByteArray("\xFF\xFE" "a\0b", 5))).size(), 1);
    // A UTF-16 mark with nothing after it decodes to an empty string, just as the UTF-8 mark-only
    // case gives no lines.
    EXPECT_EQ(decodeText(QByteArray("\xFF\xFE", 2)), QString());
}

// The reader decodes a file in slices of 4 MiB: a character or a CR LF pair
// across a slice border stays whole.
TEST(TextFile, SliceBordersSplitNothing)
{
    // Slices are 4 MiB. The first three cases put slice-1 filler bytes first, so the next two-byte
    // item starts on the first slice's last byte and ends in the second slice. In the UTF-16 case,
    // the mark and filler take 2 + 2·(2 MiB − 1) bytes, exactly one slice, so the surrogate pair
    // comes right at the border.
    const qsizetype slice = 4 * 1024 * 1024;
    const QString filler(slice / 2 - 1, QLatin1Char('x'));
    const struct {
        const char* what;
        QByteArray bytes;
        QStringList expected;
    } cases[] = {
        {"UTF-8 character", QByteArray(slice - 1, 'x') + "条\n", QStringList{QString(slice - 1, QLatin1Char('x')) + QStringLiteral("条")}},
        {"CR LF", QByteArray(slice - 1, 'x') + "\r\nb", QStringList{QString(slice - 1, QLatin1Char('x')), QStringLiteral("b")}},
        {"GB18030 character", QByteArray(slice - 1, 'x') + "\xCC\xF5", QStringList{QString(slice - 1, QLatin1Char('x')) + QStringLiteral("条")}},
        {"UTF-16 surrogate pair", QByteArray("\xFF\xFE") + utf16(filler + QStringLiteral("\U00020000") + QStringLiteral("z"), false),
         QStringList{filler + QStringLiteral("\U00020000z")}},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        // All cases reuse one file name in the directory, one case after another.
        const QString path = dir.filePath(QStringLiteral("big.txt"));
        bctest::writeAll(path, c.bytes);
        QStringList read;
        QString error;
        ASSERT_TRUE(readTextLines(path, &read, &error)) << c.what;
        // Sizes are compared first and equality is tested with EXPECT_TRUE, so a failure does not
        // print two 4 MiB strings.
        ASSERT_EQ(read.size(), c.expected.size()) << c.what;
        EXPECT_TRUE(read == c.expected) << c.what;
    }
}

TEST(TextFile, RefusalsNameTheFileAndTheReason)
{
    QTemporaryDir dir;
    QStringList read{QStringLiteral("stale")};
    QString error;

    const QString missing = dir.filePath(QStringLiteral("没有.txt"));
    EXPECT_FALSE(readTextLines(missing, &read, &error));
    // A refused read leaves the list empty, with no "stale" entry left over from before the call.
    EXPECT_TRUE(read.isEmpty());
    EXPECT_TRUE(error.contains(QStringLiteral("找不到文本文件"))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("没有.txt"))) << error.toStdString();

    // A directory exists but cannot be read as a file, so it gets a different message from a
    // missing file.
    EXPECT_FALSE(readTextLines(dir.path(), &read, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("无法读取文本文件"))) << error.toStdString();

    // A sparse file just past the limit is refused by its size, unread.
    const QString huge = dir.filePath(QStringLiteral("huge.txt"));
    QFile f(huge);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Resizing makes a file of 512 MiB plus one byte without writing any data. That is one byte
    // over the limit, and the message gives the limit as 512 MB.
    ASSERT_TRUE(f.resize(512LL * 1024 * 1024 + 1));
    f.close();
    EXPECT_FALSE(readTextLines(huge, &read, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("512 MB"))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("huge.txt"))) << error.toStdString();
}
