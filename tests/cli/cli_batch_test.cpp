// barcode-cli batch as scripts use it: the real program over a settings
// database made here, real input files, pictures in a temporary folder, exit
// codes and what standard error says.

#include "CliBatchFixture.h"
#include "Decoders.h"
#include "FileBytes.h"
#include "ReadOnlyPath.h"
#include "SymbologyTable.h"

#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <xlsxwriter.h>

#include <csignal>

namespace {

using bctest::CliRun;

const QString kProgram = bctest::cliProgram();

class CliBatch : public clitest::CliBatchTest {
protected:
    void SetUp() override
    {
        CliBatchTest::SetUp();
        out = tmp.filePath(QStringLiteral("out"));
    }

    QString file(const char* name, const QByteArray& bytes)
    {
        const QString path = tmp.filePath(QString::fromUtf8(name));
        bctest::writeAll(path, bytes);
        return path;
    }

    // A workbook with a header row and then `rows`, each up to four cells.
    QString workbook(const char* name, const std::vector<std::vector<const char*>>& rows)
    {
        const QString path = tmp.filePath(QString::fromUtf8(name));
        lxw_workbook* wb = workbook_new(QFile::encodeName(path).constData());
        lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
        const char* header[] = {"条码内容", "图片名", "标题", "份数"};
        for (int c = 0; c < 4; ++c)
            worksheet_write_string(ws, 0, lxw_col_t(c), header[c], nullptr);
        for (size_t r = 0; r < rows.size(); ++r)
            for (size_t c = 0; c < rows[r].size(); ++c)
                if (rows[r][c])
                    worksheet_write_string(ws, lxw_row_t(r + 1), lxw_col_t(c), rows[r][c], nullptr);
        EXPECT_EQ(workbook_close(wb), LXW_NO_ERROR);
        return path;
    }

    // Runs `batch` with the design's settings and the output folder.
    CliRun batch(const QStringList& args) { return bctest::runCli(batchArgs(args, out)); }

    QStringList files() const { return QDir(out).entryList(QDir::Files, QDir::Name); }
    QImage picture(const QString& name) const { return QImage(QDir(out).filePath(name)); }

    QString out;
};

QString describe(const CliRun& r)
{
    return QStringLiteral("exit %1\n%2").arg(r.code).arg(r.err);
}

// ---- each source, end to end ----------------------------------------------

TEST_F(CliBatch, SequenceWritesOneScannablePicturePerCode)
{
    const CliRun r = batch({"--sequence", "X99", "--qty", "2"});
    ASSERT_EQ(r.code, 0) << describe(r).toStdString();
    EXPECT_EQ(files(), (QStringList{"X100.png", "X99.png"}));
    EXPECT_EQ(picture("X99.png").size(), QSize(300, 150));
    const bctest::Decoded d = bctest::zxingDecode(picture("X100.png"));
    EXPECT_EQ(d.text, QStringLiteral("X100"));
    EXPECT_EQ(d.format, QStringLiteral("Code128"));
    // The run's own completion, said rather than asked (nobody answers
    // here), then the summary.
    EXPECT_TRUE(r.err.contains(QStringLiteral("2 个全部完成。\n"))) << r.err.toStdString();
    EXPECT_FALSE(r.err.contains(QStringLiteral("是否"))) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("barcode-cli: 完成 2 / 2 条记录，2 张图片写入 ") + out + "/，没有问题"))
        << r.err.toStdString();
}

TEST_F(CliBatch, OutputFolderIsCreated)
{
    out = tmp.filePath(QStringLiteral("new/deeper"));
    const CliRun r = batch({"--sequence", "N1", "--qty", "1"});
    ASSERT_EQ(r.code, 0) << describe(r).toStdString();
    EXPECT_EQ(files(), QStringList{"N1.png"});
}

TEST_F(CliBatch, TextFileNamesAfterDataOrNumbersAndTakesTitles)
{
    const QString data = file("data.txt", "T-1\r\nT-2\nT-3\n");
    CliRun r = batch({"--txt", data});
    ASSERT_EQ(r.code, 0) << describe(r).toStdString();
    EXPECT_EQ(files(), (QStringList{"T-1.png", "T-2.png", "T-3.png"}));
    EXPECT_EQ(bctest::zxingDecode(picture("T-3.png")).text, QStringLiteral("T-3"));

    // The same data twice, the first with a title line, the second with an
    // empty one (the title file has one line only): only the titles differ.
    QDir(out).removeRecursively();
    const QString same = file("same.txt", "SAME\nSAME\n");
    const QString titles = file("titles.txt", "标题甲\n");
    design.cb_note = true;
    r = batch({"--txt", same, "--titles", titles, "--numbered"});
    ASSERT_EQ(r.code, 0) << describe(r).toStdString();
    EXPECT_EQ(files(), (QStringList{"1.png", "2.png"}));
    const QImage titled = picture("1.png"), untitled = picture("2.png");
    EXPECT_NE(titled, untitled);
    EXPECT_EQ(bctest::zxingDecode(titled).text, QStringLiteral("SAME"));
    EXPECT_EQ(bctest::zxingDecode(untitled).text, QStringLiteral("SAME"));
}

TEST_F(CliBatch, WorkbookRowsBecomeNamedPictures)
{
    const QString book = workbook("book.xlsx", {{"W-1", "first", "标题一"}, {"W-2", "second", "标题二"}});
    const CliRun r = batch({"--xlsx", book});
    ASSERT_EQ(r.code, 0) << describe(r).toStdString();
    EXPECT_EQ(files(), (QStringList{"first.png", "second.png"}));
    EXPECT_EQ(bctest::zxingDecode(picture("second.png")).text, QStringLiteral("W-2"));
    EXPECT_TRUE(r.err.contains(QStringLiteral("2 / 2 行"))) << r.err.toStdString();
}

TEST_F(CliBatch, SvgFormatWritesSvgPictures)
{
    const CliRun r = batch({"--sequence", "S1", "--qty", "2", "--format", "svg"});
    ASSERT_EQ(r.code, 0) << describe(r).toStdString();
    EXPECT_EQ(files(), (QStringList{"S1.svg", "S2.svg"}));
    for (const QString& name : files())
        EXPECT_TRUE(bctest::readAll(QDir(out).filePath(name)).contains("<svg")) << name.toStdString();
}

TEST_F(CliBatch, FormatOverridesTheStoredPictureType)
{
    design.cb_pic_type = 3;   // GIF stored
    CliRun r = batch({"--sequence", "F1", "--qty", "1"});
    ASSERT_EQ(r.code, 0) << describe(r).toStdString();
    EXPECT_EQ(files(), QStringList{"F1.gif"});
    r = batch({"--sequence", "F1", "--qty", "1", "--format", "JPG"});
    ASSERT_EQ(r.code, 0) << describe(r).toStdString();
    EXPECT_EQ(files(), (QStringList{"F1.gif", "F1.jpg"}));
    EXPECT_EQ(bctest::zxingDecode(picture("F1.jpg")).text, QStringLiteral("F1"));
}

TEST_F(CliBatch, WithoutSettingsTheProgramsOwnDatabaseIsUsed)
{
    // The shipped settings: EAN-13 with the check digit added to 12 digits.
    // A copy of the program beside the factory settings: the program
    // folder's own config.mdb is whatever the last ./run left there.
    const QString folder = tmp.filePath(QStringLiteral("program"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString program = folder + QStringLiteral("/barcode-cli");
    ASSERT_TRUE(QFile::copy(kProgram, program));
    ASSERT_TRUE(QFile::copy(QStringLiteral(BARCODE_FACTORY_DIR "/config.mdb"), folder + QStringLiteral("/config.mdb")));
    QProcess p;
    p.start(program, {"batch", "--sequence", "697123456789", "--qty", "1", "--out", out});
    const CliRun r = bctest::finishCli(p);
    ASSERT_EQ(r.code, 0) << describe(r).toStdString();
    ASSERT_EQ(files(), QStringList{"697123456789.png"});
    const bctest::Decoded d = bctest::zxingDecode(picture("697123456789.png"));
    EXPECT_EQ(d.text, QStringLiteral("6971234567895"));
    EXPECT_EQ(d.format, QStringLiteral("EAN-13"));
}

// ---- summaries that name what went wrong ------------------------------------

TEST_F(CliBatch, TheSummaryNamesWhatWentWrong)
{
    struct Case {
        const char* what;
        int codeType;
        QStringList args;
        int code;
        QStringList pictures;
        QString summary;   // the end of the summary line
        const char* said;  // elsewhere on standard error
    };
    const QString outSlash = QDir::toNativeSeparators(out + QLatin1Char('/'));
    const Case cases[] = {
        {"an EAN-13 record that switches the run to CODE-128", bc::kEan13,
         {"--txt", file("switch.txt", "6971234567895\nABC-1\n6971234567901\n"), "--numbered"}, 1,
         {"1.png", "2.png", "3.png"},
         "完成 3 / 3 条记录，3 张图片写入 " + outSlash + "，2 个问题，第一个在第 2 条 “2”：",
         "第 2 条 “ABC-1”：EAN-13 无法容纳此数据，从这条记录起改用 CODE-128"},
        {"a rejected name", bc::kCode128, {"--txt", file("name.txt", "ok1\na/b\nok3\n")}, 5, {"ok1.png"},
         "完成 1 / 3 条记录，1 张图片写入 " + outSlash
             + "，在第 2 条停止：图片名含有 \\ / : * ? \" < > | 中的字符",
         "文件名 a/b 不符合Windows规则"},
        {"data zint refuses", bc::kCode128, {"--txt", file("zint.txt", "SV1\n中文\nSV3\n"), "--format", "svg"}, 1,
         {"SV1.svg", "SV3.svg"},
         // The record zint wrote nothing for is not done.
         "完成 2 / 3 条记录，2 张图片写入 " + outSlash
             + "，1 个问题，在第 2 条 “中文”：zint 程序拒绝了这条数据（zint 错误 204：",
         "第 2 条 “中文”：zint 程序拒绝了这条数据（zint 错误 204："},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(out).removeRecursively();
        design.cb_codetype = c.codeType;
        const CliRun r = batch(c.args);
        EXPECT_EQ(r.code, c.code) << describe(r).toStdString();
        EXPECT_EQ(files(), c.pictures);
        EXPECT_TRUE(r.err.contains(c.summary)) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.said))) << r.err.toStdString();
        EXPECT_FALSE(r.err.contains(QStringLiteral("没有问题"))) << r.err.toStdString();
        EXPECT_FALSE(r.err.contains(QStringLiteral("无法启动"))) << r.err.toStdString();
    }

    // A picture that cannot be written (a folder holds its name).
    QDir(out).removeRecursively();
    QDir().mkpath(out + QStringLiteral("/W2.png"));
    design.cb_codetype = bc::kCode128;
    const CliRun r = batch({"--sequence", "W1", "--qty", "3"});
    EXPECT_EQ(r.code, 3) << describe(r).toStdString();
    EXPECT_EQ(files(), QStringList{"W1.png"});
    EXPECT_TRUE(r.err.contains("完成 1 / 3 条记录，1 张图片写入 " + outSlash + "，停止：无法保存图片文件 "))
        << r.err.toStdString();
    EXPECT_FALSE(r.err.contains(QStringLiteral("没有问题"))) << r.err.toStdString();
}

TEST_F(CliBatch, NoStartUpNotesOfQtWithoutADesktopSession)
{
    // As cron or a service starts it: no runtime folder, no display.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"XDG_RUNTIME_DIR", "DISPLAY", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE"})
        env.remove(QString::fromLatin1(name));
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(kProgram, batchArgs({"--sequence", "Q1", "--qty", "2"}, out));
    const CliRun r = bctest::finishCli(p);
    ASSERT_EQ(r.code, 0) << describe(r).toStdString();
    EXPECT_EQ(files(), (QStringList{"Q1.png", "Q2.png"}));
    // Every line is the run's own.
    for (const QString& line : r.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        EXPECT_TRUE(line.startsWith(QStringLiteral("barcode-cli: ")) || line == QStringLiteral("2 个全部完成。"))
            << line.toStdString();
}

// ---- EAN-13 data longer than 13 characters ----------------------------------

TEST_F(CliBatch, LongEan13DataIsCutOrSwitchesToCode128)
{
    design.cb_codetype = bc::kEan13;
    const QString data = file("long.txt", "69712345678951234\n");

    CliRun r = batch({"--txt", data});   // cut is the default
    ASSERT_EQ(r.code, 0) << describe(r).toStdString();
    EXPECT_EQ(files(), QStringList{"6971234567895.png"});
    bctest::Decoded d = bctest::zxingDecode(picture("6971234567895.png"));
    EXPECT_EQ(d.text, QStringLiteral("6971234567895"));
    EXPECT_EQ(d.format, QStringLiteral("EAN-13"));
    EXPECT_TRUE(r.err.contains(QStringLiteral("第 1 条：“69712345678951234” 截为 “6971234567895”")))
        << r.err.toStdString();

    QDir(out).removeRecursively();
    // The switch is a problem of the record that caused it.
    r = batch({"--txt", data, "--ean13-long", "code128"});
    ASSERT_EQ(r.code, 1) << describe(r).toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("1 个问题，在第 1 条 “69712345678951234”：EAN-13 ")))
        << r.err.toStdString();
    EXPECT_EQ(files(), QStringList{"69712345678951234.png"});
    d = bctest::zxingDecode(picture("69712345678951234.png"));
    EXPECT_EQ(d.text, QStringLiteral("69712345678951234"));
    EXPECT_EQ(d.format, QStringLiteral("Code128"));
    EXPECT_TRUE(r.err.contains(QStringLiteral("CODE-128"))) << r.err.toStdString();

    // A start code with its check digit keeps its first 12 digits, as typing
    // it in the window does; every code then gets its own check digit.
    QDir(out).removeRecursively();
    r = batch({"--sequence", "6971234567895", "--qty", "2"});
    ASSERT_EQ(r.code, 0) << describe(r).toStdString();
    EXPECT_EQ(files(), (QStringList{"697123456789.png", "697123456790.png"}));
    EXPECT_EQ(bctest::zxingDecode(picture("697123456790.png")).text, QStringLiteral("6971234567901"));
    EXPECT_TRUE(r.err.contains(QStringLiteral("只需要输入12位数字"))) << r.err.toStdString();
}

// ---- exit codes ---------------------------------------------------------------

TEST_F(CliBatch, BadArgumentsExitTwoWithUsage)
{
    const QString data = file("data.txt", "A\n");
    const QString settingsFile = settings();
    const QStringList cases[] = {
        {"batch"},
        {"batch", "--out", out},
        {"batch", "--sequence", "A1", "--out", out},
        {"batch", "--qty", "3", "--out", out, "--txt", data},
        {"batch", "--sequence", "A1", "--qty", "2", "--txt", data, "--out", out},
        {"batch", "--sequence", "A1", "--qty", "2"},
        {"batch", "--sequence", "ABC", "--qty", "2", "--out", out},
        {"batch", "--sequence", "A1 2", "--qty", "2", "--out", out},
        {"batch", "--sequence", "A1", "--qty", "0", "--out", out},
        {"batch", "--sequence", "A1", "--qty", "x", "--out", out},
        {"batch", "--sequence", "A1", "--qty", "2", "--out", out, "--format", "tiff"},
        {"batch", "--sequence", "A1", "--qty", "2", "--out", out, "--ean13-long", "keep"},
        {"batch", "--sequence", "A1", "--qty", "2", "--out", out, "--numbered"},
        {"batch", "--xlsx", data, "--out", out},
        {"batch", "--txt", data, "--out", out, "--bogus"},
        {"batch", "--txt", data, "--out", out, "stray"},
        {"batch", "--txt", data, "--out", out, "--settings", tmp.filePath("missing.mdb")},
        {"batch", "--txt", data, "--out"},
    };
    for (const QStringList& args : cases) {
        // The good database first: a later --settings replaces it.
        QStringList withSettings = args;
        withSettings.insert(1, QStringLiteral("--settings"));
        withSettings.insert(2, settingsFile);
        const CliRun r = bctest::runCli(withSettings);
        EXPECT_EQ(r.code, 2) << args.join(' ').toStdString() << "\n" << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QStringLiteral("用法：barcode-cli batch"))) << args.join(' ').toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(out));
}

TEST_F(CliBatch, ExitCodesTellHowTheRunEnded)
{
    design.cb_codetype = bc::kEan13;
    struct Case {
        const char* what;
        QStringList args;
        int code;
        QStringList pictures;   // what the folder holds afterwards
        const char* said;       // on standard error
    };
    const Case cases[] = {
        {"missing input file", {"--txt", tmp.filePath("nothing.txt")}, 4, {}, "文件不存在"},
        {"missing title file", {"--txt", file("one.txt", "6971234567895\n"), "--titles", tmp.filePath("no.txt")},
         4, {}, "文件不存在"},
        {"empty text file", {"--txt", file("empty.txt", "")}, 4, {}, "里没有记录"},
        {"workbook with a header only", {"--xlsx", workbook("header.xlsx", {})}, 4, {}, "请检查Excel文件"},
        {"workbook that is no workbook", {"--xlsx", file("fake.xlsx", "not a zip")}, 4, {}, "fake.xlsx"},
        {"wrong check digit", {"--txt", file("check.txt", "6971234567890\n6971234567895\n")}, 1,
         {"6971234567890.png", "6971234567895.png"}, "第 1 条 “6971234567890”"},
        {"slash in a name", {"--txt", file("slash.txt", "6971234567895\n697/1234567895\n6901234567892\n")}, 5,
         {"6971234567895.png"}, "不符合Windows规则"},
        {"slash in a numbered run", {"--txt", file("slash2.txt", "6971234567895\nA/B\n"), "--numbered"}, 1,
         {"1.png", "2.png"}, "完成 2 / 2 条记录"},
    };
    for (const Case& c : cases) {
        QDir(out).removeRecursively();
        const CliRun r = batch(c.args);
        EXPECT_EQ(r.code, c.code) << c.what << "\n" << r.err.toStdString();
        EXPECT_EQ(files(), c.pictures) << c.what;
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.said))) << c.what << "\n" << r.err.toStdString();
    }
}

TEST_F(CliBatch, UnwritableFolderExitsThree)
{
    QDir().mkpath(out);
    {
        bctest::ReadOnlyPath readOnly(out);
        if (!readOnly.active)
            GTEST_SKIP() << "cannot make a folder read-only here";
        const CliRun r = batch({"--sequence", "R1", "--qty", "3"});
        EXPECT_EQ(r.code, 3) << describe(r).toStdString();
        EXPECT_TRUE(r.err.contains(QStringLiteral("无法保存图片文件"))) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QStringLiteral("0 张图片写入"))) << r.err.toStdString();
    }
    EXPECT_TRUE(files().isEmpty());

    // An output "folder" that is a file.
    out = file("plain-file", "x");
    const CliRun r = batch({"--sequence", "R1", "--qty", "1"});
    EXPECT_EQ(r.code, 3) << describe(r).toStdString();
}

TEST_F(CliBatch, VectorPicturesWithoutTheZintProgramExitThree)
{
    // A copy of the program in a folder of its own, without zint beside it.
    const QString alone = tmp.filePath(QStringLiteral("alone"));
    ASSERT_TRUE(QDir().mkpath(alone));
    const QString copy = alone + QStringLiteral("/barcode-cli");
    ASSERT_TRUE(QFile::copy(kProgram, copy));
    QProcess p;
    p.start(copy, {"batch", "--sequence", "V1", "--qty", "2", "--format", "pcx", "--settings", settings(),
                   "--out", out});
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString err = QString::fromUtf8(p.readAllStandardError());
    EXPECT_EQ(p.exitCode(), 3) << err.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("zint"))) << err.toStdString();
    EXPECT_TRUE(files().isEmpty());

    // The same run beside zint writes its pictures.
    const CliRun r = batch({"--sequence", "V1", "--qty", "2", "--format", "pcx"});
    ASSERT_EQ(r.code, 0) << describe(r).toStdString();
    EXPECT_EQ(files(), (QStringList{"V1.pcx", "V2.pcx"}));
}

// ---- progress and Ctrl-C ------------------------------------------------------

TEST_F(CliBatch, ProgressOnAPipeIsAFewLinesEndingWithTheLast)
{
    // Small labels, for speed, with room for the symbol under the title.
    design.edt_w = QStringLiteral("120");
    design.edt_h = QStringLiteral("80");
    const CliRun r = batch({"--sequence", "P001", "--qty", "250"});
    ASSERT_EQ(r.code, 0) << describe(r).toStdString();
    EXPECT_EQ(files().size(), 250);
    static const QRegularExpression progress(QStringLiteral("^barcode-cli: 进度 (\\d+) / 250$"));
    QList<int> counts;
    for (const QString& line : r.err.split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch m = progress.match(line);
        if (m.hasMatch())
            counts << m.captured(1).toInt();
    }
    // Pictures are counted as they reach the disk, which the writers do in
    // bursts: the lines follow the count, at most about a hundred of them.
    EXPECT_GE(counts.size(), 20);
    EXPECT_LE(counts.size(), 101);
    EXPECT_TRUE(std::is_sorted(counts.begin(), counts.end()));
    ASSERT_FALSE(counts.isEmpty());
    EXPECT_EQ(counts.constLast(), 250);
    EXPECT_FALSE(r.err.contains(QLatin1Char('\r')));
}

TEST_F(CliBatch, InterruptStopsBeforeTheNextRecordAndCountsWhatIsOnDisk)
{
    // Small labels, for speed, with room for the symbol under the title.
    design.edt_w = QStringLiteral("120");
    design.edt_h = QStringLiteral("80");

    // A copy of the program beside a zint that takes its time, so the
    // interrupt lands while zint works on a record.
    const QString slow = tmp.filePath(QStringLiteral("slow"));
    ASSERT_TRUE(QDir().mkpath(slow));
    ASSERT_TRUE(QFile::copy(kProgram, slow + QStringLiteral("/barcode-cli")));
    const QString zint = slow + QStringLiteral("/zint");
    bctest::writeAll(zint, "#!/bin/sh\nsleep 0.3\nexec '" BARCODE_PROGRAM_DIR "/zint' \"$@\"\n");
    QFile::setPermissions(zint, QFile::permissions(zint) | QFile::ExeOwner);

    struct Case {
        QString program;
        const char* format;
        const char* qty;
        // Ctrl-C at a terminal reaches the whole process group, so also the
        // zint program working on the record in progress; that record is
        // still finished.
        bool wholeGroup;
    };
    const Case cases[] = {
        {kProgram, "png", "5000", false},
        {slow + QStringLiteral("/barcode-cli"), "svg", "40", true},
    };
    for (const Case& c : cases) {
        QDir(out).removeRecursively();
        QProcess p;
        if (c.wholeGroup)
            p.setChildProcessModifier([] { ::setsid(); });
        p.start(c.program, {"batch", "--sequence", "I0001", "--qty", c.qty, "--format", c.format, "--settings",
                            settings(), "--out", out});
        ASSERT_TRUE(p.waitForStarted());
        p.setReadChannel(QProcess::StandardError);
        QByteArray err;
        // Wait until the run is under way: a picture is on disk.
        QElapsedTimer clock;
        clock.start();
        while (files().isEmpty() && p.state() == QProcess::Running && clock.elapsed() < 30000) {
            p.waitForReadyRead(20);
            err += p.readAllStandardError();
        }
        ASSERT_EQ(p.state(), QProcess::Running) << err.toStdString();
        const pid_t pid = pid_t(p.processId());
        ::kill(c.wholeGroup ? -pid : pid, SIGINT);
        ASSERT_TRUE(p.waitForFinished(60000));
        err += p.readAllStandardError();
        const QString text = QString::fromUtf8(err);
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << c.format;
        EXPECT_EQ(p.exitCode(), 130) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("成功取消。"))) << text.toStdString();
        const QRegularExpression summary(QStringLiteral("完成 (\\d+) / %1 条记录，(\\d+) 张图片写入").arg(c.qty));
        const QRegularExpressionMatch m = summary.match(text);
        ASSERT_TRUE(m.hasMatch()) << text.toStdString();
        const int written = m.captured(2).toInt();
        EXPECT_EQ(m.captured(1).toInt(), written) << c.format;
        EXPECT_GT(written, 0) << c.format;
        EXPECT_LT(written, QString::fromLatin1(c.qty).toInt()) << c.format;
        EXPECT_EQ(files().size(), written) << c.format;
        for (const QString& name : files())
            EXPECT_TRUE(name.endsWith(QLatin1Char('.') + QLatin1String(c.format))) << name.toStdString();
    }
}

// ---- the --settings option of both commands -----------------------------------

TEST(CliSettingsOption, SettingsWithoutADatabaseTakesTheProgramsOwn)
{
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("l.png"));
    // A copy of the program beside the factory settings: the program
    // folder's own config.mdb is whatever the last ./run left there.
    const QString program = dir.filePath(QStringLiteral("barcode-cli"));
    ASSERT_TRUE(QFile::copy(bctest::cliProgram(), program));
    ASSERT_TRUE(QFile::copy(QStringLiteral(BARCODE_FACTORY_DIR "/config.mdb"), dir.filePath(QStringLiteral("config.mdb"))));
    auto runCopy = [&program](const QStringList& args) {
        QProcess p;
        p.start(program, args);
        return bctest::finishCli(p);
    };
    // Left out at the end and before another option alike.
    for (const QStringList& args : {QStringList{"render", "-o", png, "--settings"},
                                    QStringList{"render", "--settings", "-o", png}}) {
        const CliRun r = runCopy(args);
        ASSERT_EQ(r.code, 0) << args.join(' ').toStdString() << "\n" << r.err.toStdString();
        EXPECT_EQ(bctest::zxingDecode(QImage(png)).text, QStringLiteral("6971234567895"));
    }
    // As the value of another option it is that option's text.
    const CliRun r = bctest::runCli({"render", "--type", "4", "--data", "--settings", "-o", png});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(bctest::zxingDecode(QImage(png)).text, QStringLiteral("--settings"));
}

TEST(CliHelp, BatchHelpDocumentsTheExitCodes)
{
    QProcess p;
    p.start(kProgram, {"batch", "--help"});
    p.waitForFinished(60000);
    EXPECT_EQ(p.exitCode(), 0);
    const QByteArray help = p.readAllStandardOutput();
    for (const char* needle : {"用法：barcode-cli batch", "--ean13-long", "cut（默认）", "不存在时会创建",
                               "  4 ", "  5 ", "  130 "})
        EXPECT_TRUE(help.contains(needle)) << needle;
}

} // namespace
