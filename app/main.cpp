// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// zzh-gui: the desktop program. It makes its own folder the current directory, where
// "wincon.dll" and "chinaword.txt" are installed, and opens the main window.

#include <QApplication>
#include <QDir>

#include "app/svg_icon.h"
#include "app/w_authornumber_get.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QApplication::setWindowIcon(svg_icon(app_icon_resource));
  QDir::setCurrent(QCoreApplication::applicationDirPath());

  w_authornumber_get window;
  if (!window.start()) return 1;
  return QApplication::exec();
}
