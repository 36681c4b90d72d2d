// The design field table: each row reaches its own member, the margin and
// spacing rows feed the layout numbers in order, and every field a message
// can name has a caption.

#include "LabelFields.h"

#include <gtest/gtest.h>

#include <QSet>

namespace bc::test {
namespace {

// A value of the field's form that no default design holds.
void setDistinct(const LabelField& f, LabelSettings& s)
{
    switch (f.form) {
    case LabelFieldForm::Index:
        f.setIndex(s, f.index(s) + 17);
        break;
    case LabelFieldForm::Flag:
        f.flag(s) = !f.flag(s);
        break;
    default:
        f.text(s) = QStringLiteral("<%1>").arg(QLatin1StringView(f.control));
        break;
    }
}

// The field's value as text, whatever its form, for comparing designs.
QString valueOf(const LabelField& f, const LabelSettings& s)
{
    switch (f.form) {
    case LabelFieldForm::Index: return QString::number(f.index(s));
    case LabelFieldForm::Flag: return fieldFlag(f, s) ? QStringLiteral("1") : QStringLiteral("0");
    default: return fieldText(f, s);
    }
}

TEST(LabelFields, EachRowReachesItsOwnMemberAndNoOther)
{
    const LabelSettings initial;
    QSet<QString> columns, controls;
    for (const LabelField& f : labelFields()) {
        SCOPED_TRACE(f.control);
        EXPECT_FALSE(columns.contains(QLatin1StringView(f.column)));
        EXPECT_FALSE(controls.contains(QLatin1StringView(f.control)));
        columns.insert(QLatin1StringView(f.column));
        controls.insert(QLatin1StringView(f.control));

        const bool textForm = f.form != LabelFieldForm::Index && f.form != LabelFieldForm::Flag;
        EXPECT_EQ(f.text != nullptr, textForm);
        EXPECT_EQ(f.index != nullptr && f.setIndex != nullptr, f.form == LabelFieldForm::Index);
        EXPECT_EQ(f.flag != nullptr, f.form == LabelFieldForm::Flag);
        if (f.layout) {
            EXPECT_EQ(f.form, LabelFieldForm::Number);
        }

        LabelSettings changed = initial;
        setDistinct(f, changed);
        EXPECT_NE(valueOf(f, changed), valueOf(f, initial));
        for (const LabelField& other : labelFields()) {
            if (&other != &f) {
                EXPECT_EQ(valueOf(other, changed), valueOf(other, initial)) << "also changed " << other.control;
            }
        }
        EXPECT_EQ(findLabelField(QString::fromLatin1(f.control)), &f);
    }
    EXPECT_EQ(findLabelField(u"edt_s9"), nullptr);
    EXPECT_EQ(findLabelField(u"EDT_W"), nullptr) << "controls are matched exactly";
}

TEST(LabelFields, NamedRowsReachTheNamedMembers)
{
    // A few rows checked against the members by name, so that a table whose
    // rows were swapped wholesale is caught too.
    LabelSettings s;
    findLabelField(u"edt_s6")->text(s) = QStringLiteral("six");
    findLabelField(u"cb_itf14_noborder")->flag(s) = true;
    findLabelField(u"cb_type")->setIndex(s, 2);
    findLabelField(u"cb_align1")->setIndex(s, 1);
    findLabelField(u"cb_size1")->text(s) = QStringLiteral("77");
    EXPECT_EQ(s.edt_s[5], QStringLiteral("six"));
    EXPECT_TRUE(s.cb_itf14_noborder);
    EXPECT_EQ(s.cb_type, TextMode::None);
    EXPECT_EQ(s.cb_align1, Alignment::Left);
    EXPECT_EQ(s.cb_align, Alignment::Centre);
    EXPECT_EQ(s.cb_size1, QStringLiteral("77"));
    EXPECT_STREQ(findLabelField(u"cb_itf14_noborder")->column, "cb_ITF14_noborder");
}

TEST(LabelFields, LayoutNumbersComeFromMarginsAndSpacingsInOrder)
{
    LabelSettings s;
    s.edt_top = "1";
    s.edt_bot = "2";
    s.edt_left = "3";
    s.edt_right = "";
    s.edt_s = {"11", "12", "13", "", "15", "16", "17", "18"};
    LabelLayoutNumbers n;
    EXPECT_EQ(readLayoutNumbers(s, &n), nullptr);
    EXPECT_EQ(n.top, 1);
    EXPECT_EQ(n.bottom, 2);
    EXPECT_EQ(n.left, 3);
    EXPECT_EQ(n.right, 0);
    EXPECT_EQ(n.line, (std::array<int, 8>{11, 12, 13, 0, 15, 16, 17, 18}));
    EXPECT_EQ(s.edt_right, QStringLiteral("0")) << "an empty field shows what was used";
    EXPECT_EQ(s.edt_s[3], QStringLiteral("0"));

    // The first bad field in table order is named; every empty field has
    // become "0" by then, also those after it.
    s.edt_left = "x";
    s.edt_s[1] = "1 2";
    s.edt_s[7] = "";
    const LabelField* bad = readLayoutNumbers(s, &n);
    ASSERT_NE(bad, nullptr);
    EXPECT_STREQ(bad->control, "edt_left");
    EXPECT_EQ(s.edt_s[7], QStringLiteral("0"));
    s.edt_left = "3";
    bad = readLayoutNumbers(s, &n);
    ASSERT_NE(bad, nullptr);
    EXPECT_STREQ(bad->control, "edt_s2");

    // The image size is not a layout number: it is checked with the size.
    s.edt_s[1] = "2";
    s.edt_w = "wide";
    EXPECT_EQ(readLayoutNumbers(s, &n), nullptr);
}

TEST(LabelFields, CopyingLayoutTextsTakesMarginsAndSpacingsOnly)
{
    LabelSettings from;
    from.edt_top = "7";
    from.edt_right = "8";
    from.edt_s[0] = "9";
    from.edt_s[7] = "10";
    from.edt_w = "999";
    from.memo1 = "other data";
    LabelSettings to;
    copyLayoutTexts(from, to);
    EXPECT_EQ(to.edt_top, QStringLiteral("7"));
    EXPECT_EQ(to.edt_right, QStringLiteral("8"));
    EXPECT_EQ(to.edt_s[0], QStringLiteral("9"));
    EXPECT_EQ(to.edt_s[7], QStringLiteral("10"));
    EXPECT_EQ(to.edt_w, LabelSettings().edt_w);
    EXPECT_EQ(to.memo1, LabelSettings().memo1);
}

TEST(LabelFields, EveryFieldAMessageCanNameHasACaption)
{
    for (const LabelField& f : labelFields()) {
        const bool parsed = f.form == LabelFieldForm::Number || f.form == LabelFieldForm::FontSize;
        EXPECT_EQ(f.caption != nullptr, parsed) << f.control;
    }
    EXPECT_EQ(QString::fromUtf8(findLabelField(u"edt_w")->caption), QString::fromUtf8("图片宽度"));
    EXPECT_EQ(QString::fromUtf8(findLabelField(u"edt_s8")->caption), QString::fromUtf8("行距 8"));
    EXPECT_EQ(QString::fromUtf8(findLabelField(u"cb_size1")->caption), QString::fromUtf8("源码字号"));
}

} // namespace
} // namespace bc::test
