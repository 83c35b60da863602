// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// The one API that every front end calls (the window, zzh and its batch commands, the service, the
// browser page): loading the two reference tables from files or from bytes, with the system's
// start-up messages defined once; numbering one name through a light per-request session; the
// display form of the process text; and the batch length limit. The loaded tables are immutable and
// shared: any number of sessions, on any threads, may number names over one load at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "data/decode_container.h"
#include "data/reference_table.h"
#include "engine/pinyin_chooser.h"
#include "engine/reading_hints.h"

namespace zzh {

/// The window's name field (and the page's) takes at most this many UTF-16 code units.
inline constexpr std::size_t name_entry_limit = 100;

/// A batch numbers a name whole up to this many Chinese characters after preparation (ten times what
/// the window's entry takes). The search writes one process line per split, each holding the whole
/// name, so the process text grows with the square of the length; longer names are not numbered.
inline constexpr std::size_t batch_length_limit = 10 * name_entry_limit;

/// The system's own texts, each written once for every front end.
namespace texts {
/// The main window's title (the page's too).
inline constexpr std::u16string_view window_title = u"岚舟通用汉语著者号自动生成系统V1.0";
inline constexpr std::u16string_view container_file = u"wincon.dll";
inline constexpr std::u16string_view dictionary_file = u"chinaword.txt";
/// The usual readings of polyphonic surnames (SURNAME=READING lines, as --readings takes them).
inline constexpr std::u16string_view usual_readings_file = u"usual_readings.txt";
/// Title of the missing-container box: the program's executable file name, then this.
inline constexpr std::u16string_view missing_component_suffix = u" - 无法找到组件";
inline constexpr std::u16string_view missing_container =
    u"没有找到wincon.dll，因此这个应用程序未能启动。重新安装程序可能会修复此问题。";
inline constexpr std::u16string_view warning_title = decode_warning_title;
inline constexpr std::u16string_view numbers_may_be_wrong = u"本系统获取的著者号可能会不正常！";
inline constexpr std::u16string_view tables_damaged =
    u"汉字库遭到破坏，请重新安装本软件，否则产生著者号可能发生错误！";
/// The introduction: four paragraphs, each indented by two ideographic spaces, joined by CR LF with
/// nothing after the last.
inline constexpr std::u16string_view introduction =
    u"　　在图书编目工作中，通用汉语著者号一直深受广大图书管理人员及读者的欢迎，这主要是因为该编制方法在书次号中相对科学，具有较强的规律性，便于检索使用。"
    u"\r\n"
    u"　　目前市场上获取著者号的规则主要有著者号查号法（以《通用汉语著者号码表》为基础）、四角号码法和拼音法等，但是最通用和最标准的还是通过查《通用汉语著者号码表》而得到的著者号，因为毕竟《通用汉语著者号码表》规则是专门为完善图书书次号的编制方法而定制的。"
    u"\r\n"
    u"　　但由于延续至今的著者号查号法有严格的编制规则，故使用上相对繁琐，编制效率不高。"
    u"\r\n"
    u"　　为此，我们特编制此系统，方便广大图书管理人员免费使用，以便节约时间做更重要的事情！";
/// What the window's process text shows before the first request: who made the program, and that
/// the shipped table is an open one whose numbers are not those of the printed table.
inline constexpr std::u16string_view first_notice =
    u"　　本程序由 zzh 项目的开发者编写，以 MIT 许可证开源发布。输入著者姓名后按“获取著者号”或回车，"
    u"这里会逐行说明著者号是怎样得出的。\r\n"
    u"　　本系统自带的著者号码表是依据公开数据（Unicode Unihan 拼音）生成、沿用《通用汉语著者号码表》结构的开放表，"
    u"并不是印刷版的号码表，得出的号码与印刷版不同。";
/// The page's own first notice: it is the page, runs offline and keeps names on the machine.
inline constexpr std::u16string_view page_first_notice =
    u"　　本页面是岚舟通用汉语著者号自动生成系统的网页版，与桌面程序使用同一个著者号引擎，离线运行，"
    u"姓名和号码表都不会离开本机。输入著者姓名后按“获取著者号”或回车，这里会逐行说明著者号是怎样得出的。\r\n"
    u"　　自带的著者号码表是依据公开数据生成、沿用《通用汉语著者号码表》结构的开放表，并不是印刷版的号码表，"
    u"得出的号码与印刷版不同。";
/// The pronunciation chooser's title once it has read its surname: "为多音字“" + surname + "”选择读音".
std::u16string chooser_title(std::u16string_view surname);
/// The windows' warning when the user guide was found but could not be opened (the path as the
/// system writes paths).
std::u16string guide_not_opened(std::u16string_view guide);
/// The windows' warning when the user guide is in none of the data folders.
std::u16string guide_not_found(std::u16string_view link, const std::vector<std::u16string>& folders);
/// A name over batch_length_limit, as a batch's report says it (after "line 3: "): "more than 1000
/// Chinese characters after preparation; not numbered".
std::u16string over_limit_in_batch();
/// The same as the service's error says it: "the name has more than 1000 Chinese characters after
/// preparation and is not numbered".
std::u16string over_limit_in_service();
/// The same in the page's batch table, in the number's cell.
inline constexpr std::u16string_view over_limit_on_page = u"（过长，未获取）";
}  // namespace texts

/// One message of start-up, handed to the front end in the order the user must see it. A front end
/// with message boxes shows each modally before the next step runs; a batch prints it.
struct startup_message {
  enum class kind {
    /// The container is missing: stop icon; the program ends after it. title is
    /// texts::missing_component_suffix (the front end puts its executable's file name before it).
    missing_container,
    /// A warning box: title "警告", exclamation icon (the decoder's own warnings and
    /// texts::numbers_may_be_wrong).
    warning,
    /// A table has no rows after loading: empty title, information icon; shown once.
    empty_table,
  };
  kind what = kind::warning;
  std::u16string title;
  std::u16string text;
};
using startup_sink = std::function<void(const startup_message&)>;

/// The files start-up reads.
struct data_files {
  std::filesystem::path container;   // "wincon.dll"
  std::filesystem::path dictionary;  // "chinaword.txt"
  /// "usual_readings.txt": optional; without it a polyphonic surname defaults to its first reading.
  std::filesystem::path usual_readings;
  /// dir/"wincon.dll", dir/"chinaword.txt" and dir/"usual_readings.txt".
  static data_files in(const std::filesystem::path& dir);
  /// Each file from the first of folders that holds it (see data/data_location.h); a file that no
  /// folder holds is named in the first folder, where start-up then reports it missing.
  static data_files found_in(const std::vector<std::filesystem::path>& folders);
};

/// Where one loaded table came from.
struct table_origin {
  std::filesystem::path path;  // empty when loaded from bytes
  std::u16string label;        // the file's name, or the name a caller gave to bytes
  std::uintmax_t size = 0;     // bytes read
  bool present = false;        // the file existed (or bytes were given)
};

/// Where the tables in use came from, so that every front end can say which table it numbers with.
struct table_source {
  table_origin container;
  table_origin dictionary;
  table_origin usual_readings;
  /// The decoded author number table is exactly the shipped open table. Loading only compares its
  /// size; the digest of a table of the shipped size is taken on the first call, from any thread, and
  /// kept (so a run that never asks never computes it).
  bool shipped_table() const;

 private:
  friend struct table_loader;
  struct shipped_check;
  std::shared_ptr<shipped_check> m_shipped_check;  // null: no decoded table of the shipped size
};

/// The loaded tables: rows and indexes, immutable once loaded, shared by every session.
class loaded_tables {
 public:
  loaded_tables();
  ~loaded_tables();
  loaded_tables(const loaded_tables&) = delete;
  loaded_tables& operator=(const loaded_tables&) = delete;

  const table_source& source() const { return m_source; }
  /// Rows of the pronunciation dictionary and of the author number table.
  long dictionary_rows() const;
  long author_rows() const;
  /// The pronunciation dictionary (never filtered) and the author number table's rows, for sessions.
  const reference_table& dictionary() const { return m_dictionary; }
  const reference_table& author_table() const { return m_author_table; }
  /// The usual readings of polyphonic surnames, which a chooser preselects and a batch takes without
  /// a hint: empty when the file is missing or faulty.
  const reading_hints& usual_readings() const { return m_usual_readings; }
  /// Why the usual readings file was not used ("usual_readings.txt:3: expected surname=reading, got
  /// ..."), or empty.
  const std::string& usual_readings_problem() const { return m_usual_readings_problem; }

 private:
  friend struct table_loader;
  table_source m_source;
  reading_hints m_usual_readings;
  std::string m_usual_readings_problem;
  reference_table m_dictionary{pronunciation_dictionary_definition()};
  reference_table m_author_table{author_table_definition()};
};

/// What loading gave. tables is null only when the container is missing (nothing else ran).
struct load_result {
  std::shared_ptr<const loaded_tables> tables;
  bool container_missing = false;
  bool decode_failed = false;  // the decoder failed; the author number table is what it left
  bool empty_table = false;    // a table has no rows
  /// The container's manifest (table install writes one beside it) disagrees with what was loaded,
  /// or cannot be read: the message said so, with this text. Empty when it agrees or there is none.
  std::u16string manifest_problem;
  /// The tables can number names: the container was there and both tables have rows.
  bool usable() const { return tables && !container_missing && !empty_table; }
  /// The same for tables that are to replace others in use (a service's reload): also the
  /// manifest agrees, so that a table changed since it was installed never replaces a good one.
  bool usable_on_reload() const { return usable() && manifest_problem.empty(); }
};

/// Start-up from files, in the window's order: the container must exist (else missing_container and
/// nothing else runs); it is read and decoded in memory, with the decoder's warnings and, on failure
/// (also when it cannot be read), texts::numbers_may_be_wrong; the dictionary and the decoded table
/// are loaded (a missing or faulty file leaves its table empty); empty_table once when a table has
/// no rows; then, when the container has a manifest beside it (data/table_manifest.h) that disagrees
/// with it, a warning (manifest_problem). A decoded table whose text stops inside a row (a container
/// cut short) counts as a decoding failure. Messages reach sink in that order (nullptr: none). No
/// file is written anywhere.
load_result load_tables(const data_files& files, const startup_sink& sink);

/// The same start-up from bytes in memory (the container's bytes and the dictionary's UTF-8 bytes),
/// with no file at all: for the browser page and for tests; load_tables is this once the files are
/// read. `label` names the container for table_source (e.g. the file name the user opened).
/// `usual_readings` holds the usual readings file's bytes (empty: none).
load_result load_tables_from_bytes(std::string_view container, std::string_view dictionary,
                                   const startup_sink& sink, std::u16string label = u"",
                                   std::string_view usual_readings = {});

/// The answer for one name.
struct number_result {
  std::u16string number;   // the author number, or empty
  std::u16string process;  // the engine's process text, every line ended by LF
  std::u16string prepared; // the prepared name (empty: no Chinese character left)
  /// The last polyphonic surname put to the chooser (empty when none was) and its readings in the
  /// order listed.
  std::u16string surname;
  std::vector<std::u16string> readings;
  /// The chooser's answer: chosen (a reading) or defaulted (no answer: the usual reading, else the
  /// table's first).
  enum class choice { none, chosen, defaulted };
  choice reading_choice = choice::none;
  /// Defaulted to the surname's usual reading (not merely the first listed).
  bool usual = false;
  std::u16string reading;   // the reading the engine went on with
  bool over_limit = false;  // refused by batch_length_limit: number and process are empty
  /// Numbered as a statement of responsibility: heading is its first author's heading (empty when it
  /// names none), which was numbered in its place.
  bool statement = false;
  std::u16string heading;
  /// What preparation removed without a word (characters_removed): Latin letters, and characters
  /// outside U+4E00..U+9FA5.
  std::u16string removed_latin;
  std::u16string removed_outside;
};

/// What a batch item holds: a name as the window takes it (also a 7XX heading), or a statement of
/// responsibility (200 $f, 245 $c, a sheet's statement column), whose first author's heading
/// (heading_of_statement) is numbered, with a first process line that says what was dropped.
enum class name_form { name, statement };

/// One numbering context over shared tables: it keeps the author number table's condition state
/// between calls (as the rules do) in its own light view, so each thread or request uses its own
/// session. Creating one costs no copy of the rows.
class session {
 public:
  explicit session(std::shared_ptr<const loaded_tables> tables);
  ~session();
  session(session&&) noexcept;
  session& operator=(session&&) noexcept;

  /// Numbers the name exactly as the window does (number_author_name), asking chooser for a
  /// polyphonic surname (empty: the first reading).
  number_result number(const std::u16string& name, const question_chooser& chooser = {});
  /// The same for a batch: a name over batch_length_limit is refused (over_limit) and not numbered.
  number_result number_in_batch(const std::u16string& name, const question_chooser& chooser = {},
                                name_form form = name_form::name);
  /// The same into a result the caller keeps from one name to the next: every part of it is set
  /// again, and its texts keep their buffers, so that a batch does not allocate a process text for
  /// each name it numbers.
  void number_in_batch(const std::u16string& name, const question_chooser& chooser, number_result& into,
                       name_form form = name_form::name);

  const loaded_tables& tables() const { return *m_tables; }
  const std::shared_ptr<const loaded_tables>& shared_tables() const { return m_tables; }

 private:
  void number_into(const std::u16string& name, const question_chooser& chooser, number_result& into,
                   name_form form);

  std::shared_ptr<const loaded_tables> m_tables;
  std::unique_ptr<reference_table> m_author_table;  // this session's view of the author number table
};

/// What a front end says about the author number table in use when it is not the shipped one: one
/// paragraph (indented by two ideographic spaces) naming the container's path (or the label given
/// to its bytes) and its size in bytes. Empty for the shipped table.
std::u16string table_in_use_text(const table_source& source);

/// What a batch front end says at start when the usual readings file was there but is not used
/// (a library's own file with a faulty line): its problem, and that polyphonic surnames take their
/// first reading in its place. Empty when there is no such problem.
std::string usual_readings_not_used_text(const loaded_tables& tables);

/// The display form of a process text, as the window and the page show it: every line feed becomes
/// U+001D, every U+001D then CR LF and two ideographic spaces, and two ideographic spaces go first.
/// An empty text gives two ideographic spaces.
std::u16string display_process_text(const std::u16string& process);

}  // namespace zzh
