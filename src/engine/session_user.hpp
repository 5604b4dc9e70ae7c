#pragma once
#include <string>
#include <vector>

namespace depot {

// The signed-in user as handed to every guarded operation; its `id` is the
// actor of audit rows and the operator of documents.
struct SessionUser {
  std::string id;
  std::string name;
  std::string username;
  std::string role_id;
  std::vector<std::string> permissions;
};

}  // namespace depot
