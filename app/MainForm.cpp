/*
 * Builds the main window's widgets in code at fixed pixel positions. setupUi sets the window font,
 * puts a 974×661 client widget in a scroll area, then calls the part builders top to bottom. Each
 * builder places controls through small helpers that give every widget its objectName and
 * geometry, which is how DesignControls and other name-based lookups find them later. Initial
 * values come from a default-constructed LabelSettings, and list entries come from shared tables,
 * so the lists and the menus built from those tables share one order. Two helpers widen combo
 * boxes whose longest entry would be cut off in the current style and font.
 */
#include "MainForm.h"

#include "LabelSettings.h"
#include "SymbologyTable.h"
#include "TextUtil.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTabWidget>
#include <QTextDocument>
#include <QTimer>

#include <algorithm>

namespace bc {

namespace {

// The parent takes ownership of the new widget, so nothing here deletes it; the objectName set
// here is what findChild matches.
template <class W>
W* place(QWidget* parent, const char* name, int x, int y, int w, int h)
{
    auto* widget = new W(parent);
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(x, y, w, h);
    return widget;
}

QLabel* label(QWidget* parent, const char* name, const char* text, int x, int y, int w, int h = 16)
{
    auto* l = place<QLabel>(parent, name, x, y, w, h);
    l->setText(u(text));
    return l;
}

QLineEdit* edit(QWidget* parent, const char* name, const QString& text, int x, int y, int w, int h = 21)
{
    auto* e = place<QLineEdit>(parent, name, x, y, w, h);
    e->setText(text);
    return e;
}

// Turns off autoDefault so a focused button does not take the default role; only btn_create is
// made default, in setupTopRow.
QPushButton* button(QWidget* parent, const char* name, const char* text, int x, int y, int w = 65, int h = 25)
{
    auto* b = place<QPushButton>(parent, name, x, y, w, h);
    b->setText(u(text));
    b->setAutoDefault(false);
    return b;
}

QCheckBox* check(QWidget* parent, const char* name, const char* text, int x, int y, int w, int h = 17)
{
    auto* c = place<QCheckBox>(parent, name, x, y, w, h);
    c->setText(u(text));
    return c;
}

QComboBox* list(QWidget* parent, const char* name, int x, int y, int w, int h = 21)
{
    auto* c = place<QComboBox>(parent, name, x, y, w, h);
    c->setEditable(false);
    c->setMaxVisibleItems(20);
    return c;
}

// The design page is 310 pixels wide inside the page control; lists keep two
// pixels off its edge.
constexpr int kPageInnerRight = 308;

// A closed list shows its selected entry in the style's edit field, one pixel
// in from each side; an entry wider than that is cut off. The design's widths
// were made for the fonts of another platform: a list too narrow for its
// longest entry here grows to fit it, to the right up to `rightLimit` and
// beyond that to the left.
void fitToLongestEntry(QComboBox* c, int rightLimit)
{
    // Describes a closed, framed, non-editable combo of the current size, so subControlRect
    // returns the edit field width this style would actually draw.
    QStyleOptionComboBox option;
    option.initFrom(c);
    option.editable = false;
    option.frame = true;
    option.rect = QRect(QPoint(0, 0), c->size());
    const int field =
        c->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, c).width();
    int longest = 0;
    for (int i = 0; i < c->count(); ++i)
        longest = std::max(longest, c->fontMetrics().horizontalAdvance(c->itemText(i)));
    // The width minus the field is what the style spends on frame and arrow; add the longest text
    // and one pixel per side. Example: width 50, field 30, longest entry 34 gives needed 56, so
    // the list grows.
    const int needed = c->width() - field + longest + 2;
    if (needed <= c->width())
        return;
    // The list grows rightward up to rightLimit, and any remainder extends it leftward. Example: x
    // 500, needed 56, limit 550 gives right 550 and left 494.
    const int right = std::min(c->x() + needed, rightLimit);
    c->setGeometry(right - needed, c->y(), needed, c->height());
}

// The code-type row: its label, the list and the colour button. The longest
// code types ("IND-25 (Code 2 of 5 Industrial)") need more room than the
// design's list gives them here: the label and the button keep only the
// width their captions need, and the list takes the rest of the row, up to
// the width its longest entry needs.
void fitCodeTypeRow(QLabel* label, QComboBox* list, QPushButton* colour)
{
    constexpr int gap = 4;
    // The label only ever shrinks, to its caption width plus 2; a wider caption keeps the design
    // width.
    label->resize(std::min(label->width(), label->fontMetrics().horizontalAdvance(label->text()) + 2), label->height());
    // The button likewise only shrinks, to its caption plus 16 pixels.
    const int buttonWidth = std::min(colour->width(), colour->fontMetrics().horizontalAdvance(colour->text()) + 16);
    // The row ends at the later of the button's right edge and 307. With btn_color at 242 and
    // width 56 its right edge is 297, so the row ends at 307.
    const int rowRight = std::max(colour->geometry().right(), kPageInnerRight - 1);
    QStyleOptionComboBox option;
    option.initFrom(list);
    option.editable = false;
    option.frame = true;
    option.rect = QRect(QPoint(0, 0), list->size());
    const int field =
        list->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, list).width();
    int longest = 0;
    for (int i = 0; i < list->count(); ++i)
        longest = std::max(longest, list->fontMetrics().horizontalAdvance(list->itemText(i)));
    const int needed = list->width() - field + longest + 2;
    // The list starts 4 pixels after the label's right edge. A label shrunk to 50 pixels at x 8
    // ends at 57, so the list starts at 62.
    const int left = label->geometry().right() + 1 + gap;
    const int room = rowRight + 1 - buttonWidth - gap - left;
    // The list is never narrower than its design width. The upper bound uses max, so a room
    // smaller than that width still gives a valid clamp. Example: width 170, room 180, needed 200
    // gives 180.
    const int width = std::clamp(needed, list->width(), std::max(list->width(), room));
    list->setGeometry(left, list->y(), width, list->height());
    // The button sits a gap after the list, but never so far right that it passes the row's end.
    colour->setGeometry(std::min(rowRight + 1 - buttonWidth, left + width + gap), colour->y(), buttonWidth, colour->height());
}

// Entries run from first to last, so a value maps to the index value minus first. A size of 30
// with first 1 selects index 29.
void fillNumbers(QComboBox* c, int first, int last, int selected)
{
    QStringList items;
    for (int i = first; i <= last; ++i)
        items << QString::number(i);
    c->addItems(items);
    c->setCurrentIndex(selected - first);
}

// Here selected is an index into the entries, not a value.
template <size_t N>
void fillTexts(QComboBox* c, const char* const (&entries)[N], int selected)
{
    for (const char* e : entries)
        c->addItem(u(e));
    c->setCurrentIndex(selected);
}

// The extra entry is appended after the installed families and is always the initial selection,
// whatever the design holds.
void fillFonts(QComboBox* c, const QStringList& families, const char* extra)
{
    c->addItems(families);
    c->addItem(u(extra));
    c->setCurrentIndex(c->count() - 1);
}

// Both WindowText, used by labels, and Text, used by edits and plain-text views, are set, so
// either kind of widget shows blue.
void setBlue(QWidget* w, bool bold = false)
{
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, QColor(0, 0, 255));
    p.setColor(QPalette::Text, QColor(0, 0, 255));
    w->setPalette(p);
    if (bold) {
        QFont f = w->font();
        f.setBold(true);
        w->setFont(f);
    }
}

QAction* menuItem(QMenu* menu, const char* name, const char* caption)
{
    QAction* a = menu->addAction(u(caption));
    a->setObjectName(QString::fromLatin1(name));
    return a;
}

QAction* separator(QMenu* menu, const char* name)
{
    QAction* a = menu->addSeparator();
    a->setObjectName(QString::fromLatin1(name));
    return a;
}

// The timer is parented to owner and deleted with it; nothing here starts it.
QTimer* timer(QObject* owner, const char* name, int interval, bool singleShot)
{
    auto* t = new QTimer(owner);
    t->setObjectName(QString::fromLatin1(name));
    t->setInterval(interval);
    t->setSingleShot(singleShot);
    return t;
}

} // namespace

void MainForm::setupUi(QMainWindow* window, const QStringList& fontFamilies)
{
    // The label design starts from the one set of initial values.
    const LabelSettings design;
    window->setObjectName(QStringLiteral("TfrmMain"));
    QFont windowFont(QStringLiteral("Tahoma"));
    windowFont.setPointSize(8);
    window->setFont(windowFont);

    // With widgetResizable off, the client keeps its fixed size, and a smaller window scrolls
    // instead of squeezing the fixed-geometry controls.
    ScrollBox = new QScrollArea(window);
    ScrollBox->setObjectName(QStringLiteral("ScrollBox"));
    ScrollBox->setFrameShape(QFrame::NoFrame);
    ScrollBox->setWidgetResizable(false);
    client = new QWidget;
    client->setObjectName(QStringLiteral("ClientArea"));
    client->resize(974, 661);
    ScrollBox->setWidget(client);
    window->setCentralWidget(ScrollBox);
    QWidget* c = client;

    // Builders run top to bottom; siblings created in this order also get this default focus
    // order.
    setupTopRow(c, design);
    setupDesignPage(c, design, fontFamilies);
    // ---- Preview -------------------------------------------------------
    Image_bar = place<QLabel>(c, "Image_bar", 332, 48, 634, 340);
    Image_bar->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    setupBatchGroup(c, windowFont);
    setupBesideAndBelow(c);
    setupStoredOnly(c, design, fontFamilies);
    // Timers and the menu bar are parented to the window itself, not to the scrolled client.
    setupTimersAndMenus(window);
}

// The top row: the data field, the single commands and the copies.
void MainForm::setupTopRow(QWidget* c, const LabelSettings& design)
{
    Label_data = label(c, "Label_data", "源码", 16, 14, 30, 14);
    {
        QFont f = Label_data->font();
        f.setBold(true);
        Label_data->setFont(f);
    }
    QFont arial16(QStringLiteral("Arial"));
    arial16.setPixelSize(16);
    // memo1 starts with the design's data text; its length label uses the same 16-pixel Arial
    // font.
    memo1 = edit(c, "memo1", design.memo1, 48, 8, 358, 26);
    memo1->setFont(arial16);
    lb_length = label(c, "lb_length", "00", 409, 12, 24, 18);
    lb_length->setFont(arial16);
    btn_create = button(c, "btn_create", "单个预览", 433, 8);
    // Only this button is default; all others had autoDefault turned off by button().
    btn_create->setDefault(true);
    cb_pic_type = list(c, "cb_pic_type", 500, 10, 50, 21);
    fillTexts(cb_pic_type, kPicTypeEntries, design.cb_pic_type);
    // The list must be filled before it is fitted, because fitting measures its entries.
    fitToLongestEntry(cb_pic_type, 550);   // up to the save button
    cb_pic_type->setToolTip(u("保存条码的图片格式"));
    btn_createPic = button(c, "btn_createPic", "保存图片", 551, 8);
    // Styled to look like a link: blue, underlined, with a pointing cursor.
    Label_print = label(c, "Label_print", "打印设置", 618, 14, 62, 13);
    {
        setBlue(Label_print);
        QFont f = Label_print->font();
        f.setUnderline(true);
        Label_print->setFont(f);
        Label_print->setCursor(Qt::PointingHandCursor);
    }
    btn_print_v = button(c, "btn_print_v", "单个打印", 681, 8);
    edt_copys = edit(c, "edt_copys", "1", 747, 10, 30, 21);
    edt_copys->setAlignment(Qt::AlignCenter);
    // At most four characters can be typed into the copies field.
    edt_copys->setMaxLength(4);
    Label_copies = label(c, "Label_copies", "份", 779, 14, 16, 14);
    btn_pnt_cancel = button(c, "btn_pnt_cancel", "取消打印", 817, 8);
    btn_pnt_cancel->setToolTip(u("取消正在进行的打印"));
    Image_aw = place<QLabel>(c, "Image_aw", 889, 11, 77, 19);
    Image_aw->setCursor(Qt::PointingHandCursor);
    // Placed at x 976, past the 974-pixel client's right edge, and hidden until shown.
    Label_fit = label(c, "Label_fit", "不必担心图片太大，图片以像素为单位，打印时会自动匹配标签纸",
                      976, 14, 420, 14);
    {
        QPalette p = Label_fit->palette();
        p.setColor(QPalette::WindowText, Qt::red);
        Label_fit->setPalette(p);
    }
    // Beside the contact icon there may be less room than the note needs;
    // the window wraps it into that room (FormResize).
    Label_fit->setWordWrap(true);
    Label_fit->hide();
}

// The design page: code type, size, margins, the title and data text groups.
void MainForm::setupDesignPage(QWidget* c, const LabelSettings& design, const QStringList& fontFamilies)
{
    // The tab control is 314 wide, and kPageInnerRight is measured inside its page.
    pgc = place<QTabWidget>(c, "pgc", 8, 38, 314, 361);
    TabBase = new QWidget;
    TabBase->setObjectName(QStringLiteral("TabBase"));
    pgc->addTab(TabBase, u("条码图设计"));
    QWidget* t = TabBase;

    Label_type = label(t, "Label_type", "码型选择", 8, 11, 56, 16);
    setBlue(Label_type, true);
    cb_codetype = list(t, "cb_codetype", 66, 8, 170, 22);
    // The list follows symbologyTable order, the same order the code-type menu uses later, so
    // design.cb_codetype indexes both.
    for (const SymbologyEntry& e : symbologyTable())
        cb_codetype->addItem(u(e.listText));
    cb_codetype->setCurrentIndex(design.cb_codetype);
    btn_color = button(t, "btn_color", "调色板", 242, 7, 56, 24);
    // The row is fitted only after the list is filled, because the fit measures its entries.
    fitCodeTypeRow(Label_type, cb_codetype, btn_color);

    Label_w = label(t, "Label_w", "宽(像素)", 8, 41, 50, 16);
    edt_w = edit(t, "edt_w", design.edt_w, 58, 38, 48, 21);
    Label_h = label(t, "Label_h", "高(像素)", 112, 41, 50, 16);
    edt_h = edit(t, "edt_h", design.edt_h, 162, 38, 48, 21);
    cb_ratio = list(t, "cb_ratio", 216, 38, 82, 21);
    fillTexts(cb_ratio, kRatioEntries, design.cb_ratio);
    fitToLongestEntry(cb_ratio, kPageInnerRight);

    Label_top = label(t, "Label_top", "上边距", 8, 69, 36, 16);
    edt_top = edit(t, "edt_top", design.edt_top, 44, 66, 28, 21);
    Label_bot = label(t, "Label_bot", "下边距", 80, 69, 36, 16);
    edt_bot = edit(t, "edt_bot", design.edt_bot, 116, 66, 28, 21);
    Label_left = label(t, "Label_left", "左边距", 152, 69, 36, 16);
    edt_left = edit(t, "edt_left", design.edt_left, 188, 66, 28, 21);
    Label_right = label(t, "Label_right", "右边距", 224, 69, 36, 16);
    edt_right = edit(t, "edt_right", design.edt_right, 260, 66, 28, 21);
    // The four margin edits are centred, since they hold short numbers in 28-pixel fields.
    for (QLineEdit* e : {edt_top, edt_bot, edt_left, edt_right})
        e->setAlignment(Qt::AlignCenter);

    gb_title = place<QGroupBox>(t, "gb_title", 4, 94, 298, 96);
    gb_title->setTitle(u("标题"));
    cb_note = check(gb_title, "cb_note", "生成标题", 8, 22, 76);
    cb_note->setChecked(design.cb_note);
    edt_note = edit(gb_title, "edt_note", design.edt_note, 86, 19, 204, 21);
    Label_fontname = label(gb_title, "Label_fontname", "字体", 8, 47, 30);
    cb_name = list(gb_title, "cb_name", 40, 44, 250, 21);
    fillFonts(cb_name, fontFamilies, kTitleFontExtra);
    Label_fontsize = label(gb_title, "Label_fontsize", "字号", 8, 72, 30);
    cb_size = list(gb_title, "cb_size", 40, 69, 64, 21);
    // cb_size is stored as text; a text that is not a number converts to 0 and gives index -1,
    // which selects nothing.
    fillNumbers(cb_size, 1, kFontSizeMax, design.cb_size.toInt());
    Label_alignment = label(gb_title, "Label_alignment", "对齐", 120, 72, 30);
    cb_align = list(gb_title, "cb_align", 152, 69, 80, 21);
    // The alignment enum's value is used directly as the entry index.
    fillTexts(cb_align, kAlignEntries, int(design.cb_align));

    gb_data = place<QGroupBox>(t, "gb_data", 4, 194, 298, 140);
    gb_data->setTitle(u("源码文字"));
    Label_texttype = label(gb_data, "Label_texttype", "显示", 8, 23, 30);
    cb_type = list(gb_data, "cb_type", 40, 20, 80, 21);
    fillTexts(cb_type, kTextModeEntries, int(design.cb_type));
    Label_space = label(gb_data, "Label_space", "字距", 136, 23, 30);
    cmb_space = list(gb_data, "cmb_space", 168, 20, 64, 21);
    // Spacing starts at 0, so here the index equals the value.
    fillNumbers(cmb_space, 0, kSpaceMax, design.cmb_space);
    Label_font = label(gb_data, "Label_font", "字体", 8, 48, 30);
    cb_name1 = list(gb_data, "cb_name1", 40, 45, 250, 21);
    fillFonts(cb_name1, fontFamilies, kDataFontExtra);
    Label_size = label(gb_data, "Label_size", "字号", 8, 73, 30);
    cb_size1 = list(gb_data, "cb_size1", 40, 70, 64, 21);
    fillNumbers(cb_size1, 1, kFontSizeMax, design.cb_size1.toInt());
    Label_align = label(gb_data, "Label_align", "对齐", 120, 73, 30);
    cb_align1 = list(gb_data, "cb_align1", 152, 70, 80, 21);
    fillTexts(cb_align1, kAlignEntries, int(design.cb_align1));
    // The three symbology options share one place (whichever is visible);
    // the start-up moves two of them onto cb_hide_gs1.
    cb_hide_gs1 = check(gb_data, "cb_hide_gs1", "GS1-128 不显示括号", 8, 100, 140);
    cb_itf14_noborder = check(gb_data, "cb_itf14_noborder", "ITF-14 不显示黑框", 8, 116, 140);
    cb_code39_nostar = check(gb_data, "cb_code39_nostar", "CODE-39 不显示星号", 150, 116, 140);
    // All three symbology options start hidden.
    for (QCheckBox* box : {cb_hide_gs1, cb_itf14_noborder, cb_code39_nostar})
        box->hide();
    cb_nolimit = check(gb_data, "cb_nolimit", "文字高度不限制", 160, 116, 130);
    cb_nolimit->setToolTip(u("不限制标题和源码的高度"));
}

// The batch group: counter, workbook and text sources, the run's buttons.
void MainForm::setupBatchGroup(QWidget* c, const QFont& windowFont)
{
    gb_alot = place<QGroupBox>(c, "gb_alot", 8, 408, 553, 224);
    gb_alot->setTitle(u("批量制作（格式同上）"));
    {
        QFont f = gb_alot->font();
        f.setBold(true);
        gb_alot->setFont(f);
    }
    QWidget* g = new QWidget(gb_alot);   // keeps the group's bold font off its children
    g->setObjectName(QStringLiteral("gb_alot_body"));
    // The body starts 16 pixels down to clear the group's title.
    g->setGeometry(0, 16, 553, 208);
    {
        QFont plain = windowFont;
        plain.setBold(false);
        g->setFont(plain);
    }

    cb_autoadd = check(g, "cb_autoadd", "数字自动递增", 10, 6, 100);
    Label_start = label(g, "Label_start", "起始码：", 114, 7, 48);
    // The start code is 16 characters long, matching the 16 shown in lb_long beside it.
    edt_start = edit(g, "edt_start", "ABC0000000000001", 162, 4, 160, 21);
    lb_long = label(g, "lb_long", "16", 326, 7, 24);
    Label_qty = label(g, "Label_qty", "共计生成数量", 356, 7, 78);
    edt_qty = edit(g, "edt_qty", "100", 436, 4, 56, 21);
    edt_qty->setAlignment(Qt::AlignCenter);
    // At most five characters, so the count field can hold values up to 99999.
    edt_qty->setMaxLength(5);
    // The counter fields start disabled, and cb_autoadd starts unchecked.
    for (QWidget* w : std::initializer_list<QWidget*>{Label_start, edt_start, Label_qty, edt_qty, lb_long})
        w->setEnabled(false);

    btn_open_ex = button(g, "btn_open_ex", "Excel 模板", 10, 32, 76, 23);
    btn_open_ex->setToolTip(u("打开Excel模板，按照模板编辑源码，批量生成条码"));
    btn_ex = button(g, "btn_ex", "Excel 文件", 90, 32, 76, 23);
    btn_ex->setToolTip(u("选择按照模板编辑好的Excel文件，批量生成条码"));
    lb_xfile = label(g, "lb_xfile", "Excel 文件名", 172, 36, 310, 16);
    btn_clearx = button(g, "btn_clearx", "清空", 486, 32, 56, 23);
    Label_excel_note = label(g, "Label_excel_note", "Excel 第一列为条形码内容，第二列为条形码图片名（不能重复）",
                             10, 58, 530, 16);
    setBlue(Label_excel_note);

    btn_open_txt = button(g, "btn_open_txt", "Txt 模板", 10, 80, 76, 23);
    btn_open_txt->setToolTip(u("打开 Txt 模板，按照模板编辑源码，批量生成条码"));
    btn_txt = button(g, "btn_txt", "Txt 文件", 90, 80, 76, 23);
    btn_txt->setToolTip(u("选择按照模板编辑好的 txt 文件，批量生成条码"));
    lb_tfile = label(g, "lb_tfile", "Txt 文件名", 172, 84, 310, 16);
    btn_cleart = button(g, "btn_cleart", "清空", 486, 80, 56, 23);
    Label_txt = label(g, "Label_txt", "Txt文件，每行生成一个条形码，源码内容作为条码图片名", 10, 106, 400, 16);
    setBlue(Label_txt);
    cb_name_code = check(g, "cb_name_code", "源码作为图片名", 420, 105, 122);
    // Naming images by their source text starts on.
    cb_name_code->setChecked(true);

    btn_open_txt_t = button(g, "btn_open_txt_t", "标题模板", 10, 128, 76, 23);
    btn_txt_t = button(g, "btn_txt_t", "Txt 标题导入", 90, 128, 76, 23);
    const QString titleHint = u("条码标题 txt 文件，配合源码 txt 文件，生成条码的标题部分");
    btn_open_txt_t->setToolTip(titleHint);
    btn_txt_t->setToolTip(titleHint);
    lb_tfile_t = label(g, "lb_tfile_t", "标题 Txt 文件名", 172, 132, 310, 16);
    btn_cleartt = button(g, "btn_cleartt", "清空", 486, 128, 56, 23);

    btn_start_v = button(g, "btn_start_v", "批量生成图片", 10, 166, 96, 28);
    btn_print_batch = button(g, "btn_print_batch", "批量打印", 112, 166, 76, 28);
    btn_cancel = button(g, "btn_cancel", "取消", 194, 166, 56, 28);
    // The bar's range is 0 to 100, and its text is hidden because lb_progress shows the counts.
    ProgressBar1 = place<QProgressBar>(g, "ProgressBar1", 258, 170, 200, 20);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    lb_progress = label(g, "lb_progress", "0000 / 0000", 464, 172, 84, 16);
    // A 10×10 button at the origin, hidden at once.
    btn_start = button(g, "btn_start", "hide 批量生成条码", 0, 0, 10, 10);
    btn_start->hide();
}

// Beside and below the batch group: the picture, the notes, the error line.
void MainForm::setupBesideAndBelow(QWidget* c)
{
    Image1 = place<QLabel>(c, "Image1", 571, 414, 300, 128);
    Memo2 = place<QPlainTextEdit>(c, "Memo2", 571, 548, 300, 82);
    Memo2->setReadOnly(true);
    Memo2->setPlainText(u("说明：\n"
                          "在使用文本文件的时候，源码txt 和标题txt 配合使用\n"
                          "【Txt 导入】选择源码文件txt\n"
                          "【Txt 标题导入】选择对应的标题文件txt\n"
                          "标题文件是可选的，可以不用"));
    Memo2->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // A 2-pixel document margin keeps the note text close to the frame.
    Memo2->document()->setDocumentMargin(2);
    setBlue(Memo2);

    lb_error = place<QLabel>(c, "lb_error", 8, 638, 480, 18);
    lb_error->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // A QLabel paints its Window colour only when it fills its background, so without this the
    // blue bar would not show.
    lb_error->setAutoFillBackground(true);
    {
        QFont f(QStringLiteral("Arial"));
        f.setPointSize(9);
        lb_error->setFont(f);
        QPalette p = lb_error->palette();
        p.setColor(QPalette::Window, QColor(0, 0, 255));
        p.setColor(QPalette::WindowText, Qt::white);
        lb_error->setPalette(p);
    }
    lb_error->setCursor(Qt::PointingHandCursor);
    // The error line and its clear button start hidden.
    lb_error->hide();
    btn_clear_err = button(c, "btn_clear_err", "清空", 492, 637, 50, 20);
    btn_clear_err->hide();
    lb_px = label(c, "lb_px", "", 572, 640, 120, 16);
    btn_print = button(c, "btn_print", "hide 打印", 0, 0, 10, 10);
    btn_print->hide();
}

// Controls that only hold stored values: spacings and the extra text lines.
void MainForm::setupStoredOnly(QWidget* c, const LabelSettings& design, const QStringList& fontFamilies)
{
    // A hidden panel keeps controls that no user sees, so values stored by name still have a
    // widget to load into and save from.
    Panel_hidden = new QWidget(c);
    Panel_hidden->setObjectName(QStringLiteral("Panel_hidden"));
    Panel_hidden->hide();
    for (int i = 0; i < 8; ++i) {
        // These are named edt_s1 to edt_s8, one for each of the eight spacings.
        const QByteArray name = "edt_s" + QByteArray::number(i + 1);
        edt_s[i] = edit(Panel_hidden, name.constData(), design.edt_s[i], 0, 0, 30);
    }
    // Each line's controls are named with the prefix, for example title1_cb_note. Their size list
    // starts at 30 (index 29) and alignment at entry 0.
    auto makeLine = [&](const QByteArray& prefix) {
        HiddenTextLine line;
        line.cb_note = check(Panel_hidden, (prefix + "_cb_note").constData(), "", 0, 0, 20);
        line.edt_note = edit(Panel_hidden, (prefix + "_edt_note").constData(), "", 0, 0, 20);
        line.cb_name = list(Panel_hidden, (prefix + "_cb_name").constData(), 0, 0, 20);
        fillFonts(line.cb_name, fontFamilies, kTitleFontExtra);
        line.cb_size = list(Panel_hidden, (prefix + "_cb_size").constData(), 0, 0, 20);
        fillNumbers(line.cb_size, 1, kFontSizeMax, 30);
        line.cb_align = list(Panel_hidden, (prefix + "_cb_align").constData(), 0, 0, 20);
        fillTexts(line.cb_align, kAlignEntries, 0);
        return line;
    };
    // This builds six lines, title1 to title3 and note1 to note3.
    for (int i = 0; i < 3; ++i) {
        title_lines[i] = makeLine("title" + QByteArray::number(i + 1));
        note_lines[i] = makeLine("note" + QByteArray::number(i + 1));
    }
}

void MainForm::setupTimersAndMenus(QMainWindow* window)
{
    // ---- Timers ----------------------------------------------------------
    Timer_error = timer(window, "Timer_error", 1000, false);
    Timer_re = timer(window, "Timer_re", 30, true);
    Timer_batch = timer(window, "Timer_batch", 30, true);

    // ---- Menu bar ------------------------------------------------------
    MainMenu1 = new QMenuBar(window);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    window->setMenuBar(MainMenu1);

    m_file = MainMenu1->addMenu(u("文件"));
    m_file->setObjectName(QStringLiteral("m_file"));
    M_folder = menuItem(m_file, "M_folder", "默认文件夹");
    M_check = menuItem(m_file, "M_check", "检查批量数据");
    N3 = m_file->addMenu(u("备份与恢复"));
    N3->setObjectName(QStringLiteral("N3"));
    // The submenu and its action are separate objects, so each gets its own name.
    N3->menuAction()->setObjectName(QStringLiteral("N3_item"));
    // Menus hide action tooltips unless this is set, so the tooltips on N5 and N4 would not show
    // without it.
    N3->setToolTipsVisible(true);
    N5 = menuItem(N3, "N5", "备份设置");
    N5->setToolTip(u("软件会自动保存设置，一般无需备份"));
    N4 = menuItem(N3, "N4", "导入设置");
    N4->setToolTip(u("导入之前的设置"));
    N8 = separator(N3, "N8");
    N7 = menuItem(N3, "N7", "恢复默认");
    N2 = separator(m_file, "N2");
    N_exit = menuItem(m_file, "N_exit", "退出");

    N_codetype = MainMenu1->addMenu(u("码型选择"));
    N_codetype->setObjectName(QStringLiteral("N_codetype"));
    // Items are added in symbologyTable order, so codeTypeItems[i] matches cb_codetype index i.
    for (const SymbologyEntry& e : symbologyTable())
        codeTypeItems << menuItem(N_codetype, e.menuName, e.menuCaption);

    N_output = MainMenu1->addMenu(u("输出格式"));
    N_output->setObjectName(QStringLiteral("N_output"));
    N_A4 = menuItem(N_output, "N_A4", "A4 版拼图");
    N6 = separator(N_output, "N6");
    // One name per picture type; captions come from kPicTypeEntries, so formatItems[i] matches
    // cb_pic_type index i.
    static const char* const formatNames[kPicTypeCount] = {"N_PNG", "N_JPG", "N_BMP", "N_GIF",
                                                           "N_EPS", "N_SVG", "N_PCX"};
    for (int i = 0; i < kPicTypeCount; ++i)
        formatItems << menuItem(N_output, formatNames[i],
                                (QByteArray(kPicTypeEntries[i]) + " 图片").constData());

    N_print = MainMenu1->addMenu(u("打印设置"));
    N_print->setObjectName(QStringLiteral("N_print"));
    N_print_config = menuItem(N_print, "N_print_config", "打印设置");

    M_help = MainMenu1->addMenu(u("帮助"));
    M_help->setObjectName(QStringLiteral("M_help"));
    N_web = menuItem(M_help, "N_web", "官网（视频教程）");
    N_contact = menuItem(M_help, "N_contact", "联系我们");
    N_about = menuItem(M_help, "N_about", "关于");

    // An action added directly to the menu bar is a clickable top-level item with no submenu.
    m_cn_en = MainMenu1->addAction(QStringLiteral("English"));
    m_cn_en->setObjectName(QStringLiteral("m_cn_en"));
}
} // namespace bc
