#include <vector>

#include "engine/phase2/documents.hpp"
#include "engine/phase2/phase2_handler_table.hpp"

namespace depot {

// commercial.documents, commercial.document, commercial.reverse: one line each, {"name", handler}.
std::span<const HandlerEntry> document_handlers() {
  static const std::vector<HandlerEntry> handlers{
      {"commercial.documents", list_documents},
      {"commercial.document", get_document},
      {"commercial.reverse", reverse_document},
  };
  return handlers;
}

}  // namespace depot
