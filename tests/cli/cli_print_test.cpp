// barcode-cli print into PDF, without a spooler: what a label printer or an
// A4 printer would be sent, a page per print job in one file (or a file per
// job), read back with poppler and decoded; and the arguments and settings it
// refuses.

#include "CliPrintFixture.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>

#include <csignal>
#include <map>

namespace {

using clitest::decodedAt;
using clitest::CliResult;
using printtest::blank;
using printtest::pageCount;
using printtest::pageSizeMm;
using printtest::rasterise;

class CliPrintPdf : public clitest::CliPrintTest {
protected:
    void SetUp() override
    {
        CliPrintTest::SetUp();
        // No spooler at all: a socket nobody listens on.
        env.insert(QStringLiteral("CUPS_SERVER"), tmp.filePath(QStringLiteral("no-spooler.sock")));
    }

    QString pdf(const char* name) const { return tmp.filePath(QString::fromLatin1(name)); }

    // The PDF files the run listed on standard output.
    static QStringList listed(const CliResult& r) { return r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts); }

    QStringList numbered(const char* stem, int count) const
    {
        QStringList files;
        for (int i = 1; i <= count; ++i)
            files << tmp.filePath(QStringLiteral("%1-%2.pdf").arg(QLatin1String(stem)).arg(i, 4, 10, QLatin1Char('0')));
        return files;
    }
};

void expectPageMm(const QString& pdf, QSizeF mm, int page = 1)
{
    const QSizeF size = pageSizeMm(pdf, page);
    EXPECT_NEAR(size.width(), mm.width(), 0.01) << pdf.toStdString() << " page " << page;
    EXPECT_NEAR(size.height(), mm.height(), 0.01) << pdf.toStdString() << " page " << page;
}

TEST_F(CliPrintPdf, ThreeCopiesInTwoColumnsAreTwoStripsAsTwoPagesOfOneFile)
{
    print.cb_cols = 1;   // 2 labels a strip
    const CliResult r = printCommand({"--copies", "3", "--data", "COPY-7", "--pdf", pdf("strip.pdf")});
    ASSERT_EQ(r.code, 0) << r.describe();
    const QString file = pdf("strip.pdf");
    ASSERT_EQ(listed(r), QStringList{file});
    EXPECT_EQ(QDir(tmp.path()).entryList({QStringLiteral("*.pdf")}), QStringList{"strip.pdf"});
    ASSERT_EQ(pageCount(file), 2);
    EXPECT_TRUE(r.err.contains("完成 3 / 3 份，2 个文档写入 " + file)) << r.describe();

    // Two labels of 50 x 30 mm side by side, at 203 dpi when nothing says
    // otherwise: 400 x 240 dots each.
    EXPECT_TRUE(r.err.contains("标签 400x240 像素，203x203 dpi")) << r.describe();
    for (int page = 1; page <= 2; ++page)
        expectPageMm(file, {100, 30}, page);
    const QImage first = rasterise(file, 203, 1), second = rasterise(file, 203, 2);
    clitest::keep(second, QStringLiteral("strip-of-two-with-one-copy"));
    EXPECT_EQ(decodedAt(first, {0, 0, 400, 240}), QStringLiteral("COPY-7"));
    EXPECT_EQ(decodedAt(first, {400, 0, 400, 240}), QStringLiteral("COPY-7"));
    EXPECT_EQ(decodedAt(second, {0, 0, 400, 240}), QStringLiteral("COPY-7"));
    EXPECT_TRUE(blank(second, {400, 0, 400, 240})) << "the third copy's strip has an empty second column";
}

TEST_F(CliPrintPdf, SequenceBatchPrintsOneFilePerStripAtTheChosenResolution)
{
    const CliResult r =
        printCommand({"--sequence", "Q8", "--qty", "3", "--pdf", pdf("seq"), "--pdf-per-job", "--dpi", "300"});
    ASSERT_EQ(r.code, 0) << r.describe();
    const QStringList files = numbered("seq", 3);
    ASSERT_EQ(listed(r), files);
    // Nothing went to a printer: the run names the files it wrote.
    EXPECT_TRUE(r.err.contains(QStringLiteral("打印完成，已写入 PDF 文件：") + pdf("seq-NNNN.pdf") + QStringLiteral("。")))
        << r.describe();
    EXPECT_FALSE(r.err.contains(QStringLiteral("打印完成，已经发送到默认打印机。"))) << r.describe();
    // 50 x 30 mm at 300 dpi.
    EXPECT_TRUE(r.err.contains("标签 591x355 像素，300x300 dpi")) << r.describe();
    const char* codes[] = {"Q8", "Q9", "Q10"};
    for (int i = 0; i < 3; ++i) {
        expectPageMm(files[i], {50, 30});
        EXPECT_EQ(decodedAt(rasterise(files[i], 300), {0, 0, 591, 355}), QString::fromLatin1(codes[i]));
    }
}

TEST_F(CliPrintPdf, TextFileBatchFillsStripsAndSendsTheLastPartOne)
{
    print.cb_cols = 2;   // 3 labels a strip
    QFile data(tmp.filePath(QStringLiteral("data.txt")));
    ASSERT_TRUE(data.open(QIODevice::WriteOnly));
    data.write("T-1\nT-2\nT-3\nT-4\n");
    data.close();
    const CliResult r = printCommand({"--txt", data.fileName(), "--pdf", pdf("txt.pdf")});
    ASSERT_EQ(r.code, 0) << r.describe();
    const QString file = pdf("txt.pdf");
    ASSERT_EQ(listed(r), QStringList{file});
    ASSERT_EQ(pageCount(file), 2);
    expectPageMm(file, {150, 30}, 2);
    const QImage last = rasterise(file, 203, 2);
    EXPECT_EQ(decodedAt(last, {0, 0, 400, 240}), QStringLiteral("T-4"));
    EXPECT_TRUE(blank(last, {400, 0, 800, 240}));
}

// Many sheets in one PDF: the sink lays sheets out on its own thread and
// the composer paints into the label buffers it gives back, so a buffer
// handed back too early, or not repainted whole, shows as a wrong or mixed
// label in some cell. Records of unlike lengths follow each other; every
// cell of every page is read in order, and some are compared pixel for
// pixel (title and bars) with the same record printed alone.
TEST_F(CliPrintPdf, EveryCellOfManySheetsHoldsItsOwnLabelInOrder)
{
    print.cb_a4 = true;
    print.cb_a4_rows = 2;   // 3 rows
    print.cb_a4_cols = 1;   // 2 columns
    design.cb_note = true;
    design.edt_note = QStringLiteral("第几张");
    constexpr int kLabels = 27;   // four sheets of six and three on a fifth
    QStringList records;
    for (int i = 1; i <= kLabels; ++i)
        records << (i % 3 == 0 ? QStringLiteral("LONG-RECORD-%1-ABCDEFGHIJ").arg(i) : QStringLiteral("M%1").arg(i));
    auto txt = [this](const char* name, const QStringList& lines) {
        const QString path = tmp.filePath(QString::fromLatin1(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write((lines.join(u'\n') + u'\n').toUtf8());
        return path;
    };
    const CliResult r = printCommand({"--txt", txt("many.txt", records), "--pdf", pdf("many.pdf")});
    ASSERT_EQ(r.code, 0) << r.describe();
    const QString file = pdf("many.pdf");
    ASSERT_EQ(pageCount(file), 5);
    ASSERT_TRUE(r.err.contains(QStringLiteral("标签 840x792 像素，203x203 dpi"))) << r.describe();
    std::map<int, QImage> cells;   // record → its cell
    int next = 1;
    for (int page = 1; page <= 5; ++page) {
        const QImage sheet = rasterise(file, 203, page);
        ASSERT_FALSE(sheet.isNull()) << "page " << page;
        for (int row = 0; row < 3; ++row) {
            for (int col = 0; col < 2; ++col) {
                const QRect cell(col * 840, row * 792, 840, 792);
                if (next > kLabels) {
                    EXPECT_TRUE(blank(sheet, cell)) << "page " << page << " cell " << row + 1 << "," << col + 1;
                    continue;
                }
                EXPECT_EQ(decodedAt(sheet, cell).toStdString(), records[next - 1].toStdString())
                    << "page " << page << " cell " << row + 1 << "," << col + 1;
                cells[next] = sheet.copy(cell);
                ++next;
            }
        }
    }
    EXPECT_EQ(next, kLabels + 1);

    // A short record after a long one, the first of a sheet, the last ones.
    for (const int record : {4, 6, 7, 13, 26, 27}) {
        SCOPED_TRACE(record);
        const QString alone = pdf("alone.pdf");
        QFile::remove(alone);
        const CliResult one = printCommand({"--txt", txt("one.txt", {records[record - 1]}), "--pdf", alone});
        ASSERT_EQ(one.code, 0) << one.describe();
        // The title and the bars; not the text row, whose glyph edges Qt
        // may shade a little otherwise once its glyph cache is warm, nor the
        // last column and row, which the page's edge cuts on some cells.
        const QRect compared(0, 0, 839, 700);
        EXPECT_EQ(rasterise(alone, 203, 1).copy(compared), cells[record].copy(compared));
    }
}

TEST_F(CliPrintPdf, A4SheetsFromTheStoredGridStartAtTheChosenCell)
{
    print.cb_a4 = true;
    print.cb_a4_rows = 2;   // 3 rows
    print.cb_a4_cols = 1;   // 2 columns
    const CliResult r = printCommand({"--sequence", "S1", "--qty", "4", "--start-row", "2", "--start-col", "2", "--pdf",
                                pdf("sheet.pdf")});
    ASSERT_EQ(r.code, 0) << r.describe();
    const QString file = pdf("sheet.pdf");
    ASSERT_EQ(listed(r), QStringList{file});
    ASSERT_EQ(pageCount(file), 2);
    // Cells of 105 x 99 mm at 203 dpi: 840 x 792 pixels.
    EXPECT_TRUE(r.err.contains("A4 纸每张 3 行 2 列，标签 840x792 像素，203x203 dpi")) << r.describe();

    auto cell = [](int row, int col) { return QRect((col - 1) * 840, (row - 1) * 792, 840, 792); };
    // The first sheet: (2,2), (3,1), (3,2); the fourth code opens a second
    // sheet at (1,1).
    const QImage first = rasterise(file, 203, 1);
    clitest::keep(first, QStringLiteral("a4-sheet-from-row-2-column-2"));
    expectPageMm(file, {210, 297}, 1);
    for (const QRect& empty : {cell(1, 1), cell(1, 2), cell(2, 1)})
        EXPECT_TRUE(blank(first, empty));
    EXPECT_EQ(decodedAt(first, cell(2, 2)), QStringLiteral("S1"));
    EXPECT_EQ(decodedAt(first, cell(3, 1)), QStringLiteral("S2"));
    EXPECT_EQ(decodedAt(first, cell(3, 2)), QStringLiteral("S3"));

    const QImage second = rasterise(file, 203, 2);
    expectPageMm(file, {210, 297}, 2);
    EXPECT_EQ(decodedAt(second, cell(1, 1)), QStringLiteral("S4"));
    for (const QRect& empty : {cell(1, 2), cell(2, 1), cell(2, 2), cell(3, 1), cell(3, 2)})
        EXPECT_TRUE(blank(second, empty));
}

// Sheets are laid out and written while the next labels are composed: a
// Ctrl+C in the middle still leaves whole sheets only, every one of them
// counted, and the count matches the pages.
TEST_F(CliPrintPdf, CtrlCInASheetRunKeepsTheSheetsWrittenAndCountsExactlyThem)
{
    print.cb_a4 = true;
    print.cb_a4_rows = 2;   // 3 rows
    print.cb_a4_cols = 1;   // 2 columns
    const QString file = pdf("stopped.pdf");
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(clitest::kProgram, {"print", "--settings", settings(), "--sequence", "S00001", "--qty", "100000",
                                "--pdf", file});
    ASSERT_TRUE(p.waitForStarted());
    QByteArray err;
    // Under way: some sheets' worth of labels composed.
    static const QRegularExpression progress(QStringLiteral("progress (\\d+) / 100000"));
    QElapsedTimer clock;
    clock.start();
    int composed = 0;
    while (composed < 40 && p.state() == QProcess::Running && clock.elapsed() < 60000) {
        p.waitForReadyRead(20);
        err += p.readAllStandardError();
        for (auto it = progress.globalMatch(QString::fromUtf8(err)); it.hasNext();)
            composed = it.next().captured(1).toInt();
    }
    ASSERT_EQ(p.state(), QProcess::Running) << err.toStdString();
    ::kill(pid_t(p.processId()), SIGINT);
    ASSERT_TRUE(p.waitForFinished(60000));
    err += p.readAllStandardError();
    const QString text = QString::fromUtf8(err);
    EXPECT_EQ(p.exitCode(), 130) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("成功取消。"))) << text.toStdString();
    const QRegularExpression summary(QStringLiteral("完成 (\\d+) / 100000 条记录，(\\d+) 张标签，(\\d+) 个文档"));
    const QRegularExpressionMatch m = summary.match(text);
    ASSERT_TRUE(m.hasMatch()) << text.toStdString();
    const int done = m.captured(1).toInt();
    const int pages = m.captured(3).toInt();
    EXPECT_EQ(m.captured(2).toInt(), done);
    EXPECT_GT(pages, 0);
    EXPECT_LT(done, 100000);
    EXPECT_EQ(done, pages * 6);
    ASSERT_EQ(pageCount(file), pages);
    // The last sheet written is whole: its last cell holds the last label
    // counted.
    const QImage last = rasterise(file, 203, pages);
    EXPECT_EQ(decodedAt(last, QRect(840, 2 * 792, 840, 792)), QStringLiteral("S%1").arg(done, 5, 10, QLatin1Char('0')));
}

TEST_F(CliPrintPdf, CopiesOnAnA4SheetFillItFromTheFirstCell)
{
    print.cb_a4 = true;
    print.cb_a4_rows = 1;   // 2 rows
    print.cb_a4_cols = 1;   // 2 columns
    const CliResult r = printCommand({"--copies", "3", "--pdf", pdf("copies.pdf")});
    ASSERT_EQ(r.code, 0) << r.describe();
    ASSERT_EQ(listed(r), QStringList{pdf("copies.pdf")});
    ASSERT_EQ(pageCount(pdf("copies.pdf")), 1);
    // Cells of 105 x 148.5 mm: 840 x 1187 pixels.
    const QImage sheet = rasterise(pdf("copies.pdf"), 203);
    EXPECT_EQ(decodedAt(sheet, {0, 0, 840, 1187}), QStringLiteral("STORED-1"));
    EXPECT_EQ(decodedAt(sheet, {840, 0, 840, 1187}), QStringLiteral("STORED-1"));
    EXPECT_EQ(decodedAt(sheet, {0, 1187, 840, 1187}), QStringLiteral("STORED-1"));
    EXPECT_TRUE(blank(sheet, {840, 1187, 840, 1187}));
}

TEST_F(CliPrintPdf, BadArgumentsExitTwoWithUsageAndPrintNothing)
{
    const QString out = pdf("bad.pdf");
    struct Case {
        QStringList args;
        bool pdf = true;   // with --pdf out
    };
    const Case cases[] = {
        {{}},
        {{"--copies", "2", "--sequence", "A1", "--qty", "2"}},
        {{"--copies", "0"}},
        {{"--copies", "1 2"}},
        {{"--sequence", "A1", "--qty", "2", "--data", "X"}},
        {{"--sequence", "A1"}},
        {{"--copies", "1", "--numbered"}},
        {{"--copies", "1", "--dpi", "300"}, false},
        {{"--copies", "1", "--pdf-per-job"}, false},
        {{"--copies", "1", "--dpi", "0"}},
        {{"--copies", "1", "--dpi", "300x"}},
        {{"--copies", "1", "--start-row", "2"}},   // a roll has no cells
        {{"--copies", "1", "--printer", ""}},
        {{"--copies", "1", "--pdf", ""}, false},
        {{"--copies", "1", "--pdf", tmp.filePath("folder/")}, false},
        {{"--copies", "1", "--pdf", tmp.filePath(".pdf")}, false},
        {{"--copies", "1", "--bogus"}},
        {{"--copies", "1", "stray"}},
        {{"--copies", "1", "--settings", tmp.filePath("missing.mdb")}},
    };
    for (const Case& c : cases) {
        const CliResult r = printCommand(c.pdf ? c.args + QStringList{"--pdf", out} : c.args);
        EXPECT_EQ(r.code, 2) << c.args.join(' ').toStdString() << "\n" << r.describe();
        EXPECT_TRUE(r.err.contains(QStringLiteral("用法：barcode-cli print"))) << c.args.join(' ').toStdString();
    }
    EXPECT_TRUE(QDir(tmp.path()).entryList({QStringLiteral("*.pdf")}).isEmpty());
}

TEST_F(CliPrintPdf, StoredPrintSettingsThatCannotBePrintedExitTwo)
{
    struct Case {
        const char* what;
        std::function<void(bc::PrintSettings&)> change;
        QStringList args;
        const char* said;
    };
    const Case cases[] = {
        {"a roll width that is no number", [](bc::PrintSettings& s) { s.edt_print_w = "1.2.3"; }, {},
         "打印纸宽度"},
        {"a sheet width that is no number",
         [](bc::PrintSettings& s) {
             s.cb_a4 = true;
             s.edt_page_w = ".";
         },
         {}, "edt_page_w"},
        {"sheet margins wider than the sheet",
         [](bc::PrintSettings& s) {
             s.cb_a4 = true;
             s.edt_a4_left = "150";
             s.edt_a4_right = "100";
         },
         {}, "无法在上面打印"},
        {"a start cell off the grid",
         [](bc::PrintSettings& s) {
             s.cb_a4 = true;
             s.cb_a4_rows = 2;
         },
         {"--start-row", "4"}, "一张纸有 3 行 5 列"},
    };
    for (const Case& c : cases) {
        print = bc::PrintSettings();
        c.change(print);
        const CliResult r = printCommand(QStringList{"--copies", "1", "--pdf", pdf("stored.pdf")} + c.args);
        EXPECT_EQ(r.code, 2) << c.what << "\n" << r.describe();
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.said))) << c.what << "\n" << r.describe();
    }
    EXPECT_TRUE(QDir(tmp.path()).entryList({QStringLiteral("*.pdf")}).isEmpty());
}

TEST_F(CliPrintPdf, APdfThatCannotBeWrittenExitsSevenWithTheReason)
{
    // A file in the way of the folder.
    QFile blocker(tmp.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    CliResult r = printCommand({"--copies", "1", "--pdf", tmp.filePath(QStringLiteral("file/x.pdf"))});
    EXPECT_EQ(r.code, 7) << r.describe();
    EXPECT_TRUE(r.out.isEmpty());

    // A file per job, and a folder where the second document goes: the
    // first is written, the job stops at the second with the printing
    // core's words.
    ASSERT_TRUE(QDir(tmp.path()).mkdir(QStringLiteral("two-0002.pdf")));
    r = printCommand({"--copies", "3", "--pdf", pdf("two.pdf"), "--pdf-per-job"});
    EXPECT_EQ(r.code, 7) << r.describe();
    EXPECT_TRUE(r.err.contains(QStringLiteral("无法生成打印文件，标签没有打印"))) << r.describe();
    EXPECT_EQ(listed(r), numbered("two", 1));
    EXPECT_TRUE(r.err.contains("完成 1 / 3 份，1 个文档写入")) << r.describe();

    // One file, and a folder of its name: nothing is written and nothing
    // is claimed.
    ASSERT_TRUE(QDir(tmp.path()).mkdir(QStringLiteral("taken.pdf")));
    r = printCommand({"--copies", "3", "--pdf", pdf("taken.pdf")});
    EXPECT_EQ(r.code, 7) << r.describe();
    EXPECT_TRUE(r.err.contains(QStringLiteral("无法生成打印文件，标签没有打印"))) << r.describe();
    EXPECT_TRUE(r.out.isEmpty()) << r.describe();
    EXPECT_TRUE(r.err.contains("完成 0 / 3 份，0 个文档写入")) << r.describe();
}

// An earlier file of the name is replaced whole, by a file of this run's
// pages only.
TEST_F(CliPrintPdf, OneFileReplacesAnEarlierFileOfTheSameName)
{
    print.cb_cols = 1;   // 2 labels a strip
    ASSERT_EQ(printCommand({"--copies", "6", "--pdf", pdf("again.pdf")}).code, 0);
    ASSERT_EQ(pageCount(pdf("again.pdf")), 3);
    const CliResult r = printCommand({"--copies", "1", "--data", "SECOND", "--pdf", pdf("again.pdf")});
    ASSERT_EQ(r.code, 0) << r.describe();
    ASSERT_EQ(pageCount(pdf("again.pdf")), 1);
    EXPECT_EQ(decodedAt(rasterise(pdf("again.pdf"), 203), {0, 0, 400, 240}), QStringLiteral("SECOND"));
    const QStringList left = QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden);
    EXPECT_EQ(left, (QStringList{"again.pdf", "config.mdb"}));
}

TEST(CliPrintHelp, PrintHelpDocumentsTheExitCodes)
{
    QProcess p;
    p.start(clitest::kProgram, {"print", "--help"});
    p.waitForFinished(60000);
    EXPECT_EQ(p.exitCode(), 0);
    const QString help = QString::fromUtf8(p.readAllStandardOutput());
    for (const char* needle : {"用法：barcode-cli print", "--copies N", "--pdf FILE", "--pdf-per-job", "FILE-0001.pdf", "--start-row",
                               "  6    没有安装打印机", "  7    打印服务拒绝了打印任务", "  130 ", "没有找到打印机！"})
        EXPECT_TRUE(help.contains(QString::fromUtf8(needle))) << needle;
}

} // namespace
