// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// The XML of an XLSX part as a stream of events through expat: fed a part a piece at a time as it is
// unpacked, so that memory follows what the part holds, not its size, and reporting the byte offset
// of each event, where the writer splices. (libxml2 reads MARCXML whole; pugixml holds a document
// in memory.)
#pragma once

#include <expat.h>

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include "records/formats/xlsx_archive.h"
#include "records/formats/xml_name.h"

namespace zzh::xlsx {

// Expat calling the start, end and text members of handler with local names; the handler stops the
// parse by setting its `error`. Fed the text of a part in one piece or several.
template <typename Handler>
class xml_events {
 public:
  xml_events(Handler& handler, std::string what) : m_handler(handler), m_what(std::move(what)) {
    if (!m_parser) return;
    handler.parser = m_parser.get();
    XML_SetUserData(m_parser.get(), &handler);
    XML_SetElementHandler(m_parser.get(), &start, &end);
    XML_SetCharacterDataHandler(m_parser.get(), &text);
    XML_SetStartDoctypeDeclHandler(m_parser.get(), &doctype);
  }

  // False with error when the text is not well-formed or the handler stopped.
  bool feed(std::string_view piece, bool last, std::string& error) {
    if (!m_parser) {
      error = "out of memory";
      return false;
    }
    // xlsx_part_limit keeps a piece within an int.
    const bool parsed = XML_Parse(m_parser.get(), piece.data(), static_cast<int>(piece.size()),
                                  last ? XML_TRUE : XML_FALSE) == XML_STATUS_OK;
    if (!m_handler.error.empty()) {
      error = m_what + ": " + m_handler.error;
      return false;
    }
    if (!parsed) {
      error = m_what + " is not well-formed XML (line " +
              std::to_string(XML_GetCurrentLineNumber(m_parser.get())) + ": " +
              XML_ErrorString(XML_GetErrorCode(m_parser.get())) + ")";
      return false;
    }
    return true;
  }

 private:
  static void start(void* data, const XML_Char* name, const XML_Char** attributes) {
    auto& h = *static_cast<Handler*>(data);
    if (h.error.empty()) h.start(local_name(name), name, attributes);
    if (!h.error.empty()) XML_StopParser(h.parser, XML_FALSE);
  }
  static void end(void* data, const XML_Char* name) {
    auto& h = *static_cast<Handler*>(data);
    if (h.error.empty()) h.end(local_name(name));
    if (!h.error.empty()) XML_StopParser(h.parser, XML_FALSE);
  }
  // The parts of a package may not declare a DTD; refusing one also keeps entities, which expand to
  // text that is not at the offsets the writer splices at, out of the sheet.
  static void doctype(void* data, const XML_Char*, const XML_Char*, const XML_Char*, int) {
    auto& h = *static_cast<Handler*>(data);
    h.error = "a document type declaration, which a workbook's parts may not hold";
    XML_StopParser(h.parser, XML_FALSE);
  }
  static void text(void* data, const XML_Char* s, int length) {
    auto& h = *static_cast<Handler*>(data);
    if (h.error.empty()) h.text(std::string_view(s, static_cast<std::size_t>(length)));
    if (!h.error.empty()) XML_StopParser(h.parser, XML_FALSE);
  }

  Handler& m_handler;
  std::string m_what;
  std::unique_ptr<std::remove_pointer_t<XML_Parser>, decltype(&XML_ParserFree)> m_parser{
      XML_ParserCreate(nullptr), &XML_ParserFree};
};

template <typename Handler>
bool parse_xml(std::string_view text, Handler& handler, const std::string& what, std::string& error) {
  return xml_events<Handler>(handler, what).feed(text, true, error);
}

// A part parsed as it is unpacked, so that what it holds and not its size takes memory.
template <typename Handler>
bool parse_part(zip_t* archive, const std::string& name, Handler& handler, const std::string& what,
                std::string& error) {
  xml_events<Handler> events(handler, what);
  return read_part_pieces(
      archive, name, [&](std::string_view piece, bool last) { return events.feed(piece, last, error); },
      error);
}

inline const char* attribute(const XML_Char** attributes, std::string_view name) {
  for (; *attributes; attributes += 2)
    if (name == attributes[0]) return attributes[1];
  return nullptr;
}

// The value of a namespaced attribute with this local name (r:id), whatever its prefix.
inline const char* prefixed_attribute(const XML_Char** attributes, std::string_view name) {
  for (; *attributes; attributes += 2) {
    const std::string_view full = attributes[0];
    if (full.find(':') != std::string_view::npos && local_name(full) == name) return attributes[1];
  }
  return nullptr;
}

}  // namespace zzh::xlsx
