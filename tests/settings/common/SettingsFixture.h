#pragma once
// A program folder in a temporary directory with a factory config.mdb.

#include "SettingsTestSupport.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace bc::test {

class SettingsFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        ASSERT_TRUE(createSettingsDatabase(config(), factorySettingsRow(), databaseKey()));
    }

    QString dir() const { return tmp.path(); }
    QString config() const { return configPathIn(tmp.path()); }
    QString path(const QString& name) const { return tmp.filePath(name); }

    QTemporaryDir tmp;
};

} // namespace bc::test
