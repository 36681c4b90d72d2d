#pragma once
// Where a batch of image files goes: asked for at every run, or a stored
// default folder. The batch run reads the two values from this dialog's
// controls at its start, so a change acts at once; the OK button also stores
// them in the side file folder.dll.

#include <QDialog>
#include <memory>

class QLabel;
class QPushButton;

namespace bc {

class RadioGroup;
class ShellServices;
class UserPrompts;

class TfrmFolder : public QDialog {
    Q_OBJECT

public:
    // `folderFile` is folder.dll's path; the setting is read from it here.
    // The folder is chosen through `shell` (the Qt folder dialog when null);
    // a folder.dll that cannot be written is shown as an error box through
    // `prompts` (not shown when null). Both must outlive the dialog.
    explicit TfrmFolder(QWidget* parent = nullptr, QString folderFile = {}, ShellServices* shell = nullptr,
                        UserPrompts* prompts = nullptr);
    ~TfrmFolder() override;

    // 0 asks for the folder at every run; any other value uses the default.
    int folderOption() const;
    // The default folder as the label shows it: a path ending in a separator,
    // or the placeholder when none was ever chosen.
    QString defaultFolder() const;

    // Reading and writing folder.dll. A missing or unreadable file keeps the
    // dialog as it is; FolderSave says whether the file was written.
    void FolderLoad();
    bool FolderSave();

    RadioGroup* rg_folders = nullptr;
    QPushButton* btn_folder = nullptr;
    QLabel* lb_folder = nullptr;
    QPushButton* btn_OK = nullptr;

public slots:
    void btn_folderClick();
    void btn_OKClick();

private:
    std::unique_ptr<ShellServices> ownShell_;
    ShellServices* shell_ = nullptr;
    UserPrompts* prompts_ = nullptr;
    QString folderFile_;
};

// What the default-folder label shows before a folder was chosen.
inline constexpr const char* kDefaultFolderPlaceholder = "默认文件夹";
inline constexpr const char* kChooseFolderCaption = "选择要存放条码的文件夹";

} // namespace bc
