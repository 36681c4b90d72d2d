// The wait after each printed strip in the main window: a cancel pressed
// for an earlier job must not leave a flag behind that ends the next job's
// waits at once, feeding the printer faster than its speed.

#include "MainWindowFixture.h"
#include "SymbologyTable.h"

#include <QElapsedTimer>
#include <QPushButton>

namespace {

using Kind = bc::ScriptedUserPrompts::Kind;

QString u(const char* s) { return QString::fromUtf8(s); }

class StripWait : public bctest::MainWindowFixture {
protected:
    void SetUp() override
    {
        printers.installed = {QStringLiteral("Label203")};
        MainWindowFixture::SetUp();
        config()->cb_printers->setCurrentText(QStringLiteral("Label203"));
        config()->cb_print_freq->setCurrentIndex(2);   // 60 rows a minute: a second after each strip
        config()->cb_cols->setCurrentIndex(0);         // one label a strip
        config()->btn_OKClick();
        ASSERT_TRUE(QFileInfo::exists(folder.file(QStringLiteral("print.dll"))));
        ui().cb_codetype->setCurrentIndex(bc::kCode128);
        ui().memo1->setText(QStringLiteral("WAIT-1"));
        ui().edt_start->setText(QStringLiteral("C1"));
        ui().edt_qty->setText(QStringLiteral("2"));
    }
    bc::Tfrm_Print_config* config() { return window->printConfig(); }

public:
    // The jobs, as the cases name them.
    void cancelledBatchPrint()
    {
        ui().cb_autoadd->setChecked(true);
        ui().edt_qty->setText(QStringLiteral("10"));
        QTimer::singleShot(0, [this] { ui().btn_cancel->click(); });
        ui().btn_print_batch->click();
        ASSERT_EQ(prompts.callsOf(Kind::Plain).size(), 1);
        EXPECT_EQ(prompts.callsOf(Kind::Plain)[0].text, u("成功取消。"));
        ui().edt_qty->setText(QStringLiteral("2"));
    }
    void cancelledCopies()
    {
        ui().cb_autoadd->setChecked(false);
        ui().edt_copys->setText(QStringLiteral("10"));
        QTimer::singleShot(0, [this] { ui().btn_pnt_cancel->click(); });
        ui().btn_print_v->click();
    }
    void copiesJob()
    {
        ui().cb_autoadd->setChecked(false);
        ui().edt_copys->setText(QStringLiteral("2"));
        ui().btn_print_v->click();
    }
    void batchPrint()
    {
        ui().cb_autoadd->setChecked(true);
        ui().btn_print_batch->click();
    }
};

TEST_F(StripWait, ACancelOfAnEarlierJobDoesNotCutTheNextJobsWaitsShort)
{
    struct Case {
        const char* what;
        void (StripWait::*before)();
        void (StripWait::*job)();
    };
    const Case cases[] = {
        {"a batch print cancelled, then copies", &StripWait::cancelledBatchPrint, &StripWait::copiesJob},
        {"copies cancelled, then a batch print", &StripWait::cancelledCopies, &StripWait::batchPrint},
        {"the batch cancel pressed while idle, then copies", nullptr, &StripWait::copiesJob},
        {"the print cancel pressed while idle, then a batch print", nullptr, &StripWait::batchPrint},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        prompts.clear();
        if (c.before)
            (this->*c.before)();
        else if (c.job == &StripWait::copiesJob)
            ui().btn_cancel->click();
        else
            ui().btn_pnt_cancel->click();
        const qsizetype before = printers.documents.size();
        QElapsedTimer clock;
        clock.start();
        (this->*c.job)();
        const qint64 took = clock.elapsed();
        EXPECT_EQ(printers.documents.size() - before, 2);
        // Two strips, a second's wait after each; a coarse timer may end a
        // wait up to 5% early, never sooner.
        EXPECT_GE(took, 1800) << "the waits after the strips were cut short";
    }
}

} // namespace
