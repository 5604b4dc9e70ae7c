// Sign-in cost, dominated by one Argon2id verification, and the dispatcher's
// overhead per call for auth.me (a session check and one user query, no
// database write). The unknown-user case verifies against the fixed dummy
// hash and should cost the same as a real sign-in.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>

#include "engine/dispatcher.hpp"
#include "lib/startup.hpp"
#include "support/child_process.hpp"

namespace {

using namespace depot;

constexpr const char* kPassword = "motdepasse-admin";

// A fresh data folder with the first administrator.
class SignedUpState {
 public:
  SignedUpState() {
    std::string pattern = (std::filesystem::temp_directory_path() / "depot-sign-in-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) return;
    folder_ = pattern;
    auto opened = open_app_state(folder_);
    if (!opened) return;
    state_ = std::move(*opened);
    auto setup = dispatch_operation(*state_, std::nullopt, "auth.setup",
                                    {{"username", "admin"}, {"name", "Chef"}, {"password", kPassword}});
    if (!setup) state_.reset();
  }
  ~SignedUpState() {
    state_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  AppState* get() { return state_.get(); }

 private:
  std::filesystem::path folder_;
  std::unique_ptr<AppState> state_;
};

void run_logins(benchmark::State& state, const char* username) {
  SignedUpState app;
  if (app.get() == nullptr) {
    state.SkipWithError("set-up failed");
    return;
  }
  const Json args = {{"username", username}, {"password", kPassword}};
  for (auto _ : state) {
    auto reply = dispatch_operation(*app.get(), std::nullopt, "auth.login", args);
    benchmark::DoNotOptimize(reply);
    app.get()->login_attempts.clear();  // keep unknown names from being throttled
  }
}

void BM_AuthLogin(benchmark::State& state) { run_logins(state, "admin"); }
void BM_AuthLoginUnknownUser(benchmark::State& state) { run_logins(state, "nobody"); }

void BM_AuthMe(benchmark::State& state) {
  SignedUpState app;
  if (app.get() == nullptr) {
    state.SkipWithError("set-up failed");
    return;
  }
  auto login = dispatch_operation(*app.get(), std::nullopt, "auth.login", {{"username", "admin"}, {"password", kPassword}});
  if (!login) {
    state.SkipWithError("sign-in failed");
    return;
  }
  const std::optional<std::string> token = (*login)["token"].get<std::string>();
  for (auto _ : state) {
    auto reply = dispatch_operation(*app.get(), token, "auth.me", Json::object());
    benchmark::DoNotOptimize(reply);
  }
}

BENCHMARK(BM_AuthLogin)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AuthLoginUnknownUser)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AuthMe)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return depot::bench::benchmark_main(argc, argv, {}); }
