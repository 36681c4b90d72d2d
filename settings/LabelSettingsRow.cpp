/*
 * Converts between a settings row and LabelSettings by walking labelFields(), where each field's
 * form decides how its value is read or written. Loading overlays the row onto a copy of `base`,
 * and writing inserts every field's column. Font sizes are the one case where the row and the
 * design differ: the row holds an int position and the design holds the entry text.
 */
#include "LabelSettingsRow.h"

#include "LabelFields.h"

namespace bc {

QString fontSizeText(int index)
{
    // Position 29 gives "30". The stored -1, meaning no selection, gives an empty text.
    if (index < 0 || index >= kFontSizeMax)
        return QString();
    return QString::number(index + 1);
}

int fontSizeIndex(const QString& text)
{
    bool ok = false;
    const int size = text.toInt(&ok);
    // Printing the parsed number and comparing it with the input admits only plain digits. "30"
    // gives 29, while "030" parses to 30 but prints as "30" and so gives -1. "", "0" and anything
    // above kFontSizeMax also give -1.
    if (!ok || size < 1 || size > kFontSizeMax || QString::number(size) != text)
        return -1;
    return size - 1;
}

LabelSettings labelSettingsFromRow(const SettingsRow& row, const LabelSettings& base)
{
    LabelSettings s = base;
    for (const LabelField& field : labelFields()) {
        const auto it = row.constFind(QString::fromLatin1(field.column));
        if (it == row.constEnd())
            continue;
        const QVariant& value = it.value();
        switch (field.form) {
        case LabelFieldForm::Text:
        case LabelFieldForm::Number:
        case LabelFieldForm::Pick:
            field.text(s) = value.toString();
            break;
        case LabelFieldForm::FontSize:
            field.text(s) = fontSizeText(value.toInt());
            break;
        case LabelFieldForm::Index:
            field.setIndex(s, value.toInt());
            break;
        case LabelFieldForm::Flag:
            field.flag(s) = checkFromText(value.toString());
            break;
        }
    }
    return s;
}

void writeLabelSettings(const LabelSettings& s, SettingsRow& row)
{
    for (const LabelField& field : labelFields()) {
        QVariant value;
        switch (field.form) {
        case LabelFieldForm::Text:
        case LabelFieldForm::Number:
        case LabelFieldForm::Pick:
            value = fieldText(field, s);
            break;
        case LabelFieldForm::FontSize:
            value = fontSizeIndex(fieldText(field, s));
            break;
        case LabelFieldForm::Index:
            value = field.index(s);
            break;
        case LabelFieldForm::Flag:
            value = textFromCheck(fieldFlag(field, s));
            break;
        }
        row.insert(QString::fromLatin1(field.column), value);
    }
}

} // namespace bc
