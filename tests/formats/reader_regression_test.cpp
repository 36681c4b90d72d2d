// Inputs that once crashed, hung or exhausted memory in a reader (most found
// by the fuzzers in fuzz/). Every file in fixtures/regress goes through the
// reader its name picks and must end with rows or with a message, never a
// crash; under the sanitizer build a memory fault fails the test as well.
//   *.xlsx, *.xls   the workbook readers, every kept cell read
//   *.txt           a text data or title file
//   color*.dll      the bar colour side file
//   folder*.dll     the default-folder side file

#include "ColorFile.h"
#include "FolderFile.h"
#include "TextFile.h"
#include "WorkbookReader.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

using namespace bc;

namespace {

QString regressDir()
{
    return QStringLiteral(WORKBOOK_FIXTURE_DIR "/regress");
}

// Names as UTF-8 so the test list shows them readably.
class ReaderRegression : public ::testing::TestWithParam<std::string> {};

TEST_P(ReaderRegression, EndsWithRowsOrAMessage)
{
    const QString name = QString::fromStdString(GetParam());
    const QString path = regressDir() + '/' + name;
    const QString lower = name.toLower();
    if (lower.endsWith(".xlsx") || lower.endsWith(".xls")) {
        auto reader = workbookReaderFor(path);
        ASSERT_TRUE(reader);
        QString error;
        if (reader->open(path, 8, &error)) {
            const int last = reader->lastRow();
            EXPECT_GE(last, 0);
            for (int row = 1; row <= last && row <= 4096; ++row)
                for (int column = 1; column <= 9; ++column) {
                    reader->value(row, column);
                    reader->text(row, column);
                }
        } else {
            EXPECT_TRUE(error.contains(QFileInfo(path).fileName())) << error.toStdString();
        }
    } else if (lower.endsWith(".txt")) {
        QStringList lines;
        QString error;
        if (!readTextLines(path, &lines, &error)) {
            EXPECT_FALSE(error.isEmpty());
        }
    } else if (lower.startsWith("color")) {
        const BarColor color = loadBarColor(path);
        for (int part : {color.red, color.green, color.blue}) {
            EXPECT_GE(part, 0);
            EXPECT_LE(part, 255);
        }
    } else if (lower.startsWith("folder")) {
        FolderSetting setting;
        readFolderFile(path, &setting);
        EXPECT_TRUE(setting.option == 0 || setting.option == 1);
    } else {
        FAIL() << "no reader takes " << name.toStdString();
    }
}

std::vector<std::string> regressFiles()
{
    std::vector<std::string> out;
    for (const QString& name : QDir(regressDir()).entryList(QDir::Files, QDir::Name))
        out.push_back(name.toStdString());
    return out;
}

std::string testName(const ::testing::TestParamInfo<std::string>& info)
{
    std::string out;
    for (char c : info.param)
        out += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return out;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ReaderRegression, ::testing::ValuesIn(regressFiles()), testName);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(ReaderRegression);

} // namespace
