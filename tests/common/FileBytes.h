#pragma once
// Whole-file reads and writes for tests that compare bytes on disk.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

namespace bctest {

// The file's bytes, or nothing when it cannot be read.
inline QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void writeAll(const QString& path, const QByteArray& content)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(f.write(content), content.size()) << path.toStdString();
}

} // namespace bctest
