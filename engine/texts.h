// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// The front door's texts, each written once for every front end: the window's title and
// introduction, the data files' names, the start-up messages, the first notices, the chooser's
// title, the user guide's warnings, the over-limit texts and what a front end says about the tables
// in use. The texts the rules write (the process text) and a batch's messages (batch_report.h) are
// kept with them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "data/decode_container.h"

namespace zzh {

struct table_source;
class loaded_tables;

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
/// The warning when the container cannot be read or decoded (the decoder's own text).
inline constexpr std::u16string_view container_damaged = decode_damaged_text;
inline constexpr std::u16string_view numbers_may_be_wrong = u"本系统获取的著者号可能会不正常！";
inline constexpr std::u16string_view tables_damaged =
    u"汉字库遭到破坏，请重新安装本软件，否则产生著者号可能发生错误！";
/// Why the page does not take a library's own container that does not load (it cannot be decoded,
/// is cut short or holds no rows): about that file, after "NAME 未被采用：", not the window's
/// start-up warnings, which speak of the program's own tables.
inline constexpr std::u16string_view own_table_damaged =
    u"文件不是完整的著者号码表容器，读不出其中的号码表（可能已被截断或改动），"
    u"请改用本馆号码表的文本文件或重新生成的容器。";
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
/// A name over typed_length_limit as typed, refused before it is prepared, as a batch's report says
/// it: "more than 1024000 UTF-16 code units as typed; not numbered".
std::u16string over_typed_limit_in_batch();
/// The same as the service's error says it: "the name has more than 1024000 UTF-16 code units as
/// typed and is not numbered".
std::u16string over_typed_limit_in_service();
/// The same in the page's batch table, in the number's cell.
inline constexpr std::u16string_view over_limit_on_page = u"（过长，未获取）";
/// Why the usual readings file is not used when it cannot be read: "FILE: cannot be read".
std::string usual_readings_unreadable(std::string_view file);
/// Why a container's manifest (table install writes one beside it) does not vouch for the table:
/// it is no manifest, or it disagrees with the container ("disagrees with wincon.dll (size ...)").
inline constexpr std::string_view manifest_unreadable = "cannot be read as a manifest";
std::string manifest_disagrees(std::string_view container_name, std::string_view differences);
/// The start-up warning of such a manifest: "MANIFEST PROBLEM: the table was changed since it was
/// installed (zzh table install)".
std::u16string table_changed(std::string_view manifest_file, std::string_view problem);
}  // namespace texts

/// What a front end says about the author number table in use when it is not the shipped one: one
/// paragraph (indented by two ideographic spaces) naming the container's path (or the label given
/// to its bytes) and its size in bytes. Empty for the shipped table.
std::u16string table_in_use_text(const table_source& source);

/// What a batch front end says at start when the usual readings file was there but is not used
/// (a library's own file with a faulty line): its problem, and that polyphonic surnames take their
/// first reading in its place. Empty when there is no such problem.
std::string usual_readings_not_used_text(const loaded_tables& tables);

}  // namespace zzh
