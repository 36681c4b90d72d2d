#include "ProgramFolder.h"

#include "FileCopy.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QTemporaryFile>

namespace bc {

namespace {

QString withSlash(QString dir)
{
    if (!dir.isEmpty() && !dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir;
}

// An actual attempt, not access(): root passes every permission check, but
// neither a read-only mount nor an immutable folder lets it create a file.
bool canCreateFilesIn(const QString& dir)
{
    QTemporaryFile probe(dir + QStringLiteral(".write-test-XXXXXX"));
    return probe.open();
}

// Gives the user's folder what the program expects to find there: bk/ for
// the backups and, on first start, the settings database shipped in `dir`
// (or its factory copy when none ships). A failure leaves config.mdb missing, and
// the program then ends at start as it does without a database.
void prepareUserFolder(const QString& dir, const QString& user)
{
    if (!QFileInfo(user).isDir() && QDir().mkpath(user))
        QFile::setPermissions(user, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QDir(user).mkdir(QStringLiteral("bk"));
    const QString config = user + QStringLiteral("config.mdb");
    if (QFileInfo::exists(config))
        return;
    const QString shipped = dir + QStringLiteral("config.mdb");
    copyFileOver(QFileInfo(shipped).isFile() ? shipped : dir + QStringLiteral("ico/config_o.mdb"), config);
}

// Where the written files of the program folder `dir` live, decided once.
QString userFolderFor(const QString& dir)
{
    static QMutex mutex;
    static QHash<QString, QString> decided;
    const QMutexLocker lock(&mutex);
    const auto known = decided.constFind(dir);
    if (known != decided.constEnd())
        return *known;

    QString user = dir;
    // A folder that does not exist holds nothing to protect: its files
    // simply stay missing, as they always have.
    if (!dir.isEmpty() && QFileInfo(dir).isDir()
        && (QFileInfo::exists(dir + QLatin1String(kPerUserMarker)) || !canCreateFilesIn(dir))) {
        const QString candidate = ProgramFolder::userDataFolder();
        if (candidate != dir) {
            user = candidate;
            prepareUserFolder(dir, user);
        }
    }
    decided.insert(dir, user);
    return user;
}

} // namespace

ProgramFolder::ProgramFolder(const QString& dir) : dir_(withSlash(dir))
{
    userDir_ = userFolderFor(dir_);
}

ProgramFolder ProgramFolder::ofRunningProgram()
{
    return ProgramFolder(QCoreApplication::applicationDirPath());
}

QString ProgramFolder::userDataFolder()
{
    // The XDG base directory rules: a relative value is ignored.
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    if (!QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/share");
    return withSlash(QDir::cleanPath(base + QStringLiteral("/barcode")));
}

} // namespace bc
