// The batch check against the window's own run: a seeded random table of
// records for every code type and source, run through the main window as
// its batch host (the data field, its EAN-13 question, the error line), and
// compared record by record with what the check foretold from the same
// design and source.

#include "CheckRunAgreement.h"
#include "ImageWriter.h"
#include "MainWindowFixture.h"
#include "WindowBatchHost.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

#include <random>

namespace {

class CheckAgreementWindow : public bctest::MainWindowFixture {
protected:
    // Exactly one source chosen, as the batch group holds it.
    void choose(const bc::SourceChoice& s)
    {
        ui().cb_autoadd->setChecked(s.autoadd);
        ui().edt_start->setText(s.startCode);
        ui().edt_qty->setText(s.quantity);
        ui().lb_xfile->setText(s.workbookPath);
        ui().lb_tfile->setText(s.textPath);
        ui().lb_tfile_t->clear();
        ui().cb_name_code->setChecked(s.nameFromData);
    }

    agreement::Tally checkAndRun(int codeIndex, const bc::SourceChoice& source)
    {
        ui().memo1->clear();
        ui().cb_codetype->setCurrentIndex(codeIndex);
        window->cb_codetypeChange();
        choose(source);

        bc::BatchCheckOptions options;   // the window asks the EAN-13 length question
        const bc::LabelSettings design = window->readLabelSettings();
        options.width = design.edt_w.toInt();   // pictures of the window's size
        options.height = design.edt_h.toInt();
        const agreement::Foretold check = agreement::foretell(design, window->batchSetup().source, options);

        const QString out = work.filePath(QStringLiteral("out%1").arg(++runs));
        QDir().mkpath(out);
        shell.folderAnswers.push_back(out);
        agreement::Watching<bc::WindowBatchHost> host(*window);
        bc::LabelOutput output(session().composer, session(), folder.path());
        session().save_files = true;
        const bc::BatchRun::Summary summary = bc::BatchRun(host, output, session()).run();
        session().save_files = false;
        return agreement::compare(check, host.records, summary, out, bc::picTypeExtension(design.cb_pic_type), 3);
    }

    QTemporaryDir work;
    int runs = 0;
};

} // namespace

TEST_F(CheckAgreementWindow, ASeededRandomTableAgreesRecordByRecord)
{
    constexpr unsigned kSeed = 1214;
    SCOPED_TRACE("seed " + std::to_string(kSeed));
    std::mt19937 rng(kSeed);
    customSize(QStringLiteral("300"), QStringLiteral("150"));
    agreement::Tally tally;
    for (const bc::SymbologyEntry& e : bc::symbologyTable()) {
        SCOPED_TRACE(e.listText);
        const QStringList rows = agreement::randomTable(rng, 50);
        const QString stem = work.filePath(QStringLiteral("t%1").arg(e.index));

        bc::SourceChoice text;
        text.textPath = agreement::writeText(stem + QStringLiteral(".txt"), rows);
        bc::SourceChoice digits;
        digits.textPath = agreement::writeText(stem + QStringLiteral("d.txt"), agreement::randomDigitTable(rng, 20));
        bc::SourceChoice numbered = text;
        numbered.nameFromData = false;
        bc::SourceChoice book;
        book.workbookPath = agreement::writeWorkbook(stem + QStringLiteral(".xlsx"), rows, rng);
        bc::SourceChoice xls;
        xls.workbookPath = QStringLiteral(WORKBOOK_FIXTURE_DIR "/records.xls");
        bc::SourceChoice sequence;
        sequence.autoadd = true;
        sequence.startCode = QStringLiteral("69712345678") + QString::number(int(rng() % 10));
        sequence.quantity = QStringLiteral("8");

        for (const bc::SourceChoice& source : {text, digits, numbered, book, xls, sequence}) {
            const agreement::Tally t = checkAndRun(e.index, source);
            tally.records += t.records;
            tally.decoded += t.decoded;
            if (HasFatalFailure())
                return;
        }
    }
    EXPECT_GE(tally.records, 2500);
    std::printf("records compared: %d, pictures decoded: %d\n", tally.records, tally.decoded);
}
