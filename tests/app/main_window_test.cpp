// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// The main window driven through its real widgets (its start-up is startup_matrix_test's): requests,
// focus and selection, the name limit, the copy button, a polyphonic surname answered in the
// chooser, the outer size within a frame and the guide link when no browser opens it. Every case
// runs in a fresh temp folder holding tiny tables written here.

#include "app/main_window.h"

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
#include "app/reading_chooser.h"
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

// Author number table in ascending reading: word, reading, segment, stored_number, subdivision_table.
// stored_number stores the main number plus subdivision_table, the reading's length and the codes of its
// first and second-to-last letters: 曾 ceng2 80 -> 80+0+5+99+103 = 287; 曾 zeng1 170 -> 400; 张 zhang1 156 ->
// 156+0+6+122+103 = 387.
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

// The process text as process_text holds it: each line indented by two ideographic spaces; the CR LF that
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

class main_window_test : public QObject {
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
  std::unique_ptr<main_window> ready_window();

  std::unique_ptr<zzh::test::current_temp_folder> m_folder;
};

void main_window_test::init() {
  m_folder = std::make_unique<zzh::test::current_temp_folder>();
  QVERIFY(m_folder->ok());
}

void main_window_test::cleanup() { m_folder.reset(); }

std::unique_ptr<main_window> main_window_test::ready_window() {
  write_file("wincon.dll", container(author_table));
  write_file("chinaword.txt", dictionary);
  auto window = std::make_unique<main_window>();
  box_answerer boxes;
  if (!window->start(zzh::test::current_data_files()) || !boxes.seen.isEmpty()) return nullptr;
  window->activateWindow();
  if (!QTest::qWaitForWindowActive(window.get())) return nullptr;
  return window;
}

void main_window_test::request_data() {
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
  QTest::newRow("Enter in name_field") << "张三"
                                       << "enter"
                                       << "Z156" << zhang_san;
  QTest::newRow("keypad Enter in name_field") << "张三"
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

void main_window_test::request() {
  QFETCH(QString, name);
  QFETCH(QString, press);
  QFETCH(QString, number);
  QFETCH(QString, process);

  const auto window = ready_window();
  QVERIFY(window);
  auto* name_field = window->findChild<QLineEdit*>("name_field");
  auto* number_field = window->findChild<QLineEdit*>("number_field");
  auto* process_text = window->findChild<QPlainTextEdit*>("process_text");
  QTRY_VERIFY(name_field->hasFocus());
  commit_text(name_field, name);
  QCOMPARE(name_field->text(), name);

  if (press == "click") {
    QTest::mouseClick(window->findChild<QPushButton*>("number_button"), Qt::LeftButton);
  } else if (press == "enter") {
    QTest::keyClick(name_field, Qt::Key_Return);
  } else if (press == "keypad enter") {
    QTest::keyClick(name_field, Qt::Key_Enter, Qt::KeypadModifier);
  } else if (press == "alt+s") {
    QTest::keyClick(name_field, Qt::Key_S, Qt::AltModifier);
  }
  // The mnemonic presses the button the animated way, a moment later.
  QTRY_COMPARE(process_text->toPlainText(), process);
  QCOMPARE(number_field->text(), number);
  // Ready for the next name: the focus is back in name_field with the whole name selected.
  QTRY_VERIFY(name_field->hasFocus());
  QCOMPARE(name_field->selectedText(), name);
}

void main_window_test::focus_selects_all_data() {
  QTest::addColumn<QString>("field");
  QTest::addColumn<QString>("how");

  QTest::newRow("number_field by mouse") << "number_field"
                                         << "mouse";
  QTest::newRow("name_field by mouse") << "name_field"
                                       << "mouse";
  QTest::newRow("number_field by Tab from number_button") << "number_field"
                                                          << "tab";
  QTest::newRow("number_field by Alt+Z") << "number_field"
                                         << "alt+z";
  QTest::newRow("name_field by Alt+N") << "name_field"
                                       << "alt+n";
}

void main_window_test::focus_selects_all() {
  QFETCH(QString, field);
  QFETCH(QString, how);

  const auto window = ready_window();
  QVERIFY(window);
  auto* name_field = window->findChild<QLineEdit*>("name_field");
  commit_text(name_field, "张三");
  QTest::keyClick(name_field, Qt::Key_Return);
  auto* target = window->findChild<QLineEdit*>(field);
  QVERIFY(!target->text().isEmpty());
  // Start from elsewhere, with no selection left in the target.
  auto* number_button = window->findChild<QPushButton*>("number_button");
  number_button->setFocus();
  target->deselect();
  QTRY_VERIFY(number_button->hasFocus());

  if (how == "mouse") {
    QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(4, target->height() / 2));
  } else if (how == "tab") {
    QTest::keyClick(number_button, Qt::Key_Tab);
  } else if (how == "alt+z") {
    QTest::keyClick(number_button, Qt::Key_Z, Qt::AltModifier);
  } else if (how == "alt+n") {
    QTest::keyClick(number_button, Qt::Key_N, Qt::AltModifier);
  }
  QTRY_VERIFY(target->hasFocus());
  QTRY_COMPARE(target->selectedText(), target->text());
}

void main_window_test::name_limit_data() {
  QTest::addColumn<QString>("input");
  QTest::addColumn<bool>("by_keys");

  QTest::newRow("101 letters typed") << QString(101, 'a') << true;
  QTest::newRow("101 Chinese characters committed") << QString(101, QChar(0x5F20)) << false;
}

void main_window_test::name_limit() {
  QFETCH(QString, input);
  QFETCH(bool, by_keys);

  const auto window = ready_window();
  QVERIFY(window);
  auto* name_field = window->findChild<QLineEdit*>("name_field");
  if (by_keys) {
    QTest::keyClicks(name_field, input);
  } else {
    commit_text(name_field, input);
  }
  QCOMPARE(name_field->text(), input.left(100));
}

void main_window_test::copy_button_data() {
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

void main_window_test::copy_button() {
  QFETCH(QString, name);
  QFETCH(QString, typed_into_number);
  QFETCH(QString, clipboard);

  const auto window = ready_window();
  QVERIFY(window);
  QGuiApplication::clipboard()->setText("left from before");
  auto* name_field = window->findChild<QLineEdit*>("name_field");
  auto* number_field = window->findChild<QLineEdit*>("number_field");
  auto* copy_button = window->findChild<QToolButton*>("copy_button");
  QCOMPARE(copy_button->toolTip(), "拷贝著者号");
  if (!name.isEmpty()) {
    commit_text(name_field, name);
    QTest::keyClick(name_field, Qt::Key_Return);
  }
  if (!typed_into_number.isEmpty()) {
    QTest::mouseClick(number_field, Qt::LeftButton, {}, QPoint(4, number_field->height() / 2));
    QTRY_COMPARE(number_field->selectedText(), number_field->text());
    QTest::keyClicks(number_field, typed_into_number);
  }
  const QString before_number = number_field->text();
  const QString before_process = window->findChild<QPlainTextEdit*>("process_text")->toPlainText();

  QTest::mouseClick(copy_button, Qt::LeftButton);
  QCOMPARE(QGuiApplication::clipboard()->text(), clipboard);
  QCOMPARE(number_field->text(), before_number);
  QCOMPARE(window->findChild<QPlainTextEdit*>("process_text")->toPlainText(), before_process);
}

void main_window_test::polyphonic_surname_data() {
  QTest::addColumn<QString>("answer");
  QTest::addColumn<QString>("number");
  QTest::addColumn<QString>("choice_line");
  QTest::addColumn<QString>("usual_readings");  // usual_readings.txt beside the tables ("": none)
  QTest::addColumn<QString>("preselected");

  // The table lists 曾 as ceng2 first, then zeng1.
  QTest::newRow("Enter keeps the first reading")
      << "enter"
      << "C080"
      << "判断指定的\"曾\"是否为多音字或词，结果发现是多音字或词,并选择读音！"
      << ""
      << "ceng2";
  QTest::newRow("double-click on zeng1")
      << "double-click"
      << "Z170"
      << "判断指定的\"曾\"是否为多音字或词，结果发现是多音字或词,并选择读音！"
      << ""
      << "ceng2";
  QTest::newRow("closed by the window system")
      << "close"
      << "C080"
      << "判断指定的\"曾\"是否为多音字或词，结果发现是多音字或词,并选择默认读音！"
      << ""
      << "ceng2";
  QTest::newRow("minimised with the main window, then Enter")
      << "minimise"
      << "C080"
      << "判断指定的\"曾\"是否为多音字或词，结果发现是多音字或词,并选择读音！"
      << ""
      << "ceng2";
  // With the usual readings, the chooser still lists the table's order but preselects the usual
  // reading: Enter takes it, and so does a close without an answer.
  QTest::newRow("Enter takes the usual reading")
      << "enter"
      << "Z170"
      << "判断指定的\"曾\"是否为多音字或词，结果发现是多音字或词,并选择读音！"
      << "曾=zeng1"
      << "zeng1";
  QTest::newRow("closed: the usual reading by default")
      << "close"
      << "Z170"
      << "判断指定的\"曾\"是否为多音字或词，结果发现是多音字或词,并选择默认读音！"
      << "曾=zeng1"
      << "zeng1";
}

void main_window_test::polyphonic_surname() {
  QFETCH(QString, answer);
  QFETCH(QString, number);
  QFETCH(QString, choice_line);
  QFETCH(QString, usual_readings);
  QFETCH(QString, preselected);

  if (!usual_readings.isEmpty()) write_file("usual_readings.txt", usual_readings.toUtf8());
  const auto window = ready_window();
  QVERIFY(window);
  auto* name_field = window->findChild<QLineEdit*>("name_field");
  commit_text(name_field, "曾三");

  QString title;
  QStringList items;
  QString selected;
  bool restored = true;
  QTimer poll;
  connect(&poll, &QTimer::timeout, this, [&] {
    auto* dialog = qobject_cast<reading_chooser*>(QApplication::activeModalWidget());
    if (!dialog || !dialog->isVisible() || !title.isEmpty()) return;
    title = dialog->windowTitle();
    auto* list = dialog->findChild<QListWidget*>("reading_list");
    for (int row = 0; row < list->count(); ++row) items << list->item(row)->text();
    selected = list->currentItem() ? list->currentItem()->text() : QString();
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
  QTest::keyClick(name_field, Qt::Key_Return);
  poll.stop();
  QVERIFY2(restored, "the minimised chooser or main window stayed hidden");

  QCOMPARE(title, "为多音字“曾”选择读音");
  QCOMPARE(items, (QStringList{"ceng2", "zeng1"}));
  QCOMPARE(selected, preselected);
  QCOMPARE(window->findChild<QLineEdit*>("number_field")->text(), number);
  QVERIFY2(window->findChild<QPlainTextEdit*>("process_text")->toPlainText().contains(choice_line),
           qPrintable(window->findChild<QPlainTextEdit*>("process_text")->toPlainText()));
}

void main_window_test::outer_size() {
  const auto window = ready_window();
  QVERIFY(window);
  // The offscreen platform frames a window as a window manager does, a few pixels on each side.
  QTRY_COMPARE(window->frameGeometry().size(), QSize(650, 455));
  QVERIFY2(window->size() != QSize(650, 455), "the offscreen platform drew no frame");
  // The client area shrank by the frame alone: every control still lies inside it.
  for (const QWidget* control : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    QVERIFY2(window->rect().contains(control->geometry()), qPrintable(control->objectName()));
}

void main_window_test::guide_link_data() {
  QTest::addColumn<QString>("link");
  QTest::addColumn<bool>("browser");
  QTest::addColumn<QString>("box");  // empty: no box

  const QString folder = QDir::toNativeSeparators(QCoreApplication::applicationDirPath()) + QDir::separator();
  QTest::newRow("opened in the browser") << "zzh-guide.html" << true << "";
  QTest::newRow("no browser") << "zzh-guide.html" << false
                              << "exclamation|警告|无法打开使用说明，请用浏览器打开这个文件：\n" + folder +
                                     "zzh-guide.html";
  // A missing guide: the box names every folder where it was looked for, one a line.
  QString missing = "exclamation|警告|没有找到使用说明 missing-guide.html，它应在以下文件夹之一：";
  for (const auto& searched : zzh::data_folders(zzh::program_folder(), zzh::data_environment::current()))
    missing += '\n' + QDir::toNativeSeparators(to_qstring(zzh::u16_of_path(searched)));
  QTest::newRow("guide missing") << "missing-guide.html" << true << missing;
}

void main_window_test::guide_link() {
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
  emit window->findChild<QLabel*>("guide_link")->linkActivated(link);
  QCOMPARE(boxes.seen, box.isEmpty() ? QStringList{} : QStringList{box});
  const QList<QUrl> opened{
      QUrl::fromLocalFile(QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(link))};
  QCOMPARE(browser_stand_in.urls, box.isEmpty() ? opened : QList<QUrl>{});
}

QTEST_MAIN(main_window_test)
#include "main_window_test.moc"
