/*
 * Installs Qt's Chinese catalogue into the running application, at most once.
 */
#include "QtTranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace bc {

bool installQtChineseTranslation()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return false;
    // One catalogue per application, however often this is asked for.
    static const char kInstalled[] = "bc_qtChineseTranslation";
    // The flag is stored on the application object, so a new QApplication would load the catalogue
    // again.
    if (app->property(kInstalled).toBool())
        return true;
    // Parented to the application, so it lives as long as it does.
    auto* translator = new QTranslator(app);
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!translator->load(QStringLiteral("qtbase_zh_CN"), folder) || !QCoreApplication::installTranslator(translator)) {
        // On failure the translator is deleted at once and no flag is set, so a later call tries
        // again.
        delete translator;
        return false;
    }
    app->setProperty(kInstalled, true);
    return true;
}

} // namespace bc
