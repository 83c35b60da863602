// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// What the Qt tests of the windows share: packing a fixture table, answering the real message boxes
// as a user would, and a double-click as the window system delivers it.
#pragma once

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QMessageBox>
#include <QPoint>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <QtTest>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "data/decode_container.h"
#include "engine/table_loading.h"
#include "tests/support/temp_dir.h"

namespace zzh::test {

/// The container "wincon.dll" that carries the plain author number table `plain`.
inline QByteArray container(std::u16string_view plain) {
  const std::string bytes = zzh::build_container(plain, u"decoy text");
  return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

/// A fresh temporary folder made the current folder, as the program's own folder is at start-up;
/// the previous current folder comes back and the folder is removed when this goes.
class current_temp_folder {
 public:
  current_temp_folder() : m_previous(QDir::currentPath()) {
    m_ok = !m_dir.path().empty() && QDir::setCurrent(QString::fromStdString(m_dir.path().string()));
  }
  ~current_temp_folder() { QDir::setCurrent(m_previous); }
  bool ok() const { return m_ok; }

 private:
  temp_dir m_dir;
  QString m_previous;
  bool m_ok = false;
};

/// The data files of the current folder, as the window's tests lay them out.
inline zzh::data_files current_data_files() { return zzh::data_files::in(std::filesystem::current_path()); }

/// Answers each modal message box as it appears: records "icon|title|text" and presses its OK
/// button (noting a box that offers anything else).
class box_answerer {
 public:
  box_answerer() {
    QObject::connect(&m_timer, &QTimer::timeout, [this] { answer(); });
    m_timer.start(10);
  }
  QStringList seen;

 private:
  void answer() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible()) return;
    static const std::map<QMessageBox::Icon, QString> icon_names = {{QMessageBox::Critical, "stop"},
                                                                    {QMessageBox::Warning, "exclamation"},
                                                                    {QMessageBox::Information, "information"},
                                                                    {QMessageBox::Question, "question"},
                                                                    {QMessageBox::NoIcon, "none"}};
    seen << icon_names.at(box->icon()) + '|' + box->windowTitle() + '|' + box->text();
    QAbstractButton* ok = box->button(QMessageBox::Ok);
    if (!ok || box->buttons().size() != 1) seen << "a box without one single OK button";
    if (ok) {
      ok->click();
    } else {
      box->done(0);
    }
  }
  QTimer m_timer;
};

/// A double-click as the window system delivers it: press, release, press, double-click, release.
/// (QTest::mouseDClick on a widget sends the double-click event alone.)
inline void double_click(QWidget* widget, QPoint pos) {
  QTest::mouseClick(widget, Qt::LeftButton, {}, pos);
  QTest::mousePress(widget, Qt::LeftButton, {}, pos, 1);
  QTest::mouseDClick(widget, Qt::LeftButton, {}, pos, 1);
  QTest::mouseRelease(widget, Qt::LeftButton, {}, pos, 1);
}

}  // namespace zzh::test
