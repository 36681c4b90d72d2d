/*
 * Builds the fixed-size folder dialog, reads folder.dll into its controls on construction, and
 * writes them back when OK is pressed. Folder choosing goes through shell_, either the one passed
 * in or a QtShellServices owned by ownShell_, and write errors go through prompts_. The controls
 * themselves hold the live setting that folderOption and defaultFolder return.
 */
#include "TfrmFolder.h"

#include "FolderFile.h"
#include "FormControls.h"
#include "QtShellServices.h"
#include "RadioGroup.h"
#include "UserPrompts.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>

namespace bc {

using forms::place;

TfrmFolder::TfrmFolder(QWidget* parent, QString folderFile, ShellServices* shell, UserPrompts* prompts)
    : QDialog(parent), shell_(shell), prompts_(prompts), folderFile_(std::move(folderFile))
{
    if (!shell_) {
        // ownShell_ keeps the fallback alive as long as the dialog, and shell_ points at whichever
        // shell is in use.
        ownShell_ = std::make_unique<QtShellServices>(this);
        shell_ = ownShell_.get();
    }
    setObjectName(QStringLiteral("frmFolder"));
    setWindowTitle(QStringLiteral("批量文件设置"));
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint, true);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setFixedSize(351, 132);

    rg_folders = place<RadioGroup>(this, "rg_folders", 8, 8, 335, 52, QStringLiteral("文件保存选项"),
                                   QStringList{QStringLiteral("每次都询问存储文件夹"), QStringLiteral("使用默认文件夹")}, 2);
    // Asking at every run is the choice until folder.dll says otherwise.
    rg_folders->setCurrentIndex(0);
    btn_folder = place<QPushButton>(this, "btn_folder", 8, 68, 90, 25, QStringLiteral("选择文件夹"));
    lb_folder = place<QLabel>(this, "lb_folder", 106, 73, 237, 16, QString::fromUtf8(kDefaultFolderPlaceholder));
    btn_OK = place<QPushButton>(this, "btn_OK", 268, 100, 75, 25, QStringLiteral("确定"));
    btn_OK->setDefault(true);

    connect(btn_folder, &QPushButton::clicked, this, &TfrmFolder::btn_folderClick);
    connect(btn_OK, &QPushButton::clicked, this, &TfrmFolder::btn_OKClick);

    FolderLoad();
}

TfrmFolder::~TfrmFolder() = default;

int TfrmFolder::folderOption() const { return rg_folders->currentIndex(); }

QString TfrmFolder::defaultFolder() const { return lb_folder->text(); }

void TfrmFolder::btn_folderClick()
{
    const QString chosen = shell_->chooseFolder(QString::fromUtf8(kChooseFolderCaption));
    // A cancelled choice comes back empty; in either case the label keeps its previous folder.
    if (chosen.isEmpty() || !QFileInfo(chosen).isDir())
        return;
    // File names are appended to the folder text directly, so it must end
    // in exactly one separator (the root folder already does).
    QString folder = QDir::fromNativeSeparators(chosen);
    // For example C:\Data becomes C:/Data/.
    if (!folder.endsWith(u'/'))
        folder += u'/';
    lb_folder->setText(folder);
}

void TfrmFolder::btn_OKClick()
{
    // A setting that could not be stored still acts until the program ends;
    // the dialog stays open so the user sees that it was not kept.
    if (FolderSave())
        accept();
}

void TfrmFolder::FolderLoad()
{
    if (folderFile_.isEmpty())
        return;
    // Seeded with what the controls show; applied only when the file was actually read.
    FolderSetting setting{rg_folders->currentIndex(), lb_folder->text()};
    if (readFolderFile(folderFile_, &setting) != FolderFileRead::Read)
        return;
    // An option past the last item selects the last one, and a negative one clears the choice.
    rg_folders->setCurrentIndex(setting.option);
    lb_folder->setText(setting.folder);
}

bool TfrmFolder::FolderSave()
{
    // Without a file path nothing is stored, which counts as success, so OK still closes.
    if (folderFile_.isEmpty())
        return true;
    QString error;
    // With no choice checked (-1) the stored option is 0, asking at every run.
    const FolderSetting setting{std::max(0, rg_folders->currentIndex()), lb_folder->text()};
    if (writeFolderFile(folderFile_, setting, &error))
        return true;
    if (prompts_)
        prompts_->error(error);
    return false;
}

} // namespace bc
