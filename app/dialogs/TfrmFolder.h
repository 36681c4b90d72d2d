#pragma once
// Where a batch of image files goes: asked for at every run, or a stored
// default folder. The batch run reads the two values from this dialog's
// controls at its start, so a change acts at once; the OK button also stores
// them in the side file folder.dll.

#include <QDialog>
#include <functional>

class QLabel;
class QPushButton;

namespace bc {

class RadioGroup;

class TfrmFolder : public QDialog {
    Q_OBJECT

public:
    // Shows a folder chooser with the given caption and returns the chosen
    // folder, or an empty text when the user cancels.
    using FolderChooser = std::function<QString(const QString& caption)>;

    // `folderFile` is folder.dll's path; the setting is read from it here.
    explicit TfrmFolder(QWidget* parent = nullptr, QString folderFile = {});

    // Shows why folder.dll could not be written (the dialog then stays open).
    void setErrorReporter(std::function<void(const QString&)> report) { reportError_ = std::move(report); }

    // Replaces the chooser (a Qt folder dialog unless told otherwise).
    void setFolderChooser(FolderChooser chooser) { chooseFolder_ = std::move(chooser); }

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
    FolderChooser chooseFolder_;
    std::function<void(const QString&)> reportError_;
    QString folderFile_;
};

// What the default-folder label shows before a folder was chosen.
inline constexpr const char* kDefaultFolderPlaceholder = "默认文件夹";
inline constexpr const char* kChooseFolderCaption = "选择要存放条码的文件夹";

} // namespace bc
