// The printer a stored name means, decided once for the window's printer
// list, its confirmation and barcode-cli: the stored printer when it is
// installed, else the last one the spooler lists, none without printers.

#include "PrintDerivation.h"
#include "PrintSteps.h"
#include "PrinterChoice.h"
#include "RecordingPrinterBackend.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char* what;
    QStringList installed;
    QString stored;
    int index;
};

TEST(PrinterChoice, TheStoredPrinterWhenInstalledElseTheLastListed)
{
    const QStringList two{QStringLiteral("Label203"), QStringLiteral("Label300")};
    const QStringList three{QStringLiteral("Alpha300"), QStringLiteral("Label203"), QStringLiteral("Zeta203")};
    const Case cases[] = {
        {"empty name, two printers", two, QString(), 1},
        {"empty name, three printers", three, QString(), 2},
        {"empty name, one printer", {QStringLiteral("Only")}, QString(), 0},
        {"unknown name", three, QStringLiteral("Gone"), 2},
        {"a name differing only in case is another printer", three, QStringLiteral("alpha300"), 2},
        {"known name, first", three, QStringLiteral("Alpha300"), 0},
        {"known name, middle", three, QStringLiteral("Label203"), 1},
        {"known name, last", two, QStringLiteral("Label300"), 1},
        {"empty list, empty name", {}, QString(), -1},
        {"empty list, a name", {}, QStringLiteral("Label203"), -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(bc::printerIndexFor(c.installed, c.stored), c.index);
        EXPECT_EQ(bc::printerFor(c.installed, c.stored), c.index < 0 ? QString() : c.installed.at(c.index));
    }
}

// The window confirms before the spooler's list is in with the stored name
// alone: it asks the printer the list will select, at that printer's
// resolution; a name already chosen from the list is asked as it is.
TEST(PrinterChoice, AConfirmationWithTheStoredNameAsksThePrinterItMeans)
{
    bc::RecordingPrinterBackend printers;
    printers.installed = {QStringLiteral("Alpha300"), QStringLiteral("Label203"), QStringLiteral("Zeta203")};
    printers.resolutions[QStringLiteral("Alpha300")] = {300, 300};
    printers.resolutions[QStringLiteral("Label203")] = {203, 203};
    printers.resolutions[QStringLiteral("Zeta203")] = {203, 203};

    bc::ConfirmationContext stored;
    stored.nameIsStored = true;
    stored.sizeFollowsPaper = true;
    for (const QString& name : {QString(), QStringLiteral("Gone")}) {
        SCOPED_TRACE(name.toStdString());
        bc::PrintSettings s;
        const bc::PrintConfirmation c = bc::confirmPrintSettings(s, printers, name, stored);
        EXPECT_EQ(c.printer, bc::PrinterAnswer::Answered);
        EXPECT_EQ(c.printerName, QStringLiteral("Zeta203"));
        EXPECT_EQ(s.dpi_x, 203);
        ASSERT_TRUE(c.design.image.has_value());
        EXPECT_EQ(c.design.image->width, 400);   // 50 mm at 203 dpi
    }

    bc::PrintSettings s;
    const bc::PrintConfirmation known = bc::confirmPrintSettings(s, printers, QStringLiteral("Alpha300"), stored);
    EXPECT_EQ(known.printerName, QStringLiteral("Alpha300"));
    EXPECT_EQ(s.dpi_x, 300);

    bc::ConfirmationContext chosen;
    const bc::PrintConfirmation unknown = bc::confirmPrintSettings(s, printers, QStringLiteral("Gone"), chosen);
    EXPECT_EQ(unknown.printer, bc::PrinterAnswer::NotInstalled);

    bc::RecordingPrinterBackend none;
    const bc::PrintConfirmation nothing = bc::confirmPrintSettings(s, none, QString(), stored);
    EXPECT_EQ(nothing.printer, bc::PrinterAnswer::NoPrinters);
}

// A print from the window before the spooler's list came in carries the
// stored name: the strip goes to the printer the list will select for it,
// not to a printer named "" (which is no printer at all).
TEST(PrinterChoice, APrintBeforeTheListCameInPrintsOnThePrinterTheListWillSelect)
{
    bc::RecordingPrinterBackend printers;
    printers.installed = {QStringLiteral("Alpha300"), QStringLiteral("Label203"), QStringLiteral("Zeta203")};
    const struct {
        const char* what;
        QString stored;
        bool stillStored;
        QString printedOn;   // empty: the print failed
    } cases[] = {
        {"empty name", QString(), true, QStringLiteral("Zeta203")},
        {"unknown name", QStringLiteral("Gone"), true, QStringLiteral("Zeta203")},
        {"installed name", QStringLiteral("Label203"), true, QStringLiteral("Label203")},
        {"a chosen name no longer installed", QStringLiteral("Gone"), false, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        printers.documents.clear();
        bc::PrintSettings s;
        s.cb_printers = c.stored;
        s.printerNameIsStored = c.stillStored;
        s.strip_columns = 1;
        bc::PrintJobState job;
        bc::beginStripJob(job, s, QSize(400, 240));
        QImage label(400, 240, QImage::Format_RGB32);
        label.fill(Qt::white);
        const bc::PrintStep step = bc::PrintLabel(job, s, printers, label, {}, true);
        if (c.printedOn.isEmpty()) {
            EXPECT_EQ(step.outcome, bc::PrintStep::Failed);
            EXPECT_TRUE(printers.documents.isEmpty());
            continue;
        }
        EXPECT_EQ(step.outcome, bc::PrintStep::Printed) << step.message.toStdString();
        ASSERT_EQ(printers.documents.size(), 1);
        EXPECT_EQ(printers.documents[0].printer, c.printedOn);
    }
}

} // namespace
