/*
 * Holds the single table of design fields and the lookups that walk it. Each row comes from a
 * macro that fills all nine LabelField slots in declaration order. Captureless lambdas convert to
 * the plain function pointers the struct holds, and the accessors a form does not use stay null.
 * findLabelField searches the table linearly, while readLayoutNumbers and copyLayoutTexts act only
 * on rows with a layout accessor: the four margins and the eight line spacings.
 */
#include "LabelFields.h"

#include "TextUtil.h"

namespace bc {
namespace {

using Form = LabelFieldForm;

// Accessors, written once per form so each row below names its member once.
#define BC_TEXT(member) [](LabelSettings& s) -> QString& { return s.member; }
// Expands to two initialisers, getter then setter, which fill the index and setIndex slots
// together. The setter casts back to the member's own type, so enum modes and plain ints share one
// macro.
#define BC_INDEX(member)                                                                   \
    [](const LabelSettings& s) { return int(s.member); },                                  \
        [](LabelSettings& s, int v) { s.member = static_cast<decltype(s.member)>(v); }
#define BC_FLAG(member) [](LabelSettings& s) -> bool& { return s.member; }
#define BC_LAYOUT(member) [](LabelLayoutNumbers& n) -> int& { return n.member; }

#define BC_TEXT_FIELD(name, form, caption, member) \
    LabelField{name, name, form, caption, BC_TEXT(member), nullptr, nullptr, nullptr, nullptr}
#define BC_INDEX_FIELD(name, member) \
    LabelField{name, name, Form::Index, nullptr, nullptr, BC_INDEX(member), nullptr, nullptr}
// Flag rows take column and control separately because their spellings can differ, as
// cb_ITF14_noborder does from cb_itf14_noborder.
#define BC_FLAG_FIELD(column, control, member) \
    LabelField{column, control, Form::Flag, nullptr, nullptr, nullptr, nullptr, BC_FLAG(member), nullptr}
// A layout row keeps the typed text in `text` and names the LabelLayoutNumbers slot that
// readLayoutNumbers fills from that text.
#define BC_LAYOUT_FIELD(name, caption, member, slot) \
    LabelField{name, name, Form::Number, caption, BC_TEXT(member), nullptr, nullptr, nullptr, BC_LAYOUT(slot)}

// Row order is the settings table's column order, which labelFields hands out as it stands, so the
// rows must not be reordered.
const LabelField kFields[] = {
    BC_INDEX_FIELD("cb_codetype", cb_codetype),
    BC_TEXT_FIELD("edt_w", Form::Number, "图片宽度", edt_w),
    BC_TEXT_FIELD("edt_h", Form::Number, "图片高度", edt_h),
    BC_FLAG_FIELD("cb_note", "cb_note", cb_note),
    BC_TEXT_FIELD("cb_name", Form::Pick, nullptr, cb_name),
    BC_TEXT_FIELD("cb_size", Form::FontSize, "标题字号", cb_size),
    BC_INDEX_FIELD("cb_align", cb_align),
    BC_INDEX_FIELD("cb_type", cb_type),
    BC_TEXT_FIELD("cb_name1", Form::Pick, nullptr, cb_name1),
    BC_TEXT_FIELD("cb_size1", Form::FontSize, "源码字号", cb_size1),
    BC_INDEX_FIELD("cb_align1", cb_align1),
    BC_INDEX_FIELD("cb_pic_type", cb_pic_type),
    BC_TEXT_FIELD("memo1", Form::Text, nullptr, memo1),
    BC_TEXT_FIELD("edt_note", Form::Text, nullptr, edt_note),
    BC_INDEX_FIELD("cb_ratio", cb_ratio),
    BC_INDEX_FIELD("cmb_space", cmb_space),
    BC_FLAG_FIELD("cb_hide_gs1", "cb_hide_gs1", cb_hide_gs1),
    BC_FLAG_FIELD("cb_ITF14_noborder", "cb_itf14_noborder", cb_itf14_noborder),
    BC_LAYOUT_FIELD("edt_top", "上边距", edt_top, top),
    BC_LAYOUT_FIELD("edt_bot", "下边距", edt_bot, bottom),
    BC_LAYOUT_FIELD("edt_left", "左边距", edt_left, left),
    BC_LAYOUT_FIELD("edt_right", "右边距", edt_right, right),
    BC_LAYOUT_FIELD("edt_s1", "行距 1", edt_s[0], line[0]),
    BC_LAYOUT_FIELD("edt_s2", "行距 2", edt_s[1], line[1]),
    BC_LAYOUT_FIELD("edt_s3", "行距 3", edt_s[2], line[2]),
    BC_LAYOUT_FIELD("edt_s4", "行距 4", edt_s[3], line[3]),
    BC_LAYOUT_FIELD("edt_s5", "行距 5", edt_s[4], line[4]),
    BC_LAYOUT_FIELD("edt_s6", "行距 6", edt_s[5], line[5]),
    BC_LAYOUT_FIELD("edt_s7", "行距 7", edt_s[6], line[6]),
    BC_LAYOUT_FIELD("edt_s8", "行距 8", edt_s[7], line[7]),
    BC_FLAG_FIELD("cb_code39_nostar", "cb_code39_nostar", cb_code39_nostar),
    BC_FLAG_FIELD("cb_nolimit", "cb_nolimit", cb_nolimit),
};

#undef BC_TEXT
#undef BC_INDEX
#undef BC_FLAG
#undef BC_LAYOUT
#undef BC_TEXT_FIELD
#undef BC_INDEX_FIELD
#undef BC_FLAG_FIELD
#undef BC_LAYOUT_FIELD

} // namespace

std::span<const LabelField> labelFields()
{
    return kFields;
}

const LabelField* findLabelField(QStringView control)
{
    for (const LabelField& field : kFields) {
        // The match is exact and uses the control name, not the column; the first matching row is
        // returned.
        if (control == QLatin1StringView(field.control))
            return &field;
    }
    return nullptr;
}

const QString& fieldText(const LabelField& field, const LabelSettings& settings)
{
    // The accessors only hand out the member; nothing is written through
    // them here.
    return field.text(const_cast<LabelSettings&>(settings));
}

bool fieldFlag(const LabelField& field, const LabelSettings& settings)
{
    // The field must be a Flag row, because every other row leaves `flag` null.
    return field.flag(const_cast<LabelSettings&>(settings));
}

const LabelField* readLayoutNumbers(LabelSettings& settings, LabelLayoutNumbers* out)
{
    // Every empty text becomes "0" before any parsing, so even when a later field fails, each
    // empty field already shows 0.
    for (const LabelField& field : kFields) {
        if (field.layout && field.text(settings).isEmpty())
            field.text(settings) = QStringLiteral("0");
    }
    for (const LabelField& field : kFields) {
        // Parsing stops at the first text parseWholeNumber rejects, and the slots in `out` for the
        // rows after it are left as they were.
        if (field.layout && !parseWholeNumber(field.text(settings), &field.layout(*out)))
            return &field;
    }
    return nullptr;
}

void copyLayoutTexts(const LabelSettings& from, LabelSettings& to)
{
    // Only the twelve layout rows are copied; every other text in `to` is left untouched.
    for (const LabelField& field : kFields) {
        if (field.layout)
            field.text(to) = fieldText(field, from);
    }
}

} // namespace bc
