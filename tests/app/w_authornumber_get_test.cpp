// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// The main window driven through its real widgets (its start-up is startup_matrix_test's): requests,
// focus and selection, the name limit, the copy button, a polyphonic surname answered in the
// chooser, the outer size within a frame and the guide link when no browser opens it. Every case
// runs in a fresh temp folder holding tiny tables written here.

#include "app/w_authornumber_get.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QtTest>
#include <map>
#include <memory>

#include "app/qt_text.h"
#include "app/w_authorpinyin_sele.h"
#include "data/data_location.h"
#include "data/decode_container.h"
#include "tests/app/app_test_support.h"
#include "util/text_utils.h"

namespace {

using zzh::test::box_answerer;
using zzh::test::container;
using zzh::test::double_click;

// Pronunciation dictionary: order, character, reading.
constexpr char dictionary[] = "1\t三\tsan1\n2\t张\tzhang1\n3\t曾\tzeng1\n";

// Author number table in ascending reading: word, reading, segment, stored_number, subdivision_table. stored_number stores the main number
// plus subdivision_table, the reading's length and the codes of its first and second-to-last letters:
// 曾 ceng2 80 -> 80+0+5+99+103 = 287; 曾 zeng1 170 -> 400; 张 zhang1 156 -> 156+0+6+122+103 = 387.
constexpr char16_t author_table[] = u"曾\tceng2\tA\t287\t0\n曾\tzeng1\tA\t400\t0\n张\tzhang1\tA\t387\t0\n";

void write_file(const QString& name, const QByteArray& bytes) {
  QFile file(name);
  QVERIFY(file.open(QIODevice::WriteOnly));
  QCOMPARE(file.write(bytes), bytes.size());
}

// How a user types Chinese: the input method commits the text.
void commit_text(QWidget* widget, const QString& text) {
  QInputMethodEvent event;
  event.setCommitString(text);
  QApplication::sendEvent(widget, &event);
}

const QString prep_line =
    QStringLiteral("将阿拉伯数字转换成中文汉字，按规则替换专号词,并去除里面的所有非汉字,结果为：“%1”！");

// The process text as mle_1 holds it: each line indented by two ideographic spaces; the CR LF that
// ends a line is one paragraph break in the text widget, so the text reads back with "\n".
QString shown(const QStringList& lines) { return "\u3000\u3000" + lines.join("\n\u3000\u3000"); }

// Records the addresses handed to the system's browser.
class url_recorder : public QObject {
  Q_OBJECT

 public slots:
  void open(const QUrl& url) { urls << url; }

 public:
  QList<QUrl> urls;
};

}  // namespace

class w_authornumber_get_test : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();
  void request_data();
  void request();
  void focus_selects_all_data();
  void focus_selects_all();
  void name_limit_data();
  void name_limit();
  void copy_button_data();
  void copy_button();
  void polyphonic_surname_data();
  void polyphonic_surname();
  void outer_size();
  void guide_link_data();
  void guide_link();

 private:
  // A ready window on the fixture tables, active, with no box expected.
  std::unique_ptr<w_authornumber_get> ready_window();

  std::unique_ptr<zzh::test::current_temp_folder> m_folder;
};

void w_authornumber_get_test::init() {
  m_folder = std::make_unique<zzh::test::current_temp_folder>();
  QVERIFY(m_folder->ok());
}

void w_authornumber_get_test::cleanup() { m_folder.reset(); }

std::unique_ptr<w_authornumber_get> w_authornumber_get_test::ready_window() {
  write_file("wincon.dll", container(author_table));
  write_file("chinaword.txt", dictionary);
  auto window = std::make_unique<w_authornumber_get>();
  box_answerer boxes;
  if (!window->start(zzh::test::current_data_files()) || !boxes.seen.isEmpty()) return nullptr;
  window->activateWindow();
  if (!QTest::qWaitForWindowActive(window.get())) return nullptr;
  return window;
}

void w_authornumber_get_test::request_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("press");
  QTest::addColumn<QString>("number");
  QTest::addColumn<QString>("process");

  const QString zhang_san = shown({
      prep_line.arg("张三"),
      "直接对“张三”进行检索，结果没有命中！",
      "把“张三”分为“张”和“三”两部分进行检索，结果命中！",
      "指定的第一部分\"张\"首汉字读音为“zhang1”！",
      "指定的第二部分\"三\"首汉字拼音为“SAN”！",
      "指定的拼音\"SAN\"在分段“A”之中,并且当前分段最大，所以分段更新为“A”；",
      "根据指定的段“A”和第一部分汉字进行检索，发现对应的姓氏著者号主号码为“Z156”！",
      "对应的姓氏著者号主号码“Z156”没有复分表，所以最终著者号就是著者号主号码，为“Z156”！",
      "",
  });
  QTest::newRow("click") << "张三"
                         << "click"
                         << "Z156" << zhang_san;
  QTest::newRow("Enter in sle_1") << "张三"
                                  << "enter"
                                  << "Z156" << zhang_san;
  QTest::newRow("keypad Enter in sle_1") << "张三"
                                         << "keypad enter"
                                         << "Z156" << zhang_san;
  QTest::newRow("Alt+S") << "张三"
                         << "alt+s"
                         << "Z156" << zhang_san;
  QTest::newRow("empty name goes to the engine") << ""
                                                 << "enter"
                                                 << "" << shown({prep_line.arg(""), ""});
  QTest::newRow("name kept as typed, with spaces and letters") << " 张三 abc"
                                                               << "enter"
                                                               << "Z156" << zhang_san;
}

void w_authornumber_get_test::request() {
  QFETCH(QString, name);
  QFETCH(QString, press);
  QFETCH(QString, number);
  QFETCH(QString, process);

  const auto window = ready_window();
  QVERIFY(window);
  auto* sle_1 = window->findChild<QLineEdit*>("sle_1");
  auto* sle_2 = window->findChild<QLineEdit*>("sle_2");
  auto* mle_1 = window->findChild<QPlainTextEdit*>("mle_1");
  QTRY_VERIFY(sle_1->hasFocus());
  commit_text(sle_1, name);
  QCOMPARE(sle_1->text(), name);

  if (press == "click") {
    QTest::mouseClick(window->findChild<QPushButton*>("cb_1"), Qt::LeftButton);
  } else if (press == "enter") {
    QTest::keyClick(sle_1, Qt::Key_Return);
  } else if (press == "keypad enter") {
    QTest::keyClick(sle_1, Qt::Key_Enter, Qt::KeypadModifier);
  } else if (press == "alt+s") {
    QTest::keyClick(sle_1, Qt::Key_S, Qt::AltModifier);
  }
  // The mnemonic presses the button the animated way, a moment later.
  QTRY_COMPARE(mle_1->toPlainText(), process);
  QCOMPARE(sle_2->text(), number);
  // Ready for the next name: the focus is back in sle_1 with the whole name selected.
  QTRY_VERIFY(sle_1->hasFocus());
  QCOMPARE(sle_1->selectedText(), name);
}

void w_authornumber_get_test::focus_selects_all_data() {
  QTest::addColumn<QString>("field");
  QTest::addColumn<QString>("how");

  QTest::newRow("sle_2 by mouse") << "sle_2"
                                  << "mouse";
  QTest::newRow("sle_1 by mouse") << "sle_1"
                                  << "mouse";
  QTest::newRow("sle_2 by Tab from cb_1") << "sle_2"
                                          << "tab";
  QTest::newRow("sle_2 by Alt+Z") << "sle_2"
                                  << "alt+z";
  QTest::newRow("sle_1 by Alt+N") << "sle_1"
                                  << "alt+n";
}

void w_authornumber_get_test::focus_selects_all() {
  QFETCH(QString, field);
  QFETCH(QString, how);

  const auto window = ready_window();
  QVERIFY(window);
  auto* sle_1 = window->findChild<QLineEdit*>("sle_1");
  commit_text(sle_1, "张三");
  QTest::keyClick(sle_1, Qt::Key_Return);
  auto* target = window->findChild<QLineEdit*>(field);
  QVERIFY(!target->text().isEmpty());
  // Start from elsewhere, with no selection left in the target.
  auto* cb_1 = window->findChild<QPushButton*>("cb_1");
  cb_1->setFocus();
  target->deselect();
  QTRY_VERIFY(cb_1->hasFocus());

  if (how == "mouse") {
    QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(4, target->height() / 2));
  } else if (how == "tab") {
    QTest::keyClick(cb_1, Qt::Key_Tab);
  } else if (how == "alt+z") {
    QTest::keyClick(cb_1, Qt::Key_Z, Qt::AltModifier);
  } else if (how == "alt+n") {
    QTest::keyClick(cb_1, Qt::Key_N, Qt::AltModifier);
  }
  QTRY_VERIFY(target->hasFocus());
  QTRY_COMPARE(target->selectedText(), target->text());
}

void w_authornumber_get_test::name_limit_data() {
  QTest::addColumn<QString>("input");
  QTest::addColumn<bool>("by_keys");

  QTest::newRow("101 letters typed") << QString(101, 'a') << true;
  QTest::newRow("101 Chinese characters committed") << QString(101, QChar(0x5F20)) << false;
}

void w_authornumber_get_test::name_limit() {
  QFETCH(QString, input);
  QFETCH(bool, by_keys);

  const auto window = ready_window();
  QVERIFY(window);
  auto* sle_1 = window->findChild<QLineEdit*>("sle_1");
  if (by_keys) {
    QTest::keyClicks(sle_1, input);
  } else {
    commit_text(sle_1, input);
  }
  QCOMPARE(sle_1->text(), input.left(100));
}

void w_authornumber_get_test::copy_button_data() {
  QTest::addColumn<QString>("name");  // empty: no request before the copy
  QTest::addColumn<QString>("typed_into_number");
  QTest::addColumn<QString>("clipboard");

  QTest::newRow("empty number field") << ""
                                      << ""
                                      << "";
  QTest::newRow("after a request") << "张三"
                                   << ""
                                   << "Z156";
  QTest::newRow("after the user edited the number") << "张三"
                                                    << "Z156a"
                                                    << "Z156a";
}

void w_authornumber_get_test::copy_button() {
  QFETCH(QString, name);
  QFETCH(QString, typed_into_number);
  QFETCH(QString, clipboard);

  const auto window = ready_window();
  QVERIFY(window);
  QGuiApplication::clipboard()->setText("left from before");
  auto* sle_1 = window->findChild<QLineEdit*>("sle_1");
  auto* sle_2 = window->findChild<QLineEdit*>("sle_2");
  auto* pb_1 = window->findChild<QToolButton*>("pb_1");
  QCOMPARE(pb_1->toolTip(), "拷贝著者号");
  if (!name.isEmpty()) {
    commit_text(sle_1, name);
    QTest::keyClick(sle_1, Qt::Key_Return);
  }
  if (!typed_into_number.isEmpty()) {
    QTest::mouseClick(sle_2, Qt::LeftButton, {}, QPoint(4, sle_2->height() / 2));
    QTRY_COMPARE(sle_2->selectedText(), sle_2->text());
    QTest::keyClicks(sle_2, typed_into_number);
  }
  const QString before_number = sle_2->text();
  const QString before_process = window->findChild<QPlainTextEdit*>("mle_1")->toPlainText();

  QTest::mouseClick(pb_1, Qt::LeftButton);
  QCOMPARE(QGuiApplication::clipboard()->text(), clipboard);
  QCOMPARE(sle_2->text(), before_number);
  QCOMPARE(window->findChild<QPlainTextEdit*>("mle_1")->toPlainText(), before_process);
}

void w_authornumber_get_test::polyphonic_surname_data() {
  QTest::addColumn<QString>("answer");
  QTest::addColumn<QString>("number");
  QTest::addColumn<QString>("choice_line");

  // The table lists 曾 as ceng2 first, then zeng1.
  QTest::newRow("Enter keeps the first reading")
      << "enter"
      << "C080"
      << "判断指定的\"曾\"是否为多音字或词，结果发现是多音字或词,并选择读音！";
  QTest::newRow("double-click on zeng1")
      << "double-click"
      << "Z170"
      << "判断指定的\"曾\"是否为多音字或词，结果发现是多音字或词,并选择读音！";
  QTest::newRow("closed by the window system")
      << "close"
      << "C080"
      << "判断指定的\"曾\"是否为多音字或词，结果发现是多音字或词,并选择默认读音！";
  QTest::newRow("minimised with the main window, then Enter")
      << "minimise"
      << "C080"
      << "判断指定的\"曾\"是否为多音字或词，结果发现是多音字或词,并选择读音！";
}

void w_authornumber_get_test::polyphonic_surname() {
  QFETCH(QString, answer);
  QFETCH(QString, number);
  QFETCH(QString, choice_line);

  const auto window = ready_window();
  QVERIFY(window);
  auto* sle_1 = window->findChild<QLineEdit*>("sle_1");
  commit_text(sle_1, "曾三");

  QString title;
  QStringList items;
  bool restored = true;
  QTimer poll;
  connect(&poll, &QTimer::timeout, this, [&] {
    auto* dialog = qobject_cast<w_authorpinyin_sele*>(QApplication::activeModalWidget());
    if (!dialog || !dialog->isVisible() || !title.isEmpty()) return;
    title = dialog->windowTitle();
    auto* list = dialog->findChild<QListWidget*>("lb_1");
    for (int row = 0; row < list->count(); ++row) items << list->item(row)->text();
    if (answer == "enter") {
      QTest::keyClick(list, Qt::Key_Return);
    } else if (answer == "double-click") {
      double_click(list->viewport(), list->visualItemRect(list->item(1)).center());
    } else if (answer == "minimise") {
      // As openbox minimises a modal dialog: together with the window it belongs to. Neither may
      // stay hidden, or the modal dialog could not be answered.
      window->setWindowState(Qt::WindowMinimized);
      dialog->setWindowState(Qt::WindowMinimized);
      restored = QTest::qWaitFor([&] { return !dialog->isMinimized() && !window->isMinimized(); });
      if (!restored) {
        dialog->close();
        return;
      }
      QTest::keyClick(list, Qt::Key_Return);
    } else {
      dialog->close();
    }
  });
  poll.start(10);
  QTest::keyClick(sle_1, Qt::Key_Return);
  poll.stop();
  QVERIFY2(restored, "the minimised chooser or main window stayed hidden");

  QCOMPARE(title, "为多音字“曾”选择读音");
  QCOMPARE(items, (QStringList{"ceng2", "zeng1"}));
  QCOMPARE(window->findChild<QLineEdit*>("sle_2")->text(), number);
  QVERIFY2(window->findChild<QPlainTextEdit*>("mle_1")->toPlainText().contains(choice_line),
           qPrintable(window->findChild<QPlainTextEdit*>("mle_1")->toPlainText()));
}

void w_authornumber_get_test::outer_size() {
  const auto window = ready_window();
  QVERIFY(window);
  // The offscreen platform frames a window as a window manager does, a few pixels on each side.
  QTRY_COMPARE(window->frameGeometry().size(), QSize(650, 455));
  QVERIFY2(window->size() != QSize(650, 455), "the offscreen platform drew no frame");
  // The client area shrank by the frame alone: every control still lies inside it.
  for (const QWidget* control : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    QVERIFY2(window->rect().contains(control->geometry()), qPrintable(control->objectName()));
}

void w_authornumber_get_test::guide_link_data() {
  QTest::addColumn<QString>("link");
  QTest::addColumn<bool>("browser");
  QTest::addColumn<QString>("box");  // empty: no box

  const QString folder = QDir::toNativeSeparators(QCoreApplication::applicationDirPath()) + QDir::separator();
  QTest::newRow("opened in the browser") << "zzh-guide.html" << true << "";
  QTest::newRow("no browser") << "zzh-guide.html" << false
                              << "exclamation|警告|无法打开使用说明，请用浏览器打开这个文件：\n" + folder + "zzh-guide.html";
  // A missing guide: the box names every folder where it was looked for, one a line.
  QString missing = "exclamation|警告|没有找到使用说明 missing-guide.html，它应在以下文件夹之一：";
  for (const auto& lfolder : zzh::data_folders(zzh::program_folder(), zzh::data_environment::current()))
    missing += '\n' + QDir::toNativeSeparators(to_qstring(zzh::u16_of_path(lfolder)));
  QTest::newRow("guide missing") << "missing-guide.html" << true << missing;
}

void w_authornumber_get_test::guide_link() {
  QFETCH(QString, link);
  QFETCH(bool, browser);
  QFETCH(QString, box);

  const auto window = ready_window();
  QVERIFY(window);
  // The offscreen platform opens no document; a handler for file addresses stands in for a browser.
  url_recorder browser_stand_in;
  if (browser) QDesktopServices::setUrlHandler("file", &browser_stand_in, "open");
  const auto unset = qScopeGuard([] { QDesktopServices::unsetUrlHandler("file"); });

  box_answerer boxes;
  emit window->findChild<QLabel*>("shl_1")->linkActivated(link);
  QCOMPARE(boxes.seen, box.isEmpty() ? QStringList{} : QStringList{box});
  const QList<QUrl> opened{QUrl::fromLocalFile(QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(link))};
  QCOMPARE(browser_stand_in.urls, box.isEmpty() ? opened : QList<QUrl>{});
}

QTEST_MAIN(w_authornumber_get_test)
#include "w_authornumber_get_test.moc"
