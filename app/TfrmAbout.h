#pragma once
// The about dialog: product name, version and the maker's contact lines,
// whose links open in the desktop's browser.

#include <QDialog>

class QLabel;
class QPushButton;

namespace bc {

class ShellServices;
class UserPrompts;

class TfrmAbout : public QDialog {
    Q_OBJECT

public:
    TfrmAbout(ShellServices& shell, UserPrompts& prompts, QString programDir, QWidget* parent = nullptr);

    void Label_webClick();
    void Label_QQClick();
    void Image_awClick();

    QLabel* Label_title = nullptr;
    QLabel* Label_versionCaption = nullptr;
    QLabel* Label_version = nullptr;
    QLabel* Label_web = nullptr;
    QLabel* Label_QQ = nullptr;
    QLabel* Label_mobile = nullptr;
    QLabel* Image_aw = nullptr;
    QPushButton* btn_web = nullptr;
    QPushButton* btn_qq = nullptr;
    QPushButton* btn_OK = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ShellServices& shell_;
    UserPrompts& prompts_;
    QString programDir_;
};

} // namespace bc
