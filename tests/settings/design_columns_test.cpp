// The design field table and the settings column table describe the same
// columns: same spelling, same control, a matching value form, the same
// factory value and the same order. A field added to one and not the other
// would be stored under the wrong form or not at all.

#include "LabelFields.h"
#include "LabelSettingsRow.h"
#include "SettingsColumns.h"

#include <gtest/gtest.h>

namespace bc::test {
namespace {

bool formsAgree(LabelFieldForm field, ColumnForm column)
{
    switch (field) {
    case LabelFieldForm::Text:
    case LabelFieldForm::Number:
        return column == ColumnForm::Text || column == ColumnForm::CleanText;
    case LabelFieldForm::Pick: return column == ColumnForm::Pick;
    case LabelFieldForm::FontSize:
    case LabelFieldForm::Index: return column == ColumnForm::Index;
    case LabelFieldForm::Flag: return isFlagForm(column);
    }
    return false;
}

// The factory value the settings table gives the column, as the design holds it.
QString designValue(const LabelField& f, const LabelSettings& s)
{
    switch (f.form) {
    case LabelFieldForm::FontSize: return QString::number(fontSizeIndex(fieldText(f, s)));
    case LabelFieldForm::Index: return QString::number(f.index(s));
    case LabelFieldForm::Flag: return fieldFlag(f, s) ? QStringLiteral("1") : QStringLiteral("0");
    default: return fieldText(f, s);
    }
}

TEST(DesignColumns, EveryFieldIsAMainWindowColumnOfTheSameShape)
{
    const LabelSettings initial;
    int previousPosition = -1;
    for (const LabelField& f : labelFields()) {
        SCOPED_TRACE(f.column);
        const SettingsColumn* column = findSettingsColumn(QString::fromLatin1(f.column));
        ASSERT_NE(column, nullptr);
        EXPECT_STREQ(column->name, f.column) << "the database's spelling";
        EXPECT_STREQ(column->control, f.control);
        EXPECT_EQ(column->window, SettingsWindow::Main);
        EXPECT_TRUE(formsAgree(f.form, column->form));
        EXPECT_EQ(designValue(f, initial), QString::fromUtf8(column->initial)) << "factory value";

        const int position = int(column - settingsColumns().data());
        EXPECT_GT(position, previousPosition) << "fields follow the storage order";
        previousPosition = position;
    }
}

TEST(DesignColumns, TheRowWritesExactlyTheFieldColumns)
{
    SettingsRow row;
    writeLabelSettings(LabelSettings(), row);
    EXPECT_EQ(row.size(), qsizetype(labelFields().size()));
    for (const LabelField& f : labelFields())
        EXPECT_TRUE(row.contains(QString::fromLatin1(f.column))) << f.column;
}

} // namespace
} // namespace bc::test
