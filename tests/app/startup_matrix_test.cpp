// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// The start-up fault matrix: the main window started in a fresh folder whose data files are missing,
// empty, damaged, of the wrong kind or left over from an earlier run, with real message boxes
// answered through OK as a user would; every row once with the user's temporary folder (TMPDIR) an
// empty folder, once a file and once missing, which must change nothing. Each row checks the boxes in
// their order, whether the window stays, that the folder is byte for byte as before and that nothing
// is written to the temporary folder (start-up decodes in memory, and a "temprundata.dll" left there
// is neither read nor removed), what the ready window shows before the first request, and what it
// then answers for 张三. The tests run as root, so a file is made unreadable by being a directory.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>
#include <map>
#include <memory>

#include "app/main_window.h"
#include "data/decode_container.h"
#include "tests/app/app_test_support.h"

namespace {

using zzh::test::box_answerer;
using zzh::test::container;

// Pronunciation dictionary: order, character, reading.
constexpr char dictionary[] = "1\t三\tsan1\n2\t张\tzhang1\n";

// Author number table: word, reading, segment, stored_number, subdivision_table. 张 zhang1 156 is stored as
// 156 + 0 + 6 + 122
// ('z') + 103 ('g') = 387, so 张三 is Z156.
constexpr char16_t author_table[] = u"张\tzhang1\tA\t387\t0\n";
// A decoded table left by an earlier run: 张 zhang1 169, so 张三 would be Z169.
constexpr char stale_table[] = "张\tzhang1\tA\t400\t0\n";

constexpr char16_t marker[] = u"korvanedatastart\u001D\u001E\u001F";

QByteArray utf16le(std::u16string_view text) {
  return QByteArray(reinterpret_cast<const char*>(text.data()), static_cast<qsizetype>(2 * text.size()));
}

// How a row lays out one data file: absent, a directory, or these bytes.
struct file_setup {
  enum kind { absent, directory, bytes } how = absent;
  QByteArray content;
};
file_setup none() { return {}; }
file_setup folder() { return {file_setup::directory, {}}; }
file_setup holding(const QByteArray& content) { return {file_setup::bytes, content}; }

// What TMPDIR names while a row runs.
enum class temporary_folder { empty_folder, a_file, missing };

void lay_out(const QString& name, const file_setup& setup) {
  if (setup.how == file_setup::directory) QVERIFY(QDir::current().mkdir(name));
  if (setup.how != file_setup::bytes) return;
  QFile file(name);
  QVERIFY(file.open(QIODevice::WriteOnly));
  QCOMPARE(file.write(setup.content), setup.content.size());
}

// Every entry of the current folder: a file with its bytes, a directory as "<directory>".
std::map<QString, QByteArray> folder_snapshot() {
  std::map<QString, QByteArray> entries;
  for (const QFileInfo& info :
       QDir::current().entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
    if (info.isDir()) {
      entries[info.fileName()] = "<directory>";
      continue;
    }
    QFile file(info.filePath());
    entries[info.fileName()] = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
  }
  return entries;
}

}  // namespace

Q_DECLARE_METATYPE(file_setup)
Q_DECLARE_METATYPE(temporary_folder)

class startup_matrix_test : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase_data();
  void init();
  void cleanup();
  void startup_data();
  void startup();

 private:
  std::unique_ptr<zzh::test::current_temp_folder> m_folder;
  // Holds what TMPDIR names for one row ("tmp", an empty folder, or the file "tmp-file"), and
  // nothing else.
  std::unique_ptr<zzh::test::temp_dir> m_tmp;
  QByteArray m_previous_tmpdir;
};

void startup_matrix_test::initTestCase_data() {
  QTest::addColumn<temporary_folder>("tmpdir");
  QTest::newRow("TMPDIR an empty folder") << temporary_folder::empty_folder;
  QTest::newRow("TMPDIR a file") << temporary_folder::a_file;
  QTest::newRow("TMPDIR missing") << temporary_folder::missing;
}

void startup_matrix_test::init() {
  m_folder = std::make_unique<zzh::test::current_temp_folder>();
  QVERIFY(m_folder->ok());
  m_tmp = std::make_unique<zzh::test::temp_dir>();
  QVERIFY(!m_tmp->path().empty());
  QVERIFY(std::filesystem::create_directory(*m_tmp / "tmp"));
  m_previous_tmpdir = qgetenv("TMPDIR");
}

void startup_matrix_test::cleanup() {
  if (m_previous_tmpdir.isNull())
    qunsetenv("TMPDIR");
  else
    qputenv("TMPDIR", m_previous_tmpdir);
  m_tmp.reset();
  m_folder.reset();
}

void startup_matrix_test::startup_data() {
  QTest::addColumn<file_setup>("wincon");
  QTest::addColumn<file_setup>("chinaword");
  QTest::addColumn<file_setup>("decoded");  // "temprundata.dll" as an earlier run left it
  QTest::addColumn<QStringList>("boxes");
  QTest::addColumn<bool>("ready");
  QTest::addColumn<QString>("number");  // what the ready window answers for 张三

  const QByteArray good = container(author_table);
  const QByteArray dict(dictionary);
  const QString missing =
      "stop|" + QFileInfo(QCoreApplication::applicationFilePath()).fileName() +
      " - 无法找到组件|没有找到wincon.dll，因此这个应用程序未能启动。重新安装程序可能会修复此问题。";
  const QString damaged = "exclamation|警告|数据库遭到破坏，请重新安装本系统进行修复!";
  const QString abnormal = "exclamation|警告|本系统获取的著者号可能会不正常！";
  const QString empty_table = "information||汉字库遭到破坏，请重新安装本软件，否则产生著者号可能发生错误！";
  const QStringList undecodable{damaged, abnormal, empty_table};
  // With an empty author table 张 is a rare surname without a nearby reading: Z000.

  // The 16-letter word with the shifted table behind it, but without U+001D U+001E U+001F.
  QByteArray word_only = good;
  word_only.replace(utf16le(marker), utf16le(u"korvanedatastart"));
  // The second marker is part of the payload that the first one opens: its rows load too.
  const QByteArray two_markers = container(std::u16string(author_table) + marker + u"李\tli3\tA\t300\t0\n");

  QTest::newRow("all files present") << holding(good) << holding(dict) << none() << QStringList{} << true
                                     << "Z156";
  QTest::newRow("wincon.dll missing")
      << none() << holding(dict) << none() << QStringList{missing} << false << "";
  // Without readings the given name 三 falls into no segment.
  QTest::newRow("chinaword.txt missing")
      << holding(good) << none() << none() << QStringList{empty_table} << true << "";
  QTest::newRow("both missing") << none() << none() << none() << QStringList{missing} << false << "";
  QTest::newRow("wincon.dll missing, stale temprundata.dll kept")
      << none() << holding(dict) << holding(stale_table) << QStringList{missing} << false << "";
  QTest::newRow("empty author table")
      << holding(container(u"")) << holding(dict) << none() << QStringList{empty_table} << true << "Z000";
  // No reading for 张 either: the rare-surname rule's number without a letter.
  QTest::newRow("both tables empty: one box")
      << holding(container(u"")) << holding({}) << none() << QStringList{empty_table} << true << "000";
  QTest::newRow("wincon.dll empty") << holding({}) << holding(dict) << none() << undecodable << true
                                    << "Z000";
  QTest::newRow("no marker") << holding(container(author_table).replace("k\0o\0r\0v\0", "x\0x\0x\0x\0"))
                             << holding(dict) << none() << undecodable << true << "Z000";
  QTest::newRow("16-letter word without its control characters")
      << holding(word_only) << holding(dict) << none() << undecodable << true << "Z000";
  QTest::newRow("two markers") << holding(two_markers) << holding(dict) << none() << QStringList{} << true
                               << "Z156";
  QTest::newRow("odd number of bytes")
      << holding(good + '\0') << holding(dict) << none() << undecodable << true << "Z000";
  QTest::newRow("wincon.dll a directory")
      << folder() << holding(dict) << none() << undecodable << true << "Z000";
  QTest::newRow("temprundata.dll a directory does not matter")
      << holding(good) << holding(dict) << folder() << QStringList{} << true << "Z156";
  QTest::newRow("stale temprundata.dll is left alone")
      << holding(good) << holding(dict) << holding(stale_table) << QStringList{} << true << "Z156";
  // Regression: a failed decoding used to number with whatever "temprundata.dll" was planted there.
  QTest::newRow("stale temprundata.dll after a failed decoding is neither loaded nor removed")
      << holding({}) << holding(dict) << holding(stale_table) << undecodable << true << "Z000";
  QTest::newRow("chinaword.txt with invalid UTF-8 and a line with missing fields")
      << holding(good) << holding("\xFF\xFE\t\xC3\n2\t张\n\n1\t三\tsan1\n\x80") << none() << QStringList{}
      << true << "Z156";
  QTest::newRow("chinaword.txt a directory")
      << holding(good) << folder() << none() << QStringList{empty_table} << true << "";
}

void startup_matrix_test::startup() {
  QFETCH_GLOBAL(temporary_folder, tmpdir);
  QFETCH(file_setup, wincon);
  QFETCH(file_setup, chinaword);
  QFETCH(file_setup, decoded);
  QFETCH(QStringList, boxes);
  QFETCH(bool, ready);
  QFETCH(QString, number);

  lay_out("wincon.dll", wincon);
  lay_out("chinaword.txt", chinaword);
  lay_out("temprundata.dll", decoded);
  const std::map<QString, QByteArray> expected = folder_snapshot();
  std::filesystem::path temporary_dir = *m_tmp / "tmp";
  if (tmpdir == temporary_folder::a_file) temporary_dir = m_tmp->write("tmp-file", "a file, not a folder");
  if (tmpdir == temporary_folder::missing) temporary_dir = *m_tmp / "missing";
  qputenv("TMPDIR", QByteArray::fromStdString(temporary_dir.string()));

  {
    main_window window;
    box_answerer answerer;
    QCOMPARE(window.start(zzh::test::current_data_files()), ready);
    QCOMPARE(answerer.seen, boxes);
    QCOMPARE(window.isVisible(), ready);
    QVERIFY(folder_snapshot() == expected);
    if (ready) {
      // The introduction's four paragraphs, and before the first request the table in use, which
      // is not the shipped one here: its path and size.
      QCOMPARE(window.findChild<QTextEdit*>("introduction")->document()->blockCount(), 4);
      const QString first_text = window.findChild<QPlainTextEdit*>("process_text")->toPlainText();
      const QFileInfo container_file(QDir::current().absoluteFilePath("wincon.dll"));
      const qint64 size = container_file.isFile() ? container_file.size() : 0;
      QVERIFY2(first_text.contains(container_file.filePath()) &&
                   first_text.contains(QString::number(size) + " 字节"),
               qPrintable(first_text));
      window.findChild<QLineEdit*>("name_field")->setText(QStringLiteral("张三"));
      window.findChild<QPushButton*>("number_button")->click();
      QCOMPARE(window.findChild<QLineEdit*>("number_field")->text(), number);
      QCOMPARE(answerer.seen, boxes);  // a request shows no box
      QVERIFY(window.close());
    }
  }
  // Neither start-up, a request nor closing writes a file, here or in the temporary folder.
  QVERIFY(folder_snapshot() == expected);
  const auto entries = [](const std::filesystem::path& dir) {
    return QDir(QString::fromStdString(dir.string()))
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
  };
  QCOMPARE(entries(*m_tmp / "tmp"), QStringList{});
  const QStringList made =
      tmpdir == temporary_folder::a_file ? QStringList{"tmp", "tmp-file"} : QStringList{"tmp"};
  QCOMPARE(entries(m_tmp->path()), made);
  if (tmpdir == temporary_folder::a_file)
    QCOMPARE(m_tmp->read("tmp-file"), std::string("a file, not a folder"));
}

QTEST_MAIN(startup_matrix_test)
#include "startup_matrix_test.moc"
