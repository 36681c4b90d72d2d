#include "DesktopHandlers.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include <algorithm>
#include <memory>
#include <vector>

namespace bc {

QStringList openedAsTypes(const QString& localPath)
{
    const QFileInfo info(localPath);
    if (info.isDir())
        return {QStringLiteral("inode/directory")};
    const QMimeType type = QMimeDatabase().mimeTypeForFile(info);
    if (!type.isValid())
        return {};
    QStringList types{type.name()};
    types << type.aliases();
    // Every file is some bytes: a program that takes any is no viewer.
    for (const QString& ancestor : type.allAncestors())
        if (ancestor != QLatin1String("application/octet-stream"))
            types << ancestor;
    types.removeDuplicates();
    return types;
}

QStringList openedAsTypes(const QUrl& address)
{
    if (address.isLocalFile())
        return openedAsTypes(address.toLocalFile());
    if (address.scheme().isEmpty())
        return {};
    return {QStringLiteral("x-scheme-handler/") + address.scheme().toLower()};
}

DesktopHandler desktopHandlerFor(const QStringList& types, int timeoutMs)
{
    const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (xdgMime.isEmpty() || types.isEmpty())
        return DesktopHandler::Unknown;
    // All kinds asked at once, under one limit: the user waits for them,
    // and xdg-mime is a script that takes its time on a busy machine.
    std::vector<std::unique_ptr<QProcess>> queries;
    for (const QString& type : types) {
        auto query = std::make_unique<QProcess>();
        query->setStandardInputFile(QProcess::nullDevice());
        query->start(xdgMime, {QStringLiteral("query"), QStringLiteral("default"), type});
        queries.push_back(std::move(query));
    }
    const QDeadlineTimer deadline(timeoutMs);
    bool found = false, unknown = false;
    for (const auto& query : queries) {
        if (!query->waitForStarted(int(std::max<qint64>(0, deadline.remainingTime())))
            || !query->waitForFinished(int(std::max<qint64>(0, deadline.remainingTime())))) {
            unknown = true;
            continue;
        }
        if (query->exitStatus() != QProcess::NormalExit || query->exitCode() != 0) {
            unknown = true;
            continue;
        }
        // It names the desktop file of the program, or nothing.
        if (!QString::fromLocal8Bit(query->readAllStandardOutput()).trimmed().isEmpty())
            found = true;
    }
    for (const auto& query : queries) {
        if (query->state() != QProcess::NotRunning) {
            query->kill();
            query->waitForFinished(1000);
        }
    }
    if (found)
        return DesktopHandler::Found;
    return unknown ? DesktopHandler::Unknown : DesktopHandler::None;
}

} // namespace bc
