#include "TfrmMain.h"

#include "LabelFonts.h"
#include "LabelOutput.h"
#include "PrintSink.h"
#include "LabelSettings.h"
#include "ProgramFolder.h"
#include "MainTexts.h"
#include "QtShellServices.h"
#include "SymbologyTable.h"
#include "TextUtil.h"
#include "Tfrm_color.h"
#include "TfrmAbout.h"
#include "QtUserPrompts.h"
#include "WebLinks.h"

#include "TfrmFolder.h"
#include "Tfrm_Print_config.h"
#include "Tfrm_a4_position.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGroupBox>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMovie>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTimer>

namespace bc {

namespace {

// The design's client area is 974 pixels wide; the batch group's design top
// is 408, and once the client area is taller than 650 pixels the group keeps
// 260 pixels to the bottom edge.
constexpr int kDesignClientWidth = 974;
constexpr int kDesignBatchTop = 408;
constexpr int kBatchGroupFromBottom = 260;

QString withTrailingSlash(QString dir)
{
    if (!dir.isEmpty() && !dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir;
}

} // namespace

TfrmMain::TfrmMain(const MainWindowOptions& options)
{
    if (options.prompts) {
        prompts_ = options.prompts;
    } else {
        auto* qtPrompts = new QtUserPrompts(QString(), this);
        own_prompts_.reset(qtPrompts);
        prompts_ = qtPrompts;
    }
    printers_ = options.printers;
    if (options.shell) {
        shell_ = options.shell;
    } else {
        own_shell_ = std::make_unique<QtShellServices>(this);
        shell_ = own_shell_.get();
    }

    installLabelFontSubstitutes();
    const QStringList families = options.fontFamilies.isEmpty() ? QFontDatabase::families()
                                                                : options.fontFamilies;
    ui_.setupUi(this, families);
    design_controls_ = DesignControls(ui_.client);

    session_.programDir = withTrailingSlash(options.programDir.isEmpty()
                                                ? QCoreApplication::applicationDirPath()
                                                : options.programDir);
    connectHandlers();
    FormCreate();
}

TfrmMain::~TfrmMain() = default;

QString TfrmMain::programFile(const QString& name) const
{
    return ProgramFolder(session_.programDir).file(name);
}

// ---- Start-up ---------------------------------------------------------------

void TfrmMain::FormCreate()
{
    // 1. Until the first settings load ends the preview does nothing.
    session_.settings_loading = true;

    // 2./3. Without the settings database the program ends silently as soon
    // as its message loop runs (the program entry checks this flag).
    if (!QFileInfo::exists(ProgramFolder(session_.programDir).configPath()))
        terminate_requested_ = true;

    // 4.-7. Version text, font, size and spacing lists (built by the form),
    // bar colour black.
    session_.tb_red = session_.tb_green = session_.tb_blue = 0;

    // 8. The animated contact icon, with the "fits the paper" note beside it.
    loadIcons();
    ui_.Label_fit->move(ui_.Image_aw->x() + ui_.Image_aw->width() + 10, ui_.Image_aw->y() + 3);

    // 9. The composer's images live in the session; clear the run flags.
    session_.encode_failed = false;
    session_.save_files = false;
    session_.stop_run = false;
    session_.cancel_requested = false;
    session_.print_mode = false;
    session_.last_label = false;

    // 10. Hints stay on screen for ten seconds.
    for (QWidget* w : findChildren<QWidget*>())
        w->setToolTipDuration(10000);

    // 11.
    Memo1Change();
    edt_startChange();
    Showbatch(0);

    // 12. The symbology options share cb_hide_gs1's place; cb_nolimit its top.
    const QPoint optionPlace = ui_.cb_hide_gs1->pos();
    ui_.cb_code39_nostar->move(optionPlace);
    ui_.cb_itf14_noborder->move(optionPlace);
    ui_.cb_nolimit->move(ui_.cb_nolimit->x(), optionPlace.y());

    // 13. Caption and icon.
    setWindowTitle(u(main_text::kProductName) + QLatin1Char(' ') + u(main_text::kVersion));
    if (auto* qtPrompts = dynamic_cast<QtUserPrompts*>(prompts_)) {
        qtPrompts->setTitle(u(main_text::kProductName));
        qtPrompts->setOwner(this);
    }

    drawExplanation();
    ui_.Timer_error->start();
}

void TfrmMain::loadIcons()
{
    const QString aw = programFile(QStringLiteral("ico/aw.gif"));
    if (QFileInfo::exists(aw)) {
        auto* movie = new QMovie(aw, QByteArray(), ui_.Image_aw);
        if (movie->isValid()) {
            movie->setSpeed(100);
            movie->jumpToFrame(0);
            const QSize size = movie->currentImage().size();
            if (!size.isEmpty())
                ui_.Image_aw->resize(size);
            ui_.Image_aw->setMovie(movie);
            movie->start();
        }
    }
    const QString icoPath = programFile(QStringLiteral("ico/barcode.ico"));
    if (QFileInfo::exists(icoPath)) {
        const QIcon icon(icoPath);
        if (!icon.isNull()) {
            setWindowIcon(icon);
            QApplication::setWindowIcon(icon);
        }
    }
}

// The explanatory picture beside the batch group: where title, bars and data
// text go on a label.
void TfrmMain::drawExplanation()
{
    QImage img(300, 128, QImage::Format_RGB32);
    img.fill(QColor(250, 250, 250));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QColor(180, 180, 180));
    p.drawRect(0, 0, 299, 127);
    const QRect labelRect(12, 10, 160, 108);
    p.setPen(Qt::black);
    p.fillRect(labelRect, Qt::white);
    p.drawRect(labelRect);
    QFont f(QStringLiteral("黑体"));
    f.setPixelSize(12);
    p.setFont(f);
    p.drawText(QRect(labelRect.x(), labelRect.y() + 4, labelRect.width(), 16), Qt::AlignCenter,
               u("商品名称：示例商品"));
    // A few bars of varying width.
    int x = labelRect.x() + 14;
    static const int widths[] = {2, 1, 1, 3, 1, 2, 1, 1, 2, 3, 1, 1, 2, 1, 3, 1, 2, 1, 1, 2, 1, 3, 1, 1, 2,
                                 1, 2, 3, 1, 1, 2, 1, 1, 3, 2, 1, 1, 2, 1, 2};
    bool bar = true;
    for (int w : widths) {
        if (x + w > labelRect.right() - 12)
            break;
        if (bar)
            p.fillRect(x, labelRect.y() + 24, w, 58, Qt::black);
        x += w;
        bar = !bar;
    }
    QFont digits(QStringLiteral("Arial"));
    digits.setPixelSize(12);
    p.setFont(digits);
    p.drawText(QRect(labelRect.x(), labelRect.y() + 86, labelRect.width(), 16), Qt::AlignCenter,
               QStringLiteral("6 971234 567895"));

    // Annotations.
    p.setFont(f);
    p.setPen(QColor(0, 0, 255));
    const int ax = labelRect.right() + 10;
    auto note = [&](int y, const char* text) {
        p.drawLine(labelRect.right() - 4, y, ax - 2, y);
        p.drawText(ax, y + 5, u(text));
    };
    note(labelRect.y() + 12, "标题（可选）");
    note(labelRect.y() + 52, "条码");
    note(labelRect.y() + 94, "源码文字");
    p.end();
    ui_.Image1->setPixmap(QPixmap::fromImage(img));
}

void TfrmMain::createSecondaryWindows()
{
    about_ = new TfrmAbout(*shell_, *prompts_, session_.programDir, this);
    print_config_ = printers_ ? new Tfrm_Print_config(this, *printers_) : new Tfrm_Print_config(this);
    a4_position_re_ = new Tfrm_a4_position_re(this);
    a4_position_re_->setPrintConfig(print_config_);
    a4_position_ = new Tfrm_a4_position(this);
    a4_position_->setPrintConfig(print_config_);
    color_dialog_ = new Tfrm_color(session_, session_.programDir, *prompts_, this);
    color_dialog_->onColourChanged = [this] { btn_createClick(); };
    folder_ = new TfrmFolder(this, ProgramFolder(session_.programDir).folderFile(), shell_, prompts_);

    // The first settings load, about a second after the message loop starts,
    // then the first label without user action.
    connectPrinting();
    connect(print_config_, &Tfrm_Print_config::configLoadDue, this, [this] {
        LoadSettings();
        btn_createClick();
    });
    // Another printer: the image size follows the paper again (the list is
    // set without running its change handler).
    connect(print_config_, &Tfrm_Print_config::printerChanged, this,
            [this] { ui_.cb_ratio->setCurrentIndex(0); });
    connect(print_config_, &Tfrm_Print_config::confirmationError, this,
            [this](const QString& message) { prompts_->error(message); });
    connect(print_config_, &Tfrm_Print_config::tutorialRequested, this,
            [this](const QString& topic) { openAddressOrTellWhere(*shell_, *prompts_, WebLinks(session_.programDir).tutorial(topic)); });
    // Confirming a start position starts the print or the batch once the
    // modal dialog has closed.
    connect(a4_position_re_, &A4StartPositionDialog::startPositionChosen, this,
            [this](int, int) { ui_.Timer_re->start(); });
    connect(a4_position_, &A4StartPositionDialog::startPositionChosen, this,
            [this](int, int) { ui_.Timer_batch->start(); });
}

void TfrmMain::connectHandlers()
{
    MainForm& f = ui_;
    connect(f.btn_create, &QPushButton::clicked, this, &TfrmMain::btn_createClick);
    connect(f.btn_createPic, &QPushButton::clicked, this, &TfrmMain::btn_createPicClick);
    connect(f.cb_pic_type, &QComboBox::activated, this, &TfrmMain::cb_pic_typeChange);
    connect(f.cb_codetype, &QComboBox::activated, this, &TfrmMain::cb_codetypeChange);
    connect(f.cb_type, &QComboBox::activated, this, &TfrmMain::cb_typeChange);
    connect(f.cb_ratio, &QComboBox::activated, this, &TfrmMain::cb_ratioChange);
    connect(f.cb_hide_gs1, &QCheckBox::toggled, this, &TfrmMain::cb_hide_gs1Click);
    connect(f.cb_itf14_noborder, &QCheckBox::toggled, this, &TfrmMain::cb_itf14_noborderClick);
    connect(f.memo1, &QLineEdit::textChanged, this, &TfrmMain::Memo1Change);
    connect(f.btn_clear_err, &QPushButton::clicked, this, &TfrmMain::btn_clear_errClick);
    connect(f.Timer_error, &QTimer::timeout, this, &TfrmMain::Timer_errorTimer);
    connect(f.Timer_re, &QTimer::timeout, this, &TfrmMain::Timer_reTimer);
    connect(f.Timer_batch, &QTimer::timeout, this, &TfrmMain::Timer_batchTimer);
    connect(f.edt_w, &QLineEdit::textChanged, this, &TfrmMain::edt_wChange);
    connect(f.edt_h, &QLineEdit::textChanged, this, &TfrmMain::edt_hChange);
    for (QLineEdit* margin : {f.edt_top, f.edt_bot, f.edt_left, f.edt_right}) {
        connect(margin, &QLineEdit::textChanged, this, [this, margin] { marginChange(margin); });
        margin->installEventFilter(this);
    }
    connectBatchHandlers();
    connect(f.btn_color, &QPushButton::clicked, this, &TfrmMain::btn_colorClick);
    connect(f.btn_print, &QPushButton::clicked, this, &TfrmMain::btn_printClick);
    connect(f.btn_start, &QPushButton::clicked, this, &TfrmMain::btn_startClick);

    for (QLabel* clickable : {f.Label_print, f.Image_aw, f.lb_error, f.Image_bar})
        clickable->installEventFilter(this);
    f.ScrollBox->viewport()->installEventFilter(this);

    // Menus
    connect(f.M_folder, &QAction::triggered, this, &TfrmMain::M_folderClick);
    connect(f.M_check, &QAction::triggered, this, &TfrmMain::M_checkClick);
    connect(f.N5, &QAction::triggered, this, &TfrmMain::N5Click);
    connect(f.N4, &QAction::triggered, this, &TfrmMain::N4Click);
    connect(f.N7, &QAction::triggered, this, &TfrmMain::N7Click);
    connect(f.N_exit, &QAction::triggered, this, &QWidget::close);
    for (int i = 0; i < f.codeTypeItems.size(); ++i)
        connect(f.codeTypeItems[i], &QAction::triggered, this, [this, i] { N_codetypeItemClick(i); });
    for (int i = 0; i < f.formatItems.size(); ++i)
        connect(f.formatItems[i], &QAction::triggered, this, [this, i] { N_formatItemClick(i); });
    connect(f.N_A4, &QAction::triggered, this, &TfrmMain::N_A4Click);
    connect(f.N_print_config, &QAction::triggered, this, &TfrmMain::N_print_configClick);
    connect(f.N_web, &QAction::triggered, this, &TfrmMain::N_webClick);
    connect(f.N_contact, &QAction::triggered, this, &TfrmMain::N_aboutClick);
    connect(f.N_about, &QAction::triggered, this, &TfrmMain::N_aboutClick);
    connect(f.m_cn_en, &QAction::triggered, this, &TfrmMain::m_cn_enClick);
}

// ---- Layout -----------------------------------------------------------------

void TfrmMain::Showbatch(int)
{
    MainForm& f = ui_;
    f.gb_alot->show();
    f.Image1->move(f.gb_alot->x() + f.gb_alot->width() + 10, f.gb_alot->y() + 6);
    f.Memo2->move(f.Image1->x(), f.Image1->y() + f.Image1->height() + 6);
    f.lb_error->move(f.lb_error->x(), f.gb_alot->y() + f.gb_alot->height() + 6);
    f.btn_clear_err->move(f.btn_clear_err->x(), f.lb_error->y() - 1);
    // The window height of 720 is the design's outer height, caption, frame
    // and menu bar included; Qt sizes the inside, and the frame belongs to
    // the window manager. The window is therefore sized by its client area:
    // the design's width, and the height at which the resize rule (batch
    // group 260 px above the bottom edge) leaves the group at its design
    // place, so nothing moves when the window first shows.
    const QSize client(kDesignClientWidth, kDesignBatchTop + kBatchGroupFromBottom);
    resize(client.width(), client.height() + menuBar()->heightForWidth(client.width()));
    FormResize();
}

void TfrmMain::FormResize()
{
    MainForm& f = ui_;
    const QSize clientSize = f.ScrollBox->viewport()->size();
    const int clientW = clientSize.width();
    const int clientH = clientSize.height();

    f.Image_bar->hide();
    f.Label_fit->hide();
    // The note beside the contact icon wraps into the room left before the
    // window's right edge instead of running past it.
    const int noteWidth = std::max(1, clientW - f.Label_fit->x() - 4);
    f.Label_fit->resize(noteWidth, f.Label_fit->heightForWidth(noteWidth));
    if (clientH > 650)
        f.gb_alot->move(f.gb_alot->x(), clientH - kBatchGroupFromBottom);
    f.lb_error->move(f.lb_error->x(), f.gb_alot->y() + f.gb_alot->height() + 6);
    f.btn_clear_err->move(f.btn_clear_err->x(), f.lb_error->y() - 1);
    f.Image1->move(f.gb_alot->x() + f.gb_alot->width() + 10, f.gb_alot->y() + 6);
    f.Memo2->move(f.Image1->x(), f.Image1->y() + f.Image1->height() + 6);

    f.Image_bar->setGeometry(f.pgc->width() + 10, f.pgc->y() + 10,
                             std::max(0, clientW - f.pgc->x() - f.pgc->width() - 10),
                             std::max(0, f.gb_alot->y() - f.pgc->y() - 20));
    // The label already composed is fitted to the new area at once: a
    // picture fitted to the old one would stay small in a larger area, or be
    // cut off in a smaller one, until the next preview.
    if (!f.Image_bar->pixmap().isNull())
        f.Image_bar->setPixmap(QPixmap::fromImage(session_.composer.preview(f.Image_bar->size())));
    f.Image_bar->show();

    f.lb_px->move(f.btn_clear_err->x() + f.btn_clear_err->width() + 30, f.btn_clear_err->y());
    f.pgc->setCurrentWidget(f.TabBase);
    layoutClient();
}

// The client area is at least as large as the visible part of the window and
// as large as its controls reach; beyond the window the scroll bars take over.
void TfrmMain::layoutClient()
{
    const QSize viewport = ui_.ScrollBox->viewport()->size();
    QRect extent;
    for (QWidget* child : ui_.client->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child->isHidden() || child == ui_.Image_bar || child == ui_.Label_fit)
            continue;
        extent |= child->geometry();
    }
    const QSize wanted(std::max(viewport.width(), extent.right() + 8),
                       std::max(viewport.height(), extent.bottom() + 4));
    if (ui_.client->size() != wanted)
        ui_.client->resize(wanted);
}

bool TfrmMain::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui_.ScrollBox->viewport() && event->type() == QEvent::Resize) {
        FormResize();
        return false;
    }
    if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == ui_.Label_print)
            N_print_configClick();
        else if (watched == ui_.Image_aw)
            Image_awClick();
        else if (watched == ui_.lb_error || watched == ui_.Image_bar)
            referencePageClick();
    }
    if (event->type() == QEvent::FocusOut) {
        if (auto* edit = qobject_cast<QLineEdit*>(watched))
            marginExit(edit);
    }
    return QMainWindow::eventFilter(watched, event);
}

// Enter anywhere in the window runs the single preview: the preview button is
// the window's default button. Fields that do not use Enter themselves pass
// it on to here.
void TfrmMain::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // A button with the focus is the one Enter means.
        if (auto* focused = qobject_cast<QPushButton*>(QApplication::focusWidget());
            focused && isAncestorOf(focused) && focused->isEnabled())
            focused->click();
        else if (ui_.btn_create->isEnabled())
            ui_.btn_create->click();
        event->accept();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

// ---- Shut-down --------------------------------------------------------------

void TfrmMain::closeEvent(QCloseEvent* event)
{
    if (closing_without_save_) {
        event->accept();
        return;
    }
    if (!prompts_->askYesNo(u(main_text::kExitQuestion))) {
        event->ignore();
        return;
    }
    // The stored settings never reached the controls: the save below leaves
    // them alone, and the user learns why this session's design is not kept.
    if (session_.settings_load_failed && !session_.settings_loaded)
        prompts_->information(u(main_text::kSettingsNotSaved));
    SaveSettings();
    BackupConfig();
    event->accept();
}

void TfrmMain::closeWithoutSaving()
{
    closing_without_save_ = true;
    close();
}

// ---- Menus and links ----------------------------------------------------------

void TfrmMain::N_codetypeItemClick(int index)
{
    // Only the selection changes; the next command applies the code type.
    ui_.cb_codetype->setCurrentIndex(index);
}

void TfrmMain::N_formatItemClick(int index)
{
    ui_.cb_pic_type->setCurrentIndex(index);
    cb_pic_typeChange();
}

void TfrmMain::N_A4Click()
{
    if (!print_config_)
        return;
    print_config_->cb_a4->setChecked(true);
    print_config_->cb_a4Click();
    print_config_->exec();
}

void TfrmMain::N_print_configClick()
{
    if (print_config_)
        print_config_->exec();
}

void TfrmMain::M_folderClick()
{
    if (folder_)
        folder_->exec();
}

void TfrmMain::N_webClick()
{
    openAddressOrTellWhere(*shell_, *prompts_, WebLinks(session_.programDir).website());
}

void TfrmMain::N_aboutClick()
{
    if (about_)
        about_->exec();
}

void TfrmMain::m_cn_enClick()
{
    if (prompts_->askYesNoInformation(u(main_text::kEnglishQuestion)))
        openAddressOrTellWhere(*shell_, *prompts_, WebLinks(session_.programDir).englishEdition());
}

void TfrmMain::Image_awClick()
{
    openAddressOrTellWhere(*shell_, *prompts_, WebLinks(session_.programDir).contactPage());
}

void TfrmMain::btn_colorClick()
{
    if (color_dialog_)
        color_dialog_->exec();
}

// ---- Hooks for the print and batch commands -------------------------------

void TfrmMain::Timer_reTimer()
{
    ui_.Timer_re->stop();
    btn_printClick();
}

void TfrmMain::Timer_batchTimer()
{
    ui_.Timer_batch->stop();
    btn_startClick();
}

} // namespace bc
