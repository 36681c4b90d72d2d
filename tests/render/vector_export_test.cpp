// The EPS/SVG/PCX step: the argument vector given to zint, the checks before
// it is started, and real zint runs that prove the vector reaches it intact.

#include "Composer.h"
#include "Decoders.h"
#include "LabelSettings.h"
#include "SymbologyTable.h"
#include "VectorExport.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QXmlStreamReader>

#include <climits>

using namespace bc;

namespace {

// Each part is held to 0–255 before being written as two upper-case hex digits: 300 becomes FF, −4
// becomes 00 and 15 becomes 0F.
TEST(FgColorText, TwoUpperCaseHexDigitsPerPart)
{
    EXPECT_EQ(fgColorText(255, 0, 16), QStringLiteral("FF0010"));
    EXPECT_EQ(fgColorText(0, 0, 0), QStringLiteral("000000"));
    EXPECT_EQ(fgColorText(10, 171, 205), QStringLiteral("0AABCD"));
    EXPECT_EQ(fgColorText(300, -4, 15), QStringLiteral("FF000F"));   // held inside 0-255
}

struct RatioCase {
    int w, h, ratio;
};

// The ratio is h·100/w, truncated. 1200×720 gives 72000/1200 = 60, 3×2 gives 200/3 = 66, and 7×10
// gives 1000/7 = 142.
TEST(HeightRatio, TruncatesHeightPerHundredWidth)
{
    const RatioCase cases[] = {
        {1200, 720, 60}, {500, 200, 40}, {300, 1, 0}, {3, 2, 66}, {7, 10, 142}, {100, 100, 100},
        {0, 200, 0},           // no width: no division, zint keeps its default height
        {-5, 200, 0},
        {1, INT_MAX, INT_MAX}, // beyond int: held at the limit
    };
    // Streams w and h after a failure, so the failing pair is named.
    for (const RatioCase& c : cases)
        EXPECT_EQ(heightRatio(c.w, c.h), c.ratio) << c.w << "x" << c.h;
}

// Argument order: --scale=2, then --notext only when text is off, then --height, --fg, -b type, -o
// path and -d data. A path with blanks stays one element. The data is last, so "-d x" is not read
// as an option. An empty colour becomes 000000.
TEST(CreatePicArguments, OneArgumentPerPart)
{
    EXPECT_EQ(createPicArguments(13, 60, QStringLiteral("/out/my labels/a.svg"),
                                 QStringLiteral("AB C"), QStringLiteral("FF0010"), true),
              (QStringList{"--scale=2", "--height=60", "--fg=FF0010", "-b", "13", "-o",
                           "/out/my labels/a.svg", "-d", "AB C"}));
    EXPECT_EQ(createPicArguments(20, 40, QStringLiteral("x.eps"), QStringLiteral("-d x"),
                                 QString(), false),
              (QStringList{"--scale=2", "--notext", "--height=40", "--fg=000000", "-b", "20", "-o",
                           "x.eps", "-d", "-d x"}));
}

// createPic hands the program path and argument vector to the launcher and returns the launcher's
// result.
TEST(CreatePic, HandsTheVectorToTheLauncher)
{
    QString program;
    QStringList args;
    const bool started = createPic(
        [&](const QString& p, const QStringList& a) {
            program = p;
            args = a;
            return true;
        },
        QStringLiteral("/opt/prog/zint"), 20, 40, QStringLiteral("/o/x.svg"), QStringLiteral("A B"),
        QStringLiteral("112233"), true);
    EXPECT_TRUE(started);
    EXPECT_EQ(program, QStringLiteral("/opt/prog/zint"));
    EXPECT_EQ(args.last(), QStringLiteral("A B"));
    // With an empty launcher it returns false without starting anything.
    EXPECT_FALSE(createPic({}, QStringLiteral("/opt/prog/zint"), 20, 40, {}, {}, {}, true));
}

// A program folder in a temporary directory, with or without a zint link,
// and a launcher that records what it was asked to start.
class ExportVectorTest : public ::testing::Test {
protected:
    // Each test gets fresh temporary folders. programDir ends in a slash because programs are
    // looked up under it. The default launcher only records calls and reports success.
    void SetUp() override
    {
        ASSERT_TRUE(programDir.isValid());
        ASSERT_TRUE(outDir.isValid());
        env.programDir = programDir.path() + QLatin1Char('/');
        // Captures this, so launches belongs to the running fixture.
        env.launch = [this](const QString& p, const QStringList& a) {
            launches.append({p, a});
            return true;
        };
    }

    // Links the installed zint into the program folder under the name exportVector looks for. A
    // failed ASSERT here returns only from this helper; the failure is still recorded.
    void linkZint()
    {
        const QString system = QStandardPaths::findExecutable(QStringLiteral("zint"));
        ASSERT_FALSE(system.isEmpty()) << "the zint program is not installed";
        ASSERT_TRUE(QFile::link(system, zintProgramPath(env.programDir)));
    }

    // Fixed height ratio 60 (1200×720) and colour FF0010, which tests expect as --height=60 and
    // --fg=FF0010.
    static VectorExportArgs args(int barType, const QString& data, bool showText = true)
    {
        VectorExportArgs a;
        a.barType = barType;
        a.heightRatio = heightRatio(1200, 720);
        a.data = data;
        a.fgColor = fgColorText(255, 0, 16);
        a.showText = showText;
        return a;
    }

    QTemporaryDir programDir;
    QTemporaryDir outDir;
    VectorExportEnvironment env;
    QList<QPair<QString, QStringList>> launches;
};

// picType 4 is EPS, so ".eps" is appended to the base path given for the output.
TEST_F(ExportVectorTest, StartsZintFromTheProgramFolderWithTheExtension)
{
    linkZint();
    bool stopRun = false;
    const QString base = outDir.filePath(QStringLiteral("6971234567895"));
    const VectorExportOutcome out =
        exportVector(args(kSymEan13, QStringLiteral("6971234567895")), base, 4, stopRun, env);
    EXPECT_FALSE(stopRun);
    ASSERT_EQ(launches.size(), 1);
    EXPECT_TRUE(out.started);
    EXPECT_EQ(launches[0].first, programDir.path() + QStringLiteral("/zint"));
    // The data goes on exactly as the composer gave it.
    EXPECT_EQ(launches[0].second,
              (QStringList{"--scale=2", "--height=60", "--fg=FF0010", "-b", "13", "-o",
                           base + ".eps", "-d", "6971234567895"}));
}

// Element 6 is the output path: --scale, --height, --fg, -b and the type come before -o when text
// is shown.
TEST_F(ExportVectorTest, EachVectorFormatGetsItsExtensionAndRasterFormatsNothing)
{
    linkZint();
    const QString base = outDir.filePath(QStringLiteral("x"));
    const char* extensions[] = {".eps", ".svg", ".pcx"};
    for (int picType = 4; picType <= 6; ++picType) {
        bool stopRun = false;
        launches.clear();
        exportVector(args(kSymCode128, QStringLiteral("A")), base, picType, stopRun, env);
        ASSERT_EQ(launches.size(), 1);
        EXPECT_EQ(launches[0].second.at(6), base + QLatin1String(extensions[picType - 4]));
    }
    // Raster types 0–3 launch nothing and do not stop the run.
    for (int picType = 0; picType <= 3; ++picType) {
        bool stopRun = false;
        launches.clear();
        exportVector(args(kSymCode128, QStringLiteral("A")), base, picType, stopRun, env);
        EXPECT_TRUE(launches.isEmpty()) << picType;
        EXPECT_FALSE(stopRun);
    }
}

TEST_F(ExportVectorTest, NoTextStartsWithNotext)
{
    linkZint();
    bool stopRun = false;
    exportVector(args(kSymEan13, QStringLiteral("697123456789"), false),
                 outDir.filePath(QStringLiteral("x")), 4, stopRun, env);
    ASSERT_EQ(launches.size(), 1);
    EXPECT_EQ(launches[0].second.mid(0, 3), (QStringList{"--scale=2", "--notext", "--height=60"}));
}

// Without a zint link nothing is launched, zintMissing is set and stopRun asks the batch to end.
TEST_F(ExportVectorTest, MissingZintStopsWithoutAMessage)
{
    bool stopRun = false;
    const VectorExportOutcome out = exportVector(args(kSymCode128, QStringLiteral("A")),
                                                 outDir.filePath(QStringLiteral("x")), 5, stopRun, env);
    EXPECT_TRUE(out.zintMissing);
    EXPECT_TRUE(stopRun);
    EXPECT_TRUE(launches.isEmpty());

    // A folder named zint is no program either.
    ASSERT_TRUE(QDir(programDir.path()).mkdir(QStringLiteral("zint")));
    // A directory under the zint name also counts as missing.
    stopRun = false;
    exportVector(args(kSymCode128, QStringLiteral("A")), outDir.filePath(QStringLiteral("x")), 5,
                 stopRun, env);
    EXPECT_TRUE(stopRun);
    EXPECT_TRUE(launches.isEmpty());
}

// The real zint, run to its end so the test can read what it wrote.
class RealZintTest : public ExportVectorTest {
protected:
    // Replaces the recording launcher with one that runs zint to its end, or up to 60 s. Success
    // needs a normal exit with code 0. stderr is kept to show when a test fails.
    void SetUp() override
    {
        ExportVectorTest::SetUp();
        linkZint();
        env.launch = [this](const QString& program, const QStringList& arguments) {
            QProcess proc;
            proc.start(program, arguments);
            const bool finished = proc.waitForFinished(60000);
            zintErrors += QString::fromLocal8Bit(proc.readAllStandardError());
            return finished && proc.exitStatus() == QProcess::NormalExit && proc.exitCode() == 0;
        };
    }

    static QByteArray read(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // The text elements of an SVG file; fails the test when it is no XML.
    static QStringList svgTexts(const QString& path)
    {
        // An unreadable file gives an empty array, which the reader reports as an error.
        QXmlStreamReader xml(read(path));
        QStringList texts;
        bool sawSvg = false;
        while (!xml.atEnd()) {
            xml.readNext();
            // Records that an svg element appeared, so a well-formed non-SVG file still fails.
            if (xml.isStartElement() && xml.name() == QLatin1String("svg"))
                sawSvg = true;
            if (xml.isStartElement() && xml.name() == QLatin1String("text"))
                texts << xml.readElementText().trimmed();
        }
        EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
        EXPECT_TRUE(sawSvg);
        return texts;
    }

    QString zintErrors;
};

// The same base serves all three formats, so one run writes x.eps, x.svg and x.pcx side by side.
TEST_F(RealZintTest, WritesSvgEpsAndPcx)
{
    const QString base = outDir.filePath(QStringLiteral("697123456789"));
    for (int picType = 4; picType <= 6; ++picType) {
        bool stopRun = false;
        const VectorExportOutcome out =
            exportVector(args(kSymEan13, QStringLiteral("697123456789")), base, picType, stopRun, env);
        EXPECT_TRUE(out.started) << zintErrors.toStdString();
        EXPECT_FALSE(stopRun);
    }
    // zint adds the check digit 5 to the twelve digits. The text elements are joined and blanks
    // dropped, so the digits match however they are split across elements.
    const QStringList texts = svgTexts(base + ".svg");
    EXPECT_TRUE(texts.join(QLatin1Char(' ')).remove(QLatin1Char(' ')).contains(QStringLiteral("6971234567895")))
        << texts.join(QLatin1Char('|')).toStdString();
    // The foreground colour must appear as an SVG fill.
    EXPECT_NE(read(base + ".svg").indexOf("fill=\"#FF0010\""), -1);
    EXPECT_TRUE(read(base + ".eps").startsWith("%!PS"));
    const QByteArray pcx = read(base + ".pcx");
    ASSERT_GE(pcx.size(), 128);
    EXPECT_EQ(pcx.at(0), 0x0A);   // PCX manufacturer byte
}

// Both the folder name and the data contain blanks.
TEST_F(RealZintTest, BlanksInDataAndPathReachZintWhole)
{
    ASSERT_TRUE(QDir(outDir.path()).mkdir(QStringLiteral("my labels")));
    const QString base = outDir.filePath(QStringLiteral("my labels/a b"));
    bool stopRun = false;
    const VectorExportOutcome out =
        exportVector(args(kSymCode128, QStringLiteral("AB C")), base, 5, stopRun, env);
    EXPECT_TRUE(out.started) << zintErrors.toStdString();
    // The argument vector keeps the path whole: nothing to warn about, and
    // nothing that would stop a batch run.
    EXPECT_FALSE(stopRun);
    ASSERT_TRUE(QFileInfo::exists(base + ".svg"));
    EXPECT_TRUE(svgTexts(base + ".svg").contains(QStringLiteral("AB C")));
    // Nothing stray was written from split-off words.
    EXPECT_EQ(QDir(outDir.path()).entryList(QDir::Files).size(), 0);

    // The next record of the same run goes the same way.
    const VectorExportOutcome next =
        exportVector(args(kSymCode128, QStringLiteral("D")), outDir.filePath(QStringLiteral("my labels/d")), 6,
                     stopRun, env);
    EXPECT_TRUE(next.started) << zintErrors.toStdString();
    EXPECT_FALSE(stopRun);
    // Decoding the PCX with zbar shows that the second record's data reached zint whole.
    const bctest::Decoded pcx = bctest::zbarDecodeFile(outDir.filePath(QStringLiteral("my labels/d.pcx")));
    EXPECT_EQ(pcx.text, QStringLiteral("D"));
}

TEST_F(RealZintTest, NoTextLeavesOutTheHumanReadableText)
{
    const QString base = outDir.filePath(QStringLiteral("plain"));
    bool stopRun = false;
    exportVector(args(kSymCode128, QStringLiteral("ABC"), false), base, 5, stopRun, env);
    EXPECT_TRUE(svgTexts(base + ".svg").isEmpty());
}

// The composer yields the vector arguments for picType 5. It passes the twelve data digits without
// the check digit, and the ratio 60 from 1200×720.
TEST_F(RealZintTest, ComposedEan13ExportsTheDigitsTheLibraryGot)
{
    LabelSettings settings;
    settings.cb_pic_type = 5;
    Composer composer;
    const ComposeResult composed = composer.compose(settings, kSymEan13, 1200, 720,
                                                    QStringLiteral("6971234567895"), QString());
    ASSERT_TRUE(composed.ok());
    EXPECT_EQ(composed.vector.barType, kSymEan13);
    EXPECT_EQ(composed.vector.heightRatio, 60);

    launches.clear();
    const QString base = outDir.filePath(QStringLiteral("ean"));
    bool stopRun = false;
    const VectorExportOutcome out = exportVector(composed.vector, base, 5, stopRun, env);
    EXPECT_TRUE(out.started) << zintErrors.toStdString();
    // The last argument is exactly the composer's data, unchanged.
    EXPECT_EQ(out.arguments.last(), composed.vector.data);
    EXPECT_EQ(composed.vector.data, QStringLiteral("697123456789"));
    EXPECT_TRUE(QFileInfo::exists(base + ".svg"));
}

// detachedLauncher returns once zint is started, before it finishes.
TEST_F(ExportVectorTest, DetachedLauncherStartsZintWithoutWaiting)
{
    linkZint();
    env.launch = detachedLauncher();
    const QString base = outDir.filePath(QStringLiteral("detached"));
    bool stopRun = false;
    const VectorExportOutcome out =
        exportVector(args(kSymCode128, QStringLiteral("DETACHED")), base, 5, stopRun, env);
    ASSERT_TRUE(out.started);
    // The launch is not waited for; wait here for the file zint writes.
    const QString svg = base + ".svg";
    QDeadlineTimer deadline(60000);
    QByteArray content;
    // Polls every 20 ms for up to 60 s until the closing tag appears, since zint may still be
    // writing the file when it is first opened.
    while (!deadline.hasExpired()) {
        QFile f(svg);
        if (f.open(QIODevice::ReadOnly)) {
            content = f.readAll();
            if (content.contains("</svg>"))
                break;
        }
        QThread::msleep(20);
    }
    EXPECT_TRUE(content.contains("DETACHED"));
}

} // namespace
