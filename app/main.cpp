// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// zzh-gui: the desktop program. It finds "wincon.dll" and "chinaword.txt" in the data folders, in
// the order zzh uses too (its own folder first), and opens the main window.

#include <QApplication>

#include "app/main_window.h"
#include "app/svg_icon.h"
#include "data/data_location.h"
#include "engine/table_loading.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QApplication::setWindowIcon(svg_icon(app_icon_resource));
  const auto folders = zzh::data_folders(zzh::program_folder(), zzh::data_environment::current());

  main_window window;
  if (!window.start(zzh::data_files::found_in(folders))) return 1;
  return QApplication::exec();
}
