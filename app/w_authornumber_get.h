// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// w_authornumber_get, the program's main window. Its start-up decodes the scrambled author number
// table "wincon.dll" and loads the two reference tables from the current directory (the program's
// own folder); each request hands the typed name to zzh::guf_get_zzh and shows the author number
// and the process text, indented line by line; the copy button puts the number on the clipboard.
// The window owns both tables until it closes and never writes a file of its own.
#pragma once

#include <QWidget>
#include <memory>

#include "data/reference_table.h"

class QCloseEvent;

namespace Ui {
class w_authornumber_get;
}

class w_authornumber_get : public QWidget {
  Q_OBJECT

 public:
  explicit w_authornumber_get(QWidget* parent = nullptr);
  ~w_authornumber_get() override;

  /// Runs the start-up sequence in the current directory, showing its modal message boxes one after
  /// the other, and then shows the window centred, with the focus in the name entry. Returns false
  /// when "wincon.dll" is missing: the window is closed after its box and no table is created.
  /// Otherwise the window is ready, also with empty tables, and "temprundata.dll" has been deleted.
  bool start();

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void compute();
  void copy_number();
  void open_guide(const QString& as_link);

  std::unique_ptr<Ui::w_authornumber_get> ui;
  // The pronunciation dictionary (d_chinaword) and the author number table (dw_zzhmb_sele); both
  // exist from start-up to close.
  std::unique_ptr<zzh::reference_table> mlds_pyk;
  std::unique_ptr<zzh::reference_table> mlds_zzhmk;
};
