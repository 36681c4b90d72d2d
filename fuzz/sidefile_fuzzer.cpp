// The side files beside the executable: color.dll and folder.dll.
#include "ColorFile.h"
#include "FolderFile.h"
#include "FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = fuzz::writeInput(data, size, ".dll");
    const bc::BarColor color = bc::loadBarColor(path);
    // Whatever the bytes, each color part must come back within 0 to 255, or the run traps.
    for (int part : {color.red, color.green, color.blue})
        if (part < 0 || part > 255)
            __builtin_trap();
    bc::FolderSetting setting;
    QString error;
    bc::readFolderFile(path, &setting, &error);
    // The same file is read as a folder setting: whatever that returns, option must end as 0 or 1.
    if (setting.option != 0 && setting.option != 1)
        __builtin_trap();
    return 0;
}
