#pragma once
// The bar colour dialog: one slider per primary colour, previewed live on the
// main window, kept in color.dll only when the user confirms.

#include <QDialog>
#include <functional>

class QFrame;
class QPushButton;
class QSlider;

namespace bc {

struct Session;
class UserPrompts;

class Tfrm_color : public QDialog {
    Q_OBJECT

public:
    // Reads color.dll from `programDir` into the sliders (and so into the
    // session's colour).
    Tfrm_color(Session& session, QString programDir, UserPrompts& prompts, QWidget* parent = nullptr);

    // Runs the main window's single preview; set by the main window.
    std::function<void()> onColourChanged;

    void configload();
    bool configSave();

    void tb_redChange();
    void tb_greenChange();
    void tb_blueChange();
    void btn_blackClick();
    void btn_okClick();
    void btn_cancelClick();

    QSlider* tb_red = nullptr;
    QSlider* tb_green = nullptr;
    QSlider* tb_blue = nullptr;
    QFrame* Panel2 = nullptr;
    QFrame* Panel3 = nullptr;
    QFrame* Panel4 = nullptr;
    QPushButton* btn_black = nullptr;
    QPushButton* btn_ok = nullptr;
    QPushButton* btn_cancel = nullptr;

    // The colour when the dialog was opened, and whether it closed with OK.
    int t_r = 0;
    int t_g = 0;
    int t_b = 0;
    bool flag_okcolor = false;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void done(int result) override;

private:
    void partChanged(int& part, int value);

    Session& session_;
    // While the sliders are set back after a cancel, one redraw follows
    // instead of one per slider.
    bool restoring_ = false;
    QString programDir_;
    UserPrompts& prompts_;
};

} // namespace bc
