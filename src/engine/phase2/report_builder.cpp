/*
 * Runs one of the named reports: find_report maps the name to a runner and an optional argument
 * that the name presets, build_report copies the arguments, applies that preset, runs the report
 * and adds the company settings and the name to its result.
 */
#include "engine/phase2/report_builder.hpp"

#include <functional>
#include <string_view>

#include "engine/helpers.hpp"
#include "engine/phase2/catalog_report.hpp"
#include "engine/phase2/inventory_report.hpp"
#include "engine/phase2/movement_ledger.hpp"
#include "engine/phase2/stock_report.hpp"

namespace depot {

namespace {

using ReportRunner = std::function<EngineResult(database::Connection&, const Json&, bool, RowSink*)>;

struct NamedReport {
  std::string_view name;
  ReportRunner run;
  std::string_view preset_key;    // argument that the report sets itself, or ""
  std::string_view preset_value;
};

// Linear search with exact comparison; the first entry with the name wins.
const NamedReport* find_report(std::string_view name) {
  static const NamedReport kReports[] = {
      {"stock", stock_report, "", ""},
      {"warehouse", stock_report, "", ""},
      {"valuation", stock_report, "", ""},
      {"out", stock_report, "alert", "out"},
      {"low", stock_report, "alert", "low"},
      {"movements", movement_ledger, "", ""},
      {"entries", movement_ledger, "kind", "entry"},
      {"exits", movement_ledger, "kind", "exit"},
      {"inventory", inventory_report, "", ""},
      {"catalog",
       [](database::Connection& connection, const Json& args, bool, RowSink* export_rows) {
         return catalog_report(connection, args, export_rows);
       },
       "", ""},
  };
  for (const auto& report : kReports) {
    if (report.name == name) return &report;
  }
  return nullptr;
}

}  // namespace

std::string report_name(const Json& args) {
  return args.is_object() && args.contains("report") && args["report"].is_string() ? args["report"].get<std::string>()
                                                                                    : std::string("stock");
}

EngineResult build_report(database::Connection& connection, const Json& args, bool for_export,
                          RowSink* export_rows) {
  const std::string name = report_name(args);
  const NamedReport* report = find_report(name);
  if (report == nullptr) return fail("INVALID_INPUT");

  // A copy, so presetting an argument leaves the caller's `args` unchanged.
  Json arguments = args;
  // A name that presets an argument is only ever found in an object.
  if (!report->preset_key.empty()) arguments[std::string(report->preset_key)] = report->preset_value;
  Json result = DEPOT_TRY(report->run(connection, arguments, for_export, export_rows));

  // The company block is the whole settings table as key/value rows, read after the report itself.
  result["company"] = DEPOT_TRY(query_json(connection, "SELECT key, value FROM settings", {}));
  result["report"] = name;
  return result;
}

}  // namespace depot
