// The settings row on a real SQLCipher file: round trips, encryption,
// partial loads and the silent failures.

#include "SettingsFixture.h"

#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>

#include <sqlcipher/sqlite3.h>

namespace bc::test {
namespace {

// Turns a column's Latin-1 name into the QString key that SettingsRow uses, so every lookup below
// spells its keys the same way.
QString columnName(const SettingsColumn& column)
{
    return QString::fromLatin1(column.name);
}

// Runs a query that yields one text on a settings file.
QString queryText(const QString& file, const QByteArray& sql)
{
    SqlCipherDatabase db;
    // Opens its own connection with the configured key. The two marker strings returned on failure
    // cannot equal a count or a typeof name, so a check against them fails visibly.
    if (!db.open(file, databaseKey()))
        return QStringLiteral("<no open>");
    SqlStatement statement(db, sql);
    // Only the first result row and its first column are read; each query passed here yields one
    // value.
    if (statement.step() != SQLITE_ROW)
        return QStringLiteral("<no row>");
    return statement.columnText(0);
}

using StoreTest = SettingsFolderTest;

TEST_F(StoreTest, EveryColumnReadsBackAsWritten)
{
    // One row of distinct, awkward values: quotes of both kinds, CJK text,
    // a negative index (no selection), flags both ways.
    struct Case {
        const SettingsColumn* column;
        QVariant written;
        QVariant expected;
    };
    std::vector<Case> cases;
    // The position starts at 1 and follows the column table's order, so neighbouring columns get
    // different values and a value read into the wrong column is caught.
    int position = 0;
    for (const SettingsColumn& column : settingsColumns()) {
        ++position;
        const QString tag = QStringLiteral("%1 “%2” it's \"q\" 标签").arg(position).arg(columnName(column));
        switch (column.form) {
        case ColumnForm::Index: {
            // Every seventh column of index form stores -1 and the others store position*3; for
            // example, position 7 gives -1 and position 8 gives 24.
            const int value = position % 7 == 0 ? -1 : position * 3;
            cases.push_back({&column, value, value});
            break;
        }
        case ColumnForm::Flag:
        case ColumnForm::FlagInt: {
            // Odd positions write a checked flag and even ones a cleared flag, so neighbouring
            // flag columns alternate.
            const QString value = textFromCheck(position % 2 == 1);
            cases.push_back({&column, value, value});
            break;
        }
        case ColumnForm::CleanText:
            // CleanText columns come back with each straight double quote replaced by one blank,
            // while curly quotes and apostrophes are kept. For example, it's "q" reads back as
            // it's  q with a blank on each side of the q.
            cases.push_back({&column, tag, QString(tag).replace(QLatin1Char('"'), QLatin1Char(' '))});
            break;
        case ColumnForm::Text:
        case ColumnForm::Pick:
            cases.push_back({&column, tag, tag});
            break;
        }
    }

    SettingsRow row;
    for (const Case& c : cases)
        row.insert(columnName(*c.column), c.written);
    ASSERT_TRUE(saveSettings(config(), row));

    const LoadResult loaded = loadSettings(config());
    ASSERT_EQ(loaded.outcome, LoadOutcome::Read);
    // The size check requires exactly one loaded value per column, with none extra.
    ASSERT_EQ(loaded.values.size(), qsizetype(cases.size()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column->name);
        const QVariant got = loaded.values.value(columnName(*c.column));
        // Index-form values are compared as numbers and all others as text, matching how the cases
        // were built above.
        if (isIndexForm(c.column->form))
            EXPECT_EQ(got.toInt(), c.expected.toInt());
        else
            EXPECT_EQ(got.toString(), c.expected.toString());
    }
}

TEST_F(StoreTest, TitleQuotesBecomeBlanksWhileDataTextKeepsEverything)
{
    // The apostrophes, quotes and SQL fragments must be stored as plain data; the row count
    // checked at the end shows that none of them ran as SQL.
    const QString injection = QStringLiteral("a \"b\" it's c'; DROP TABLE barcode; --");
    SettingsRow row;
    row.insert(QStringLiteral("edt_note"), QStringLiteral("Buy \"Best\" now"));
    row.insert(QStringLiteral("memo1"), injection);
    row.insert(QStringLiteral("edt_start"), QStringLiteral("\"); DELETE FROM barcode; --"));
    ASSERT_TRUE(saveSettings(config(), row));

    const LoadResult loaded = loadSettings(config());
    ASSERT_EQ(loaded.outcome, LoadOutcome::Read);
    // edt_note behaves as a title column: each double quote becomes a blank, which leaves two
    // blanks on each side of Best.
    EXPECT_EQ(rowText(loaded.values, "edt_note"), QStringLiteral("Buy  Best  now"));
    EXPECT_EQ(rowText(loaded.values, "memo1"), injection);
    EXPECT_EQ(rowText(loaded.values, "edt_start"), QStringLiteral("\"); DELETE FROM barcode; --"));
    // A count of 1 shows that neither the DROP TABLE in memo1 nor the DELETE in edt_start was
    // executed.
    EXPECT_EQ(queryText(config(), "SELECT count(*) FROM barcode"), QStringLiteral("1"));
}

TEST_F(StoreTest, BareFlagsAreStoredAsIntegersAndReadBackAsText)
{
    // These columns take the text '1' or '0', store an integer, and read back as text again.
    const char* bare[] = {"cb_centerPrinter", "cb_centerPrinterv", "title1_cb_note", "title2_cb_note",
                          "note1_cb_note", "cb_code39_nostar", "cb_nolimit"};
    // Both values are tried on the same file, so the second save overwrites the first and a stored
    // integer 0 must also read back as '0'.
    for (const char* checked : {"1", "0"}) {
        SettingsRow row;
        for (const char* column : bare)
            row.insert(QString::fromLatin1(column), QString::fromLatin1(checked));
        ASSERT_TRUE(saveSettings(config(), row));
        const LoadResult loaded = loadSettings(config());
        for (const char* column : bare) {
            SCOPED_TRACE(column);
            EXPECT_EQ(rowText(loaded.values, column), QString::fromLatin1(checked));
            // typeof is queried on the file directly, because the store's own load returns text
            // and so hides the storage class.
            EXPECT_EQ(queryText(config(), QByteArray("SELECT typeof(") + column + ") FROM barcode"),
                      QStringLiteral("integer"));
        }
    }
}

TEST_F(StoreTest, FlagsStoredAsOtherTextReadAsThatTextAndCountAsCleared)
{
    // Writes around saveSettings: ' 1' has a leading blank, 'yes' is not '1', cb_90 gets the text
    // '1' and cb_nolimit gets the integer 1.
    ASSERT_TRUE(execOn(config(), "UPDATE barcode SET cb_note=' 1', cb_a4='yes', cb_centerPrinter='yes', "
                                 "cb_90='1', cb_nolimit=1 WHERE id=1"));
    const LoadResult loaded = loadSettings(config());
    ASSERT_EQ(loaded.outcome, LoadOutcome::Read);
    // In these cases only an exact 1, stored as text or as an integer, reads as checked; ' 1' and
    // 'yes' read as cleared.
    EXPECT_FALSE(rowFlag(loaded.values, "cb_note"));
    EXPECT_FALSE(rowFlag(loaded.values, "cb_a4"));
    EXPECT_FALSE(rowFlag(loaded.values, "cb_centerPrinter"));
    EXPECT_TRUE(rowFlag(loaded.values, "cb_90"));
    EXPECT_TRUE(rowFlag(loaded.values, "cb_nolimit"));
}

TEST_F(StoreTest, NullFieldsReadAsZeroOrEmpty)
{
    ASSERT_TRUE(execOn(config(), "UPDATE barcode SET cb_codetype=NULL, memo1=NULL, cb_note=NULL, "
                                 "cb_centerPrinter=NULL, cb_printers=NULL WHERE id=1"));
    const LoadResult loaded = loadSettings(config());
    ASSERT_EQ(loaded.outcome, LoadOutcome::Read);
    // A NULL in an index column reads as the integer 0, while NULLs in the text, flag and pick
    // columns read as empty strings.
    EXPECT_EQ(loaded.values.value(QStringLiteral("cb_codetype")), QVariant(0));
    EXPECT_EQ(rowText(loaded.values, "memo1"), QString());
    EXPECT_EQ(rowText(loaded.values, "cb_note"), QString());
    EXPECT_EQ(rowText(loaded.values, "cb_centerPrinter"), QString());
    EXPECT_EQ(rowText(loaded.values, "cb_printers"), QString());
}

TEST_F(StoreTest, SavingTheSameRowTwiceLeavesTheSameRow)
{
    const SettingsRow row = generationRow(7);
    ASSERT_TRUE(saveSettings(config(), row));
    const LoadResult first = loadSettings(config());
    // The identical row saved a second time must leave the same values, which also match what
    // expectedAfterSave predicts for that row.
    ASSERT_TRUE(saveSettings(config(), row));
    const LoadResult second = loadSettings(config());
    EXPECT_EQ(first.values, second.values);
    EXPECT_EQ(second.values, expectedAfterSave(row));
}

TEST_F(StoreTest, ColumnsAbsentFromTheSavedRowKeepTheirStoredValues)
{
    ASSERT_TRUE(saveSettings(config(), generationRow(3)));
    SettingsRow partial;
    partial.insert(QStringLiteral("memo1"), QStringLiteral("only this"));
    // A save updates only the columns present in its row: memo1 changes and every other column
    // keeps generation 3's value.
    ASSERT_TRUE(saveSettings(config(), partial));

    SettingsRow expected = expectedAfterSave(generationRow(3));
    expected.insert(QStringLiteral("memo1"), QStringLiteral("only this"));
    EXPECT_EQ(loadSettings(config()).values, expected);
}

TEST_F(StoreTest, FileOnDiskIsEncryptedAndOpensWithTheConfiguredPasswordOnly)
{
    SettingsRow row;
    row.insert(QStringLiteral("memo1"), QStringLiteral("PLAINTEXT-MARKER-4711"));
    ASSERT_TRUE(saveSettings(config(), row));

    const QByteArray bytes = fileBytes(config());
    ASSERT_GE(bytes.size(), 16);
    // An unencrypted file would begin with the plain SQLite header; the marker, the schema text
    // and even a column name must not appear in the raw bytes.
    EXPECT_NE(bytes.left(16), QByteArray("SQLite format 3\0", 16));
    EXPECT_FALSE(bytes.contains("PLAINTEXT-MARKER-4711"));
    EXPECT_FALSE(bytes.contains("CREATE TABLE"));
    EXPECT_FALSE(bytes.contains("memo1"));

    EXPECT_EQ(loadSettings(config()).outcome, LoadOutcome::Read);
    // The wrong keys include an empty key, a key one byte short and a key one byte long; each must
    // stop the load and leave no values.
    for (const QByteArray& wrong : {QByteArray("wrong"), QByteArray(), databaseKey().chopped(1),
                                    databaseKey() + 'x'}) {
        const LoadResult loaded = loadSettings(config(), QString(), wrong);
        EXPECT_EQ(loaded.outcome, LoadOutcome::Stopped);
        EXPECT_TRUE(loaded.values.isEmpty());
    }
}

// The password's parts are compared without gtest printing them: a failing
// check must not put the password into the test output.
TEST(DatabaseKey, DefaultPasswordIsSeventeenUtf16UnitsEndingInControlCharacters)
{
    const QString password = QString::fromUtf16(kDefaultDatabasePassword);
    // This is an ASSERT rather than an EXPECT, so a wrong length ends the test before the index
    // checks below read positions that may not exist.
    ASSERT_EQ(password.size(), 17);
    EXPECT_TRUE(password.at(0) == QChar(0x3055));
    EXPECT_TRUE(password.mid(12, 3) == QStringLiteral("ob7"));
    EXPECT_TRUE(password.at(15) == QChar(0x19));
    EXPECT_TRUE(password.at(16) == QChar(0x0A));
    // It survives the trip to the UTF-8 bytes SQLCipher is given.
    EXPECT_TRUE(QString::fromUtf8(password.toUtf8()) == password);
}

TEST_F(StoreTest, EnvironmentVariableReplacesThePasswordForOneRun)
{
    // The built-in key is captured before the variable is set, giving the later comparisons a
    // fixed reference.
    const QByteArray builtIn = builtInDatabaseKey();
    ASSERT_TRUE(databaseKey() == builtIn);
    qputenv(kDatabasePasswordVariable, "另一个 password");
    // The guard unsets the variable even when an ASSERT ends the test early, so later tests see
    // the built-in key.
    const auto unset = qScopeGuard([] { qunsetenv(kDatabasePasswordVariable); });
    EXPECT_TRUE(databaseKey() == QByteArray("另一个 password"));
    // The factory file was keyed with the built-in password.
    EXPECT_EQ(loadSettings(config()).outcome, LoadOutcome::Stopped);
    // The save is refused with the wrong key as well, so the factory file keeps its original key.
    EXPECT_FALSE(saveSettings(config(), generationRow(1)));

    const QString other = path(QStringLiteral("other.mdb"));
    // other.mdb is keyed with the variable's password. Once the variable is unset, the built-in
    // key cannot open it as a source, while config opens again.
    ASSERT_TRUE(createSettingsDatabase(other, generationRow(2), databaseKey()));
    qunsetenv(kDatabasePasswordVariable);
    EXPECT_TRUE(databaseKey() == builtIn);
    EXPECT_EQ(loadSettings(config(), other).outcome, LoadOutcome::Stopped);
    EXPECT_EQ(loadSettings(config()).outcome, LoadOutcome::Read);
}

TEST_F(StoreTest, ImportWithoutColumnCbPrintersKeepsTheColumnsBeforeIt)
{
    // Builds a schema without cb_printers, so the source file's table lacks exactly that column.
    std::vector<SettingsColumn> columns;
    for (const SettingsColumn& column : settingsColumns()) {
        if (std::string_view(column.name) != "cb_printers")
            columns.push_back(column);
    }
    const QString old = path(QStringLiteral("old.mdb"));
    ASSERT_TRUE(createSettingsDatabase(old, generationRow(5), databaseKey(), columns));

    // With old as the source, the load reads from old and stops at the first missing column:
    // values before it are kept and none after it are present.
    const LoadResult loaded = loadSettings(config(), old);
    EXPECT_EQ(loaded.outcome, LoadOutcome::Stopped);
    EXPECT_FALSE(loaded.completed());
    EXPECT_EQ(loaded.readFrom, old);
    bool beforeMissing = true;
    const SettingsRow expected = expectedAfterSave(generationRow(5));
    for (const SettingsColumn& column : settingsColumns()) {
        SCOPED_TRACE(column.name);
        if (std::string_view(column.name) == "cb_printers")
            beforeMissing = false;
        if (beforeMissing)
            EXPECT_EQ(loaded.values.value(columnName(column)), expected.value(columnName(column)));
        else
            EXPECT_FALSE(loaded.values.contains(columnName(column)));
    }
    // The stopped load still returned cb_a4_cols, so that column must come before cb_printers in
    // the column order.
    EXPECT_TRUE(loaded.values.contains(QStringLiteral("cb_a4_cols")));
}

TEST_F(StoreTest, ColumnNamesMatchWithoutRegardToCase)
{
    // The upper-cased names live in a vector of std::string that is fully built first, so the
    // c_str pointers stored into columns stay valid while the file is created.
    std::vector<std::string> upper;
    for (const SettingsColumn& column : settingsColumns())
        upper.push_back(QString::fromLatin1(column.name).toUpper().toStdString());
    std::vector<SettingsColumn> columns(settingsColumns().begin(), settingsColumns().end());
    for (size_t i = 0; i < columns.size(); ++i)
        columns[i].name = upper[i].c_str();
    const QString shouting = path(QStringLiteral("upper.mdb"));
    const SettingsRow lower = generationRow(9);
    SettingsRow row;
    // The row keys are upper-cased too, so both the schema and the values differ from the column
    // table only by case.
    for (auto it = lower.cbegin(); it != lower.cend(); ++it)
        row.insert(it.key().toUpper(), it.value());
    ASSERT_TRUE(createSettingsDatabase(shouting, row, databaseKey(), columns));

    const LoadResult loaded = loadSettings(config(), shouting);
    EXPECT_EQ(loaded.outcome, LoadOutcome::Read);
    // The values come back under the table's own names and equal a normal save of generation 9.
    EXPECT_EQ(loaded.values, expectedAfterSave(generationRow(9)));
}

TEST_F(StoreTest, SourceThatIsNoFileFallsBackToConfig)
{
    ASSERT_TRUE(saveSettings(config(), generationRow(4)));
    // A missing file, a folder and an empty path each fall back to config(), and readFrom reports
    // config() for each of them.
    for (const QString& source : {path(QStringLiteral("missing.mdb")), dir(), QString()}) {
        SCOPED_TRACE(source.toStdString());
        const LoadResult loaded = loadSettings(config(), source);
        EXPECT_EQ(loaded.outcome, LoadOutcome::Read);
        EXPECT_EQ(loaded.readFrom, config());
        EXPECT_EQ(loaded.values, expectedAfterSave(generationRow(4)));
    }
}

TEST_F(StoreTest, WithoutTheProgramsConfigNothingIsReadOrWritten)
{
    const QString other = path(QStringLiteral("backup.mdb"));
    ASSERT_TRUE(createSettingsDatabase(other, generationRow(6), databaseKey()));
    const QString missing = path(QStringLiteral("sub/config.mdb"));

    // The source is a valid settings file, yet the missing config() alone makes the load report
    // NoDatabase with no values.
    const LoadResult loaded = loadSettings(missing, other);
    EXPECT_EQ(loaded.outcome, LoadOutcome::NoDatabase);
    EXPECT_TRUE(loaded.completed()); // the refresh still runs on the current values
    EXPECT_TRUE(loaded.values.isEmpty());

    EXPECT_FALSE(saveSettings(missing, generationRow(1)));
    // A refused save must not create the file.
    EXPECT_FALSE(QFileInfo::exists(missing));
    EXPECT_FALSE(saveSettings(path(QStringLiteral("config.mdb-not-there")), generationRow(1)));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("config.mdb-not-there"))));
}

TEST_F(StoreTest, MissingRowReadsEveryColumnEmptyAndIsNeverInserted)
{
    // With no row present, the load still reports every column at its empty value, and the save
    // refuses instead of inserting a row.
    ASSERT_TRUE(execOn(config(), "DELETE FROM barcode"));
    const LoadResult loaded = loadSettings(config());
    EXPECT_EQ(loaded.outcome, LoadOutcome::RowMissing);
    EXPECT_TRUE(loaded.completed());
    ASSERT_EQ(loaded.values.size(), qsizetype(settingsColumns().size()));
    for (const SettingsColumn& column : settingsColumns())
        EXPECT_EQ(loaded.values.value(columnName(column)), emptyValueOf(column)) << column.name;

    EXPECT_FALSE(saveSettings(config(), generationRow(1)));
    // The count stays 0, so the refused save did not insert a row.
    EXPECT_EQ(queryText(config(), "SELECT count(*) FROM barcode"), QStringLiteral("0"));
}

// Files that must be left alone: load and save end silently, the bytes on
// disk stay as they were, and a good file works right after.
class BadFileTest : public SettingsFolderTest {
protected:
    // Checks that the bad file stops the load with no values, refuses the save, keeps its bytes
    // and leaves no journal. It then shows that a fresh good file in the same folder saves and
    // loads normally.
    void expectUntouchedAndRecovered(const QByteArray& before)
    {
        const LoadResult loaded = loadSettings(config());
        EXPECT_EQ(loaded.outcome, LoadOutcome::Stopped);
        EXPECT_FALSE(loaded.completed());
        EXPECT_TRUE(loaded.values.isEmpty());
        EXPECT_FALSE(saveSettings(config(), generationRow(1)));
        EXPECT_EQ(fileBytes(config()), before);
        // SQLite would treat a journal left beside the file as one to roll back on the next open.
        EXPECT_FALSE(QFileInfo::exists(config() + QStringLiteral("-journal")));

        const QString good = path(QStringLiteral("good.mdb"));
        ASSERT_TRUE(createSettingsDatabase(good, generationRow(2), databaseKey()));
        EXPECT_TRUE(saveSettings(good, generationRow(3)));
        // An empty source makes the load read the given file itself.
        EXPECT_EQ(loadSettings(good, QString()).values, expectedAfterSave(generationRow(3)));
    }
};

TEST_F(BadFileTest, TruncatedFile)
{
    ASSERT_TRUE(saveSettings(config(), generationRow(8))); // a row over several pages
    const QByteArray whole = fileBytes(config());
    ASSERT_GT(whole.size(), 2048);
    // Keeps the first 1324 bytes (1024 + 300) of a file longer than 2048 bytes, so the file ends
    // part-way through its contents.
    const QByteArray cut = whole.left(1024 + 300);
    ASSERT_TRUE(writeBytes(config(), cut));
    expectUntouchedAndRecovered(cut);
}

TEST_F(BadFileTest, FileThatIsNoDatabase)
{
    const QByteArray text("This is a text file, not a settings database.\n");
    // 4600 bytes of repeated text, with no database structure in them.
    ASSERT_TRUE(writeBytes(config(), text.repeated(100)));
    expectUntouchedAndRecovered(text.repeated(100));
}

TEST_F(BadFileTest, EmptyFile)
{
    ASSERT_TRUE(writeBytes(config(), QByteArray()));
    expectUntouchedAndRecovered(QByteArray());
}

TEST_F(BadFileTest, WrongPassword)
{
    // A valid database keyed with another password, which the configured key cannot open.
    ASSERT_TRUE(createSettingsDatabase(config(), generationRow(4), QByteArray("not ours")));
    expectUntouchedAndRecovered(fileBytes(config()));
}

TEST_F(BadFileTest, DatabaseWithoutTheTable)
{
    // Leaves a database that opens with the right key but has no barcode table.
    ASSERT_TRUE(execOn(config(), "DROP TABLE barcode"));
    expectUntouchedAndRecovered(fileBytes(config()));
}

TEST_F(BadFileTest, HeldByAnotherConnection)
{
    ASSERT_TRUE(saveSettings(config(), generationRow(5)));
    const QByteArray before = fileBytes(config());
    {
        // The holder's connection stays open until the closing brace, so every check inside the
        // block runs while it is held.
        SqlCipherDatabase holder;
        ASSERT_TRUE(holder.open(config(), databaseKey()));
        expectUntouchedAndRecovered(before);
    }
    // Once the other connection is gone the file is ours again.
    EXPECT_TRUE(saveSettings(config(), generationRow(6)));
    EXPECT_EQ(loadSettings(config()).values, expectedAfterSave(generationRow(6)));
}

TEST_F(BadFileTest, HeldByAnotherProcess)
{
    ASSERT_TRUE(saveSettings(config(), generationRow(5)));
    const QByteArray before = fileBytes(config());
    QProcess holder;
    holder.start(QStringLiteral(SETTINGS_TEST_HELPER), {QStringLiteral("hold"), config()});
    ASSERT_TRUE(holder.waitForStarted());
    // The helper prints "locked" once it holds the file; waiting for that line keeps the checks
    // from running before the hold begins.
    ASSERT_TRUE(holder.waitForReadyRead(10000));
    ASSERT_EQ(holder.readLine().trimmed(), QByteArray("locked"));

    expectUntouchedAndRecovered(before);

    // Closing the helper's standard input ends its hold, and the test then waits for it to exit
    // with 0.
    holder.closeWriteChannel();
    ASSERT_TRUE(holder.waitForFinished(10000));
    EXPECT_EQ(holder.exitCode(), 0);
    EXPECT_TRUE(saveSettings(config(), generationRow(6)));
    EXPECT_EQ(loadSettings(config()).values, expectedAfterSave(generationRow(6)));
}

} // namespace
} // namespace bc::test
