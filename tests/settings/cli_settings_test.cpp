// barcode-cli render --settings: the design, code type, data and size come
// from a settings database; options on the command line still win.

#include "CliRunner.h"
#include "Decoders.h"
#include "SettingsFixture.h"

#include <QImage>
#include <QProcess>

namespace bc::test {
namespace {

using bctest::CliRun;
// Runs the command-line program with these arguments. run.code is its exit code and run.err its
// error output.
CliRun cli(const QStringList& args) { return bctest::runCli(args); }

class CliSettingsTest : public SettingsFolderTest {
protected:
    void SetUp() override
    {
        SettingsFolderTest::SetUp();
        // The factory row with the design fields overridden. The first test expects a 640 by 320
        // image that decodes to STORED-42 as Code128.
        SettingsRow design = factorySettingsRow();
        design.insert(QStringLiteral("cb_codetype"), 4); // CODE-128
        design.insert(QStringLiteral("memo1"), QStringLiteral("STORED-42"));
        design.insert(QStringLiteral("edt_w"), QStringLiteral("640"));
        design.insert(QStringLiteral("edt_h"), QStringLiteral("320"));
        design.insert(QStringLiteral("cb_note"), QStringLiteral("0"));
        design.insert(QStringLiteral("cb_size1"), 19);
        // The design is written to config(), the file each test passes to --settings.
        ASSERT_TRUE(saveSettings(config(), design));
    }
    // Each test writes its image to label.png in the test folder.
    QString out() const { return path(QStringLiteral("label.png")); }
};

TEST_F(CliSettingsTest, RendersTheStoredDesignAndData)
{
    const CliRun run = cli({"render", "--settings", config(), "-o", out()});
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    const QImage label(out());
    EXPECT_EQ(label.size(), QSize(640, 320));
    const bctest::Decoded decoded = bctest::zxingDecode(label);
    EXPECT_EQ(decoded.text, QStringLiteral("STORED-42"));
    EXPECT_EQ(decoded.format, QStringLiteral("Code128"));
}

TEST_F(CliSettingsTest, CommandLineOptionsOverrideTheStoredOnes)
{
    // Type, data and size all come from the command line, so neither the stored 640 by 320 size
    // nor STORED-42 should appear.
    const CliRun run = cli({"render", "--type", "7", "--data", "6901234567892", "--size", "800x400",
                            "--settings", config(), "-o", out()});
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    const QImage label(out());
    EXPECT_EQ(label.size(), QSize(800, 400));
    EXPECT_EQ(bctest::zxingDecode(label).text, QStringLiteral("6901234567892"));
}

TEST_F(CliSettingsTest, UnreadableSettingsExitTwoWithoutAnImage)
{
    // 4096 bytes of 'j' make a file that exists but is not a settings database.
    ASSERT_TRUE(writeBytes(path(QStringLiteral("junk.mdb")), QByteArray(4096, 'j')));
    // A missing file and an unreadable one must fail the same way: exit code 2, the error text,
    // and no image written.
    for (const QString& file : {path(QStringLiteral("missing.mdb")), path(QStringLiteral("junk.mdb"))}) {
        const CliRun run = cli({"render", "--settings", file, "-o", out()});
        EXPECT_EQ(run.code, 2) << file.toStdString();
        EXPECT_TRUE(run.err.contains(QStringLiteral("无法读取设置数据库")));
        // The error output must not contain the built-in database key.
        EXPECT_FALSE(run.err.contains(QString::fromUtf8(builtInDatabaseKey())));
        EXPECT_FALSE(QFile::exists(out()));
    }
}

TEST_F(CliSettingsTest, WithoutSettingsTypeAndDataAreStillRequired)
{
    // Without --settings, leaving out either --type or --data exits with code 2.
    EXPECT_EQ(cli({"render", "--data", "123", "-o", out()}).code, 2);
    EXPECT_EQ(cli({"render", "--type", "4", "-o", out()}).code, 2);
}

} // namespace
} // namespace bc::test
