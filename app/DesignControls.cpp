/*
 * Pairs each row of the label field table with the control of the same objectName under a root
 * widget, once, when the object is built. The pairs are then used both ways: read copies each
 * control's value into a copy of a base design according to the row's form, and mirrorLayoutTexts
 * writes layout texts back into line edits. A row whose control has a different widget type than
 * its form expects is skipped, so the base value stands.
 */
#include "DesignControls.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QWidget>

namespace bc {

DesignControls::DesignControls(QWidget* root)
{
    // Stores the address of the table row, so the rows must stay in place for as long as this
    // object is used.
    for (const LabelField& field : labelFields()) {
        if (QObject* control = root->findChild<QObject*>(QString::fromLatin1(field.control)))
            controls_.emplace_back(&field, control);
    }
}

LabelSettings DesignControls::read(const LabelSettings& base) const
{
    LabelSettings s = base;
    for (const auto& [field, control] : controls_) {
        switch (field->form) {
        case LabelFieldForm::Text:
        case LabelFieldForm::Number:
            // qobject_cast yields null for any other widget type, and the row then keeps the base
            // value.
            if (auto* edit = qobject_cast<QLineEdit*>(control))
                field->text(s) = edit->text();
            break;
        case LabelFieldForm::FontSize:
        case LabelFieldForm::Pick:
            if (auto* list = qobject_cast<QComboBox*>(control))
                field->text(s) = list->currentText();
            break;
        case LabelFieldForm::Index:
            if (auto* list = qobject_cast<QComboBox*>(control))
                field->setIndex(s, list->currentIndex());
            break;
        case LabelFieldForm::Flag:
            if (auto* box = qobject_cast<QAbstractButton*>(control))
                field->flag(s) = box->isChecked();
            break;
        }
    }
    return s;
}

void DesignControls::mirrorLayoutTexts(const LabelSettings& design) const
{
    for (const auto& [field, control] : controls_) {
        auto* edit = qobject_cast<QLineEdit*>(control);
        if (!field->layout || !edit)
            continue;
        const QString& value = fieldText(*field, design);
        if (edit->text() != value)
            edit->setText(value);
    }
}

} // namespace bc
