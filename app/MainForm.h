#pragma once
// The controls of the main window, built in code with the pixel geometry of
// the original design. Every control carries its objectName, which is also
// the name of the setting it edits and of the settings column that stores
// it, so the settings binder finds it by name.
//
// This struct only builds and holds the widgets; the window (TfrmMain)
// connects them to their handlers.

#include <QList>
#include <QString>
#include <array>

class QAction;
class QCheckBox;
class QComboBox;
class QFont;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMainWindow;
class QMenu;
class QMenuBar;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QTabWidget;
class QTimer;
class QWidget;

namespace bc {

// One extended title or footnote line that the window does not offer but
// whose stored values must survive a load and a save.
struct HiddenTextLine {
    QCheckBox* cb_note = nullptr;
    QLineEdit* edt_note = nullptr;
    QComboBox* cb_name = nullptr;
    QComboBox* cb_size = nullptr;
    QComboBox* cb_align = nullptr;
};

struct LabelSettings;

struct MainForm {
    // Builds every control under `window`; fontFamilies are the installed
    // families for the font lists (the extra entries are appended here).
    void setupUi(QMainWindow* window, const QStringList& fontFamilies);
    // The parts of setupUi, top to bottom.
    void setupTopRow(QWidget* client, const LabelSettings& design);
    void setupDesignPage(QWidget* client, const LabelSettings& design, const QStringList& fontFamilies);
    void setupBatchGroup(QWidget* client, const QFont& windowFont);
    void setupBesideAndBelow(QWidget* client);
    void setupStoredOnly(QWidget* client, const LabelSettings& design, const QStringList& fontFamilies);
    void setupTimersAndMenus(QMainWindow* window);

    QScrollArea* ScrollBox = nullptr;
    QWidget* client = nullptr;      // the client area, scrolled when the window is small

    // Top row
    QLabel* Label_data = nullptr;
    QLineEdit* memo1 = nullptr;
    QLabel* lb_length = nullptr;
    QPushButton* btn_create = nullptr;
    QComboBox* cb_pic_type = nullptr;
    QPushButton* btn_createPic = nullptr;
    QLabel* Label_print = nullptr;
    QPushButton* btn_print_v = nullptr;
    QLineEdit* edt_copys = nullptr;
    QLabel* Label_copies = nullptr;
    QPushButton* btn_pnt_cancel = nullptr;
    QLabel* Image_aw = nullptr;
    QLabel* Label_fit = nullptr;

    // Design page
    QTabWidget* pgc = nullptr;
    QWidget* TabBase = nullptr;
    QLabel* Label_type = nullptr;
    QComboBox* cb_codetype = nullptr;
    QPushButton* btn_color = nullptr;
    QLabel* Label_w = nullptr;
    QLineEdit* edt_w = nullptr;
    QLabel* Label_h = nullptr;
    QLineEdit* edt_h = nullptr;
    QComboBox* cb_ratio = nullptr;
    QLabel* Label_top = nullptr;
    QLineEdit* edt_top = nullptr;
    QLabel* Label_bot = nullptr;
    QLineEdit* edt_bot = nullptr;
    QLabel* Label_left = nullptr;
    QLineEdit* edt_left = nullptr;
    QLabel* Label_right = nullptr;
    QLineEdit* edt_right = nullptr;

    QGroupBox* gb_title = nullptr;
    QCheckBox* cb_note = nullptr;
    QLineEdit* edt_note = nullptr;
    QLabel* Label_fontname = nullptr;
    QComboBox* cb_name = nullptr;
    QLabel* Label_fontsize = nullptr;
    QComboBox* cb_size = nullptr;
    QLabel* Label_alignment = nullptr;
    QComboBox* cb_align = nullptr;

    QGroupBox* gb_data = nullptr;
    QLabel* Label_texttype = nullptr;
    QComboBox* cb_type = nullptr;
    QLabel* Label_font = nullptr;
    QComboBox* cb_name1 = nullptr;
    QLabel* Label_size = nullptr;
    QComboBox* cb_size1 = nullptr;
    QLabel* Label_align = nullptr;
    QComboBox* cb_align1 = nullptr;
    QLabel* Label_space = nullptr;
    QComboBox* cmb_space = nullptr;
    QCheckBox* cb_hide_gs1 = nullptr;
    QCheckBox* cb_itf14_noborder = nullptr;
    QCheckBox* cb_code39_nostar = nullptr;
    QCheckBox* cb_nolimit = nullptr;

    // Preview
    QLabel* Image_bar = nullptr;

    // Batch group
    QGroupBox* gb_alot = nullptr;
    QCheckBox* cb_autoadd = nullptr;
    QLabel* Label_start = nullptr;
    QLineEdit* edt_start = nullptr;
    QLabel* lb_long = nullptr;
    QLabel* Label_qty = nullptr;
    QLineEdit* edt_qty = nullptr;
    QPushButton* btn_open_ex = nullptr;
    QPushButton* btn_ex = nullptr;
    QLabel* lb_xfile = nullptr;
    QPushButton* btn_clearx = nullptr;
    QLabel* Label_excel_note = nullptr;
    QPushButton* btn_open_txt = nullptr;
    QPushButton* btn_txt = nullptr;
    QLabel* lb_tfile = nullptr;
    QPushButton* btn_cleart = nullptr;
    QLabel* Label_txt = nullptr;
    QCheckBox* cb_name_code = nullptr;
    QPushButton* btn_open_txt_t = nullptr;
    QPushButton* btn_txt_t = nullptr;
    QLabel* lb_tfile_t = nullptr;
    QPushButton* btn_cleartt = nullptr;
    QPushButton* btn_start_v = nullptr;
    QPushButton* btn_print_batch = nullptr;
    QPushButton* btn_cancel = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QLabel* lb_progress = nullptr;
    QPushButton* btn_start = nullptr;     // never visible; runs the batch

    // Beside and below the batch group
    QLabel* Image1 = nullptr;
    QPlainTextEdit* Memo2 = nullptr;
    QLabel* lb_error = nullptr;
    QPushButton* btn_clear_err = nullptr;
    QLabel* lb_px = nullptr;
    QPushButton* btn_print = nullptr;     // never visible; runs a single print

    // Stored-only settings: line spacings and the extended text lines.
    QWidget* Panel_hidden = nullptr;
    std::array<QLineEdit*, 8> edt_s{};
    std::array<HiddenTextLine, 3> title_lines{};
    std::array<HiddenTextLine, 3> note_lines{};

    // Timers
    QTimer* Timer_error = nullptr;
    QTimer* Timer_re = nullptr;
    QTimer* Timer_batch = nullptr;

    // Menu bar
    QMenuBar* MainMenu1 = nullptr;
    QMenu* m_file = nullptr;
    QAction* M_folder = nullptr;
    QAction* M_check = nullptr;           // the batch check, before a run
    QMenu* N3 = nullptr;
    QAction* N5 = nullptr;
    QAction* N4 = nullptr;
    QAction* N8 = nullptr;
    QAction* N7 = nullptr;
    QAction* N2 = nullptr;
    QAction* N_exit = nullptr;
    QMenu* N_codetype = nullptr;
    QList<QAction*> codeTypeItems;        // in list order
    QMenu* N_output = nullptr;
    QAction* N_A4 = nullptr;
    QAction* N6 = nullptr;
    QList<QAction*> formatItems;          // N_PNG .. N_PCX, in list order
    QMenu* N_print = nullptr;
    QAction* N_print_config = nullptr;
    QMenu* M_help = nullptr;
    QAction* N_web = nullptr;
    QAction* N_contact = nullptr;
    QAction* N_about = nullptr;
    QAction* m_cn_en = nullptr;
};

} // namespace bc
