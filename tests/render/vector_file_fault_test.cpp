// zint exits with 0 also when its writes failed (a full disk leaves an empty
// or short file), so a file it wrote is taken as a picture only when it is
// whole. Real zint files pass; every cut of them is found out.

#include "FileBytes.h"
#include "SymbologyTable.h"
#include "VectorExport.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace bc;

namespace {

TEST(VectorFileFault, WholeZintFilesPassAndCutOnesDoNot)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const struct {
        int picType;
        const char* extension;
    } formats[] = {{4, "eps"}, {5, "svg"}, {6, "pcx"}};
    for (const auto& f : formats) {
        SCOPED_TRACE(f.extension);
        const QString path = dir.filePath(QStringLiteral("label.") + QLatin1String(f.extension));
        QProcess zint;
        zint.start(QStandardPaths::findExecutable(QStringLiteral("zint")),
                   createPicArguments(kSymCode128, 50, path, QStringLiteral("CUT-1234"), QStringLiteral("102030"),
                                      true));
        ASSERT_TRUE(zint.waitForFinished(30000));
        ASSERT_EQ(zint.exitCode(), 0) << zint.readAllStandardError().toStdString();
        const QByteArray whole = bctest::readAll(path);
        ASSERT_GT(whole.size(), 200);
        EXPECT_EQ(vectorFileFault(path, f.picType), QString());

        std::vector<qsizetype> cuts{0, 1, 100, 127, 128, 129, whole.size() / 3, whole.size() / 2,
                                    whole.size() - 2, whole.size() - 1};
        for (const qsizetype cut : cuts) {
            // PostScript has no closing mark: a cut right after a line's end
            // cannot be told from the file alone (the disk's state decides).
            if (f.picType == 4 && cut > 0 && whole[cut - 1] == '\n')
                continue;
            // An SVG that lost only its last line break is still whole.
            if (f.picType == 5 && whole.mid(cut).trimmed().isEmpty())
                continue;
            const QString cutPath = dir.filePath(QStringLiteral("cut.") + QLatin1String(f.extension));
            bctest::writeAll(cutPath, whole.left(cut));
            EXPECT_EQ(vectorFileFault(cutPath, f.picType), QStringLiteral("zint 程序写出的文件不完整")) << cut;
        }
    }
    EXPECT_EQ(vectorFileFault(dir.filePath(QStringLiteral("none.svg")), 5), QStringLiteral("文件夹或文件不存在"));
}

} // namespace
