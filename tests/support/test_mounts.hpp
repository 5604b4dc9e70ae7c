#pragma once
// Test support: a folder that cannot be written to, or whose disk is full, as
// a real mount that only one child process sees (a private mount namespace),
// so that nothing outside that child changes. A mode of 0555 would not do:
// CI runs the tests as root, whom no mode stops. Also a folder shown a second
// time elsewhere, or a small file system, seen by the test's own process only.
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace depot::testing {

enum class FolderMount { read_only, full };

namespace mount_detail {

inline std::string failure(const char* step) { return std::string(step) + ": " + std::strerror(errno); }

inline bool write_text(const char* path, const std::string& text) {
  const int descriptor = ::open(path, O_WRONLY | O_CLOEXEC);
  if (descriptor < 0) return false;
  const bool written = ::write(descriptor, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  ::close(descriptor);
  return written;
}

// A mount namespace of our own: directly as root, else inside a new user
// namespace in which this user is root.
inline std::optional<std::string> enter_private_namespace() {
  if (::unshare(CLONE_NEWNS) != 0) {
    const uid_t uid = ::geteuid();
    const gid_t gid = ::getegid();
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return failure("unshare");
    if (!write_text("/proc/self/setgroups", "deny") ||
        !write_text("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
        !write_text("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))
      return failure("user namespace map");
  }
  // Nothing mounted from here on reaches the namespace we came from.
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return failure("private mounts");
  return std::nullopt;
}

inline bool write_all(int descriptor, const std::string& text) {
  return ::write(descriptor, text.data(), text.size()) == static_cast<ssize_t>(text.size());
}

// Writes a file until the disk refuses another byte.
inline std::optional<std::string> fill(const std::filesystem::path& folder) {
  const int descriptor = ::open((folder / "filler").c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (descriptor < 0) return failure("filler");
  const std::string block(512, 'x');
  while (write_all(descriptor, block)) {
  }
  while (::write(descriptor, "x", 1) == 1) {
  }
  const bool full = errno == ENOSPC;
  ::close(descriptor);
  if (!full) return failure("filling");
  return std::nullopt;
}

}  // namespace mount_detail

// For a child process, before it runs what the test watches (it must have a
// single thread, as a child just forked has): in a private mount namespace, a
// new file system of one page over `folder` (which must exist), holding
// `files` (name -> content); then either made read-only or filled to the last
// byte. The error when this machine does not allow it.
inline std::optional<std::string> mount_test_folder(const std::filesystem::path& folder, FolderMount kind,
                                                    const std::map<std::string, std::string>& files = {}) {
  if (auto refused = mount_detail::enter_private_namespace()) return refused;
  if (::mount("tmpfs", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=4k,mode=0755") != 0)
    return mount_detail::failure("tmpfs");
  for (const auto& [name, content] : files) {
    const int descriptor = ::open((folder / name).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (descriptor < 0 || !mount_detail::write_all(descriptor, content)) return mount_detail::failure("test file");
    ::close(descriptor);
  }
  if (kind == FolderMount::full) return mount_detail::fill(folder);
  if (::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, nullptr) != 0)
    return mount_detail::failure("read-only remount");
  return std::nullopt;
}

// Each kind of folder with the code a writer answers when it cannot put a
// file there: the path's fault, or the storage's.
struct UnwritableFolder {
  FolderMount kind;
  const char* name;
  const char* code;
};
inline constexpr UnwritableFolder kUnwritableFolders[] = {{FolderMount::read_only, "read-only", "INVALID_PATH"},
                                                          {FolderMount::full, "full", "STORAGE_ERROR"}};

// Why test folders cannot be mounted here (tried once, in a child process
// that then ends), or nothing when they can.
inline std::optional<std::string> test_mounts_unavailable() {
  static const std::optional<std::string> reason = []() -> std::optional<std::string> {
    std::string pattern = (std::filesystem::temp_directory_path() / "depot-mount-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) return mount_detail::failure("mkdtemp");
    int report[2];
    if (::pipe(report) != 0) return mount_detail::failure("pipe");
    const pid_t child = ::fork();
    if (child == 0) {
      ::close(report[0]);
      const auto refused = mount_test_folder(pattern, FolderMount::read_only);
      if (refused) mount_detail::write_all(report[1], *refused);
      ::_exit(refused ? 1 : 0);
    }
    ::close(report[1]);
    std::string text;
    char buffer[256];
    for (ssize_t n; (n = ::read(report[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
    ::close(report[0]);
    int status = 0;
    if (child > 0) ::waitpid(child, &status, 0);
    std::error_code ignored;
    std::filesystem::remove_all(pattern, ignored);
    if (child < 0) return mount_detail::failure("fork");
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return text.empty() ? "the mounting child failed" : text;
    return std::nullopt;
  }();
  return reason;
}

// A mount in a mount namespace of this process's own (so the process must
// still have a single thread): nobody else sees it. Undone with the object.
class ProcessMount {
 public:
  // `folder` seen a second time at `at` (an existing empty folder), or why
  // this machine does not allow it.
  static std::expected<ProcessMount, std::string> bind(const std::filesystem::path& folder,
                                                       const std::filesystem::path& at) {
    if (auto refused = mount_detail::enter_private_namespace()) return std::unexpected(*refused);
    if (::mount(folder.c_str(), at.c_str(), nullptr, MS_BIND, nullptr) != 0)
      return std::unexpected(mount_detail::failure("bind mount"));
    return ProcessMount(at);
  }
  // A new empty file system over `at` (an existing folder) that holds no more
  // than `bytes`, rounded up to whole pages; or why this machine does not
  // allow it.
  static std::expected<ProcessMount, std::string> small_file_system(const std::filesystem::path& at,
                                                                    std::uintmax_t bytes) {
    if (auto refused = mount_detail::enter_private_namespace()) return std::unexpected(*refused);
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0700";
    if (::mount("tmpfs", at.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0)
      return std::unexpected(mount_detail::failure("tmpfs"));
    return ProcessMount(at);
  }
  ProcessMount(ProcessMount&& other) noexcept : at_(std::move(other.at_)) { other.at_.clear(); }
  ProcessMount& operator=(ProcessMount&&) = delete;
  ~ProcessMount() {
    if (!at_.empty()) ::umount2(at_.c_str(), MNT_DETACH);
  }

 private:
  explicit ProcessMount(std::filesystem::path at) : at_(std::move(at)) {}
  std::filesystem::path at_;
};

}  // namespace depot::testing
