// The document job end to end in the real window shell (run it under
// xvfb-run): a 2000-row movement ledger page becoming a saved PDF, and ten
// PDF jobs started together. Each iteration includes the page, a fresh
// document window and web view, laying the page out page by page, printing,
// and saving through the export file writer.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <optional>

#include "engine/dispatcher.hpp"
#include "lib/app_commands.hpp"
#include "lib/startup.hpp"
#include "shell/desktop_shell.hpp"
#include "support/child_process.hpp"

namespace {

using namespace depot;
namespace fs = std::filesystem;

// A signed-in data folder and the document windows.
class DocumentBench {
 public:
  DocumentBench() {
    std::string pattern = (fs::temp_directory_path() / "depot-document-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) return;
    folder_ = pattern;
    fs::create_directories(folder_ / "out");
    auto opened = open_app_state(folder_ / "data");
    if (!opened) return;
    auto host = shell::open_document_host({.application_id = kApplicationId});
    if (!host) return;
    host_ = std::move(*host);
    auto& app = **opened;
    (void)dispatch_operation(app, std::nullopt, "auth.setup",
                             {{"username", "admin"}, {"name", "Chef"}, {"password", "motdepasse-admin"}});
    auto login =
        dispatch_operation(app, std::nullopt, "auth.login", {{"username", "admin"}, {"password", "motdepasse-admin"}});
    if (!login) return;
    token_ = (*login)["token"].get<std::string>();
    shared_ = std::make_unique<SharedAppState>(std::move(*opened));
  }
  ~DocumentBench() {
    shared_.reset();
    host_.reset();
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }

  bool ready() const { return shared_ != nullptr; }

  // Starts `count` PDF jobs of `args` together and waits for every reply;
  // false when one of them failed.
  bool run_pdf_jobs(const Json& args, int count) {
    int answered = 0;
    bool all_ok = true;
    for (int i = 0; i < count; ++i) {
      const fs::path target = folder_ / "out" / ("document-" + std::to_string(i) + ".pdf");
      std::error_code ignored;
      fs::remove(target, ignored);
      Json job_args = args;
      job_args["path"] = target.string();
      const Json arguments{{"token", token_}, {"args", job_args}, {"action", "pdf"}};
      handle_app_command(
          *shared_, "stock_document", arguments.dump(),
          [&](CommandReply reply) {
            ++answered;
            all_ok = all_ok && reply.ok;
          },
          CommandOrigin{.window_label = "main", .documents = &host_->windows()});
    }
    host_->run_until([&] { return answered == count; });
    return all_ok;
  }

 private:
  fs::path folder_;
  std::unique_ptr<shell::DocumentHost> host_;
  std::unique_ptr<SharedAppState> shared_;
  std::string token_;
};

// A movement ledger page of `rows` rows, as the analysis screen sends it.
Json ledger_args(int rows) {
  Json table = Json::array();
  for (int i = 0; i < rows; ++i) {
    const std::string day = "2025-" + std::string(i % 12 < 9 ? "0" : "") + std::to_string(i % 12 + 1) + "-15";
    table.push_back({day, "ENT-2025-" + std::to_string(100000 + i), "Entrée", "Vis inox M6 x 20 — lot " + std::to_string(i),
                     "Dépôt central", "1 200,000", nullptr, std::to_string(1200 + i) + ",000", "14 400,00 MAD"});
  }
  return {{"title", "Grand livre des mouvements"},
          {"headers", {"Date", "Référence", "Type", "Produit", "Entrepôt", "Entrée", "Sortie", "Solde", "Valeur"}},
          {"rows", table},
          {"details", {"Période : 2025-01-01 — 2025-12-31"}},
          {"language", "fr"},
          {"orientation", "landscape"}};
}

// `jobs` PDF jobs of a ledger page of state.range(0) rows, started together.
void run_ledger_jobs(benchmark::State& state, int jobs) {
  DocumentBench bench;
  if (!bench.ready()) return state.SkipWithError("set-up failed (is there a display?)");
  const Json args = ledger_args(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    if (!bench.run_pdf_jobs(args, jobs)) return state.SkipWithError("a job failed");
  }
}

void BM_LedgerPageToPdf(benchmark::State& state) { run_ledger_jobs(state, 1); }
BENCHMARK(BM_LedgerPageToPdf)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_TenPdfJobsTogether(benchmark::State& state) { run_ledger_jobs(state, 10); }
BENCHMARK(BM_TenPdfJobsTogether)->Arg(50)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) { return depot::bench::benchmark_main(argc, argv, {}); }
