#pragma once
// Qt's own texts in the program's one language. The standard buttons of the
// message boxes ("是", "否", "确定", "取消"), the labels of the open and save
// dialogs, and the reasons Qt gives for a file it could not write come from
// Qt's Chinese catalogue, whatever language the system speaks.

namespace bc {

// Loads Qt's Chinese catalogue (qtbase_zh_CN, from Qt's translations folder)
// into the running application, once. False when the catalogue is not
// installed: Qt's texts then stay in English.
bool installQtChineseTranslation();

} // namespace bc
