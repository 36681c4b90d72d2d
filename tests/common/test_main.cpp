#include <gtest/gtest.h>

#if defined(BARCODE_TEST_CORE_ONLY)
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#elif defined(BARCODE_TEST_GUI_ONLY)
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#else
#include <QApplication>
using TestApplication = QApplication;
#endif

int main(int argc, char** argv)
{
    // Tests run without a screen unless the caller asks for one (a screenshot
    // test under Xvfb sets QT_QPA_PLATFORM=xcb itself).
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    TestApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
