#include <string>

#include "engine/catalog_fields.hpp"
#include "engine/phase2/export_file_writer.hpp"
#include "engine/phase2/product_import.hpp"

namespace depot {

namespace {

// Always ";" separated with CR LF line ends and no byte-order mark, as the
// French spreadsheets that fill it in expect.
const std::string kProductTemplate =
    "SKU;Code-barres;Produit;Catégorie;Unité;Prix d'achat;Prix de vente;Stock minimum;"
    "Seuil de réapprovisionnement;Actif;Notes\r\n"
    "EXEMPLE-001;;Produit exemple;;pc;10.00;15.00;0;5;1;\r\n";

}  // namespace

EngineResult product_import_template(AppState& state, const SessionUser& user, const Json& args) {
  const Json& path = record_value(args, "path");
  if (path.is_string()) {
    const Json& replace = record_value(args, "replace_existing");
    DEPOT_TRY_VOID(write_export_file(state, user.id, path.get_ref<const std::string&>(), kProductTemplate,
                                     replace.is_boolean() && replace.get<bool>()));
  }
  return Json{{"csv", kProductTemplate}};
}

}  // namespace depot
