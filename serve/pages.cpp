// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "serve/pages.h"

#include <string>
#include <system_error>

#include "data/file_io.h"
#include "engine/session.h"

namespace zzh::serve {

namespace {

// Keeps the API description and the fallback form as text compiled into the program, and reads the
// built page from disk under a size cap. The two text functions return views into storage that
// lasts as long as the program, and route() copies that text into each answer; load_page hands its
// caller a string of its own, or std::nullopt. A request_handler given std::nullopt as its page
// answers "/" and "/zzh.html" with the form. The three functions share no state that changes, so
// they need no order of calls.
constexpr std::string_view openapi = R"json({
  "openapi": "3.0.3",
  "info": {
    "title": "zzh author numbers",
    "description": "Author numbers (著者号) of Chinese author names after the General Chinese Author Number Table, with the process text that explains each step. A polyphonic surname is numbered under its usual reading (usual_readings.txt beside the tables, else its first) unless a reading is given; the answer lists the surname's readings so that a client can ask again with one. Requests are HTTP/1.1 (or 1.0) with one Host field and every line ended by CR LF; a header field folded onto the next line, a target that is neither a path nor an absolute http URL, and an encoded slash (%2F) in the path get 400, a method other than GET, HEAD, POST and OPTIONS 501. Paths are matched once decoded, and an absolute URL is answered as its path.",
    "version": "1"
  },
  "paths": {
    "/api/v1/number": {
      "get": {
        "summary": "Number one name",
        "parameters": [
          {"name": "name", "in": "query", "required": true, "schema": {"type": "string"}, "description": "the author name as written (UTF-8)"},
          {"name": "reading", "in": "query", "required": false, "schema": {"type": "string"}, "description": "the reading of a polyphonic surname, one of the readings an earlier answer listed"}
        ],
        "responses": {
          "200": {"description": "the answer", "content": {"application/json": {"schema": {"$ref": "#/components/schemas/answer"}}}},
          "400": {"$ref": "#/components/responses/error"},
          "413": {"$ref": "#/components/responses/error"},
          "503": {"$ref": "#/components/responses/error"}
        }
      }
    },
    "/api/v1/numbers": {
      "post": {
        "summary": "Number many names; the answers come in the order of the names",
        "requestBody": {
          "required": true,
          "content": {"application/json": {"schema": {"type": "array", "maxItems": 1000, "items": {
            "oneOf": [{"type": "string"}, {"$ref": "#/components/schemas/request"}]}}}}
        },
        "responses": {
          "200": {"description": "one answer per name, in order", "content": {"application/json": {"schema": {"type": "array", "items": {"$ref": "#/components/schemas/answer"}}}}},
          "400": {"$ref": "#/components/responses/error"},
          "413": {"$ref": "#/components/responses/error"},
          "503": {"$ref": "#/components/responses/error"}
        }
      }
    },
    "/api/v1/health": {
      "get": {"summary": "Whether the service answers", "responses": {"200": {"description": "serving", "content": {"application/json": {"schema": {"type": "object", "properties": {"status": {"type": "string", "enum": ["ok"]}}}}}}}}
    },
    "/api/v1/info": {
      "get": {"summary": "The version and the tables served", "responses": {"200": {"description": "the version and the tables", "content": {"application/json": {"schema": {"$ref": "#/components/schemas/info"}}}}}}
    },
    "/api/v1/reload": {
      "post": {
        "summary": "Load the tables again and swap them in (only with --allow-reload, from this machine, not through a proxy)",
        "description": "Refused (403) without --allow-reload, from another address, with any header field beside those of a direct request (Host, User-Agent, Accept, Accept-Encoding, Accept-Language, Connection, Keep-Alive, Content-Length, Content-Type, Transfer-Encoding, Expect, Origin, Cache-Control, Pragma), and with an Origin other than the service's own (http://ADDRESS:PORT or http://localhost:PORT).",
        "responses": {
          "200": {"description": "the new tables serve", "content": {"application/json": {"schema": {"$ref": "#/components/schemas/info"}}}},
          "403": {"$ref": "#/components/responses/error"},
          "500": {"$ref": "#/components/responses/error"}
        }
      }
    }
  },
  "components": {
    "schemas": {
      "request": {"type": "object", "required": ["name"], "properties": {"name": {"type": "string"}, "reading": {"type": "string"}}},
      "answer": {
        "type": "object",
        "properties": {
          "name": {"type": "string", "description": "the name as sent"},
          "number": {"type": "string", "description": "the author number, empty when none was found"},
          "process": {"type": "string", "description": "the process text, one line per step, each ended by a line feed"},
          "reading": {"type": "string", "description": "the reading of the polyphonic surname that the number was made with: the one asked for, else the surname's usual reading (else its first); empty when the surname has one"},
          "readings": {"type": "array", "items": {"type": "string"}, "description": "the readings of the polyphonic surname, empty when the surname has one"},
          "reason": {"type": "string", "description": "why number is empty (the name is empty, no Chinese character is left after preparation, or no split hits the table), in the words of zzh's batch messages; empty when there is a number"}
        }
      },
      "info": {
        "type": "object",
        "properties": {
          "version": {"type": "string"},
          "table": {"type": "object", "properties": {"file": {"type": "string"}, "bytes": {"type": "integer"}, "rows": {"type": "integer"}, "shipped": {"type": "boolean", "description": "the open table shipped with the program"}}},
          "dictionary": {"type": "object", "properties": {"file": {"type": "string"}, "bytes": {"type": "integer"}, "rows": {"type": "integer"}}},
          "loaded_at": {"type": "string", "description": "when these tables were loaded (UTC)"}
        }
      },
      "error": {"type": "object", "properties": {"error": {"type": "string"}, "surname": {"type": "string"}, "readings": {"type": "array", "items": {"type": "string"}}}}
    },
    "responses": {
      "error": {"description": "the request cannot be answered; error says why", "content": {"application/json": {"schema": {"$ref": "#/components/schemas/error"}}}}
    }
  }
}
)json";

// The form page in two parts around its name field's length, the window's entry limit.
constexpr std::string_view form_page_start = R"html(<!DOCTYPE html>
<html lang="zh-CN">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>著者号</title>
<style>
body { font-family: sans-serif; max-width: 48em; margin: 2em auto; padding: 0 1em; }
input { font-size: 1.2em; width: 16em; }
#number { font-size: 2em; font-weight: bold; margin: .5em 0; }
pre { white-space: pre-wrap; background: #f4f4f4; padding: .5em; }
</style>
</head>
<body>
<h1>著者号</h1>
<form id="ask">
<label>著者姓名 <input id="name" autofocus maxlength=")html";
// Starts with the quote that closes maxlength, so the limit's digits must come directly before it.
// The API addresses are relative, so the form also works below a path prefix. URLSearchParams
// writes a space as "+", which query_value turns back into a space. Answers go in through
// textContent, so markup in a name shows as plain characters. "+" binds tighter than "||", so the
// reason appears only when number is empty. A reading's button calls ask(r), which reads the name
// field afresh, and an error answer returns before the buttons are touched.
constexpr std::string_view form_page_end = R"html("></label>
<button type="submit">获取著者号</button>
</form>
<p id="choose" hidden>多音字，请选择读音： <span id="readings"></span></p>
<div id="number"></div>
<pre id="process"></pre>
<p><a href="api/v1/openapi.json">API</a></p>
<script>
"use strict";
const $ = (id) => document.getElementById(id);
async function ask(reading) {
  const query = new URLSearchParams({ name: $("name").value });
  if (reading) query.set("reading", reading);
  const response = await fetch("api/v1/number?" + query);
  const answer = await response.json();
  if (!response.ok) {
    $("number").textContent = "";
    $("process").textContent = answer.error;
    return;
  }
  $("number").textContent = answer.number || "（无）" + answer.reason;
  $("process").textContent = answer.process;
  $("readings").replaceChildren(...answer.readings.map((r) => {
    const button = document.createElement("button");
    button.textContent = r;
    button.onclick = () => ask(r);
    return button;
  }));
  $("choose").hidden = answer.readings.length === 0;
}
$("ask").onsubmit = (event) => { event.preventDefault(); ask(""); };
</script>
</body>
</html>
)html";

}  // namespace

// The view covers a string literal, so it stays valid for the whole run, and concurrent calls need
// no lock.
std::string_view openapi_json() { return openapi; }

// Joins the two parts around name_entry_limit on the first call only; if the limit were 40, the
// field would read maxlength="40". The language guarantees that one thread builds the static
// string while others wait, and that a build that throws is tried again on the next call.
std::string_view form_page_html() {
  static const std::string page =
      std::string(form_page_start) + std::to_string(name_entry_limit) + std::string(form_page_end);
  // The view points into the static string above; were page an ordinary local, the view would
  // dangle as soon as the function returned.
  return page;
}

// An unusable file is not an error here: std::nullopt lets the service start and show the form
// instead. The default cap, 64u << 20, is 67,108,864 bytes, and a file of exactly that size is
// still accepted.
std::optional<std::string> load_page(const std::filesystem::path& file, std::size_t max_bytes) {
  // Passing ec selects the filesystem overloads that report a failure through it instead of
  // throwing, so a missing or unreadable path ends in std::nullopt.
  std::error_code ec;
  // The empty path is tested first and skips the disk query. is_regular_file follows symbolic
  // links and is false for a missing path, a directory or a device, so the size asked for next is
  // that of an ordinary file.
  if (file.empty() || !std::filesystem::is_regular_file(file, ec)) return std::nullopt;
  // On failure this gives the largest uintmax_t value and sets ec; on success it clears ec, so the
  // test below sees this call's result alone.
  const auto size = std::filesystem::file_size(file, ec);
  // The size is compared before anything is read, so a file over the cap costs no memory. A file
  // of 0 bytes passes.
  if (ec || size > max_bytes) return std::nullopt;
  // Neither the markup nor the encoding is checked here, and route() sends the page as "text/html;
  // charset=utf-8", so the file has to be UTF-8 HTML already.
  return read_file_bytes(file);
}

}  // namespace zzh::serve
