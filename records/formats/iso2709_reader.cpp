// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "records/formats/iso2709_reader.h"

#include <yaz/marcdisp.h>
#include <yaz/wrbuf.h>
#include <yaz/yaz-iconv.h>

#include <algorithm>

#include "records/formats/iso2709_layout.h"
#include "records/formats/iso2709_parser.h"

namespace zzh {

namespace {

// Separators asked of YAZ's line writer: the ISO 2709 subfield delimiter and field terminator, which
// no field text can hold, so the writer's output splits without doubt. YAZ takes them as C strings.
constexpr char subfield_mark[] = {subfield_delimiter, '\0'};
constexpr char field_end[] = {field_terminator, '\0'};

// A YAZ MARC handle set to the ISO 2709 separators and, for records in another character set than
// UTF-8, to convert their text to UTF-8 (cd stays null when YAZ cannot convert that set).
struct yaz_handle {
  yaz_marc_t mt = yaz_marc_create();
  yaz_iconv_t cd = nullptr;
  explicit yaz_handle(const std::string& encoding) {
    yaz_marc_subfield_str(mt, subfield_mark);
    yaz_marc_endline_str(mt, field_end);
    if (encoding != "utf-8") {
      cd = yaz_iconv_open("utf-8", encoding.c_str());
      if (cd) yaz_marc_iconv(mt, cd);
    }
  }
  ~yaz_handle() {
    yaz_marc_destroy(mt);  // leaves cd open
    if (cd) yaz_iconv_close(cd);
  }
  yaz_handle(const yaz_handle&) = delete;
  yaz_handle& operator=(const yaz_handle&) = delete;
};

bool is_gap(char c) { return c == ' ' || c == '\r' || c == '\n' || c == '\t' || c == '\x1A'; }

// One field's line of YAZ's line form ("TAG DATA", or "TAG IND" + ("\x1F" CODE " " DATA)*) into
// field, its subfields reused.
void parse_line_field(std::string_view line, marc_field& field) {
  field.tag.assign(line.substr(0, 3));
  line.remove_prefix(std::min<std::size_t>(line.size(), 4));
  // YAZ keeps tags 001-009 as control fields, as MARC21 and UNIMARC define them.
  field.control = field.tag.size() == 3 && field.tag[0] == '0' && field.tag[1] == '0';
  std::size_t subs = 0;
  if (field.control) {
    field.data.assign(line);
    field.indicators.clear();
  } else {
    field.data.clear();
    const auto first = line.find(subfield_delimiter);
    field.indicators.assign(line.substr(0, first));
    line.remove_prefix(first == std::string_view::npos ? line.size() : first);
    while (!line.empty()) {
      line.remove_prefix(1);
      const auto next = line.find(subfield_delimiter);
      std::string_view piece = line.substr(0, next);
      line.remove_prefix(next == std::string_view::npos ? line.size() : next);
      if (subs == field.subfields.size()) field.subfields.emplace_back();
      marc_subfield& subfield = field.subfields[subs++];
      // The code (one byte for every identifier length in use), one space, then the data.
      subfield.code.assign(piece.substr(0, 1));
      piece.remove_prefix(std::min<std::size_t>(piece.size(), 2));
      subfield.data.assign(piece);
    }
  }
  field.subfields.resize(subs);
}

// The record in YAZ's line form: leader line; then per field "TAG DATA" (control) or
// "TAG IND" + ("\x1F" CODE " " DATA)* (data), each ended by "\x1E"; remarks as "(text)" lines.
// The record's fields and subfields are reused, so that a long run does not allocate per record.
void parse_line_form(std::string_view text, marc_record& record) {
  const auto leader_end = text.find('\n');
  record.leader.assign(text.substr(0, leader_end));
  text.remove_prefix(leader_end == std::string_view::npos ? text.size() : leader_end + 1);
  std::size_t fields = 0;
  while (!text.empty()) {
    if (text.front() == '\n') {
      text.remove_prefix(1);
      continue;
    }
    if (text.front() == '(') {
      const auto end = text.find('\n');
      if (!record.damaged) {
        record.damaged = true;
        const auto remark = text.substr(1, end == std::string_view::npos ? std::string_view::npos : end - 1);
        record.damage = std::string(remark.substr(0, remark.rfind(')')));
      }
      text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
      continue;
    }
    const auto end = text.find(field_terminator);
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (fields == record.fields.size()) record.fields.emplace_back();
    parse_line_field(line, record.fields[fields++]);
  }
  record.fields.resize(fields);
}

// The record's fields as YAZ reads them, through its line form (leader, remarks, fields). False
// when YAZ cannot read the record. A record that is not regular is damaged even when YAZ makes no
// remark: YAZ may read it otherwise than its directory says (a zero-length entry ends the fields,
// a delimiter among the indicators shifts the subfields), and only what is read without doubt is
// numbered.
bool read_with_yaz(yaz_marc_t mt, WRBUF line, marc_record& record) {
  // YAZ's writers take indicator count bytes as indicators and a code of identifier length - 1
  // bytes from every subfield, also from one that is shorter, and read past its end: a record
  // whose leader gives other counts than CNMARC's and MARC21's 2 and 2 is only copied.
  const std::string_view raw = record.raw;
  if (raw.size() >= leader_size && (raw[10] != '2' || raw[11] != '2')) {
    record.fields.clear();
    record.leader.assign(raw.substr(0, leader_size));
    if (raw[10] == '2' && raw[11] >= '3' && raw[11] <= '9')
      mark_damaged(record, "identifier length " + std::string(1, raw[11]) + ": subfield codes longer than one byte");
    else
      mark_damaged(record, "indicator count '" + std::string(1, raw[10]) + "' and identifier length '" +
                               std::string(1, raw[11]) + "' in the leader, not 2 and 2");
    return true;
  }
  yaz_marc_reset(mt);
  wrbuf_rewind(line);
  if (yaz_marc_read_iso2709(mt, record.raw.data(), static_cast<int>(record.raw.size())) <= 0) return false;
  yaz_marc_write_line(mt, line);
  parse_line_form(std::string_view(wrbuf_buf(line), wrbuf_len(line)), record);
  thread_local iso2709_structure structure;
  const char* why = nullptr;
  if (!parse_iso2709(raw, structure, &why)) mark_damaged(record, why);
  return true;
}

}  // namespace

struct marc_iso2709_parser::impl {
  explicit impl(const std::string& encoding) : yaz(encoding) {}
  yaz_handle yaz;
  WRBUF line = wrbuf_alloc();
  ~impl() { wrbuf_destroy(line); }
  // Field text in UTF-8: as it is, or converted as YAZ's own writers convert it. False when the
  // bytes are not text in the records' character set (the conversion stops at the first bad one).
  bool text(std::string_view bytes, std::string& out) {
    if (!yaz.cd) {
      out.assign(bytes);
      return true;
    }
    wrbuf_rewind(line);
    const bool converted = wrbuf_iconv_write2(line, yaz.cd, bytes.data(), bytes.size(), wrbuf_write) == 0;
    wrbuf_iconv_reset(line, yaz.cd);
    out.assign(wrbuf_buf(line), wrbuf_len(line));
    return converted;
  }
};

marc_iso2709_parser::marc_iso2709_parser(const std::string& encoding)
    : m_impl(std::make_unique<impl>(encoding)) {}

marc_iso2709_parser::~marc_iso2709_parser() = default;

bool marc_iso2709_parser::parse(marc_record& record) {
  impl& state = *m_impl;
  record.damaged = false;
  record.damage.clear();
  record.conversion_loss.clear();
  const std::string_view raw = record.raw;
  record.regular = parse_iso2709(raw, record.structure);
  if (!record.regular) {
    if (!read_with_yaz(state.yaz.mt, state.line, record)) return false;
  } else {
    // The fields and subfields are reused, so that a long run does not allocate per record.
    record.fields.resize(record.structure.fields.size());
    for (std::size_t i = 0; i < record.fields.size(); ++i) {
      const iso2709_field& from = record.structure.fields[i];
      marc_field& field = record.fields[i];
      field.tag.assign(from.tag.of(raw));
      field.control = from.control;
      if (from.control) {
        if (!state.text(from.data.of(raw), field.data))
          mark_damaged(record, field.tag + ": not text in the records' character set");
        field.indicators.clear();
        field.subfields.clear();
        continue;
      }
      field.data.clear();
      field.indicators.assign(from.indicators.of(raw));
      field.subfields.resize(from.count);
      for (std::size_t k = 0; k < from.count; ++k) {
        const iso2709_subfield& sub = record.structure.subfields[from.first + k];
        field.subfields[k].code.assign(sub.code.of(raw));
        if (!state.text(sub.data.of(raw), field.subfields[k].data))
          mark_damaged(record, field.tag + "$" + field.subfields[k].code + ": not text in the records' character set");
      }
    }
  }
  // The leader as stored: the line writer may set the coding byte for the converted text.
  if (raw.size() >= leader_size) record.leader.assign(raw.substr(0, leader_size));
  return true;
}

bool marc_iso2709_parser::parse_with_yaz(marc_record& record) {
  record.regular = false;
  record.damaged = false;
  record.damage.clear();
  record.conversion_loss.clear();
  if (!read_with_yaz(m_impl->yaz.mt, m_impl->line, record)) return false;
  if (record.raw.size() >= leader_size) record.leader.assign(record.raw.substr(0, leader_size));
  return true;
}

struct iso2709_reader::impl {
  std::istream* stream = nullptr;
  std::string_view memory;  // the input when it is in memory
  std::string buffer;       // read from the stream: bytes [begin, end) not yet taken
  std::size_t begin = 0;
  std::size_t taken = 0;  // bytes of the input before begin
  bool unreadable_input = false;
  std::size_t position = 0;
  std::string trailer;
  std::unique_ptr<yaz_handle> yaz;  // finds the length of a record whose leader does not give it
  std::unique_ptr<marc_iso2709_parser> parser;

  // The bytes not yet taken, at least wanted of them when the input has so many.
  std::string_view window(std::size_t wanted) {
    if (!stream) return memory.substr(taken);
    while (buffer.size() - begin < wanted && *stream) {
      if (begin > 0) {
        buffer.erase(0, begin);
        begin = 0;
      }
      const std::size_t have = buffer.size();
      const std::size_t block = std::max<std::size_t>(wanted - have, 1 << 20);
      buffer.resize(have + block);
      stream->read(buffer.data() + have, static_cast<std::streamsize>(block));
      buffer.resize(have + static_cast<std::size_t>(stream->gcount()));
    }
    // Also a stream that failed before the reader's first read (while its format was detected).
    if (stream->bad()) unreadable_input = true;
    return std::string_view(buffer).substr(begin);
  }

  void take(std::size_t count) {
    taken += count;
    if (stream) begin += count;
  }
};

iso2709_reader::iso2709_reader(std::istream& input, const std::string& encoding, std::string read_ahead)
    : m_impl(std::make_unique<impl>()) {
  m_impl->stream = &input;
  m_impl->buffer = std::move(read_ahead);
  open(encoding);
}

iso2709_reader::iso2709_reader(std::string_view input, const std::string& encoding)
    : m_impl(std::make_unique<impl>()) {
  m_impl->memory = input;
  open(encoding);
}

void iso2709_reader::open(const std::string& encoding) {
  m_impl->yaz = std::make_unique<yaz_handle>(encoding);
  if (encoding != "utf-8" && !m_impl->yaz->cd) {
    m_error = "the character set " + encoding + " cannot be converted";
    return;
  }
  m_impl->parser = std::make_unique<marc_iso2709_parser>(encoding);
}

iso2709_reader::~iso2709_reader() = default;

std::string_view iso2709_reader::trailer() const { return m_impl->trailer; }

std::string iso2709_reader::unreadable(const marc_record& record) {
  return "record " + std::to_string(record.position) + " at byte " + std::to_string(record.offset) +
         ": not a readable ISO 2709 record";
}

bool iso2709_reader::next(marc_record& record) {
  if (!next_unparsed(record)) return false;
  if (!m_impl->parser->parse(record)) {
    m_error = unreadable(record);
    return false;
  }
  return true;
}

bool iso2709_reader::next_unparsed(marc_record& record) {
  if (failed()) return false;
  impl& state = *m_impl;
  clear_place(record);
  std::string_view available = state.window(1);
  while (!available.empty() && is_gap(available.front())) {
    std::size_t gap_size = 0;
    while (gap_size < available.size() && is_gap(available[gap_size])) ++gap_size;
    record.gap.append(available.substr(0, gap_size));
    state.take(gap_size);
    available = state.window(1);
  }
  if (state.unreadable_input) {
    m_error = "the input cannot be read";
    return false;
  }
  if (available.empty()) {
    state.trailer = std::move(record.gap);
    record.gap.clear();
    return false;
  }
  // The leader gives the record's length; YAZ decides about one whose leader does not.
  std::size_t length = iso2709_record_length(state.window(5));
  if (length > leader_size) available = state.window(length);
  if (length <= leader_size || available.size() < length) {
    // An ISO 2709 record length has five digits: the window holds all that YAZ may take.
    available = state.window(100000);
    yaz_marc_reset(state.yaz->mt);
    const int read_length = yaz_marc_read_iso2709(
        state.yaz->mt, available.data(),
        available.size() > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(available.size()));
    length = read_length > 0 ? static_cast<std::size_t>(read_length) : 0;
  }
  if (length == 0 || length > available.size()) {
    record.position = state.position + 1;
    record.offset = state.taken;
    m_error = unreadable(record);
    return false;
  }
  record.position = ++state.position;
  record.offset = state.taken;
  record.raw.assign(available.substr(0, length));
  state.take(length);
  return true;
}

}  // namespace zzh
