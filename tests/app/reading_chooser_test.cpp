// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// The pronunciation chooser, opened modally as the engine opens it and answered through its real
// widgets: keys, mouse and a close by the window system; its own title bar shows the whole title.

#include "app/reading_chooser.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include "app/qt_text.h"
#include "tests/app/app_test_support.h"

namespace {

using zzh::test::double_click;

// The readings of 曾 as the engine lists them.
const QStringList zeng_ceng{"zeng1", "ceng2"};

// The engine's question about `surname` with `readings`, `usual` preselected.
zzh::reading_question question_of(const QString& surname, const QStringList& readings, std::size_t usual = 0) {
  // The usual index is passed on unchecked, so a row can hand the dialog an index beyond its list,
  // such as 5 with two readings.
  zzh::reading_question question{to_u16(surname), {}};
  for (const QString& reading : readings) question.readings.push_back(to_u16(reading));
  question.usual_reading_index = usual;
  return question;
}

// Item texts in row order, empty ones included, so one comparison catches a missing, extra,
// altered or reordered item.
QStringList items_of(const QListWidget* list) {
  QStringList items;
  for (int row = 0; row < list->count(); ++row) items << list->item(row)->text();
  return items;
}

}  // namespace

// Qt Test runs each private slot as a test and feeds it the rows of the slot with the same name
// plus "_data", so the two names must change together.
class reading_chooser_test : public QObject {
  Q_OBJECT

 private slots:
  void listing_data();
  void listing();
  void answer_data();
  void answer();
};

void reading_chooser_test::listing_data() {
  QTest::addColumn<QString>("surname");
  QTest::addColumn<QStringList>("readings");
  QTest::addColumn<QString>("title");
  QTest::addColumn<QStringList>("items");
  // The row expected to be selected at first, or -1 when nothing is selected.
  QTest::addColumn<int>("selected_row");

  const QString zeng_title = QStringLiteral("为多音字“曾”选择读音");
  QTest::newRow("two readings") << QStringLiteral("曾") << zeng_ceng << zeng_title << QStringList{"zeng1", "ceng2"} << 0;
  QTest::newRow("spaces inside a reading kept")
      << QStringLiteral("曾") << QStringList{"zeng 1", " ceng2"} << zeng_title << QStringList{"zeng 1", " ceng2"} << 0;
  QTest::newRow("an empty reading is an item")
      << QStringLiteral("曾") << QStringList{"zeng1", ""} << zeng_title << QStringList{"zeng1", ""} << 0;
  QTest::newRow("one reading") << QStringLiteral("曾") << QStringList{"zeng1"} << zeng_title << QStringList{"zeng1"} << 0;
  // With no readings there is no item to select, so the expected row is -1; the title keeps its
  // quotation marks around nothing.
  QTest::newRow("an empty surname without readings")
      << QString() << QStringList{} << QStringLiteral("为多音字“”选择读音") << QStringList{} << -1;
  QTest::newRow("compound surname") << QStringLiteral("万俟") << QStringList{"mo4qi2", "wan4si4"}
                                    << QStringLiteral("为多音字“万俟”选择读音")
                                    << QStringList{"mo4qi2", "wan4si4"} << 0;
}

void reading_chooser_test::listing() {
  QFETCH(QString, surname);
  QFETCH(QStringList, readings);
  QFETCH(QString, title);
  QFETCH(QStringList, items);
  QFETCH(int, selected_row);

  // The dialog is built but not shown, so the title, items, selection and label width checked
  // below must already be right after construction.
  const reading_chooser dialog(question_of(surname, readings));
  const auto* list = dialog.findChild<QListWidget*>("reading_list");
  QVERIFY(list);
  QCOMPARE(dialog.windowTitle(), title);
  // The title bar is the dialog's own and must show the whole title, surname included.
  const auto* title_bar = dialog.findChild<QLabel*>("title_label");
  QVERIFY(title_bar);
  QCOMPARE(title_bar->text(), title);
  // text() returns the full string even when the label is too narrow to paint it, so the width is
  // measured separately.
  QVERIFY(title_bar->fontMetrics().horizontalAdvance(title) <= title_bar->contentsRect().width());
  QCOMPARE(items_of(list), items);
  // The selection is read rather than the current row, because a list can have a current item that
  // is not selected. The emptiness check keeps front() off an empty list.
  const QList<QListWidgetItem*> selected = list->selectedItems();
  QCOMPARE(selected.isEmpty() ? -1 : list->row(selected.front()), selected_row);
}

void reading_chooser_test::answer_data() {
  QTest::addColumn<QStringList>("readings");
  QTest::addColumn<int>("select_row");  // -1: leave the preselected item selected
  QTest::addColumn<QString>("action");
  QTest::addColumn<QString>("chosen");
  QTest::addColumn<int>("usual");  // the question's usual reading, which the dialog preselects

  QTest::newRow("Enter hands back the first reading") << zeng_ceng << -1 << "enter"
                                                      << "zeng1" << 0;
  QTest::newRow("keypad Enter") << zeng_ceng << 1 << "keypad enter"
                                << "ceng2" << 0;
  // Row 1 is selected while row 0 is preselected, so "ceng2" proves that Esc returns the present
  // selection, not the initial one.
  QTest::newRow("Esc hands back the selected reading") << zeng_ceng << 1 << "escape"
                                                       << "ceng2" << 0;
  QTest::newRow("button click") << zeng_ceng << 1 << "click"
                                << "ceng2" << 0;
  // The digit after the space is the row to click. Nothing is selected beforehand, so "ceng2" can
  // only come from the double-click itself.
  QTest::newRow("double-click hands back the clicked item") << zeng_ceng << -1 << "double-click 1"
                                                            << "ceng2" << 0;
  QTest::newRow("an empty item can be chosen") << QStringList{"zeng1", ""} << 1 << "enter"
                                               << "" << 0;
  QTest::newRow("no readings, nothing selected") << QStringList{} << -1 << "enter"
                                                 << "" << 0;
  QTest::newRow("Enter hands back the usual reading") << zeng_ceng << -1 << "enter"
                                                      << "ceng2" << 1;
  // Index 5 lies outside the two readings, so the dialog must fall back to row 0 and Enter returns
  // "zeng1".
  QTest::newRow("a usual reading past the list preselects the first") << zeng_ceng << -1 << "enter"
                                                                      << "zeng1" << 5;
  // Unlike Esc, a close returns an empty string even though "ceng2" is selected.
  QTest::newRow("close by the window system") << zeng_ceng << 1 << "close"
                                              << "" << 0;
}

void reading_chooser_test::answer() {
  QFETCH(QStringList, readings);
  QFETCH(int, select_row);
  QFETCH(QString, action);
  QFETCH(QString, chosen);
  QFETCH(int, usual);

  // Both flags are set from the timer callbacks by reference and read only after choose() has
  // returned.
  bool acted = false;
  bool stuck = false;
  // Acts on the dialog once choose() has opened it modally; should the action not close it, the
  // watchdog does, so that a fault fails the row instead of hanging the run.
  QTimer::singleShot(0, this, [&] {
    // The zero timer fires only once an event loop runs. choose() blocks in its own loop, so the
    // timer has to be started before that call.
    auto* dialog = qobject_cast<reading_chooser*>(QApplication::activeModalWidget());
    if (!dialog) return;
    acted = true;
    // The mouse actions need real item and button positions, so the window must be on screen
    // first. A failing check here leaves only the lambda, not the test function.
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    auto* list = dialog->findChild<QListWidget*>("reading_list");
    auto* button = dialog->findChild<QPushButton*>("choose_button");
    // With -1 the list is left untouched, so the row tests the dialog's own preselection.
    if (select_row >= 0) list->setCurrentRow(select_row);
    if (action == "enter") {
      QTest::keyClick(list, Qt::Key_Return);
    } else if (action == "keypad enter") {
      QTest::keyClick(list, Qt::Key_Enter, Qt::KeypadModifier);
    } else if (action == "escape") {
      QTest::keyClick(list, Qt::Key_Escape);
    } else if (action == "click") {
      QTest::mouseClick(button, Qt::LeftButton);
    } else if (action.startsWith("double-click")) {
      // "double-click 1" splits at the space to "1", hence row 1. visualItemRect gives viewport
      // coordinates, which is why the click goes to the viewport and not to the list.
      const QRect item = list->visualItemRect(list->item(action.section(' ', 1).toInt()));
      double_click(list->viewport(), item.center());
    } else if (action == "close") {
      dialog->close();
    }
    // The dialog is the timer's context object: Qt drops the pending call when the dialog is
    // destroyed, so a row that ends within five seconds never reaches a dead pointer.
    QTimer::singleShot(5000, dialog, [dialog, &stuck] {
      stuck = true;
      dialog->done(QDialog::Rejected);
    });
  });

  const std::u16string got =
      reading_chooser::choose(question_of(QStringLiteral("曾"), readings, static_cast<std::size_t>(usual)), nullptr);
  // Checked before the result, since several rows expect an empty string and could match without
  // the dialog ever having been answered.
  QVERIFY(acted);
  QVERIFY2(!stuck, "the dialog stayed open");
  QCOMPARE(to_qstring(got), chosen);
}

// QTEST_MAIN supplies main() with a QApplication, which widgets need. The moc output is included
// below because the Q_OBJECT class is defined in this source file, not in a header.
QTEST_MAIN(reading_chooser_test)
#include "reading_chooser_test.moc"
