/*
 * Builds the about dialog by hand at fixed pixel positions: a bold title, the version, three
 * contact lines, an optional animated icon and a column of three buttons. The buttons connect
 * straight to their handlers. The labels and the icon have no click signal, so the dialog filters
 * their events and turns a mouse release into the matching handler call. Each handler takes one
 * address from WebLinks built on the program folder and hands it, with the shell and prompts, to
 * openAddressOrTellWhere. The shell and prompts are kept as references, so the objects passed in
 * must outlive the dialog.
 */
#include "TfrmAbout.h"

#include "MainTexts.h"
#include "ShellServices.h"
#include "WebLinks.h"

#include <QEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMovie>
#include <QPushButton>

namespace bc {

namespace {

// The default height of 16 fits one line at the dialog's 8-point Arial; the title passes 20 for
// its 11-point bold font.
QLabel* label(QWidget* parent, const char* name, const QString& text, int x, int y, int w, int h = 16)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setGeometry(x, y, w, h);
    return l;
}

// All buttons share x 226 and a 66 × 25 size; only y differs. With auto-default off, Enter goes to
// btn_OK, the default button, and closes the dialog.
QPushButton* button(QWidget* parent, const char* name, const char* text, int y)
{
    auto* b = new QPushButton(QString::fromUtf8(text), parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(226, y, 66, 25);
    b->setAutoDefault(false);
    return b;
}

} // namespace

TfrmAbout::TfrmAbout(ShellServices& shell, UserPrompts& prompts, QString programDir, QWidget* parent)
    : QDialog(parent), shell_(shell), prompts_(prompts), programDir_(std::move(programDir))
{
    setObjectName(QStringLiteral("TfrmAbout"));
    setWindowTitle(QString::fromUtf8("关于"));
    setFixedSize(302, 175);
    setModal(true);
    QFont arial(QStringLiteral("Arial"));
    arial.setPointSize(8);
    setFont(arial);

    Label_title = label(this, "Label_title", QString::fromUtf8(main_text::kProductName), 8, 10, 210, 20);
    Label_title->setAlignment(Qt::AlignCenter);
    QFont titleFont = Label_title->font();
    titleFont.setPointSize(11);
    titleFont.setBold(true);
    Label_title->setFont(titleFont);

    Label_versionCaption = label(this, "Label_versionCaption", QString::fromUtf8("版本"), 16, 40, 30);
    Label_version = label(this, "Label_version", QString::fromUtf8(main_text::kVersion), 50, 40, 100);

    Label_web = label(this, "Label_web", QString::fromUtf8("由条码标签软件工作室制作（帮助与更新）"), 16, 64, 204);
    QPalette linkPalette = Label_web->palette();
    linkPalette.setColor(QPalette::WindowText, QColor(0, 0, 255));
    Label_web->setPalette(linkPalette);
    QFont linkFont = Label_web->font();
    linkFont.setUnderline(true);
    Label_web->setFont(linkFont);
    Label_web->setCursor(Qt::PointingHandCursor);

    Label_QQ = label(this, "Label_QQ", QString::fromUtf8("在线咨询：点击右侧“联系”"), 16, 88, 204);
    Label_QQ->setCursor(Qt::PointingHandCursor);
    Label_mobile = label(this, "Label_mobile", QString::fromUtf8("电话：见帮助页面中的联系方式"), 16, 112, 204);

    Image_aw = label(this, "Image_aw", QString(), 16, 138, 77, 19);
    Image_aw->setCursor(Qt::PointingHandCursor);
    const QString aw = programDir_ + QStringLiteral("ico/aw.gif");
    // Without the file, Image_aw stays an empty but still clickable label.
    if (QFileInfo::exists(aw)) {
        auto* movie = new QMovie(aw, QByteArray(), Image_aw);
        if (movie->isValid()) {
            movie->setSpeed(100);
            Image_aw->setMovie(movie);
            movie->start();
        }
    }

    btn_web = button(this, "btn_web", "登录", 36);
    btn_qq = button(this, "btn_qq", "联系", 72);
    btn_OK = button(this, "btn_OK", "关闭", 136);
    btn_OK->setDefault(true);

    connect(btn_web, &QPushButton::clicked, this, &TfrmAbout::Label_webClick);
    connect(btn_qq, &QPushButton::clicked, this, &TfrmAbout::Label_QQClick);
    connect(btn_OK, &QPushButton::clicked, this, &QDialog::accept);
    // Without these filters, clicks on the two link lines and the icon would do nothing.
    for (QLabel* l : {Label_web, Label_QQ, Image_aw})
        l->installEventFilter(this);
}

void TfrmAbout::Label_webClick()
{
    openAddressOrTellWhere(shell_, prompts_, WebLinks(programDir_).homePage());
}

void TfrmAbout::Label_QQClick()
{
    openAddressOrTellWhere(shell_, prompts_, WebLinks(programDir_).chat());
}

void TfrmAbout::Image_awClick()
{
    openAddressOrTellWhere(shell_, prompts_, WebLinks(programDir_).contactPage());
}

bool TfrmAbout::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == Label_web)
            Label_webClick();
        else if (watched == Label_QQ)
            Label_QQClick();
        else if (watched == Image_aw)
            Image_awClick();
    }
    // Handled releases are not consumed; the labels still receive them.
    return QDialog::eventFilter(watched, event);
}

} // namespace bc
