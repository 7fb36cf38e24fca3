#pragma once

#include <QString>

// The module that holds everything of lumetra-cli that draws with Qt GUI.
namespace PictureModule {

// Beside the program when it runs from its build folder, otherwise the folder it was installed to.
QString path();

} // namespace PictureModule
