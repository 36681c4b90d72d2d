#pragma once
// File dialogs are described with the Windows filter notation the program
// was designed with ("PNG|*.PNG", "设置文件|*.mdb"): description and pattern
// pairs separated by '|', patterns separated by ';'. Qt wants
// "PNG (*.PNG *.png)" entries separated by ";;".

#include <QString>

namespace bc {

// Maps a Windows filter to Qt's notation. Each pattern with letters is given
// in both cases as well: file names here are case-sensitive and so are the
// desktop's own file dialogs, where "*.PNG" alone would hide the "label.png"
// that the program itself writes.
// A description without a pattern filters by "*"; an empty filter stays empty.
QString qtFileFilter(const QString& windowsFilter);

} // namespace bc
