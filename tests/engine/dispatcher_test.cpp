/*
 * Checks the dispatcher's operation names, its permission table and the order in which it checks a
 * request. guarded_operations lists each operation that needs a session, with arguments that get
 * past the checks made before the session and the one permission it needs. The fixture signs in an
 * admin and makes users whose role holds exactly a given set of permissions. The tests check that
 * each guarded name rejects a missing token and an empty role but passes the guard with its own
 * permission. They also check that required_permission answers only for the second dispatcher's
 * names, and that unknown names, early argument checks, session, permission and later argument
 * checks come in that order.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/dispatcher.hpp"
#include "engine_fixture.hpp"

namespace depot::testing {
namespace {

// Every operation that needs a session, with arguments that pass the checks
// made before the session is looked at.
struct Guarded {
  // The exact operation name sent, letter case included.
  const char* name;
  // Only the arguments that decide which permission applies, such as stock.post's kind or the
  // catalogue's entity; everything else is left out.
  Json args;
  // The single permission that must be enough for the operation to get past both the session and
  // permission checks.
  const char* permission;
};

// Built once and shared between tests. stock.post appears four times and catalog.list three times,
// because the permission follows kind or entity.
const std::vector<Guarded>& guarded_operations() {
  static const std::vector<Guarded> operations = {
      {"dashboard", {}, "stock.view"},
      {"stock.post", {{"kind", "entry"}}, "stock.entry"},
      {"stock.post", {{"kind", "exit"}}, "stock.exit"},
      {"stock.post", {{"kind", "transfer"}}, "stock.transfer"},
      {"stock.post", {{"kind", "adjustment"}}, "stock.adjust"},
      {"audit.list", {}, "audit.view"},
      {"reports.csv", {}, "reports.export"},
      {"catalog.list", {{"entity", "products"}}, "products.view"},
      {"catalog.list", {{"entity", "users"}}, "users.manage"},
      {"catalog.list", {{"entity", "roles"}}, "roles.manage"},
      {"catalog.save", {{"entity", "units"}}, "units.manage"},
      {"catalog.delete", {{"entity", "clients"}}, "clients.manage"},
      {"settings.get", {}, "settings.manage"},
      {"settings.save", {}, "settings.manage"},
      {"reports.stock", {}, "reports.view"},
      {"stock.snapshot", {}, "stock.view"},
      {"stock.movements", {}, "stock.view"},
      {"reports.export", {}, "reports.export"},
      {"backup.create", {}, "backup.manage"},
      {"backup.restore", {}, "backup.manage"},
      {"products.delete", {}, "products.manage"},
      {"inventory.list", {}, "stock.view"},
      {"inventory.lines", {}, "stock.view"},
      {"inventory.create", {}, "stock.inventory"},
      {"inventory.count", {}, "stock.inventory"},
      {"inventory.validate", {}, "stock.inventory"},
      {"company.get", {}, "settings.manage"},
      {"company.save", {}, "settings.manage"},
      {"products.bulk", {}, "products.manage"},
      {"products.lookup", {}, "products.view"},
      {"products.search", {}, "products.view"},
      {"products.detail", {}, "products.view"},
      {"products.import", {}, "products.import"},
      {"products.preview", {}, "products.import"},
      {"products.export", {}, "products.export"},
      {"products.template", {}, "products.export"},
      {"warehouses.detail", {}, "warehouses.view"},
      {"backup.inspect", {}, "backup.manage"},
      {"commercial.stock", {}, "stock.view"},
      {"commercial.ledger", {}, "stock.view"},
      {"commercial.documents", {}, "stock.view"},
      {"commercial.document", {}, "stock.view"},
      {"commercial.reverse", {}, "stock.reverse"},
      {"commercial.report", {}, "reports.view"},
      {"commercial.export", {}, "reports.export"},
      {"commercial.print", {}, "reports.export"},
      {"categories.import", {}, "categories.manage"},
      {"categories.preview", {}, "categories.manage"},
      {"categories.template", {}, "categories.manage"},
      {"warehouses.import", {}, "warehouses.manage"},
      {"warehouses.preview", {}, "warehouses.manage"},
      {"warehouses.template", {}, "warehouses.manage"},
      {"suppliers.import", {}, "suppliers.manage"},
      {"suppliers.preview", {}, "suppliers.manage"},
      {"suppliers.template", {}, "suppliers.manage"},
      {"clients.import", {}, "clients.manage"},
      {"clients.preview", {}, "clients.manage"},
      {"clients.template", {}, "clients.manage"},
  };
  return operations;
}

class Dispatcher : public EngineTest {
 protected:
  // The admin must exist before sign_in, and its token is kept for cases that need full rights.
  void SetUp() override {
    EngineTest::SetUp();
    set_up_admin();
    admin = sign_in("admin", kAdminPassword);
  }
  // A signed-in user whose role holds exactly the given permissions.
  std::string user_with(const std::string& id, const Json& permissions) {
    // The role and the user share the given id, and the permissions are stored as their JSON text.
    add_role(id, "Role " + id, permissions.dump());
    add_user(id, id, id);
    return sign_in(id, "motdepasse-user");
  }
  std::string admin;
};

TEST_F(Dispatcher, EveryOperationNameReachesItsPermissionCheck) {
  // The five operations that need no session start the set. The set merges the repeated stock.post
  // and catalog.list entries, so the 58 listed rows give 53 distinct guarded names, and 5 + 53 =
  // 58.
  std::set<std::string> names = {"app.info", "auth.setup", "auth.login", "auth.logout", "auth.me"};
  const std::string nobody = user_with("nobody", Json::array());
  // Permissions are loaded on every request: the holder's role is changed in place.
  const std::string holder = user_with("holder", Json::array());
  for (const auto& operation : guarded_operations()) {
    names.insert(operation.name);
    EXPECT_EQ(error_of(operation.name, operation.args), "UNAUTHORIZED") << operation.name;
    EXPECT_EQ(error_of(operation.name, operation.args, nobody), "FORBIDDEN") << operation.name;
    // Sets the holder's role to just this operation's permission before each request.
    exec("UPDATE roles SET permissions='" + Json::array({operation.permission}).dump() + "' WHERE id='holder'");
    // Any other error is accepted here, since the minimal arguments often fail later checks; only
    // getting past the guard is tested.
    const std::string answer = error_of(operation.name, operation.args, holder);
    EXPECT_NE(answer, "FORBIDDEN") << operation.name;
    EXPECT_NE(answer, "UNAUTHORIZED") << operation.name;
  }
  EXPECT_EQ(names.size(), 58u);
}

// For names with no dot, and for the listed first-dispatcher names, required_permission must give
// nothing. For every other name it must give exactly the permission in the table. The name lookup
// is case-sensitive, so "Company.get" also gives nothing.
TEST_F(Dispatcher, SecondDispatcherPermissions) {
  for (const auto& operation : guarded_operations()) {
    const auto permission = required_permission(operation.name);
    const bool own = std::string_view(operation.name).find('.') == std::string_view::npos ||
                     std::set<std::string_view>{"stock.post",     "audit.list",     "reports.csv",    "catalog.list",
                                                "catalog.save",   "catalog.delete", "settings.get",   "settings.save",
                                                "reports.stock",  "stock.snapshot", "stock.movements", "reports.export",
                                                "backup.create",  "backup.restore", "products.delete", "inventory.list",
                                                "inventory.lines", "inventory.create", "inventory.count",
                                                "inventory.validate"}
                         .contains(operation.name);
    if (own) {
      EXPECT_FALSE(permission) << operation.name;
    } else {
      ASSERT_TRUE(permission) << operation.name;
      EXPECT_EQ(*permission, operation.permission) << operation.name;
    }
  }
  EXPECT_FALSE(required_permission("auth.me"));
  EXPECT_FALSE(required_permission("Company.get"));
}

TEST_F(Dispatcher, OrderOfChecks) {
  const std::string clerk = user_with("clerk", {"stock.view", "stock.exit", "products.view"});
  struct Case {
    const char* operation;
    Json args;
    std::optional<std::string> token;
    const char* expected;
  };
  // An empty optional sends no token, while std::string("") below sends an empty one.
  const std::optional<std::string> none;
  // Unknown names are refused before anything else, whether the token is valid or missing. After
  // that come the kind or entity checks, then the session, then the permission, then the remaining
  // arguments. An entity that is blank or not a string is INVALID_INPUT even without a token. An
  // unknown entity is FORBIDDEN even for the admin. An empty token counts as no session, and
  // auth.me alone among the sign-in operations rejects an unknown token.
  const Case cases[] = {
      // Unknown names, letter case and blanks included, whatever the token.
      {"nope", {}, none, "UNKNOWN_OPERATION"},
      {"Auth.me", {}, admin, "UNKNOWN_OPERATION"},
      {"STOCK.POST", {{"kind", "exit"}}, none, "UNKNOWN_OPERATION"},
      {" app.info", {}, none, "UNKNOWN_OPERATION"},
      {"", {}, admin, "UNKNOWN_OPERATION"},
      // stock.post's kind is checked before the session.
      {"stock.post", {{"kind", "Entry"}}, none, "INVALID_INPUT"},
      {"stock.post", {{"kind", "entry "}}, admin, "INVALID_INPUT"},
      {"stock.post", {{"kind", 1}}, none, "INVALID_INPUT"},
      {"stock.post", {}, none, "INVALID_INPUT"},
      {"stock.post", nullptr, none, "INVALID_INPUT"},
      {"stock.post", {{"kind", "exit"}}, none, "UNAUTHORIZED"},
      {"stock.post", {{"kind", "entry"}}, clerk, "FORBIDDEN"},
      // The Document is read once the permission has passed.
      {"stock.post", {{"kind", "entry"}, {"confirmed", true}}, clerk, "FORBIDDEN"},
      {"stock.post", {{"kind", "exit"}, {"confirmed", true}}, clerk, "INVALID_INPUT"},
      // So is the catalogue's entity.
      {"catalog.list", {}, none, "INVALID_INPUT"},
      {"catalog.save", {{"entity", "  "}}, none, "INVALID_INPUT"},
      {"catalog.delete", {{"entity", 3}}, admin, "INVALID_INPUT"},
      {"catalog.list", {{"entity", "products"}}, none, "UNAUTHORIZED"},
      {"catalog.list", {{"entity", "users"}}, clerk, "FORBIDDEN"},
      {"catalog.list", {{"entity", " users"}}, admin, "FORBIDDEN"},  // asks users.view
      {"catalog.list", {{"entity", "nothing"}}, admin, "FORBIDDEN"},
      {"catalog.save", {{"entity", "products"}}, clerk, "FORBIDDEN"},
      // The permission comes before the arguments read here.
      {"backup.create", {}, clerk, "FORBIDDEN"},
      {"backup.create", {}, admin, "INVALID_INPUT"},
      {"backup.restore", {{"path", "\t"}}, admin, "INVALID_INPUT"},
      {"catalog.delete", {{"entity", "units"}}, admin, "INVALID_INPUT"},
      {"inventory.validate", {{"id", ""}}, clerk, "FORBIDDEN"},
      {"inventory.lines", {}, clerk, "INVALID_INPUT"},
      {"reports.export", {{"path", 5}}, admin, "INVALID_INPUT"},
      {"settings.save", {}, admin, "INVALID_INPUT"},
      // The second dispatcher's names.
      {"commercial.print", {}, none, "UNAUTHORIZED"},
      {"commercial.print", {}, clerk, "FORBIDDEN"},
      {"company.get", {}, std::string(""), "UNAUTHORIZED"},
      // The sign-in operations ignore an unknown token.
      {"auth.logout", {}, std::string("unknown"), ""},
      {"app.info", {}, std::string("unknown"), ""},
      {"auth.me", {}, std::string("unknown"), "UNAUTHORIZED"},
  };
  // An expected "" means the request succeeded, since error_of gives the empty string when there
  // is no error.
  for (const auto& c : cases) {
    EXPECT_EQ(error_of(c.operation, c.args, c.token), c.expected)
        << c.operation << " " << c.args.dump() << " token " << (c.token ? *c.token : "none");
  }
}

}  // namespace
}  // namespace depot::testing
