#pragma once
// barcode-cli print as scripts use it: the real program over a settings
// database holding a chosen design and chosen print settings, with the
// spooler it is to see, its standard output and standard error.

#include "Decoders.h"
#include "LabelSettingsRow.h"
#include "PrintSettingsRow.h"
#include "PrintedPages.h"
#include "SettingsStore.h"
#include "SymbologyTable.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace clitest {

const QString kProgram = QStringLiteral(BARCODE_PROGRAM_DIR "/barcode-cli");

struct CliResult {
    int code = -1;   // -1 when the program crashed or did not finish
    QString out;
    QString err;
    std::string describe() const { return QStringLiteral("exit %1\n%2%3").arg(code).arg(out, err).toStdString(); }
};

inline CliResult runCli(const QStringList& args, const QProcessEnvironment& env)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(kProgram, args);
    p.waitForFinished(120000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromLocal8Bit(p.readAllStandardOutput()),
            QString::fromLocal8Bit(p.readAllStandardError())};
}

class CliPrintTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        design.cb_codetype = bc::kCode128;
        design.memo1 = QStringLiteral("STORED-1");
        design.cb_note = false;
        // A roll of 50 x 30 mm labels, one a strip, fed as fast as the list
        // allows: the tests wait half a second a strip.
        print.cb_cols = 0;
        print.edt_print_w = QStringLiteral("50");
        print.edt_print_h = QStringLiteral("30");
        print.cb_print_freq = 0;   // "120"
        env = QProcessEnvironment::systemEnvironment();
    }

    // The settings database holding `design` and `print`.
    QString settings()
    {
        const QString path = tmp.filePath(QStringLiteral("config.mdb"));
        bc::SettingsRow row = bc::factorySettingsRow();
        bc::writeLabelSettings(design, row);
        bc::writePrintSettings(print, row);
        EXPECT_TRUE(bc::createSettingsDatabase(path, row, bc::databaseKey()));
        return path;
    }

    // `print --settings DB ARGS`: a --settings among ARGS wins.
    CliResult printCommand(const QStringList& args)
    {
        return runCli(QStringList{QStringLiteral("print"), QStringLiteral("--settings"), settings()} + args, env);
    }

    QTemporaryDir tmp;
    bc::LabelSettings design;
    bc::PrintSettings print;
    QProcessEnvironment env;
};

// Keeps a printed page where a developer can look at it.
inline void keep(const QImage& page, const QString& name)
{
    const QString dir = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../artifacts/cli"));
    QDir().mkpath(dir);
    page.save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

// The label in `area` of a printed page, decoded.
inline QString decodedAt(const QImage& page, QRect area)
{
    return bctest::zxingDecode(page.copy(area & page.rect())).text;
}

} // namespace clitest
