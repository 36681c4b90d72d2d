#pragma once
// barcode-cli batch over a settings database made here: the label design
// the runs use and the arguments that point a run at it and at its output
// folder.

#include "CliRunner.h"
#include "LabelSettingsRow.h"
#include "SettingsStore.h"
#include "SymbologyTable.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace clitest {

class CliBatchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        design.cb_codetype = bc::kCode128;
        design.edt_w = QStringLiteral("300");
        design.edt_h = QStringLiteral("150");
        design.cb_size = QStringLiteral("12");
        design.cb_size1 = QStringLiteral("12");
        design.cb_pic_type = 0;
    }

    // The settings database holding `design`, written at each call so that a
    // design changed between runs is the one the next run reads.
    QString settings()
    {
        const QString path = tmp.filePath(QStringLiteral("config.mdb"));
        bc::SettingsRow row = bc::factorySettingsRow();
        bc::writeLabelSettings(design, row);
        EXPECT_TRUE(bc::createSettingsDatabase(path, row, bc::databaseKey()));
        return path;
    }

    // `batch SOURCE... --settings DB --out OUT`.
    QStringList batchArgs(const QStringList& source, const QString& out)
    {
        return QStringList{QStringLiteral("batch")} + source
               + QStringList{QStringLiteral("--settings"), settings(), QStringLiteral("--out"), out};
    }

    QTemporaryDir tmp;
    bc::LabelSettings design;
};

} // namespace clitest
