#pragma once
// Short-hands for product import tests: a file in the import's layout, and
// the stored products to compare before and after an import.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/helpers.hpp"

namespace depot::testing {

inline const std::string kProductImportHeader =
    "SKU;Code-barres;Produit;Catégorie;Unité;Prix d'achat;Prix de vente;Stock minimum;"
    "Seuil de réapprovisionnement;Actif;Notes";

// The header and the given rows, each ended by CR LF.
inline std::string product_import_csv(const std::vector<std::string>& rows) {
  std::string text = kProductImportHeader + "\r\n";
  for (const std::string& row : rows) text += row + "\r\n";
  return text;
}

// The rows of `products` that `condition` selects, in SKU order, without
// `updated_at` (every write moves it).
inline Json stored_products(database::Connection& connection, const std::string& condition = "1",
                            const std::vector<database::SqlValue>& parameters = {}) {
  auto rows = query_json(connection, "SELECT * FROM products WHERE " + condition + " ORDER BY sku", parameters);
  EXPECT_TRUE(rows) << rows.error();
  if (!rows) return Json::array();
  for (Json& row : *rows) row.erase("updated_at");
  return *rows;
}

}  // namespace depot::testing
