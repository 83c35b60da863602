// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// reading_chooser, the pronunciation chooser: a small modal dialog in which the cataloguer picks
// the reading of a polyphonic surname (多音字). The engine opens it through its chooser seam with its
// question (the surname, its readings and the usual one) and goes on with the reading handed back.
// Enter and Esc both press the one button, so the dialog always answers.
// The dialog draws its own title bar, with the title alone: window managers such as openbox put a
// window menu, minimise, maximise and close buttons on every title bar they draw, whatever the
// window asks for, and those buttons squeeze the title so that the surname is cut off.
#pragma once

#include <QDialog>
#include <memory>
#include <string>

#include "engine/pinyin_chooser.h"

class QEvent;
class QKeyEvent;
class QPaintEvent;

namespace Ui {
class reading_chooser;
}

class reading_chooser : public QDialog {
  Q_OBJECT

 public:
  /// Lists the question's readings in the given order with its usual reading selected (the first
  /// when that is past the list), and titles the dialog "为多音字“<surname>”选择读音" (an empty
  /// reading is an item too).
  explicit reading_chooser(const zzh::reading_question& question, QWidget* parent = nullptr);
  ~reading_chooser() override;

  /// The reading handed back, exactly as listed: the item selected when the button was pressed, the
  /// empty text when none was selected or when the window system closed the dialog.
  const std::u16string& chosen() const { return m_chosen; }

  /// Opens the dialog modally on `question` and returns chosen() once it has closed.
  static std::u16string choose(const zzh::reading_question& question, QWidget* parent);

  /// A close by the window system (Alt+F4 and the like): no choice, the empty text.
  void reject() override;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void select_reading();

  std::unique_ptr<Ui::reading_chooser> ui;
  std::u16string m_chosen;
};
