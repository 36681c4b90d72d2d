#include "LabelSettingsRow.h"

namespace bc {
namespace {

const char* const kSpacingColumns[8] = {"edt_s1", "edt_s2", "edt_s3", "edt_s4",
                                        "edt_s5", "edt_s6", "edt_s7", "edt_s8"};

// Copies one column into a design field when the row holds it.
class RowReader {
public:
    explicit RowReader(const SettingsRow& row) : row_(row) {}

    void index(const char* column, int& field) const
    {
        if (const QVariant* value = find(column))
            field = value->toInt();
    }
    void text(const char* column, QString& field) const
    {
        if (const QVariant* value = find(column))
            field = value->toString();
    }
    void flag(const char* column, bool& field) const
    {
        if (const QVariant* value = find(column))
            field = checkFromText(value->toString());
    }
    void size(const char* column, QString& field) const
    {
        if (const QVariant* value = find(column))
            field = fontSizeText(value->toInt());
    }

private:
    const QVariant* find(const char* column) const
    {
        const auto it = row_.constFind(QString::fromLatin1(column));
        return it == row_.constEnd() ? nullptr : &it.value();
    }
    const SettingsRow& row_;
};

} // namespace

QString fontSizeText(int index)
{
    if (index < 0 || index >= kFontSizeMax)
        return QString();
    return QString::number(index + 1);
}

int fontSizeIndex(const QString& text)
{
    bool ok = false;
    const int size = text.toInt(&ok);
    if (!ok || size < 1 || size > kFontSizeMax || QString::number(size) != text)
        return -1;
    return size - 1;
}

LabelSettings labelSettingsFromRow(const SettingsRow& row, const LabelSettings& base)
{
    LabelSettings s = base;
    const RowReader r(row);
    r.index("cb_codetype", s.cb_codetype);
    r.text("memo1", s.memo1);
    r.text("edt_w", s.edt_w);
    r.text("edt_h", s.edt_h);
    r.index("cb_ratio", s.cb_ratio);
    r.text("edt_top", s.edt_top);
    r.text("edt_bot", s.edt_bot);
    r.text("edt_left", s.edt_left);
    r.text("edt_right", s.edt_right);
    r.flag("cb_note", s.cb_note);
    r.text("edt_note", s.edt_note);
    r.text("cb_name", s.cb_name);
    r.size("cb_size", s.cb_size);
    r.index("cb_align", s.cb_align);
    r.index("cb_type", s.cb_type);
    r.text("cb_name1", s.cb_name1);
    r.size("cb_size1", s.cb_size1);
    r.index("cb_align1", s.cb_align1);
    r.index("cmb_space", s.cmb_space);
    r.flag("cb_hide_gs1", s.cb_hide_gs1);
    r.flag("cb_ITF14_noborder", s.cb_itf14_noborder);
    r.flag("cb_code39_nostar", s.cb_code39_nostar);
    r.flag("cb_nolimit", s.cb_nolimit);
    r.index("cb_pic_type", s.cb_pic_type);
    for (int i = 0; i < 8; ++i)
        r.text(kSpacingColumns[i], s.edt_s[size_t(i)]);
    return s;
}

void writeLabelSettings(const LabelSettings& s, SettingsRow& row)
{
    const auto put = [&row](const char* column, const QVariant& value) {
        row.insert(QString::fromLatin1(column), value);
    };
    put("cb_codetype", s.cb_codetype);
    put("memo1", s.memo1);
    put("edt_w", s.edt_w);
    put("edt_h", s.edt_h);
    put("cb_ratio", s.cb_ratio);
    put("edt_top", s.edt_top);
    put("edt_bot", s.edt_bot);
    put("edt_left", s.edt_left);
    put("edt_right", s.edt_right);
    put("cb_note", textFromCheck(s.cb_note));
    put("edt_note", s.edt_note);
    put("cb_name", s.cb_name);
    put("cb_size", fontSizeIndex(s.cb_size));
    put("cb_align", s.cb_align);
    put("cb_type", s.cb_type);
    put("cb_name1", s.cb_name1);
    put("cb_size1", fontSizeIndex(s.cb_size1));
    put("cb_align1", s.cb_align1);
    put("cmb_space", s.cmb_space);
    put("cb_hide_gs1", textFromCheck(s.cb_hide_gs1));
    put("cb_ITF14_noborder", textFromCheck(s.cb_itf14_noborder));
    put("cb_code39_nostar", textFromCheck(s.cb_code39_nostar));
    put("cb_nolimit", textFromCheck(s.cb_nolimit));
    put("cb_pic_type", s.cb_pic_type);
    for (int i = 0; i < 8; ++i)
        put(kSpacingColumns[i], s.edt_s[size_t(i)]);
}

} // namespace bc
