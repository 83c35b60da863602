// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// main_window, the program's main window. Its start-up loads the two reference tables through
// the core's zzh::load_tables (the scrambled author number table "wincon.dll" is decoded in memory,
// no file written anywhere); each request numbers the typed name through a
// zzh::session and shows the author number and the process text, indented line by line; the copy
// button puts the number on the clipboard. The window holds the tables until it closes and never
// writes a file of its own.
#pragma once

#include <QWidget>
#include <memory>

#include "engine/session.h"
#include "engine/table_loading.h"

class QCloseEvent;
class QMoveEvent;
class QShowEvent;

namespace Ui {
class main_window;
}

class main_window : public QWidget {
  Q_OBJECT

 public:
  explicit main_window(QWidget* parent = nullptr);
  ~main_window() override;

  /// Runs the start-up sequence on files (the container and the dictionary), showing its modal
  /// message boxes one after the other, and then shows the window centred, with the focus in the
  /// name entry. Returns false when the container is missing: the window is closed after its box and
  /// no table is loaded. Otherwise the window is ready, also with empty tables, and no file was left.
  bool start(const zzh::data_files& files);

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void moveEvent(QMoveEvent* event) override;

 private:
  void compute();
  void copy_number();
  void open_guide(const QString& link);
  void fit_outer_size();

  std::unique_ptr<Ui::main_window> ui;
  // The window's outer size, frame and title bar included, as the layout gives it.
  QSize m_outer_size;
  // The pronunciation dictionary and the author number table, loaded at start-up and held until
  // close, with the numbering state of this window's requests.
  std::unique_ptr<zzh::session> m_session;
};
