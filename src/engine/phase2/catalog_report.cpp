#include "engine/phase2/catalog_report.hpp"

#include <sqlite3.h>

#include <optional>
#include <unordered_set>

#include "database/single_row.hpp"
#include "engine/helpers.hpp"
#include "engine/phase2/stock_report.hpp"
#include "engine/storage_error.hpp"
#include "lib/utf8.hpp"

namespace depot {

namespace {

constexpr std::size_t kMaxListedIds = 1000;

const std::string kCatalogSql =
    "SELECT p.id, p.sku, p.barcode, p.name, c.name AS category, un.code AS unit, p.purchase_price, p.sale_price,"
    " p.minimum_stock, p.reorder_threshold, p.active, p.notes FROM products p"
    " LEFT JOIN categories c ON c.id=p.category_id JOIN units un ON un.id=p.unit_id ORDER BY p.name";

// Only the JSON strings of the list can match an id.
std::unordered_set<std::string> listed_id_texts(const Json& ids) {
  std::unordered_set<std::string> wanted;
  for (const auto& id : ids) {
    if (id.is_string()) wanted.insert(id.get<std::string>());
  }
  return wanted;
}

// Hands on the rows of listed products (every row when no list is given) and
// counts them. Every row is read as the row mapping reads it, a listed one
// or not: a REAL value anywhere fails the report (a row handed on is checked
// by the next sink, which reads it).
class ListedRows : public RowSink {
 public:
  ListedRows(RowSink& next, std::optional<std::unordered_set<std::string>> wanted)
      : next_(next), wanted_(std::move(wanted)) {}

  Result<void> columns(const database::Statement& statement) override {
    for (int column = 0; column < statement.column_count(); ++column) {
      if (statement.column_name(column) == "id") id_column_ = column;
    }
    return next_.columns(statement);
  }

  Result<void> row(const database::Statement& statement) override {
    if (wanted_) {
      DEPOT_TRY_VOID(refuse_real_values(statement));
      if (!is_listed(statement)) return {};
    }
    ++kept_;
    return next_.row(statement);
  }

  std::int64_t kept() const { return kept_; }

 private:
  bool is_listed(const database::Statement& statement) const {
    if (id_column_ < 0 || statement.column_type(id_column_) != SQLITE_TEXT) return false;
    return wanted_->contains(replace_invalid_utf8(statement.column_text_view(id_column_)));
  }

  RowSink& next_;
  std::optional<std::unordered_set<std::string>> wanted_;
  int id_column_ = -1;
  std::int64_t kept_ = 0;
};

}  // namespace

Json keep_listed_ids(const Json& rows, const Json& ids) {
  const auto wanted = listed_id_texts(ids);
  Json kept = Json::array();
  for (const auto& row : rows) {
    auto id = row.find("id");
    if (id != row.end() && id->is_string() && wanted.contains(id->get<std::string>())) kept.push_back(row);
  }
  return kept;
}

EngineResult catalog_report(database::Connection& connection, const Json& args, RowSink* export_rows) {
  // The product count is checked first: the catalogue is always read whole.
  const std::int64_t products = DEPOT_TRY(mapped(database::query_count(connection, "SELECT count(*) FROM products", {})));
  if (products > kMaxExportRows) return fail("EXPORT_LIMIT");
  const Json* ids = args.is_object() && args.contains("ids") ? &args["ids"] : nullptr;
  const bool keep_listed = ids != nullptr && ids->is_array() && !ids->empty();
  if (keep_listed && ids->size() > kMaxListedIds) return fail("INVALID_INPUT");

  if (export_rows != nullptr) {
    ListedRows listed(*export_rows, keep_listed ? std::optional(listed_id_texts(*ids)) : std::nullopt);
    DEPOT_TRY_VOID(query_rows(connection, kCatalogSql, {}, listed));
    return Json{{"rows", Json::array()}, {"total", listed.kept()}, {"summary", Json::object()}};
  }
  Json rows = DEPOT_TRY(query_json(connection, kCatalogSql, {}));
  if (keep_listed) rows = keep_listed_ids(rows, *ids);
  const auto total = static_cast<std::int64_t>(rows.size());
  return Json{{"rows", std::move(rows)}, {"total", total}, {"summary", Json::object()}};
}

}  // namespace depot
