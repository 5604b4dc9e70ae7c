// The program's start-up: the shell's configuration is assembled on a thread
// with an 8 MiB stack, then the window shell runs with the set-up hook (data
// folder + database) and the command handler until the main window closes.
#include <pthread.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <optional>

#include "lib/app_commands.hpp"
#include "lib/run.hpp"
#include "lib/startup.hpp"
#include "shell/desktop_shell.hpp"

namespace depot {

namespace {

constexpr std::size_t kConfigurationStackBytes = 8 * 1024 * 1024;
// A failure that ends the process, as an unrecoverable error does.
constexpr int kFailureExitCode = 101;

// Runs `body` on a new thread with the given stack size and waits for it.
bool run_on_thread(std::size_t stack_bytes, const std::function<void()>& body) {
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) return false;
  pthread_t thread;
  const bool started =
      pthread_attr_setstacksize(&attributes, stack_bytes) == 0 &&
      pthread_create(
          &thread, &attributes,
          [](void* data) -> void* {
            (*static_cast<const std::function<void()>*>(data))();
            return nullptr;
          },
          const_cast<std::function<void()>*>(&body)) == 0;
  pthread_attr_destroy(&attributes);
  return started && pthread_join(thread, nullptr) == 0;
}

Result<shell::DesktopApp> assemble_configuration() {
  auto files = ServedFiles::decompress(embedded_files());
  if (!files) return fail(files.error());
  shell::DesktopApp app;
  app.application_id = kApplicationId;
  app.main_window = {.label = "main",
                     .title = "Korvel Depot One",
                     .width = 1366,
                     .height = 800,
                     .min_width = 1100,
                     .min_height = 650};
  app.files = std::make_shared<const ServedFiles>(std::move(*files));
  app.content_security_policy = kContentSecurityPolicy;
  return app;
}

}  // namespace

int run(int, char**) {
  std::optional<Result<shell::DesktopApp>> configuration;
  if (!run_on_thread(kConfigurationStackBytes, [&] { configuration = assemble_configuration(); })) {
    std::fputs("unable to create thread with 8MiB stack\n", stderr);
    return kFailureExitCode;
  }
  if (!*configuration) {
    std::fprintf(stderr, "Depot One configuration failed: %s\n", configuration->error().c_str());
    return kFailureExitCode;
  }
  shell::DesktopApp app = std::move(**configuration);

  // Installed by the set-up hook before the event loop delivers any command.
  std::unique_ptr<SharedAppState> state;
  app.setup = [&state]() -> Result<std::filesystem::path> {
    auto data_dir = resolve_data_dir();
    if (!data_dir) return fail(data_dir.error());
    auto opened = open_app_state(*data_dir);
    if (!opened) return fail(opened.error());
    state = std::make_unique<SharedAppState>(std::move(*opened));
    return *data_dir;
  };
  app.commands = [&state](const CommandOrigin& origin, std::string_view command, std::string_view arguments,
                          const CommandReplyFn& reply) {
    return handle_app_command(*state, command, arguments, reply, origin);
  };

  auto ended = shell::run_desktop(std::move(app));
  if (!ended) {
    std::fprintf(stderr, "Depot One desktop failed: %s\n", ended.error().description.c_str());
    return kFailureExitCode;
  }
  return *ended;
}

}  // namespace depot
