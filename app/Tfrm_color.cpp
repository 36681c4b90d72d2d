#include "Tfrm_color.h"

#include "ColorFile.h"
#include "Session.h"
#include "UserPrompts.h"

#include <QFrame>
#include <QKeyEvent>
#include <QPushButton>
#include <QSlider>

namespace bc {

namespace {

QSlider* slider(QWidget* parent, const char* name, int y)
{
    auto* s = new QSlider(Qt::Horizontal, parent);
    s->setObjectName(QString::fromLatin1(name));
    s->setRange(0, 255);
    s->setGeometry(40, y, 240, 24);
    return s;
}

QFrame* swatch(QWidget* parent, const char* name, int y, QColor colour)
{
    auto* f = new QFrame(parent);
    f->setObjectName(QString::fromLatin1(name));
    f->setGeometry(10, y + 2, 20, 20);
    f->setFrameShape(QFrame::Box);
    f->setAutoFillBackground(true);
    QPalette p = f->palette();
    p.setColor(QPalette::Window, colour);
    f->setPalette(p);
    return f;
}

QPushButton* button(QWidget* parent, const char* name, const char* text, int x)
{
    auto* b = new QPushButton(QString::fromUtf8(text), parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(x, 126, 80, 28);
    return b;
}

} // namespace

Tfrm_color::Tfrm_color(Session& session, QString programDir, UserPrompts& prompts, QWidget* parent)
    : QDialog(parent), session_(session), programDir_(std::move(programDir)), prompts_(prompts)
{
    setObjectName(QStringLiteral("Tfrm_color"));
    setWindowTitle(QString::fromUtf8("调色板"));
    setFixedSize(289, 169);
    setModal(true);

    Panel2 = swatch(this, "Panel2", 14, Qt::red);
    tb_red = slider(this, "tb_red", 14);
    Panel3 = swatch(this, "Panel3", 50, Qt::green);
    tb_green = slider(this, "tb_green", 50);
    Panel4 = swatch(this, "Panel4", 86, Qt::blue);
    tb_blue = slider(this, "tb_blue", 86);

    btn_black = button(this, "btn_black", "黑色", 10);
    btn_ok = button(this, "btn_ok", "确定", 108);
    btn_cancel = button(this, "btn_cancel", "取消", 199);
    btn_black->setAutoDefault(false);
    btn_cancel->setAutoDefault(false);
    btn_ok->setDefault(true);

    connect(tb_red, &QSlider::valueChanged, this, &Tfrm_color::tb_redChange);
    connect(tb_green, &QSlider::valueChanged, this, &Tfrm_color::tb_greenChange);
    connect(tb_blue, &QSlider::valueChanged, this, &Tfrm_color::tb_blueChange);
    connect(btn_black, &QPushButton::clicked, this, &Tfrm_color::btn_blackClick);
    connect(btn_ok, &QPushButton::clicked, this, &Tfrm_color::btn_okClick);
    connect(btn_cancel, &QPushButton::clicked, this, &Tfrm_color::btn_cancelClick);

    configload();
}

void Tfrm_color::configload()
{
    const BarColor c = loadBarColor(colorFilePath(programDir_));
    tb_red->setValue(c.red);
    tb_green->setValue(c.green);
    tb_blue->setValue(c.blue);
}

bool Tfrm_color::configSave()
{
    QString reason;
    const BarColor c{tb_red->value(), tb_green->value(), tb_blue->value()};
    if (saveBarColor(colorFilePath(programDir_), c, &reason))
        return true;
    prompts_.error(colorFilePath(programDir_) + QStringLiteral("\n") + reason);
    return false;
}

// The label follows the slider; at 20 or below the bars stay black, so the
// preview is not redrawn for it.
void Tfrm_color::partChanged(int& part, int value)
{
    part = value;
    if (value > 20 && !restoring_ && onColourChanged)
        onColourChanged();
}

void Tfrm_color::tb_redChange() { partChanged(session_.tb_red, tb_red->value()); }
void Tfrm_color::tb_greenChange() { partChanged(session_.tb_green, tb_green->value()); }
void Tfrm_color::tb_blueChange() { partChanged(session_.tb_blue, tb_blue->value()); }

void Tfrm_color::showEvent(QShowEvent* event)
{
    t_r = session_.tb_red;
    t_g = session_.tb_green;
    t_b = session_.tb_blue;
    flag_okcolor = false;
    QDialog::showEvent(event);
}

void Tfrm_color::btn_blackClick()
{
    tb_red->setValue(0);
    tb_green->setValue(0);
    tb_blue->setValue(0);
    if (onColourChanged)
        onColourChanged();
}

void Tfrm_color::btn_okClick()
{
    flag_okcolor = true;
    // A file that cannot be written keeps the dialog open; the colour in use
    // is the chosen one.
    if (configSave())
        accept();
}

void Tfrm_color::btn_cancelClick()
{
    flag_okcolor = false;
    reject();
}

// Esc is the cancel button, not a bare close: after an OK whose file could
// not be written it must still bring the colour of the opening back.
void Tfrm_color::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        btn_cancel->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Every way of closing (buttons, Esc, the close box) ends here: without OK
// the colour of the moment of opening comes back, and the label is redrawn
// once in it. A redraw per slider above 20 would miss a colour that goes
// back to 20 or less in every part: the bars would stay in the cancelled
// colour until the next preview.
void Tfrm_color::done(int result)
{
    if (!flag_okcolor) {
        const bool changed = tb_red->value() != t_r || tb_green->value() != t_g || tb_blue->value() != t_b;
        restoring_ = true;
        tb_blue->setValue(t_b);
        tb_green->setValue(t_g);
        tb_red->setValue(t_r);
        restoring_ = false;
        if (changed && onColourChanged)
            onColourChanged();
    }
    QDialog::done(result);
}

} // namespace bc
