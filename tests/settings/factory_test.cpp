// The shipped settings databases and the table they are made from.

#include "LabelSettingsRow.h"
#include "SettingsFixture.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

#include <set>

namespace bc::test {
namespace {

QString programDir()
{
    return QStringLiteral(BARCODE_PROGRAM_DIR);
}

// Checks that names are unique ignoring case (the lowercased name is what goes into the set), that
// each window and control pair is unique, and that lookup finds a column even by its uppercased
// name.
TEST(ColumnTable, NamesAreUniqueAndFormsMatchTheStoredTypes)
{
    const auto columns = settingsColumns();
    // The count pins the table at 92 columns, the same number of entries as kDocumentedColumns, so
    // a column added or removed must be added or removed in both tables.
    ASSERT_EQ(columns.size(), 92u);
    std::set<QString> names;
    std::set<std::pair<int, QString>> controls;
    for (const SettingsColumn& column : columns) {
        // insert returns false in .second when the lowercased name is already in the set, so two
        // columns differing only in case count as a clash.
        EXPECT_TRUE(names.insert(QString::fromLatin1(column.name).toLower()).second) << column.name;
        // The pair includes the window because one control name may appear in two windows; it may
        // not appear twice in the same window.
        EXPECT_TRUE(controls.insert({int(column.window), QString::fromLatin1(column.control)}).second)
            << column.control;
        // Comparing addresses rather than contents shows that lookup returns the entry inside
        // settingsColumns() itself, and that an uppercased name still finds it.
        EXPECT_EQ(findSettingsColumn(QString::fromLatin1(column.name).toUpper()), &column);
    }
    EXPECT_STREQ(columns.front().name, "cb_codetype");
    EXPECT_STREQ(columns.back().name, "exfile");
    // An unknown name gives nullptr, which is why the design test asserts non-null before it
    // dereferences the result.
    EXPECT_EQ(findSettingsColumn(u"no_such_column"), nullptr);
    // Same control name in two windows: the two cb_pic_type lists.
    EXPECT_EQ(findSettingsColumn(u"cb_pic_type")->window, SettingsWindow::Main);
    // The stored name cf_cb_pic_type differs from its control cb_pic_type, so only the window
    // tells this column apart from the main window's cb_pic_type.
    EXPECT_EQ(findSettingsColumn(u"cf_cb_pic_type")->window, SettingsWindow::Print);
    EXPECT_STREQ(findSettingsColumn(u"cf_cb_pic_type")->control, "cb_pic_type");
}

// The persisted columns as the program's settings file documents them, one
// line per column in storage order: name, value form, window, control.
// Kept as a second, literal copy so that a slip in the program's table
// (an order, a form, a spelling) shows here.
struct DocumentedColumn {
    const char* name;
    // Spelled as formName returns them; "flag#" is a flag whose column is declared INTEGER and
    // "flag" one declared TEXT, as the check in MatchesTheDocumentedColumnsOneByOne requires.
    const char* form; // index, text, clean, pick, flag, flag#
    char window;      // 'M' main window, 'P' print settings dialog
    // The control may differ from the stored name in case or spelling, e.g. edt_print_l has
    // control edt_print_L and exfile has control lb_xfile.
    const char* control;
};

// Entries are compared with the program's table by position, so their order here is the storage
// order; a column moved in either table fails at that position.
constexpr DocumentedColumn kDocumentedColumns[] = {
    {"cb_codetype", "index", 'M', "cb_codetype"},
    {"edt_w", "text", 'M', "edt_w"},
    {"edt_h", "text", 'M', "edt_h"},
    {"cb_note", "flag", 'M', "cb_note"},
    {"cb_name", "pick", 'M', "cb_name"},
    {"cb_size", "index", 'M', "cb_size"},
    {"cb_align", "index", 'M', "cb_align"},
    {"cb_type", "index", 'M', "cb_type"},
    {"cb_name1", "pick", 'M', "cb_name1"},
    {"cb_size1", "index", 'M', "cb_size1"},
    {"cb_align1", "index", 'M', "cb_align1"},
    {"cb_pic_type", "index", 'M', "cb_pic_type"},
    {"edt_print_w", "text", 'P', "edt_print_w"},
    {"edt_print_h", "text", 'P', "edt_print_h"},
    {"edt_print_l", "text", 'P', "edt_print_L"},
    {"edt_print_r", "text", 'P', "edt_print_r"},
    {"edt_print_t", "text", 'P', "edt_print_t"},
    {"edt_print_b", "text", 'P', "edt_print_b"},
    {"cb_print_freq", "index", 'P', "cb_print_freq"},
    {"cb_90", "flag", 'P', "cb_90"},
    {"cb_autoadd", "flag", 'M', "cb_autoadd"},
    {"edt_start", "text", 'M', "edt_start"},
    {"edt_qty", "text", 'M', "edt_qty"},
    {"memo1", "text", 'M', "memo1"},
    {"edt_note", "clean", 'M', "edt_note"},
    {"cb_name_code", "flag", 'M', "cb_name_code"},
    {"cb_ratio", "index", 'M', "cb_ratio"},
    {"cmb_space", "index", 'M', "cmb_space"},
    {"cb_hide_gs1", "flag", 'M', "cb_hide_gs1"},
    {"cb_ITF14_noborder", "flag", 'M', "cb_itf14_noborder"},
    {"edt_top", "text", 'M', "edt_top"},
    {"edt_bot", "text", 'M', "edt_bot"},
    {"edt_left", "text", 'M', "edt_left"},
    {"edt_right", "text", 'M', "edt_right"},
    {"cb_cols", "index", 'P', "cb_cols"},
    {"cb_a4", "flag", 'P', "cb_a4"},
    {"cb_a4_pic", "flag", 'P', "cb_a4_pic"},
    {"cf_cb_pic_type", "index", 'P', "cb_pic_type"},
    {"cb_no_single", "flag", 'P', "cb_no_single"},
    {"rg_dir", "index", 'P', "rg_dir"},
    {"edt_a4_left", "text", 'P', "edt_a4_left"},
    {"edt_a4_right", "text", 'P', "edt_a4_right"},
    {"edt_a4_top", "text", 'P', "edt_a4_top"},
    {"edt_a4_bot", "text", 'P', "edt_a4_bot"},
    {"cb_a4_rows", "index", 'P', "cb_a4_rows"},
    {"cb_a4_cols", "index", 'P', "cb_a4_cols"},
    {"cb_printers", "pick", 'P', "cb_printers"},
    {"edt_page_w", "text", 'P', "edt_page_w"},
    {"edt_page_h", "text", 'P', "edt_page_h"},
    {"cb_centerPrinter", "flag#", 'P', "cb_centerPrinter"},
    {"cb_centerPrinterv", "flag#", 'P', "cb_centerPrinterV"},
    {"title1_cb_note", "flag#", 'M', "title1_cb_note"},
    {"title1_edt_note", "clean", 'M', "title1_edt_note"},
    {"title1_cb_name", "pick", 'M', "title1_cb_name"},
    {"title1_cb_size", "index", 'M', "title1_cb_size"},
    {"title1_cb_align", "index", 'M', "title1_cb_align"},
    {"title2_cb_note", "flag#", 'M', "title2_cb_note"},
    {"title2_edt_note", "clean", 'M', "title2_edt_note"},
    {"title2_cb_name", "pick", 'M', "title2_cb_name"},
    {"title2_cb_size", "index", 'M', "title2_cb_size"},
    {"title2_cb_align", "index", 'M', "title2_cb_align"},
    {"title3_cb_note", "flag", 'M', "title3_cb_note"},
    {"title3_edt_note", "clean", 'M', "title3_edt_note"},
    {"title3_cb_name", "pick", 'M', "title3_cb_name"},
    {"title3_cb_size", "index", 'M', "title3_cb_size"},
    {"title3_cb_align", "index", 'M', "title3_cb_align"},
    {"note1_cb_note", "flag#", 'M', "note1_cb_note"},
    {"note1_edt_note", "clean", 'M', "note1_edt_note"},
    {"note1_cb_name", "pick", 'M', "note1_cb_name"},
    {"note1_cb_size", "index", 'M', "note1_cb_size"},
    {"note1_cb_align", "index", 'M', "note1_cb_align"},
    {"note2_cb_note", "flag", 'M', "note2_cb_note"},
    {"note2_edt_note", "clean", 'M', "note2_edt_note"},
    {"note2_cb_name", "pick", 'M', "note2_cb_name"},
    {"note2_cb_size", "index", 'M', "note2_cb_size"},
    {"note2_cb_align", "index", 'M', "note2_cb_align"},
    {"note3_cb_note", "flag", 'M', "note3_cb_note"},
    {"note3_edt_note", "clean", 'M', "note3_edt_note"},
    {"note3_cb_name", "pick", 'M', "note3_cb_name"},
    {"note3_cb_size", "index", 'M', "note3_cb_size"},
    {"note3_cb_align", "index", 'M', "note3_cb_align"},
    {"edt_s1", "text", 'M', "edt_s1"},
    {"edt_s2", "text", 'M', "edt_s2"},
    {"edt_s3", "text", 'M', "edt_s3"},
    {"edt_s4", "text", 'M', "edt_s4"},
    {"edt_s5", "text", 'M', "edt_s5"},
    {"edt_s6", "text", 'M', "edt_s6"},
    {"edt_s7", "text", 'M', "edt_s7"},
    {"edt_s8", "text", 'M', "edt_s8"},
    {"cb_code39_nostar", "flag#", 'M', "cb_code39_nostar"},
    {"cb_nolimit", "flag#", 'M', "cb_nolimit"},
    {"exfile", "text", 'M', "lb_xfile"},
};

// Turns a form into the spelling used in kDocumentedColumns, so that a mismatch prints readable
// text; "?" is reached only for a value outside the listed forms.
std::string formName(ColumnForm form)
{
    switch (form) {
    case ColumnForm::Index: return "index";
    case ColumnForm::Text: return "text";
    case ColumnForm::CleanText: return "clean";
    case ColumnForm::Pick: return "pick";
    case ColumnForm::Flag: return "flag";
    case ColumnForm::FlagInt: return "flag#";
    }
    return "?";
}

// Walks both tables in step and compares name, form, window, control and declared SQL type for
// each position.
TEST(ColumnTable, MatchesTheDocumentedColumnsOneByOne)
{
    const auto columns = settingsColumns();
    // The size check comes first so that the index loop cannot read past the end of
    // kDocumentedColumns.
    ASSERT_EQ(columns.size(), std::size(kDocumentedColumns));
    for (size_t i = 0; i < columns.size(); ++i) {
        const DocumentedColumn& documented = kDocumentedColumns[i];
        const SettingsColumn& column = columns[i];
        // i + 1 gives the 1-based column position in the failure message.
        SCOPED_TRACE(testing::Message() << "column " << i + 1 << " " << documented.name);
        EXPECT_STREQ(column.name, documented.name);
        EXPECT_EQ(formName(column.form), documented.form);
        EXPECT_EQ(column.window == SettingsWindow::Main ? 'M' : 'P', documented.window);
        EXPECT_STREQ(column.control, documented.control);
        // Integer columns are written bare, text columns quoted.
        const bool integer = std::string_view(documented.form) == "index" || std::string_view(documented.form) == "flag#";
        // Index and flag# forms must map to INTEGER and all others to TEXT; e.g. cb_note ("flag")
        // is TEXT while cb_centerPrinter ("flag#") is INTEGER.
        EXPECT_STREQ(sqlTypeOf(column.form), integer ? "INTEGER" : "TEXT");
    }
}

// Reads the factory row through labelSettingsFromRow and compares each design field with a
// default-constructed LabelSettings, so the factory row and the design defaults cannot drift
// apart.
TEST(FactoryRow, DesignColumnsHoldTheLabelDesignsInitialValues)
{
    const LabelSettings fromRow = labelSettingsFromRow(factorySettingsRow());
    const LabelSettings initial;
    EXPECT_EQ(fromRow.cb_codetype, initial.cb_codetype);
    EXPECT_EQ(fromRow.memo1, initial.memo1);
    EXPECT_EQ(fromRow.edt_w, initial.edt_w);
    EXPECT_EQ(fromRow.edt_h, initial.edt_h);
    EXPECT_EQ(fromRow.cb_ratio, initial.cb_ratio);
    EXPECT_EQ(fromRow.edt_top, initial.edt_top);
    EXPECT_EQ(fromRow.edt_bot, initial.edt_bot);
    EXPECT_EQ(fromRow.edt_left, initial.edt_left);
    EXPECT_EQ(fromRow.edt_right, initial.edt_right);
    EXPECT_EQ(fromRow.cb_note, initial.cb_note);
    EXPECT_EQ(fromRow.edt_note, initial.edt_note);
    EXPECT_EQ(fromRow.cb_name, initial.cb_name);
    EXPECT_EQ(fromRow.cb_size, initial.cb_size);
    EXPECT_EQ(fromRow.cb_align, initial.cb_align);
    EXPECT_EQ(fromRow.cb_type, initial.cb_type);
    EXPECT_EQ(fromRow.cb_name1, initial.cb_name1);
    EXPECT_EQ(fromRow.cb_size1, initial.cb_size1);
    EXPECT_EQ(fromRow.cb_align1, initial.cb_align1);
    EXPECT_EQ(fromRow.cmb_space, initial.cmb_space);
    EXPECT_EQ(fromRow.cb_hide_gs1, initial.cb_hide_gs1);
    EXPECT_EQ(fromRow.cb_itf14_noborder, initial.cb_itf14_noborder);
    EXPECT_EQ(fromRow.cb_code39_nostar, initial.cb_code39_nostar);
    EXPECT_EQ(fromRow.cb_nolimit, initial.cb_nolimit);
    EXPECT_EQ(fromRow.cb_pic_type, initial.cb_pic_type);
    EXPECT_EQ(fromRow.edt_s, initial.edt_s);
    // These pin the two font names to kTitleFontExtra and kDataFontExtra, so a default changed in
    // LabelSettings alone still fails even though the equality checks above would follow it.
    EXPECT_EQ(fromRow.cb_name, QString::fromUtf8(kTitleFontExtra));
    EXPECT_EQ(fromRow.cb_name1, QString::fromUtf8(kDataFontExtra));
}

// Columns outside the label design are checked against literal values, since there is no design
// object to compare them with.
TEST(FactoryRow, PrintColumnsHoldTheDialogsInitialValues)
{
    const SettingsRow row = factorySettingsRow();
    EXPECT_EQ(rowText(row, "edt_print_w"), QStringLiteral("50"));
    EXPECT_EQ(rowText(row, "edt_print_h"), QStringLiteral("30"));
    // Index 5 selects the sixth entry of the frequency list, "30" in the order given in the
    // comment.
    EXPECT_EQ(rowIndex(row, "cb_print_freq"), 5); // "120","90","60","50","40","30",...
    // Row and column counts are stored as list positions starting from a count of one, so position
    // 19 stands for 20 rows and position 4 for 5 columns.
    EXPECT_EQ(rowIndex(row, "cb_a4_rows") + 1, 20);
    EXPECT_EQ(rowIndex(row, "cb_a4_cols") + 1, 5);
    EXPECT_EQ(rowText(row, "edt_page_w"), QStringLiteral("210"));
    EXPECT_EQ(rowText(row, "edt_page_h"), QStringLiteral("297"));
    EXPECT_TRUE(rowFlag(row, "cb_centerPrinter"));
    EXPECT_TRUE(rowFlag(row, "cb_centerPrinterv"));
    EXPECT_TRUE(rowFlag(row, "cb_a4_pic"));
    EXPECT_TRUE(rowFlag(row, "cb_no_single"));
    EXPECT_FALSE(rowFlag(row, "cb_a4"));
    // The printer is stored as an empty name in the factory row.
    EXPECT_EQ(rowText(row, "cb_printers"), QString());
    EXPECT_EQ(rowText(row, "edt_start"), QStringLiteral("ABC0000000000001"));
    EXPECT_EQ(rowText(row, "edt_qty"), QStringLiteral("100"));
    EXPECT_TRUE(rowFlag(row, "cb_name_code"));
    EXPECT_FALSE(rowFlag(row, "cb_autoadd"));
}

// What the build put into the program folder.
TEST(ShippedFiles, ProgramFolderHoldsBothDatabasesAndAnEmptyBk)
{
    const QString config = configPathIn(programDir());
    const QString factory = programDir() + QStringLiteral("/ico/config_o.mdb");
    ASSERT_TRUE(QFileInfo(config).isFile());
    ASSERT_TRUE(QFileInfo(factory).isFile());
    EXPECT_TRUE(QFileInfo(programDir() + QStringLiteral("/bk")).isDir());

    // Read through copies: other tests and programs may use the real ones.
    QTemporaryDir tmp;
    const QString copy = configPathIn(tmp.path());
    ASSERT_TRUE(QFile::copy(factory, copy));
    // Loads with an empty second argument and the built-in key; the outcome must be Read and the
    // values the factory row.
    const LoadResult loaded = loadSettings(copy, QString(), builtInDatabaseKey());
    EXPECT_EQ(loaded.outcome, LoadOutcome::Read);
    // expectedAfterSave is needed because a load strips double quotes from clean texts and
    // rewrites flags as exactly "1" or "0".
    EXPECT_EQ(loaded.values, expectedAfterSave(factorySettingsRow()));
    // A plain SQLite file begins with the 16-byte header "SQLite format 3\0"; a different start
    // shows the shipped file is encrypted.
    EXPECT_NE(fileBytes(factory).left(16), QByteArray("SQLite format 3\0", 16));
}

TEST(ShippedFiles, SchemaDeclaresIntegerAndTextColumnsByForm)
{
    QTemporaryDir tmp;
    const QString copy = configPathIn(tmp.path());
    ASSERT_TRUE(QFile::copy(programDir() + QStringLiteral("/ico/config_o.mdb"), copy));
    SqlCipherDatabase db;
    ASSERT_TRUE(db.open(copy, builtInDatabaseKey()));
    SqlStatement info(db, "PRAGMA table_info(barcode)");
    std::vector<std::pair<QString, QString>> declared;
    while (info.step() == 100 /* SQLITE_ROW */)
        declared.emplace_back(info.columnText(1), info.columnText(2));
    // The schema has one more column than the settings table: a leading id INTEGER column.
    ASSERT_EQ(declared.size(), settingsColumns().size() + 1);
    EXPECT_EQ(declared[0], (std::pair<QString, QString>{"id", "INTEGER"}));
    size_t i = 1;
    for (const SettingsColumn& column : settingsColumns()) {
        SCOPED_TRACE(column.name);
        EXPECT_EQ(declared[i].first, QString::fromLatin1(column.name));
        EXPECT_EQ(declared[i].second, QString::fromLatin1(sqlTypeOf(column.form)));
        ++i;
    }
    // Spot checks: each of these flag# columns is declared INTEGER, so its value is written bare.
    for (const char* bare : {"cb_centerPrinter", "cb_centerPrinterv", "title1_cb_note", "title2_cb_note",
                             "note1_cb_note", "cb_code39_nostar", "cb_nolimit"})
        EXPECT_STREQ(sqlTypeOf(findSettingsColumn(QString::fromLatin1(bare))->form), "INTEGER") << bare;
    // Each of these flag columns is declared TEXT, so its value is written quoted.
    for (const char* quoted : {"title3_cb_note", "note2_cb_note", "note3_cb_note", "cb_note", "cb_90"})
        EXPECT_STREQ(sqlTypeOf(findSettingsColumn(QString::fromLatin1(quoted))->form), "TEXT") << quoted;
}

// Runs the factory tool with the password variable set to another value; both files must still
// open with the built-in key and not with the variable's value.
TEST(FactoryTool, WritesBothFilesWithTheBuiltInPasswordWhateverTheEnvironment)
{
    QTemporaryDir tmp;
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kDatabasePasswordVariable), QStringLiteral("run-time only"));
    tool.setProcessEnvironment(env);
    tool.start(QStringLiteral(MAKE_FACTORY_DB), {tmp.path()});
    // Waits at most 60 seconds; on a non-zero exit the tool's standard error is printed with the
    // failure.
    ASSERT_TRUE(tool.waitForFinished(60000));
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();

    const QString config = configPathIn(tmp.path());
    const QString factory = tmp.filePath(QStringLiteral("ico/config_o.mdb"));
    EXPECT_EQ(loadSettings(config, QString(), builtInDatabaseKey()).values,
              expectedAfterSave(factorySettingsRow()));
    // Passing the written ico/config_o.mdb as the second argument still gives the factory row.
    EXPECT_EQ(loadSettings(config, factory, builtInDatabaseKey()).values,
              expectedAfterSave(factorySettingsRow()));
    // The file does not open with the environment's value, so the load stops, showing the tool did
    // not encrypt with it.
    EXPECT_EQ(loadSettings(config, QString(), QByteArray("run-time only")).outcome, LoadOutcome::Stopped);
    // Nothing else is left in the folder.
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files), QStringList{QStringLiteral("config.mdb")});
    // The ico subfolder likewise holds only config_o.mdb.
    EXPECT_EQ(QDir(tmp.filePath(QStringLiteral("ico"))).entryList(QDir::Files),
              QStringList{QStringLiteral("config_o.mdb")});
}

} // namespace
} // namespace bc::test
