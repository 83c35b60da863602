// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "serve/http_server.h"

#include "serve/http_listener.h"
#include "serve/pages.h"
#include "serve/request_handler.h"

namespace zzh::serve {

// The members are built in the order the header declares them: the handler reads m_options, not
// the moved-from parameter, and the listener's callback keeps a bare pointer to the handler.
// Destruction runs in reverse, so the listener goes before the handler it calls.
http_server::http_server(served_tables& tables, serve_options options)
    : m_options(std::move(options)),
      m_handler(std::make_unique<request_handler>(tables, m_options, load_page(m_options.page_file))),
      m_listener(std::make_unique<http_listener>(
          m_options,
          [handler = m_handler.get()](const http_request& req, request_context& context, http_response& res) {
            handler->answer(req, context, res);
          })) {}

// Defined here because the header only forward-declares the types its unique_ptrs must delete.
http_server::~http_server() = default;

int http_server::bind() { return m_listener->bind(m_bind_error); }

bool http_server::run() { return m_listener->run(); }

void http_server::stop() { m_listener->stop(); }

reload_outcome http_server::reload() { return m_handler->reload(); }

std::string http_server::info_json() const { return m_handler->info_json(); }

}  // namespace zzh::serve
