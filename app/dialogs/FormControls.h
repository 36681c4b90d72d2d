#pragma once
// Small helpers for forms laid out in fixed pixel positions: every control is
// created with its objectName, so the settings binder and the tests find it.

#include <QLabel>
#include <QString>
#include <QWidget>

namespace bc::forms {

template <class W, class... Args>
W* place(QWidget* parent, const char* name, int x, int y, int w, int h, Args&&... args)
{
    auto* widget = new W(std::forward<Args>(args)..., parent);
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(x, y, w, h);
    return widget;
}

// A label that sizes itself to its caption, like a designer label left on
// automatic size.
inline QLabel* caption(QWidget* parent, const char* name, const QString& text, int x, int y)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->move(x, y);
    label->adjustSize();
    return label;
}

} // namespace bc::forms
