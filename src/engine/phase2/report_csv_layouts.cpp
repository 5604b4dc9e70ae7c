/*
 * Holds four fixed layouts of eleven columns each and picks one by report name; each column pairs
 * the key read from a row with its French header title and its number format. The layouts are
 * constexpr objects at namespace scope, so the reference report_layout returns stays valid for the
 * whole program, and no call builds or copies a layout.
 */
#include "engine/phase2/report_csv_layouts.hpp"

namespace depot {

namespace {

using enum ColumnFormat;

constexpr ReportLayout kStockLayout{{
    {"sku", "Référence", text},
    {"name", "Produit", text},
    {"category", "Catégorie", text},
    {"unit", "Unité", text},
    {"warehouse", "Dépôt", text},
    {"quantity", "Quantité", quantity},
    {"purchase_price", "Prix d'achat", money},
    {"value", "Valeur (MAD)", money},
    {"minimum_stock", "Stock minimum", quantity},
    {"reorder_threshold", "Seuil de réapprovisionnement", quantity},
    {"alert", "Alerte", text},
}};

// Shared by three report names: movements, entries and exits all write these same eleven columns.
constexpr ReportLayout kMovementLayout{{
    {"date", "Date", text},
    {"reference", "Référence", text},
    {"sku", "SKU", text},
    {"product", "Produit", text},
    {"warehouse", "Dépôt", text},
    {"unit", "Unité", text},
    {"kind", "Type", text},
    {"quantity", "Quantité", quantity},
    {"after_quantity", "Solde", quantity},
    {"operator", "Opérateur", text},
    {"notes", "Notes", text},
}};

constexpr ReportLayout kInventoryLayout{{
    {"reference", "Référence", text},
    {"date", "Date", text},
    {"status", "Statut", text},
    {"warehouse", "Dépôt", text},
    {"sku", "SKU", text},
    {"name", "Produit", text},
    {"unit", "Unité", text},
    {"expected", "Attendu", quantity},
    {"counted", "Compté", quantity},
    {"difference", "Écart", quantity},
    {"notes", "Notes", text},
}};

// The same titles, in the same order, as the product import's header.
constexpr ReportLayout kCatalogLayout{{
    {"sku", "SKU", text},
    {"barcode", "Code-barres", text},
    {"name", "Produit", text},
    {"category", "Catégorie", text},
    {"unit", "Unité", text},
    {"purchase_price", "Prix d'achat", money},
    {"sale_price", "Prix de vente", money},
    {"minimum_stock", "Stock minimum", quantity},
    {"reorder_threshold", "Seuil de réapprovisionnement", quantity},
    {"active", "Actif", text},
    {"notes", "Notes", text},
}};

}  // namespace

const ReportLayout& report_layout(std::string_view report) {
  // The comparisons are exact, so "Movements", "entry" or an empty name match nothing here and
  // fall through to the stock layout.
  if (report == "movements" || report == "entries" || report == "exits") return kMovementLayout;
  if (report == "inventory") return kInventoryLayout;
  if (report == "catalog") return kCatalogLayout;
  // Any unknown name gets the stock layout rather than a failure.
  return kStockLayout;
}

}  // namespace depot
